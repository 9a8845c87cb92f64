// SPDX-License-Identifier: GPL-3.0-or-later
#include <PluginProcessor.h>
#include <PresetFolder.h>
#include <processor/StateFile.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Tests PresetLibrary on a real folder: states are saved under a name, listed, loaded and removed,
// and then compared byte for byte with what went in. The fixture supplies the preset folder, a
// home around it and a helper that writes files. States made here differ in their output gain, so
// a comparison tells which save a file holds. Around that, the tests place what the library must
// refuse, such as links, pipes, paths, oversized files and failing writes, and check that existing
// files survive. The last test calls readStateFile() directly, in a directory of its own.
juce::MemoryBlock stateOf (float outGain)
{
    return stateWith ({ { "out_gain", outGain } });
}

// Keeps the order of the list, so comparing the joined names checks the sorting too.
juce::StringArray namesOf (const std::vector<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());
    return names;
}
} // namespace

using PresetLibraryTest = PresetFolderTest;

TEST_F (PresetLibraryTest, ListsVisibleRegularXmlFilesSortedIgnoringCase)
{
    const auto state = stateOf (0.0f);
    for (auto name : { "beta.xml", "Alpha.xml", "~old.xml", "gamma.XML", ".hidden.xml", "notes.txt" })
        write (name, state);
    folder.getChildFile ("folder.xml").createDirectory();
    // A link to a good preset outside the folder.
    const auto elsewhere = home.getChildFile ("elsewhere.xml");
    // The target is a good preset, so the entry can be left out just for being a link, not for its
    // content.
    ASSERT_TRUE (elsewhere.replaceWithData (state.getData(), state.getSize()));
    ASSERT_EQ (symlink (elsewhere.getFullPathName().toRawUTF8(),
                        folder.getChildFile ("link.xml").getFullPathName().toRawUTF8()),
               0);
    ASSERT_EQ (mkfifo (folder.getChildFile ("pipe.xml").getFullPathName().toRawUTF8(), 0600), 0);

    orvane::PresetLibrary library (folder);
    // Four of the six written files remain: the dot file and the .txt are dropped, as are the
    // directory, the link and the pipe. The extension may be in capitals, and ~ sorts after the
    // letters.
    EXPECT_EQ (namesOf (library.list()).joinIntoString (","), "Alpha.xml,beta.xml,gamma.XML,~old.xml");
    // The path is joined by hand because getChildFile() takes a name starting with ~ as an
    // absolute path.
    EXPECT_EQ (library.find ("~old").getFullPathName(), folder.getFullPathName() + "/~old.xml");
    // What list() leaves out can't be reached by name either.
    EXPECT_FALSE (library.find ("pipe").exists());
    EXPECT_TRUE (orvane::PresetLibrary (home.getChildFile ("none")).list().empty());
}

TEST_F (PresetLibraryTest, ListsAtMost999)
{
    folder.createDirectory();
    for (int i = 0; i < 1001; ++i)
        folder.getChildFile (juce::String::formatted ("p%04d.xml", i)).create();

    const auto listed = orvane::PresetLibrary (folder).list();
    ASSERT_EQ (listed.size(), 999u);
    // The zero-padded numbers make name order equal number order. The cut comes after sorting, so
    // p0999 and p1000 are the two that drop out.
    EXPECT_EQ (listed.back().getFileName(), "p0998.xml");
}

TEST_F (PresetLibraryTest, RefusesNamesThatAreNotPlainFileNames)
{
    // The last name is one character over the limit of 100, which the accepted names below just
    // reach. A leading ~ is refused here, though list() shows such a file if it is already in the
    // folder.
    const juce::String refused[] = {
        "",    "   ", "../x", "/tmp/x", "~/x", "a/b", "a\\b", ".x",        "~x",
        "a:b", "a*b", "a?b",  "a\"b",   "a<b", "a>b", "a|b",  "tab\there", juce::String::repeatedString ("n", 101)
    };
    for (const auto& name : refused)
        EXPECT_TRUE (orvane::PresetLibrary::problemWithName (name).isNotEmpty()) << name;

    for (const auto& name : { juce::String ("My Preset"), juce::String ("  padded  "), juce::String ("Film 5.1 (v2)"),
                              juce::String::repeatedString ("n", 100) })
        EXPECT_TRUE (orvane::PresetLibrary::problemWithName (name).isEmpty()) << name;
}

TEST_F (PresetLibraryTest, SavesWhatLoadsAndReplacesInOneStep)
{
    orvane::PresetLibrary library (folder);
    ASSERT_TRUE (library.save ("  Film  ", stateOf (-3.0f)).wasOk());
    // save() trims the padded name, so both calls mean Film.xml and the second replaces the first.
    ASSERT_TRUE (library.save ("Film", stateOf (-9.0f)).wasOk());

    EXPECT_EQ (namesOf (library.list()).joinIntoString (","), "Film.xml");
    juce::MemoryBlock loaded;
    ASSERT_TRUE (library.load (folder.getChildFile ("Film.xml"), loaded));
    EXPECT_EQ (loaded, stateOf (-9.0f));
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary file left";

    // Had a path got through, it would still land in this test's own folder.
    const auto absolute = home.getChildFile ("absolute").getFullPathName();
    for (auto name : { juce::String ("../escape"), juce::String ("a/b"), absolute })
        EXPECT_TRUE (library.save (name, stateOf (0.0f)).failed()) << name;
    EXPECT_FALSE (home.getChildFile ("absolute.xml").exists());
    EXPECT_FALSE (home.getChildFile ("escape.xml").exists());
    // The library adds .xml itself, so ../escape would end up as escape.xml beside the preset
    // folder.
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("escape.xml").exists());
}

TEST_F (PresetLibraryTest, AnEmptyStateOrAFailedWriteKeepsTheOldPreset)
{
    orvane::PresetLibrary library (folder);
    ASSERT_TRUE (library.save ("Keep", stateOf (-3.0f)).wasOk());
    const auto file = folder.getChildFile ("Keep.xml");

    EXPECT_TRUE (library.save ("Keep", {}).failed());
    EXPECT_EQ (file.getSize(), (juce::int64) stateOf (-3.0f).getSize()) << "saving nothing deletes nothing";

    // A full disk, as far as this process can tell: writes past 100 bytes fail.
    std::signal (SIGXFSZ, SIG_IGN);
    // Going over this limit raises SIGXFSZ, which would end the process by default; with the
    // signal ignored, the write fails with an error instead.
    rlimit saved {};
    getrlimit (RLIMIT_FSIZE, &saved);
    // Copying the saved limits keeps the hard limit as it was. Lowering that too could not be
    // undone without privileges.
    rlimit tiny = saved;
    tiny.rlim_cur = 100;
    setrlimit (RLIMIT_FSIZE, &tiny);
    // Fails just because the state is longer than 100 bytes; a shorter one would be saved.
    const auto result = library.save ("Keep", stateOf (-12.0f));
    // The limit holds for the whole process, so it is lifted before any check can write its own
    // output to a file.
    setrlimit (RLIMIT_FSIZE, &saved);

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
    juce::MemoryBlock loaded;
    ASSERT_TRUE (library.load (file, loaded));
    EXPECT_EQ (loaded, stateOf (-3.0f));
    // Directories count as well, so the one entry left must be Keep.xml.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles | juce::File::findDirectories, false, "*").size(), 1)
        << "the temporary file is gone";
}

TEST_F (PresetLibraryTest, LoadsAndDeletesOnlyStatesInsideTheFolder)
{
    orvane::PresetLibrary library (folder);
    const auto good = write ("good.xml", stateOf (0.0f));
    const auto outside = home.getChildFile ("outside.xml");
    outside.replaceWithData (stateOf (0.0f).getData(), stateOf (0.0f).getSize());

    // One byte over the limit, the smallest size that must be refused.
    juce::MemoryBlock big (orvane::kMaxStateFileBytes + 1, true);
    const auto notStates = { write ("big.xml", big), write ("text.xml", "hello", 5) };
    const juce::File elsewhere[] = { outside, folder.getChildFile ("missing.xml"),
                                     folder.getChildFile ("../outside.xml") };

    juce::MemoryBlock state;
    // Also fills the state, so the first refusal below has to empty it rather than just leave it
    // alone.
    EXPECT_TRUE (library.load (good, state));
    for (const auto& f : notStates)
    {
        EXPECT_FALSE (library.load (f, state)) << f.getFileName();
        EXPECT_TRUE (state.isEmpty());
    }
    for (const auto& f : elsewhere)
    {
        EXPECT_FALSE (library.load (f, state)) << f.getFullPathName();
        // Removing follows the same border as loading: a file outside or a missing one gives
        // false, and nothing is deleted.
        EXPECT_FALSE (library.remove (f)) << f.getFullPathName();
    }
    EXPECT_TRUE (outside.existsAsFile());

    EXPECT_TRUE (library.remove (good));
    EXPECT_FALSE (good.exists());
}

TEST (StateFile, RefusesWhatIsNotASmallRegularStateFile)
{
    // In the run's own home: the temporary folder is shared with the checked tree's run of this test.
    const auto dir = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("state-files");
    // Clears what a broken-off run left behind; mkfifo() below would fail on an existing name.
    dir.deleteRecursively();
    ASSERT_TRUE (dir.createDirectory());
    const auto fifo = dir.getChildFile ("fifo");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto big = dir.getChildFile ("big");
    big.replaceWithData (juce::MemoryBlock (orvane::kMaxStateFileBytes + 1, true).getData(),
                         orvane::kMaxStateFileBytes + 1);
    const auto text = dir.getChildFile ("text");
    // Well-formed XML, but plain text isn't the form a saved state has, so it counts as no state
    // rather than an empty one.
    text.replaceWithText ("<PARAMETERS/>");

    juce::MemoryBlock state;
    EXPECT_EQ (orvane::readStateFile (fifo, state), orvane::StateFileProblem::notAFile) << "a pipe is never opened";
    EXPECT_EQ (orvane::readStateFile (dir, state), orvane::StateFileProblem::notAFile);
    EXPECT_EQ (orvane::readStateFile (big, state), orvane::StateFileProblem::tooLarge);
    EXPECT_EQ (orvane::readStateFile (text, state), orvane::StateFileProblem::notAState);
    EXPECT_TRUE (state.isEmpty());
    dir.deleteRecursively();
}

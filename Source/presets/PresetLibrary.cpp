// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetLibrary.h"

#include "processor/StateFile.h"
#include "storage/ReplacingFile.h"

#include <algorithm>

namespace orvane
{

namespace
{
// Keeps user presets as ".xml" files in one folder and holds no listing in memory, so list() and
// find() read the disk again. holds() decides what counts as a preset: list() filters by it, and
// load() and remove() ask it again before they touch a file, since the file may have changed after
// it was listed. save() starts from a typed name instead, which must pass problemWithName() before
// it becomes a path.
constexpr const char* kExtension = ".xml";

// Characters that Windows or macOS refuse in a file name, besides control characters.
constexpr const char* kRefusedCharacters = "/\\:*?\"<>|";
} // namespace

PresetLibrary::PresetLibrary (juce::File f) : folder (std::move (f)) {}

juce::File PresetLibrary::defaultFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Orvane Audio")
        .getChildFile ("Orvane Upmix")
        .getChildFile ("Presets");
}

juce::String PresetLibrary::problemWithName (const juce::String& typed)
{
    // save() trims in the same way, so the text checked here is the text stored: " Hall " becomes
    // "Hall.xml".
    const auto name = typed.trim();

    if (name.isEmpty())
        return "Enter a name.";
    if (name.startsWithChar ('.') || name.startsWithChar ('~'))
        return "A name cannot start with \".\" or \"~\".";
    if (name.containsAnyOf (kRefusedCharacters))
        return "A name cannot contain any of / \\ : * ? \" < > |";
    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return "A name cannot contain control characters.";
    // Counts the trimmed name without its extension: 100 characters pass, 101 do not.
    if (name.length() > kMaxNameLength)
        return "A name can be at most " + juce::String (kMaxNameLength) + " characters long.";

    return {};
}

bool PresetLibrary::holds (const juce::File& file) const
{
    // Comparing the parent with the folder also refuses files in subfolders, which lie below it
    // but not directly inside.
    return file.getParentDirectory() == folder && file.getFileName().endsWithIgnoreCase (kExtension) &&
           !file.isHidden() && !file.isSymbolicLink() && orvane::isRegularFile (file);
}

std::vector<juce::File> PresetLibrary::list() const
{
    std::vector<juce::File> presets;

    if (!folder.isDirectory())
        return presets;

    // The wildcard only narrows the search; holds() then drops matches such as symbolic links.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
                                                   juce::String ("*") + kExtension))
        if (holds (file))
            presets.push_back (file);

    std::sort (presets.begin(), presets.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

    // Cut only after sorting, so which presets remain does not depend on the order the search
    // returned them in. find() cannot see those cut off.
    if (presets.size() > (size_t) kMaxListed)
        presets.resize ((size_t) kMaxListed);

    return presets;
}

juce::File PresetLibrary::find (const juce::String& name) const
{
    // The comparison is case-sensitive, unlike the sorting: "hall" does not find "Hall.xml".
    for (const auto& file : list())
        if (file.getFileNameWithoutExtension() == name)
            return file;

    return {};
}

bool PresetLibrary::load (const juce::File& file, juce::MemoryBlock& state) const
{
    // Cleared first, so that a file refused by holds() leaves no earlier state in the block.
    state.reset();
    return holds (file) && orvane::readStateFile (file, state) == orvane::StateFileProblem::none;
}

juce::Result PresetLibrary::save (const juce::String& typedName, const juce::MemoryBlock& state) const
{
    if (const auto problem = problemWithName (typedName); problem.isNotEmpty())
        return juce::Result::fail (problem);

    // An empty state has nothing to keep, and must not cost the user the preset it would replace.
    if (state.isEmpty())
        return juce::Result::fail ("There are no settings to save.");

    if (!folder.createDirectory())
        return juce::Result::fail ("The preset folder cannot be created.");

    const auto target = folder.getChildFile (typedName.trim() + kExtension);
    // A target that does not exist yet passes; an existing one must be a regular file directly in
    // the folder.
    if (target.getParentDirectory() != folder || target.isDirectory() || target.isSymbolicLink() ||
        (target.exists() && !orvane::isRegularFile (target)))
        return juce::Result::fail ("\"" + target.getFileName() + "\" cannot be replaced.");

    // Written beside the target and renamed over it only once complete; removed on failure.
    orvane::ReplacingFile replacing (target);
    if (!replacing.create() || !replacing.write (state.getData(), state.getSize()))
        return juce::Result::fail ("The preset could not be written. " + replacing.error());

    // What reached the disk is checked, not only what was handed over.
    if (replacing.temporaryFile().getSize() != (juce::int64) state.getSize())
        return juce::Result::fail ("The preset could not be written completely.");

    if (!replacing.replaceTarget())
        return juce::Result::fail ("The preset could not replace \"" + target.getFileName() + "\".");

    return juce::Result::ok();
}

bool PresetLibrary::remove (const juce::File& file) const
{
    return holds (file) && file.deleteFile();
}
} // namespace orvane

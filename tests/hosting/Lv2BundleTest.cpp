// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostHarness.h"

#include <map>

using namespace hostharness;

namespace
{
/** lv2info's description of the built bundle, on a search path of the bundle's own folder. */
auto describeBundle (const juce::String& lv2info)
{
    ::setenv ("LV2_PATH", binaries().lv2Folder.getFullPathName().toRawUTF8(), 1);
    // The child process inherits LV2_PATH, so it has to run before the variable is removed.
    // Removing it afterwards keeps the setting from reaching later tests in this process.
    auto run = runProgram (lv2info, { ORVANE_LV2_URI }, testFolder());
    ::unsetenv ("LV2_PATH");
    return run;
}

// lilv's own command-line tool, independent of JUCE, must find and describe the bundle.
TEST (Lv2Bundle, Lv2infoDescribesTheBuiltBundle)
{
    const auto lv2info = findProgram ("lv2info");
    if (lv2info.isEmpty())
        GTEST_SKIP() << "lv2info (lilv-utils) is not installed";

    const auto run = describeBundle (lv2info);

    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("Name:              Orvane Upmix")) << run.out;
    // The tool prints the bundle as a file URI, in which a space is written as %20, and with a
    // slash at the end.
    const auto bundle = (binaries().lv2Bundle().getFullPathName() + "/").replace (" ", "%20");
    EXPECT_TRUE (run.out.contains ("Bundle:            file://" + bundle))
        << "the copy under test, not another installed one";

    int audioIn = 0, audioOut = 0;
    // Keeps the text from "Port 0:" on, so nothing in the plug-in's own description is counted. If
    // that text is missing, the list is empty and both counts stay 0.
    const auto ports = juce::StringArray::fromTokens (run.out.fromFirstOccurrenceOf ("Port 0:", true, false), "\n", "");
    juce::String block;
    // Judges the lines gathered for one port, counts it if it is an audio port, and empties the
    // block for the next. On an empty block it counts nothing, so the call at the first header is
    // harmless.
    const auto countPort = [&]
    {
        if (block.contains ("AudioPort"))
            (block.contains ("InputPort") ? audioIn : audioOut)++;
        block.clear();
    };
    for (const auto& line : ports)
    {
        if (line.trim().startsWith ("Port "))
            countPort();
        block << line << "\n";
    }
    // No header follows the last port, so it is counted here.
    countPort();
    EXPECT_EQ (audioIn, 2);
    EXPECT_EQ (audioOut, 12);
    for (const char* designation :
         { "#left", "#right", "#center", "#lowFrequencyEffects", "#sideLeft", "#sideRight", "#rearLeft", "#rearRight" })
        EXPECT_TRUE (run.out.contains (juce::String ("port-groups") + designation)) << designation;
}

/** lv2info's description of each port, by index: its name and designation. */
std::map<int, std::pair<juce::String, juce::String>> describedPorts (const juce::String& lv2infoOutput)
{
    // A port enters the map once a name or designation line is seen for it. Without a designation
    // its second string stays empty, which is what the table expects for the heights.
    std::map<int, std::pair<juce::String, juce::String>> ports;
    // Until the first port header the index is -1, which keeps the plug-in's own "Name:" line from
    // being taken for a port's.
    int index = -1;
    for (const auto& rawLine : juce::StringArray::fromLines (lv2infoOutput))
    {
        const auto line = rawLine.trim();
        // For "Port 12:" getIntValue reads 12 and stops at the colon. The values below are cut at
        // the first colon only, so those inside a designation's URI survive.
        if (line.startsWith ("Port ") && line.endsWith (":"))
            index = line.fromFirstOccurrenceOf ("Port ", false, false).getIntValue();
        else if (index >= 0 && line.startsWith ("Name:"))
            ports[index].first = line.fromFirstOccurrenceOf (":", false, false).trim();
        else if (index >= 0 && line.startsWith ("Designation:"))
            ports[index].second = line.fromFirstOccurrenceOf (":", false, false).trim();
    }
    return ports;
}

// Hosts show these names when routing; the heights have no port-groups designation.
TEST (Lv2Bundle, AudioPortsAreNamedAfterTheirSpeakers)
{
    const auto lv2info = findProgram ("lv2info");
    if (lv2info.isEmpty())
        GTEST_SKIP() << "lv2info (lilv-utils) is not installed";

    const auto run = describeBundle (lv2info);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    // Ports 0 and 1 are the stereo input, so L and R appear twice. Among the outputs the heights
    // come before Lrs and Rrs, unlike the renderer's file order.
    const struct
    {
        int index;
        const char* name;
        const char* designation;
    } expected[] = {
        { 0, "L", "left" },        { 1, "R", "right" },        { 2, "L", "left" },
        { 3, "R", "right" },       { 4, "C", "center" },       { 5, "LFE", "lowFrequencyEffects" },
        { 6, "Ls", "sideLeft" },   { 7, "Rs", "sideRight" },   { 8, "Ltf", "" },
        { 9, "Rtf", "" },          { 10, "Ltb", "" },          { 11, "Rtb", "" },
        { 12, "Lrs", "rearLeft" }, { 13, "Rrs", "rearRight" },
    };
    const auto ports = describedPorts (run.out);
    for (const auto& port : expected)
    {
        const auto found = ports.find (port.index);
        // Stops before the iterator is read, as the end of the map has no entry behind it.
        ASSERT_NE (found, ports.end()) << "port " << port.index;
        EXPECT_EQ (found->second.first, port.name) << "port " << port.index;
        const auto designation = juce::String (port.designation);
        // An empty designation is compared as it is; otherwise the full URI is built, for instance
        // ending in "#sideLeft" for Ls.
        EXPECT_EQ (found->second.second,
                   designation.isEmpty() ? designation : "http://lv2plug.in/ns/ext/port-groups#" + designation)
            << "port " << port.index;
    }
}

// The framework puts pg:group, a port property, on its parameters; JUCE-based hosts read
// it to group them, so those errors stay. Any other error is one the build should have fixed.
TEST (Lv2Bundle, Lv2validateFindsNothingButTheParameterGroups)
{
    const auto lv2validate = findProgram ("lv2_validate");
    // Both programs are needed, because lv2_validate hands the checking to sord_validate.
    if (lv2validate.isEmpty() || findProgram ("sord_validate").isEmpty())
        GTEST_SKIP() << "lv2_validate (lv2-dev) or sord_validate (sordi) is not installed";

    // lv2_validate splits its arguments at spaces, and the bundle's name has one.
    const auto dir = testFolder();
    juce::StringArray files;
    for (const char* name : { "manifest.ttl", "dsp.ttl", "ui.ttl" })
    {
        const auto copy = dir.getChildFile (name);
        ASSERT_TRUE (binaries().lv2Bundle().getChildFile (name).copyFileTo (copy)) << name;
        files.add (copy.getFullPathName());
    }
    ASSERT_FALSE (dir.getFullPathName().containsChar (' ')) << "lv2_validate cannot read " << dir.getFullPathName();

    const auto run = runProgram (lv2validate, files, dir);
    // Both streams are joined, so it does not matter which one the tool writes its messages to.
    const auto report = run.out + run.err;
    // Without the summary line the number read below would be 0, equal to an empty error list, and
    // a validator that never ran would pass.
    ASSERT_TRUE (report.contains ("Found ")) << report;

    juce::StringArray errors;
    // An error can span several lines. Indented lines are joined to the last error, so each entry
    // holds the whole message for the checks below.
    for (const auto& line : juce::StringArray::fromLines (report))
    {
        if (line.startsWith ("error:"))
            errors.add (line);
        else if (line.startsWith (" ") && !errors.isEmpty())
            errors.getReference (errors.size() - 1) << " " << line.trim();
    }
    // A choice's lv2:enumeration is the same kind of port property, which JUCE-based hosts read to
    // show the choice's names.
    for (const auto& error : errors)
        EXPECT_TRUE (
            error.startsWith ("error: Subject not in domain <http://lv2plug.in/ns/lv2core#Port> " ORVANE_LV2_URI ":") &&
            (error.contains (" http://lv2plug.in/ns/ext/port-groups#group " ORVANE_LV2_URI ":paramgroup_") ||
             error.endsWith (" http://lv2plug.in/ns/lv2core#portProperty http://lv2plug.in/ns/lv2core#enumeration")))
            << error;

    // The validator's own total must match the errors gathered, so an error printed in a form the
    // loop does not recognise still fails the test.
    const auto found = report.fromFirstOccurrenceOf ("Found ", false, false).getIntValue();
    EXPECT_EQ (found, errors.size()) << report;
}

// The post-build step stops the build when the framework's description changes under it,
// rather than naming ports after the wrong speakers; on its own output it changes nothing.
TEST (Lv2Bundle, DescriptionStepRefusesAnUnexpectedDescription)
{
    // Each row replaces one text in one file. The row with empty strings changes nothing and must
    // succeed; the others must be refused, even the last two, which only swap a line break and a
    // space.
    const struct
    {
        const char* file;
        const char* from;
        const char* to;
    } cases[] = {
        { "dsp.ttl", "", "" },
        { "dsp.ttl", "port-groups#rearLeft", "port-groups#sideLeft" },
        { "dsp.ttl", "lv2:designation <http://lv2plug.in/ns/ext/port-groups#center> ;", "" },
        { "dsp.ttl", "lv2:Plugin , doap:Project", "lv2:Plugin , lv2:Plugin" },
        { "manifest.ttl", "state:state [", "state:state\n[" },
        { "ui.ttl", "lv2:optionalFeature\n", "lv2:optionalFeature " },
    };
    for (const auto& c : cases)
    {
        const auto dir = testFolder();
        // The files are copied again for each case, so one case's edit does not reach the next.
        for (const char* name : { "manifest.ttl", "dsp.ttl", "ui.ttl" })
            ASSERT_TRUE (binaries().lv2Bundle().getChildFile (name).copyFileTo (dir.getChildFile (name))) << name;
        const auto tampered = dir.getChildFile (c.file);
        const auto untouched = juce::String (c.from).isEmpty();
        const auto before = tampered.loadFileAsString();
        // If the text were not in the file, the replacement would do nothing and the case would
        // run on an unchanged description.
        ASSERT_TRUE (untouched || before.contains (c.from)) << c.from;
        if (!untouched)
            tampered.replaceWithText (before.replace (c.from, c.to));

        const auto scratch = dir.getChildFile ("run");
        ASSERT_TRUE (scratch.createDirectory());
        const auto run = runProgram (ORVANE_PYTHON, { ORVANE_LV2_DESCRIPTION_SCRIPT, dir.getFullPathName() }, scratch);
        if (untouched)
        {
            // The built bundle has already been through this step, so running it again must
            // succeed and leave the file as it was.
            EXPECT_EQ (run.exitCode, 0) << run.err;
            EXPECT_EQ (tampered.loadFileAsString(), before) << "a second run changed " << c.file;
        }
        else
        {
            // A non-zero exit alone could have another cause, such as a script that does not
            // start. The message must also name the changed file.
            EXPECT_NE (run.exitCode, 0) << c.from;
            EXPECT_TRUE (
                run.err.contains ("The generated LV2 description is not as expected: " + tampered.getFullPathName()))
                << run.err;
        }
    }
}
} // namespace

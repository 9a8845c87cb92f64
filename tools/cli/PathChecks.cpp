// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PathChecks.h"

#include "cli/Console.h"
#include "cli/FileIdentity.h"
#include "output/OutputTarget.h"
#include "render/BatchRender.h"
#include "render/PresetSource.h"

#include "presets/FactoryPresets.h"

#include <filesystem>
#include <map>
#include <tuple>

#include <sys/stat.h>

namespace orvane::cli
{
namespace
{
// Files that do not exist yet are compared by their canonical folder and name.
bool sameFile (const juce::File& a, const juce::File& b)
{
    namespace fs = std::filesystem;
    const auto linkedA = OutputTarget::followLinks (a), linkedB = OutputTarget::followLinks (b);

    if (a == b)
        return true;
    if (const auto identity = FileIdentity::of (linkedA);
        identity.has_value() && identity == FileIdentity::of (linkedB))
        return true;

    const auto canonical = [] (const juce::File& file)
    {
        std::error_code ignored;
        return fs::weakly_canonical (fs::path (file.getFullPathName().toStdString()), ignored);
    };
    return canonical (linkedA) == canonical (linkedB);
}

// A second pass reads INPUT again, which a pipe, a FIFO or a device cannot give.
bool isStream (const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 &&
           (S_ISFIFO (info.st_mode) || S_ISCHR (info.st_mode) || S_ISSOCK (info.st_mode));
}

juce::String allPresetNames()
{
    juce::StringArray names;
    for (const auto& preset : orvane::kFactoryPresets)
        names.add ("\"" + juce::String (preset.name) + "\"");
    return names.joinIntoString (", ");
}
} // namespace

bool PathChecks::fail (const juce::String& why)
{
    message = why;
    return false;
}

bool PathChecks::check (const CommandLine& commandLine)
{
    switch (commandLine.command())
    {
        case CommandLine::Command::render:
            return checkPreset (commandLine.render().preset) && checkRender (commandLine.render());
        case CommandLine::Command::renderBatch:
            return checkPreset (commandLine.batch().settings.preset) && checkBatch (commandLine.batch());
        case CommandLine::Command::demo: return checkTarget (commandLine.demo().output.getFullPathName());
        case CommandLine::Command::binaural:
        {
            const auto& options = commandLine.render();
            if (sameFile (options.input, options.binaural.preview))
                return fail ("PREVIEW must not be the same file as BED");
            return checkTarget (options.binaural.preview.getFullPathName());
        }
        case CommandLine::Command::params:
        case CommandLine::Command::presets:
        case CommandLine::Command::help:
        case CommandLine::Command::version: break;
    }

    return true;
}

bool PathChecks::checkPreset (const juce::String& preset)
{
    if (preset.isEmpty() || PresetSource (preset).exists())
        return true;

    return fail ("unknown preset '" + preset + "': no factory preset of that name (" + allPresetNames() +
                 "), no user preset and no such file");
}

// Hard links and symlinks count as the same file, so an output can never replace its own source.
bool PathChecks::checkRender (const RenderOptions& options)
{
    const bool hasReport = options.report != juce::File();

    if (options.hasLoudnessGoal() && isStream (options.input))
        return fail (CommandLine::loudnessGoalOnStream());
    if (!options.inputIsStdin && !options.outputIsStdout && sameFile (options.input, options.output))
        return fail ("OUTPUT is the same file as INPUT");
    if (hasReport && !options.outputIsStdout && sameFile (options.report, options.output))
        return fail ("--report must not be the same file as OUTPUT");
    if (hasReport && !options.inputIsStdin && sameFile (options.report, options.input))
        return fail ("--report must not be the same file as INPUT");

    const bool hasPage = options.page != juce::File();
    if (hasPage)
        for (const auto& [other, name, applies] : { std::tuple (options.output, "OUTPUT", !options.outputIsStdout),
                                                    std::tuple (options.input, "INPUT", !options.inputIsStdin),
                                                    std::tuple (options.report, "--report", hasReport) })
            if (applies && sameFile (options.page, other))
                return fail ("--report-html must not be the same file as " + juce::String (name));
    const auto& preview = options.binaural.preview;
    if (preview != juce::File())
    {
        const bool clash = (!options.inputIsStdin && sameFile (preview, options.input)) ||
                           (!options.outputIsStdout && sameFile (preview, options.output)) ||
                           (hasReport && sameFile (preview, options.report)) ||
                           (hasPage && sameFile (preview, options.page));
        if (clash)
            return fail ("--binaural must name a file of its own, not INPUT, OUTPUT, --report or --report-html");
        if (!checkTarget (preview.getFullPathName()))
            return false;
    }

    return checkTarget (options.outputIsStdout ? juce::String ("-") : options.output.getFullPathName()) &&
           (!hasReport || checkTarget (options.report.getFullPathName())) &&
           (!hasPage || checkTarget (options.page.getFullPathName()));
}

bool PathChecks::checkTarget (const juce::String& argument)
{
    const auto target = OutputTarget::forArgument (argument);
    return target.kind != OutputTarget::Kind::refused || fail (target.refusal);
}

// Two inputs that would be written to one output, or an output or report that would replace an input.
bool PathChecks::checkBatch (const BatchOptions& options)
{
    std::map<juce::String, juce::File> inputsByPath;
    std::map<FileIdentity, juce::File> inputsById;
    for (const auto& input : options.inputs)
    {
        if (options.settings.hasLoudnessGoal() && isStream (input))
            return fail (CommandLine::loudnessGoalOnStream() + ": " + quoted (input));
        inputsByPath.emplace (input.getFullPathName(), input);
        if (const auto id = FileIdentity::of (input))
            inputsById.emplace (*id, input);
    }

    std::map<juce::String, juce::File> writerOf; // each output and report, with the input that writes it
    for (const auto& input : options.inputs)
    {
        const auto output = BatchRender::outputFor (input, options.outputDir, options.settings.layoutKind);
        std::vector<juce::File> targets { output };
        if (options.reportDir != juce::File())
            for (const auto* extension : { BatchRender::kReportExtension, BatchRender::kPageExtension })
                targets.push_back (BatchRender::reportFor (output, options.reportDir, extension));
        if (options.settings.binaural.wanted)
            targets.push_back (BatchRender::previewFor (input, options.outputDir));

        for (const auto& target : targets)
        {
            const auto [writer, fresh] = writerOf.emplace (target.getFullPathName(), input);
            if (!fresh)
                return fail (writer->second == input ? "INPUT " + quoted (input) + " is given more than once"
                                                     : "INPUTs " + quoted (writer->second) + " and " + quoted (input) +
                                                           " would both be written to " + quoted (target));

            auto replaced = inputsByPath.find (target.getFullPathName());
            if (replaced != inputsByPath.end())
                return fail (quoted (target) + " would replace INPUT " + quoted (replaced->second));

            if (const auto id = FileIdentity::of (target))
                if (const auto same = inputsById.find (*id); same != inputsById.end())
                    return fail (quoted (target) + " would replace INPUT " + quoted (same->second));
        }
    }

    return true;
}
} // namespace orvane::cli

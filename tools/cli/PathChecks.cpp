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
#include <string_view>
#include <utility>
#include <vector>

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

    // Equal paths are settled before any file is looked up by identity, so this also holds for a
    // file that does not exist.
    if (a == b)
        return true;
    // The has_value test matters: two empty optionals compare equal, so without it two different
    // files that do not exist yet would count as one.
    if (const auto identity = FileIdentity::of (linkedA);
        identity.has_value() && identity == FileIdentity::of (linkedB))
        return true;

    const auto canonical = [] (const juce::File& file)
    {
        std::error_code ignored;
        // Resolves the part of the path that exists and keeps the rest by name. With /tmp/l linked
        // to the folder /tmp/d, /tmp/l/new.wav and /tmp/d/new.wav both become /tmp/d/new.wav and
        // match, though neither file exists. The error_code overload reports failure without
        // throwing.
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
    // A path that stat cannot read counts as no stream, so a missing input is not reported from
    // here.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 &&
           (S_ISFIFO (info.st_mode) || S_ISCHR (info.st_mode) || S_ISSOCK (info.st_mode));
}

// Through any path that reaches it: /dev/stdout, /proc/self/fd/1, or the file it is redirected to.
bool namesStandardOutput (const juce::File& file)
{
    const auto standardOutput = FileIdentity::ofStandardOutput();
    // An empty File means that no path was given. Without the has_value test, a closed standard
    // output and a file that does not exist would both have no identity and so compare equal.
    return file != juce::File() && standardOutput.has_value() &&
           FileIdentity::of (OutputTarget::followLinks (file)) == standardOutput;
}

juce::String allPresetNames()
{
    juce::StringArray names;
    for (const auto& preset : orvane::kFactoryPresets)
        names.add ("\"" + juce::String (preset.name) + "\"");
    return names.joinIntoString (", ");
}
} // namespace

// Returning false lets a check store its message and fail in one expression, as in return fail
// (...) or condition || fail (...).
bool PathChecks::fail (const juce::String& why)
{
    message = why;
    return false;
}

bool PathChecks::check (const CommandLine& commandLine)
{
    // The preset is checked before the paths, and && stops at the first failure, so error() holds
    // the first problem found. With no default case, a compiler can warn when a new command is not
    // handled here.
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
            // Recorded before the target check, as the result of that check does not change where
            // the preview goes.
            standardOutputIsTaken = namesStandardOutput (options.binaural.preview);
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
    // An empty name means that no preset was asked for, which is valid.
    if (preset.isEmpty() || PresetSource (preset).exists())
        return true;

    return fail ("unknown preset '" + preset + "': no factory preset of that name (" + allPresetNames() +
                 "), no user preset and no such file");
}

// Hard links and symlinks count as the same file, so an output can never replace its own source.
// Standard output is one file too: a path that names it clashes with whatever '-' sends there.
bool PathChecks::checkRender (const RenderOptions& options)
{
    if (options.hasLoudnessGoal() && isStream (options.input))
        return fail (CommandLine::loudnessGoalOnStream());
    // This comparison is skipped when either side is '-', since that side then has no path of its
    // own to compare.
    if (!options.inputIsStdin && !options.outputIsStdout && sameFile (options.input, options.output))
        return fail ("OUTPUT is the same file as INPUT");

    // One end of the render, in a form that lets all pairs below go through the same test. An end
    // with no file and standardOutput false takes part in no clash, which covers both an option
    // left out and INPUT read from standard input.
    struct End
    {
        juce::File file; // none: not given, or a standard stream
        bool standardOutput;
        const char* name;
    };
    const End input { options.inputIsStdin ? juce::File() : options.input, false, "INPUT" },
        output { options.output, options.outputIsStdout, "OUTPUT" },
        report { options.report, options.reportIsStdout, "--report" }, page { options.page, false, "--report-html" },
        preview { options.binaural.preview, false, "--binaural" };

    // An end on '-' has no path, so the file is compared with whatever standard output is open on.
    // With OUTPUT '-' redirected to out.wav, --report out.wav is refused here, because both would
    // write to that one file.
    const auto clash = [] (const juce::File& file, const End& other)
    {
        return other.standardOutput ? namesStandardOutput (file)
                                    : other.file != juce::File() && sameFile (file, other.file);
    };
    const auto describe = [] (const End& end)
    {
        return juce::String (end.name) + (end.standardOutput ? " '-' (standard output)" : "");
    };

    // Each list holds the ends that come before the written one, so a pair is not tested twice:
    // the page is compared with the report, but the report not with the page. OUTPUT against INPUT
    // was settled above. The preview gets its own wording, chosen by comparing the names as text.
    for (const auto& [written, others] :
         { std::pair (report, std::vector { output, input }), std::pair (page, std::vector { output, input, report }),
           std::pair (preview, std::vector { input, output, report, page }) })
        for (const auto& other : others)
            if (written.file != juce::File() && clash (written.file, other))
                return fail (std::string_view (written.name) == preview.name
                                 ? "--binaural must name a file of its own, not " + describe (other)
                                 : juce::String (written.name) + " must not be the same file as " + describe (other));

    // Both ways of reaching standard output count: '-' through the flags, and a path such as
    // /dev/stdout through its identity. An option left out has an empty File, for which
    // namesStandardOutput gives false.
    standardOutputIsTaken = options.outputIsStdout || options.reportIsStdout || namesStandardOutput (options.output) ||
                            namesStandardOutput (options.report) || namesStandardOutput (options.page) ||
                            namesStandardOutput (options.binaural.preview);

    // An end without a file passes, so optional outputs that were left out or sent to '-' are not
    // checked as targets.
    const auto given = [this] (const End& end)
    {
        return end.file == juce::File() || checkTarget (end.file.getFullPathName());
    };
    // OUTPUT is checked in every render, with '-' handed on as the argument when it goes to
    // standard output. The first refusal ends the chain and supplies the message.
    return given (preview) &&
           checkTarget (options.outputIsStdout ? juce::String ("-") : options.output.getFullPathName()) &&
           given (report) && given (page);
}

bool PathChecks::checkTarget (const juce::String& argument)
{
    // The reason for a refusal comes from OutputTarget and becomes the usage error unchanged.
    const auto target = OutputTarget::forArgument (argument);
    return target.kind != OutputTarget::Kind::refused || fail (target.refusal);
}

// Two inputs that would be written to one output, or an output or report that would replace an input.
bool PathChecks::checkBatch (const BatchOptions& options)
{
    std::map<juce::String, juce::File> inputsByPath;
    std::map<FileIdentity, juce::File> inputsById;
    // All inputs are indexed before the first output is worked out, so an output of the first
    // input that would replace the last one is still caught. The path index also covers inputs
    // whose identity cannot be read; the identity index finds the same file under another name.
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
        // One input can write up to four files: the output, two reports when a report folder is
        // given, and the preview when one is wanted. All of them go through the same tests below.
        std::vector<juce::File> targets { output };
        if (options.reportDir != juce::File())
            for (const auto* extension : { BatchRender::kReportExtension, BatchRender::kPageExtension })
                targets.push_back (BatchRender::reportFor (output, options.reportDir, extension));
        if (options.settings.binaural.wanted)
            targets.push_back (BatchRender::previewFor (input, options.outputDir));

        for (const auto& target : targets)
        {
            // emplace leaves an existing entry alone and returns it with fresh false, so writer
            // then points to the input that claimed this path earlier. If that is the same input,
            // it was listed twice; otherwise two different inputs lead to one file, and the
            // message names both.
            const auto [writer, fresh] = writerOf.emplace (target.getFullPathName(), input);
            if (!fresh)
                return fail (writer->second == input ? "INPUT " + quoted (input) + " is given more than once"
                                                     : "INPUTs " + quoted (writer->second) + " and " + quoted (input) +
                                                           " would both be written to " + quoted (target));

            // Looks through the inputs of the whole batch, not just the one that writes this
            // target.
            auto replaced = inputsByPath.find (target.getFullPathName());
            if (replaced != inputsByPath.end())
                return fail (quoted (target) + " would replace INPUT " + quoted (replaced->second));

            // Catches a target that already exists as a hard or symbolic link to an input, which
            // the path test above cannot see. A target that does not exist yet has no identity and
            // passes.
            if (const auto id = FileIdentity::of (target))
                if (const auto same = inputsById.find (*id); same != inputsById.end())
                    return fail (quoted (target) + " would replace INPUT " + quoted (same->second));
        }
    }

    return true;
}
} // namespace orvane::cli

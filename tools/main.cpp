// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CancelSignals.h"
#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/Listings.h"
#include "cli/PathChecks.h"
#include "render/BatchRender.h"
#include "render/BinauralJob.h"
#include "render/DemoSignal.h"
#include "render/RenderJob.h"

#include "processor/StateBlock.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstring>

namespace
{
using orvane::cli::print;

enum ExitCode
{
    exitSuccess = 0,
    exitFailure = 1,
    exitUsage = 2
};

int reportError (const juce::String& message, int code)
{
    std::fprintf (stderr, "orvane-upmix: error: %s\n", message.toRawUTF8());
    return code;
}

/** Runs one render or preview to its end: its warnings, then its error, or its summary unless quiet. */
template <typename Job>
int runToTheEnd (Job& job, bool quiet, std::FILE* summaryTo)
{
    const bool done = job.run();
    for (const auto& warning : job.warnings())
        print ("orvane-upmix: warning: " + warning + "\n", stderr);
    if (!done)
        return reportError (job.error(), exitFailure);
    if (!quiet)
        print (job.summary(), summaryTo);
    return exitSuccess;
}
} // namespace

int main (int argc, char** argv)
{
    // The processor's parameter tree expects JUCE's message system to exist.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    using orvane::cli::CommandLine;

    // File names travel as text from here on; bytes that are not UTF-8 would be altered, so refuse them now.
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
    {
        if (!orvane::isStrictUtf8 (argv[i], (int) std::strlen (argv[i])))
            return reportError ("argument " + juce::String (i) + " is not valid UTF-8; name files in UTF-8", exitUsage);
        args.add (juce::String::fromUTF8 (argv[i]));
    }

    // The text is judged first, the files it names after.
    CommandLine parsed;
    orvane::cli::PathChecks paths;
    if (!parsed.parse (args) || !paths.check (parsed))
        return reportError (
            (parsed.error().isNotEmpty() ? parsed.error() : paths.error()) + " (see orvane-upmix --help)", exitUsage);

    switch (parsed.command())
    {
        case CommandLine::Command::help: print (CommandLine::usage()); return exitSuccess;

        case CommandLine::Command::version:
            print (juce::String ("orvane-upmix ") + JucePlugin_VersionString + "\n");
            return exitSuccess;

        case CommandLine::Command::params: print (orvane::cli::Listings::parameters()); return exitSuccess;

        case CommandLine::Command::presets: print (orvane::cli::Listings::presets()); return exitSuccess;

        case CommandLine::Command::demo:
        {
            const auto& options = parsed.demo();
            orvane::cli::CancelSignals::install();
            orvane::cli::DemoSignal demo (options.sampleRate, options.seconds);
            if (!demo.writeFile (options.output, orvane::cli::CancelSignals::flag()))
                return reportError (demo.error(), exitFailure);
            return exitSuccess;
        }

        case CommandLine::Command::render:
        {
            // Stop between blocks on Ctrl-C, so the temporary file is removed and OUTPUT stays as it was.
            orvane::cli::CancelSignals::install();

            orvane::cli::RenderJob job (parsed.render(), orvane::cli::CancelSignals::flag());

            // When the audio or a report goes to standard output, the summary must not.
            return runToTheEnd (job, parsed.render().quiet, paths.standardOutputTaken() ? stderr : stdout);
        }

        case CommandLine::Command::binaural:
        {
            orvane::cli::CancelSignals::install();
            orvane::cli::BinauralJob job (parsed.render(), orvane::cli::CancelSignals::flag());
            return runToTheEnd (job, parsed.render().quiet, paths.standardOutputTaken() ? stderr : stdout);
        }

        case CommandLine::Command::renderBatch:
        {
            orvane::cli::CancelSignals::install();
            orvane::cli::BatchRender batch (parsed.batch(), orvane::cli::CancelSignals::flag());
            const bool rendered = batch.run();
            for (const auto& warning : batch.warnings())
                print ("orvane-upmix: warning: " + warning + "\n", stderr);
            if (rendered)
                return exitSuccess;

            for (const auto& failure : batch.errors())
                reportError (failure, exitFailure);
            return exitFailure;
        }
    }

    return exitFailure;
}

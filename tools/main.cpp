#include "CommandLine.h"
#include "DemoSignal.h"
#include "Listings.h"
#include "RenderJob.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace
{
enum ExitCode
{
    exitSuccess = 0,
    exitFailure = 1,
    exitUsage = 2
};

std::atomic<bool> cancelled { false };

extern "C" void onSignal (int)
{
    cancelled.store (true);
}

int reportError (const juce::String& message, int code)
{
    std::fprintf (stderr, "orvane-upmix: error: %s\n", message.toRawUTF8());
    return code;
}

void print (const juce::String& text)
{
    std::fputs (text.toRawUTF8(), stdout);
    std::fflush (stdout);
}
} // namespace

int main (int argc, char** argv)
{
    // The processor's parameter tree expects JUCE's message system to exist.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    using orvane::cli::CommandLine;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = CommandLine::parse (args);
    if (! parsed.ok())
        return reportError (parsed.error + " (see orvane-upmix --help)", exitUsage);

    switch (parsed.command)
    {
        case CommandLine::Command::help:
            print (CommandLine::usage());
            return exitSuccess;

        case CommandLine::Command::version:
            print (juce::String ("orvane-upmix ") + JucePlugin_VersionString + "\n");
            return exitSuccess;

        case CommandLine::Command::params:
            print (orvane::cli::Listings::parameters());
            return exitSuccess;

        case CommandLine::Command::presets:
            print (orvane::cli::Listings::presets());
            return exitSuccess;

        case CommandLine::Command::demo:
        {
            juce::String error;
            if (! orvane::cli::DemoSignal::writeFile (parsed.demo, error))
                return reportError (error, exitFailure);
            return exitSuccess;
        }

        case CommandLine::Command::render:
        {
            // Stop between blocks on Ctrl-C, so the temporary file is removed and OUTPUT stays as it was.
            std::signal (SIGINT, onSignal);
            std::signal (SIGTERM, onSignal);
            std::signal (SIGHUP, onSignal);

            orvane::cli::RenderJob job (parsed.render, cancelled);
            if (! job.run())
                return reportError (job.error(), exitFailure);

            if (! parsed.render.quiet)
                print (job.summary());
            return exitSuccess;
        }
    }

    return exitFailure;
}

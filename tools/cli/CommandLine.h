// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/RenderOptions.h"

namespace orvane::cli
{
class ArgumentWalker;

/** Turns the arguments after the program name into one command with checked
    options; everything that can be judged from the text alone is judged here,
    and what needs the file system is left to PathChecks. */
class CommandLine
{
public:
    enum class Command
    {
        render,
        renderBatch,
        params,
        presets,
        demo,
        binaural, // a preview of an existing bed: render() holds it, the bed as its input
        help,
        version
    };

    /** False with a usage error in error(). */
    bool parse (const juce::StringArray& args);

    Command command() const { return parsedCommand; }
    const RenderOptions& render() const { return renderOptions; }
    const BatchOptions& batch() const { return batchOptions; }
    const DemoOptions& demo() const { return demoOptions; }
    const juce::String& error() const { return message; }

    /** Why a loudness goal cannot be met on a streamed INPUT. */
    static juce::String loudnessGoalOnStream();

    /** The text `--help` prints. */
    static juce::String usage();

private:
    bool parseRender (const juce::StringArray& args);
    void renderOption (ArgumentWalker& walker);
    bool binauralOption (ArgumentWalker& walker);
    bool parseBinaural (const juce::StringArray& args);
    bool finishBatch (const juce::StringArray& inputs);
    bool parseDemo (const juce::StringArray& args);
    bool fail (const juce::String& why);

    Command parsedCommand = Command::help;
    RenderOptions renderOptions;
    BatchOptions batchOptions;
    DemoOptions demoOptions;
    juce::String message;
    bool batchGiven = false; // --output-dir is among the arguments: --binaural takes no file
};
} // namespace orvane::cli

#pragma once

#include "cli/RenderOptions.h"

namespace orvane::cli
{
/** Turns the arguments after the program name into one command with checked
    options; everything that can be judged from the text alone is judged here. */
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
        help,
        version
    };

    /** The parsed command, or a usage error in `error`. */
    struct Result
    {
        Command command = Command::help;
        RenderOptions render;
        BatchOptions batch;
        DemoOptions demo;
        juce::String error;

        bool ok() const { return error.isEmpty(); }
    };

    static Result parse (const juce::StringArray& args);

    /** The text `--help` prints. */
    static juce::String usage();

private:
    static Result parseRender (const juce::StringArray& args);
    static Result finishBatch (Result result, const juce::StringArray& inputs);
    static Result parseDemo (const juce::StringArray& args);
};

/** Strict number parsing: the whole text must be one finite number. */
bool parseNumber (const juce::String& text, double& value);
} // namespace orvane::cli

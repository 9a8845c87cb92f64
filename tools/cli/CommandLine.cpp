#include "cli/CommandLine.h"

#include "render/BatchRender.h"
#include "output/OutputTarget.h"
#include "render/PresetSource.h"

#include "presets/FactoryPresets.h"
#include "processor/ParameterTable.h"
#include "processor/SpeakerLayout.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace orvane::cli
{
namespace
{
constexpr int kMaxBlockSize = 65536;
constexpr int kMaxJobs = 256;
constexpr double kMaxDemoSeconds = 3600.0;

juce::File resolvePath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Hard links and symlinks count as the same file, so an output can never replace its own source.
// Files that do not exist yet are compared by their canonical folder and name.
bool sameFile (const juce::File& a, const juce::File& b)
{
    namespace fs = std::filesystem;
    const fs::path pathA (OutputTarget::followLinks (a).getFullPathName().toStdString());
    const fs::path pathB (OutputTarget::followLinks (b).getFullPathName().toStdString());
    std::error_code error;

    if (a == b || fs::equivalent (pathA, pathB, error))
        return true;

    const auto canonical = [] (const fs::path& p)
    {
        std::error_code ignored;
        return fs::weakly_canonical (p, ignored);
    };
    return canonical (pathA) == canonical (pathB);
}

juce::String allParameterIds()
{
    juce::StringArray ids;
    for (const auto& info : orvane::kParameters)
        ids.add (info.id);
    return ids.joinIntoString (", ");
}

juce::String allPresetNames()
{
    juce::StringArray names;
    for (const auto& preset : orvane::kFactoryPresets)
        names.add ("\"" + juce::String (preset.name) + "\"");
    return names.joinIntoString (", ");
}

juce::String formatRange (const orvane::ParameterInfo& info)
{
    auto text = juce::String (info.minimum) + " to " + juce::String (info.maximum);
    return info.label[0] != 0 ? text + " " + info.label : text;
}

bool parseAssignment (const juce::String& text, ParameterAssignment& assignment, juce::String& error)
{
    const int equals = text.indexOfChar ('=');
    if (equals <= 0)
    {
        error = "--set expects ID=VALUE, got '" + text + "'";
        return false;
    }

    const auto id = text.substring (0, equals);
    const auto* info = orvane::findParameterInfo (id);
    if (info == nullptr)
    {
        error = "unknown parameter '" + id + "' (valid: " + allParameterIds() + ")";
        return false;
    }

    double value = 0.0;
    if (! parseNumber (text.substring (equals + 1), value))
    {
        error = "--set " + id + ": '" + text.substring (equals + 1) + "' is not a number";
        return false;
    }

    const auto typed = text.substring (equals + 1);
    if (value < info->minimum || value > info->maximum)
    {
        error = "--set " + id + ": " + typed + " is outside the range " + formatRange (*info);
        return false;
    }

    // A switch or a choice would round the value silently.
    if (info->interval > 0.0f && std::fmod (value - info->minimum, (double) info->interval) != 0.0)
    {
        error = "--set " + id + ": " + typed + " is not one of the whole values from " + formatRange (*info);
        return false;
    }

    assignment = { id, (float) value };
    return true;
}

/** Walks options and positional arguments; options may come in any order, as
    "--name value" or "--name=value", and "--" ends them. */
class ArgumentWalker
{
public:
    explicit ArgumentWalker (const juce::StringArray& a) : args (a) {}

    bool next()
    {
        if (++index >= args.size())
            return false;

        const auto& arg = args[index];
        name = {};
        inlineValue.reset();

        if (! optionsEnded && arg == "--")
        {
            optionsEnded = true;
            return next();
        }

        if (! optionsEnded && arg.startsWith ("-") && arg.length() > 1)
        {
            const int equals = arg.indexOfChar ('=');
            name = equals > 0 ? arg.substring (0, equals) : arg;
            if (equals > 0)
                inlineValue = arg.substring (equals + 1);
        }

        return true;
    }

    bool isOption() const { return name.isNotEmpty(); }
    const juce::String& optionName() const { return name; }
    juce::String argument() const { return args[index]; }
    bool hasInlineValue() const { return inlineValue.has_value(); }

    /** The option's value, inline or the next argument; false with an error if there is none. */
    bool value (juce::String& result, juce::String& error)
    {
        if (inlineValue.has_value())
        {
            result = *inlineValue;
            return true;
        }

        if (index + 1 >= args.size())
        {
            error = name + " needs a value";
            return false;
        }

        result = args[++index];
        return true;
    }

private:
    const juce::StringArray& args;
    int index = 0; // args[0] is the command
    juce::String name;
    std::optional<juce::String> inlineValue;
    bool optionsEnded = false;
};

/** Rejects a second use of an option that takes one value. */
struct OnceOnly
{
    std::set<juce::String> seen;

    bool check (const juce::String& option, juce::String& error)
    {
        if (seen.insert (option).second)
            return true;
        error = option + " given more than once";
        return false;
    }
};

/** Walks the arguments after the command until an error: options go to
    `onOption`, everything else is returned as the positional arguments. */
template <typename OnOption>
juce::StringArray walkArguments (const juce::StringArray& args, const juce::String& error, OnOption&& onOption)
{
    ArgumentWalker walker (args);
    juce::StringArray positional;

    while (error.isEmpty() && walker.next())
    {
        if (walker.isOption())
            onOption (walker);
        else
            positional.add (walker.argument());
    }

    return positional;
}
} // namespace

bool parseNumber (const juce::String& text, double& value)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789+-.eE"))
        return false;

    const auto utf8 = text.toStdString();
    char* end = nullptr;
    value = std::strtod (utf8.c_str(), &end);
    return end == utf8.c_str() + utf8.size() && std::isfinite (value);
}

CommandLine::Result CommandLine::parse (const juce::StringArray& args)
{
    Result result;
    const auto command = args.isEmpty() ? juce::String() : args[0];

    if (command == "--help" || command == "-h" || command == "help" || args.contains ("--help"))
    {
        result.command = Command::help;
        return result;
    }

    if (command == "--version")
    {
        result.command = Command::version;
        return result;
    }

    if (command == "render")
        return parseRender (args);

    if (command == "demo")
        return parseDemo (args);

    if (command == "params" || command == "presets")
    {
        result.command = command == "params" ? Command::params : Command::presets;
        if (args.size() > 1)
            result.error = command + " takes no arguments";
        return result;
    }

    result.error = command.isEmpty() ? juce::String ("missing command (render, params, presets or demo)")
                                     : "unknown command '" + command + "' (render, params, presets or demo)";
    return result;
}

CommandLine::Result CommandLine::parseRender (const juce::StringArray& args)
{
    Result result;
    result.command = Command::render;
    auto& options = result.render;
    auto& error = result.error;

    OnceOnly once;
    const auto positional = walkArguments (args, error, [&] (ArgumentWalker& walker)
    {
        const auto option = walker.optionName();
        juce::String value;

        if (option == "--quiet")
        {
            if (walker.hasInlineValue())
                error = "--quiet takes no value";
            options.quiet = true;
        }
        else if (option == "--layout")
        {
            if (once.check (option, error) && walker.value (value, error))
            {
                options.layoutKind = -1;
                for (int kind = 0; kind < orvane::kNumLayoutKinds; ++kind)
                    if (value == orvane::kLayoutNames[kind])
                        options.layoutKind = kind;

                if (options.layoutKind < 0)
                    error = "unknown layout '" + value + "' (7.1.4, 7.1.2, 7.1 or 5.1)";
            }
        }
        else if (option == "--preset")
        {
            if (once.check (option, error) && walker.value (value, error))
            {
                options.preset = value;
                if (value.isEmpty())
                    error = "--preset needs a preset name or file";
                else if (! PresetSource (value).exists())
                    error = "unknown preset '" + value + "': no factory preset of that name ("
                            + allPresetNames() + "), no user preset and no such file";
            }
        }
        else if (option == "--set")
        {
            ParameterAssignment assignment;
            if (walker.value (value, error) && parseAssignment (value, assignment, error))
                options.assignments.push_back (assignment);
        }
        else if (option == "--block-size")
        {
            if (once.check (option, error) && walker.value (value, error))
            {
                options.blockSize = value.containsOnly ("0123456789") && value.length() <= 6 ? value.getIntValue() : 0;
                if (options.blockSize < 1 || options.blockSize > kMaxBlockSize)
                    error = "--block-size must be a whole number from 1 to " + juce::String (kMaxBlockSize)
                            + ", got '" + value + "'";
            }
        }
        else if (option == "--bits")
        {
            if (once.check (option, error) && walker.value (value, error))
            {
                if (value == "16")       options.format = SampleFormat::int16;
                else if (value == "24")  options.format = SampleFormat::int24;
                else if (value == "32f") options.format = SampleFormat::float32;
                else error = "--bits must be 16, 24 or 32f, got '" + value + "'";
            }
        }
        else if (option == "--report")
        {
            if (once.check (option, error) && walker.value (value, error))
            {
                if (value.isEmpty())
                    error = "--report needs a file name";
                options.report = value.isEmpty() ? juce::File() : resolvePath (value);
            }
        }
        else if (option == "--output-dir")
        {
            if (once.check (option, error) && walker.value (value, error))
            {
                if (value.isEmpty())
                    error = "--output-dir needs a folder";
                result.batch.outputDir = value.isEmpty() ? juce::File() : resolvePath (value);
            }
        }
        else if (option == "--jobs")
        {
            if (once.check (option, error) && walker.value (value, error))
            {
                result.batch.jobs = value.containsOnly ("0123456789") && value.length() <= 3 ? value.getIntValue() : 0;
                if (result.batch.jobs < 1 || result.batch.jobs > kMaxJobs)
                    error = "--jobs must be a whole number from 1 to " + juce::String (kMaxJobs) + ", got '" + value + "'";
            }
        }
        else
        {
            error = "unknown option '" + option + "' for render";
        }
    });

    if (error.isNotEmpty())
        return result;

    if (result.batch.outputDir != juce::File())
        return finishBatch (result, positional);

    if (result.batch.jobs > 0)
    {
        error = "--jobs needs --output-dir";
        return result;
    }

    if (positional.size() != 2)
    {
        error = positional.size() < 2 ? "render needs INPUT and OUTPUT"
                                      : "unexpected argument '" + positional[2] + "'";
        return result;
    }

    if (positional[0].isEmpty() || positional[1].isEmpty())
    {
        error = "INPUT and OUTPUT must not be empty";
        return result;
    }

    options.inputIsStdin = positional[0] == "-";
    options.outputIsStdout = positional[1] == "-";
    options.input = options.inputIsStdin ? juce::File() : resolvePath (positional[0]);
    options.output = options.outputIsStdout ? juce::File() : resolvePath (positional[1]);
    const bool hasReport = options.report != juce::File();

    if (! options.inputIsStdin && ! options.outputIsStdout && sameFile (options.input, options.output))
        error = "OUTPUT is the same file as INPUT";
    else if (hasReport && ! options.outputIsStdout && sameFile (options.report, options.output))
        error = "--report must not be the same file as OUTPUT";
    else if (hasReport && ! options.inputIsStdin && sameFile (options.report, options.input))
        error = "--report must not be the same file as INPUT";
    else if (const auto target = OutputTarget::forArgument (positional[1]); target.kind == OutputTarget::Kind::refused)
        error = target.refusal;
    else if (const auto reportTarget = OutputTarget::forArgument (options.report.getFullPathName());
             hasReport && reportTarget.kind == OutputTarget::Kind::refused)
        error = reportTarget.refusal;

    return result;
}

CommandLine::Result CommandLine::finishBatch (Result result, const juce::StringArray& inputs)
{
    result.command = Command::renderBatch;
    auto& batch = result.batch;

    if (inputs.isEmpty())
    {
        result.error = "render --output-dir needs at least one INPUT";
        return result;
    }

    for (const auto& input : inputs)
    {
        if (input.isEmpty() || input == "-")
        {
            result.error = input.isEmpty() ? juce::String ("INPUT must not be empty")
                                           : "with --output-dir every INPUT must be a file, not '-'";
            return result;
        }
        batch.inputs.push_back (resolvePath (input));
    }

    batch.reportDir = result.render.report;
    batch.settings = result.render;
    result.error = BatchRender::checkPlan (batch);
    return result;
}

CommandLine::Result CommandLine::parseDemo (const juce::StringArray& args)
{
    Result result;
    result.command = Command::demo;
    auto& error = result.error;

    OnceOnly once;
    const auto positional = walkArguments (args, error, [&] (ArgumentWalker& walker)
    {
        juce::String value;
        double seconds = 0.0;

        if (walker.optionName() != "--seconds")
            error = "unknown option '" + walker.optionName() + "' for demo";
        else if (once.check ("--seconds", error) && walker.value (value, error))
        {
            if (! parseNumber (value, seconds) || seconds <= 0.0 || seconds > kMaxDemoSeconds)
                error = "--seconds must be a number above 0 and at most " + juce::String ((int) kMaxDemoSeconds);
            result.demo.seconds = seconds;
        }
    });

    if (error.isEmpty() && (positional.size() != 1 || positional[0].isEmpty()))
        error = positional.size() > 1 ? "unexpected argument '" + positional[1] + "'" : juce::String ("demo needs OUTPUT");

    if (error.isEmpty())
        result.demo.output = resolvePath (positional[0]);

    return result;
}

juce::String CommandLine::usage()
{
    return "Usage: orvane-upmix render INPUT OUTPUT [options]\n"
           "  or:  orvane-upmix render INPUT... --output-dir DIR [--jobs N] [options]\n"
           "  or:  orvane-upmix params\n"
           "  or:  orvane-upmix presets\n"
           "  or:  orvane-upmix demo OUTPUT [--seconds N]\n"
           "\n"
           "Commands:\n"
           "  render     upmix mono or stereo WAV, AIFF or FLAC files\n"
           "  params     list the parameters for --set\n"
           "  presets    list the factory and user presets\n"
           "  demo       write a stereo demo WAV (default 20 s)\n"
           "\n"
           "Render options:\n"
           "  --layout 7.1.4|7.1.2|7.1|5.1   output layout (default 7.1.4)\n"
           "  --preset NAME|FILE             factory preset name or user preset file\n"
           "  --set ID=VALUE                 set a parameter in its own units; repeatable,\n"
           "                                 applied after the preset, in order\n"
           "  --block-size N                 processing block size (default 512)\n"
           "  --bits 16|24|32f               output sample format (default 24)\n"
           "  --report FILE.json             write levels and the stereo fold-down check as JSON;\n"
           "                                 with --output-dir it names a folder that gets one\n"
           "                                 report per output, NAME.LAYOUT.json\n"
           "  --output-dir DIR               render every INPUT into DIR as NAME.LAYOUT.wav\n"
           "                                 (song.flac becomes song.7.1.4.wav)\n"
           "  --jobs N                       with --output-dir, files rendered at once\n"
           "                                 (default: one per core)\n"
           "  --quiet                        no progress and no summary\n"
           "\n"
           "INPUT may be '-' for a WAV on standard input, OUTPUT '-' for standard output.\n"
           "OUTPUT is a WAVE_FORMAT_EXTENSIBLE file with a channel mask, in WAV speaker order.\n"
           "With --output-dir, a failed INPUT stops no other; each failure is named at the end.\n"
           "Exit status: 0 success, 1 failure while running (of any INPUT), 2 usage error.\n";
}
} // namespace orvane::cli

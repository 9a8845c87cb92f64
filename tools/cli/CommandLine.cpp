// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include "cli/ArgumentWalker.h"

#include "presets/FactoryPresets.h"
#include "processor/ParameterTable.h"
#include "processor/SpeakerLayout.h"

#include <cmath>
#include <cstdlib>

namespace orvane::cli
{
namespace
{
// The --block-size check reads at most six digits before comparing with this limit, so a limit
// above 999999 could never be reached without widening that check too.
constexpr int kMaxBlockSize = 65536;
// Tied to the three-digit check of --jobs in the same way: the limit has to stay at or below 999.
constexpr int kMaxJobs = 256;
// One hour. The error message of --seconds prints it as an int, so a fractional limit would be
// shown cut off.
constexpr double kMaxDemoSeconds = 3600.0;
// Both ends are allowed values, as parseLevel refuses only what lies beyond them. usage() repeats
// this range as plain text, so a change here needs one there.
constexpr double kMinTargetLufs = -70.0, kMaxTargetLufs = 0.0; // -70: the absolute gate
constexpr double kMinTruePeakDbtp = -30.0, kMaxTruePeakDbtp = 0.0;
constexpr double kMinLfeGainDb = -40.0, kMaxLfeGainDb = 20.0;

// Makes a command-line path absolute, which juce::File expects. A relative path is taken from the
// working directory, and getChildFile returns an already absolute one as it is. Callers keep empty
// text and "-" away from it, because those have meanings of their own.
juce::File resolvePath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Joins the ids from the parameter table itself, so the error for an unknown id names new
// parameters without any edit here.
juce::String allParameterIds()
{
    juce::StringArray ids;
    for (const auto& info : orvane::kParameters)
        ids.add (info.id);
    return ids.joinIntoString (", ");
}

// Words a parameter's limits for the error messages of parseAssignment, in the parameter's own
// units.
juce::String formatRange (const orvane::ParameterInfo& info)
{
    auto text = juce::String (info.minimum) + " to " + juce::String (info.maximum);
    // The label is a C string, so a zero first character means there is no unit, and then no
    // trailing space is added.
    return info.label[0] != 0 ? text + " " + info.label : text;
}

/** Strict number parsing: the whole text must be one finite number. */
bool parseNumber (const juce::String& text, double& value)
{
    // The character list shuts out forms strtod would accept by itself: leading blanks, "inf",
    // "nan" and hexadecimal such as "0x10". On this return `value` is left untouched.
    if (text.isEmpty() || !text.containsOnly ("0123456789+-.eE"))
        return false;

    const auto utf8 = text.toStdString();
    char* end = nullptr;
    // strtod stops at the first character it can't use and leaves `end` there. For "1.5.2" it
    // reads 1.5 and stops before the second point, so the comparison below fails. "1e999" is
    // consumed whole but overflows to infinity, which isfinite refuses.
    value = std::strtod (utf8.c_str(), &end);
    return end == utf8.c_str() + utf8.size() && std::isfinite (value);
}

/** A decibel value of an option, within [minimum, maximum]; false with the walk's error. */
bool parseLevel (ArgumentWalker& walker, const juce::String& text, double minimum, double maximum, double& level)
{
    // The number is parsed first, so the range is compared only when `level` holds a result.
    // `level` may already be overwritten when this fails; the recorded error is what keeps a
    // caller from using it.
    if (!parseNumber (text, level) || level < minimum || level > maximum)
        return walker.fail (walker.optionName() + " must be a number from " + juce::String (minimum) + " to " +
                            juce::String (maximum) + ", got '" + text + "'");
    return true;
}

/** `--set ID=VALUE`, checked against the parameter table; false with the walk's error. */
bool parseAssignment (ArgumentWalker& walker, const juce::String& text, ParameterAssignment& assignment)
{
    // Splits at the first '='. The result is -1 without one and 0 when the id is missing, and both
    // are refused below. Any later '=' stays in the value, where parseNumber rejects it.
    const int equals = text.indexOfChar ('=');
    if (equals <= 0)
        return walker.fail ("--set expects ID=VALUE, got '" + text + "'");

    const auto id = text.substring (0, equals);
    const auto* info = orvane::findParameterInfo (id);
    if (info == nullptr)
        return walker.fail ("unknown parameter '" + id + "' (valid: " + allParameterIds() + ")");

    // Empty for "ID=", which parseNumber refuses, so a parameter can't be set to nothing.
    const auto typed = text.substring (equals + 1);
    double value = 0.0;
    if (!parseNumber (typed, value))
        return walker.fail ("--set " + id + ": '" + typed + "' is not a number");

    // Range and step are checked on the double, before the value is narrowed to float at the end.
    // With a minimum of 0 and an interval of 1, a value of 1.5 passes this test but leaves a
    // remainder of 0.5 in the next one and is refused. An interval of 0 means a continuous
    // parameter and skips that step test.
    if (value < info->minimum || value > info->maximum)
        return walker.fail ("--set " + id + ": " + typed + " is outside the range " + formatRange (*info));

    // A switch or a choice would round the value silently.
    if (info->interval > 0.0f && std::fmod (value - info->minimum, (double) info->interval) != 0.0)
        return walker.fail ("--set " + id + ": " + typed + " is not one of the whole values from " +
                            formatRange (*info));

    // Reached only after every check has passed, so a refused assignment leaves the caller's
    // struct as it was.
    assignment = { id, (float) value };
    return true;
}
} // namespace

// Returns false every time, so that a parser can record its message and leave in one statement, as
// in `return fail (...)`.
bool CommandLine::fail (const juce::String& why)
{
    message = why;
    return false;
}

// Picks the parser from the first argument. True means parsedCommand and the options that go with
// it can be used; false means fail() has stored the reason.
bool CommandLine::parse (const juce::StringArray& args)
{
    const auto command = args.isEmpty() ? juce::String() : args[0];

    // Tested before any command, so --help anywhere wins over the rest of the line, even one with
    // errors in it. The short forms "-h" and "help" count only in first place, since later they
    // could be file names.
    if (command == "--help" || command == "-h" || command == "help" || args.contains ("--help"))
    {
        parsedCommand = Command::help;
        return true;
    }

    if (command == "--version")
    {
        parsedCommand = Command::version;
        return true;
    }

    if (command == "render")
        return parseRender (args);

    if (command == "demo")
        return parseDemo (args);

    if (command == "binaural")
        return parseBinaural (args);

    if (command == "params" || command == "presets")
    {
        parsedCommand = command == "params" ? Command::params : Command::presets;
        // The command is args[0], so a size of 1 means nothing follows it. fail() runs only when
        // something does, and its false becomes the result.
        return args.size() <= 1 || fail (command + " takes no arguments");
    }

    return fail (command.isEmpty() ? juce::String ("missing command (render, binaural, params, presets or demo)")
                                   : "unknown command '" + command + "' (render, binaural, params, presets or demo)");
}

// Handles one option for the walker. A refused value is recorded with walker.fail(), which doesn't
// leave this method: the assignments after it may still run, but the walk then stops and the
// calling parser returns false. Options read through singleValue() may be given once, while the
// plain switches may be repeated without effect.
void CommandLine::renderOption (ArgumentWalker& walker)
{
    auto& options = renderOptions;
    const auto option = walker.optionName();
    juce::String value;

    if (option == "--quiet" || option == "--match-loudness")
    {
        // Only the "--quiet=x" form can be caught here. In "--quiet x" the x isn't taken as a
        // value and counts as a positional argument.
        if (walker.hasInlineValue())
            walker.fail (option + " takes no value");
        (option == "--quiet" ? options.quiet : options.matchLoudness) = true;
    }
    else if (option == "--target-lufs")
    {
        // Goes through a local, so targetLufs stays unset unless the value is good; parseRender
        // reads its being set as a request for a loudness goal.
        double lufs = 0.0;
        if (walker.singleValue (value) && parseLevel (walker, value, kMinTargetLufs, kMaxTargetLufs, lufs))
            options.targetLufs = lufs;
    }
    else if (option == "--true-peak-max")
    {
        if (walker.singleValue (value))
            parseLevel (walker, value, kMinTruePeakDbtp, kMaxTruePeakDbtp, options.truePeakMaxDbtp);
    }
    else if (option == "--adm")
    {
        if (walker.hasInlineValue())
            walker.fail ("--adm takes no value");
        options.adm = true;
    }
    else if (option == "--layout")
    {
        if (walker.singleValue (value))
        {
            // -1 marks "not found" until a name matches exactly. The index into kLayoutNames is
            // the layout kind itself, so the order of that table matters.
            options.layoutKind = -1;
            for (int kind = 0; kind < orvane::kNumLayoutKinds; ++kind)
                if (value == orvane::kLayoutNames[kind])
                    options.layoutKind = kind;

            if (options.layoutKind < 0)
                walker.fail ("unknown layout '" + value + "' (7.1.4, 7.1.2, 7.1 or 5.1)");
        }
    }
    else if (option == "--preset")
    {
        if (walker.singleValue (value))
        {
            options.preset = value;
            if (value.isEmpty())
                walker.fail ("--preset needs a preset name or file");
        }
    }
    else if (option == "--set")
    {
        // The one render option read with value() rather than singleValue(), since it may be
        // repeated. Appending keeps the order of the command line, in which the assignments are
        // later applied.
        ParameterAssignment assignment;
        if (walker.value (value) && parseAssignment (walker, value, assignment))
            options.assignments.push_back (assignment);
    }
    else if (option == "--block-size")
    {
        if (walker.singleValue (value))
        {
            // Digits only and at most six of them, so getIntValue can't overflow. Everything else
            // becomes 0 and fails the range test: "-5", "1e3" and "1234567" all end there, and so
            // does an empty value.
            options.blockSize = value.containsOnly ("0123456789") && value.length() <= 6 ? value.getIntValue() : 0;
            if (options.blockSize < 1 || options.blockSize > kMaxBlockSize)
                walker.fail ("--block-size must be a whole number from 1 to " + juce::String (kMaxBlockSize) +
                             ", got '" + value + "'");
        }
    }
    else if (option == "--bits")
    {
        if (walker.singleValue (value))
        {
            if (value == "16")
                options.format = SampleFormat::int16;
            else if (value == "24")
                options.format = SampleFormat::int24;
            else if (value == "32f")
                options.format = SampleFormat::float32;
            else
                walker.fail ("--bits must be 16, 24 or 32f, got '" + value + "'");
        }
    }
    else if (option == "--report")
    {
        if (walker.singleValue (value))
        {
            if (value.isEmpty())
                walker.fail ("--report needs a file name");
            // "-" sends the report to standard output and leaves the file unset. Neither it nor an
            // empty value may reach resolvePath, which would make a path of it.
            options.reportIsStdout = value == "-";
            options.report = value.isEmpty() || options.reportIsStdout ? juce::File() : resolvePath (value);
        }
    }
    else if (option == "--report-html")
    {
        // A page is a file to open in a browser, so there is no standard output to write it to.
        if (walker.singleValue (value))
        {
            if (value.isEmpty() || value == "-")
                walker.fail ("--report-html needs a file name, not '" + value + "'");
            options.page = value.isEmpty() || value == "-" ? juce::File() : resolvePath (value);
        }
    }
    else if (option == "--output-dir")
    {
        if (walker.singleValue (value))
        {
            if (value.isEmpty())
                walker.fail ("--output-dir needs a folder");
            // A set folder is what makes parseRender treat the line as a batch, so it must stay
            // unset when the value is empty.
            batchOptions.outputDir = value.isEmpty() ? juce::File() : resolvePath (value);
        }
    }
    else if (option == "--jobs")
    {
        if (walker.singleValue (value))
        {
            // As for --block-size, anything but one to three digits becomes 0. Since 0 itself is
            // refused, parseRender can take a count above 0 as the sign that --jobs was given.
            batchOptions.jobs = value.containsOnly ("0123456789") && value.length() <= 3 ? value.getIntValue() : 0;
            if (batchOptions.jobs < 1 || batchOptions.jobs > kMaxJobs)
                walker.fail ("--jobs must be a whole number from 1 to " + juce::String (kMaxJobs) + ", got '" + value +
                             "'");
        }
    }
    else if (!binauralOption (walker))
    {
        walker.fail ("unknown option '" + option + "' for render");
    }
}

// Handles the options that `render` and `binaural` share. False means only that the name isn't one
// of these, so the caller reports an unknown option. A known option with a bad value still returns
// true, because its error is already recorded.
bool CommandLine::binauralOption (ArgumentWalker& walker)
{
    auto& binaural = renderOptions.binaural;
    const auto option = walker.optionName();
    juce::String value;

    // In a batch this option is a bare switch and must not take the next argument: in
    // "--output-dir out --binaural a.wav", a.wav is an input. Outside a batch, the branch below
    // takes that argument as the preview's file.
    if (option == "--binaural" && batchGiven)
    {
        if (walker.hasInlineValue())
            walker.fail ("with --output-dir, --binaural takes no file: each preview goes beside its bed");
        binaural.wanted = true;
    }
    else if (option == "--binaural")
    {
        if (walker.singleValue (value))
        {
            if (value.isEmpty() || value == "-")
                walker.fail ("--binaural needs a file name for the preview, not standard output");
            binaural.wanted = true;
            binaural.preview = value.isEmpty() ? juce::File() : resolvePath (value);
        }
    }
    else if (option == "--sofa")
    {
        if (walker.singleValue (value))
        {
            if (value.isEmpty())
                walker.fail ("--sofa needs a SOFA file");
            // Kept as a full path in a string, where empty means that no set was named.
            binaural.sofa = value.isEmpty() ? juce::String() : resolvePath (value).getFullPathName();
        }
    }
    else if (option == "--hrtf-eq")
    {
        if (walker.singleValue (value))
        {
            if (value != "none" && value != "diffuse-field")
                walker.fail ("--hrtf-eq must be diffuse-field or none, got '" + value + "'");
            binaural.equalise = value != "none";
        }
    }
    else if (option == "--lfe-gain")
    {
        if (walker.singleValue (value))
            parseLevel (walker, value, kMinLfeGainDb, kMaxLfeGainDb, binaural.lfeGainDb);
    }
    else if (option == "--binaural-level")
    {
        if (walker.singleValue (value))
        {
            if (value != "rule" && value != "match")
                walker.fail ("--binaural-level must be rule or match, got '" + value + "'");
            binaural.level = value == "match" ? BinauralLevel::match : BinauralLevel::rule;
        }
    }
    else
    {
        return false;
    }
    return true;
}

// Parses `binaural BED PREVIEW` into the same renderOptions that `render` fills: BED becomes the
// input and PREVIEW the preview file.
bool CommandLine::parseBinaural (const juce::StringArray& args)
{
    parsedCommand = Command::binaural;
    auto& options = renderOptions;

    ArgumentWalker walker (args);
    const auto positional = walker.walk (
        [this] (ArgumentWalker& w)
        {
            const auto option = w.optionName();
            // --bits and --quiet are borrowed from renderOption. --binaural has to be caught here,
            // before binauralOption would accept it and set a second preview name. Other render
            // options, such as --layout, end as unknown.
            if (option == "--binaural" || option == "--bits" || option == "--quiet")
            {
                if (option != "--binaural")
                    renderOption (w);
                else
                    w.fail ("binaural takes the preview as its second argument, not --binaural");
            }
            else if (!binauralOption (w))
            {
                w.fail ("unknown option '" + option + "' for binaural");
            }
        });
    // Checked before the positional arguments are counted: the walk stops at its first error, so
    // the list may be incomplete and a complaint about its length would mislead.
    if (walker.error().isNotEmpty())
        return fail (walker.error());

    if (positional.size() != 2)
        return fail (positional.size() < 2 ? "binaural needs BED and PREVIEW"
                                           : "unexpected argument '" + positional[2] + "'");
    if (positional[0].isEmpty() || positional[1].isEmpty() || positional[0] == "-" || positional[1] == "-")
        return fail ("BED and PREVIEW must be files");

    options.input = resolvePath (positional[0]);
    options.binaural.wanted = true;
    options.binaural.preview = resolvePath (positional[1]);
    return true;
}

// Parses both forms of `render`. The arguments are scanned once for --output-dir before the walk,
// because in "--binaural --output-dir out" the first option is read before the second is known.
// Rules that involve several options wait until the walk is over, so their order on the line
// doesn't matter.
bool CommandLine::parseRender (const juce::StringArray& args)
{
    parsedCommand = Command::render;
    auto& options = renderOptions;

    // A batch is known before its options are read: there --binaural names no file.
    for (const auto& arg : args)
        batchGiven = batchGiven || arg == "--output-dir" || arg.startsWith ("--output-dir=");

    ArgumentWalker walker (args);
    const auto positional = walker.walk ([this] (ArgumentWalker& w) { renderOption (w); });
    if (walker.error().isNotEmpty())
        return fail (walker.error());
    const auto& binaural = options.binaural;
    // Compares values, not which options were typed, so "--lfe-gain 0" passes without --binaural.
    // If a default of these settings changes, this test must change with it.
    if (!binaural.wanted && (binaural.sofa.isNotEmpty() || !binaural.equalise || binaural.lfeGainDb != 0.0 ||
                             binaural.level != BinauralLevel::rule))
        return fail ("--sofa, --hrtf-eq, --lfe-gain and --binaural-level shape the preview, so they need --binaural");

    // The EBU ADM Renderer decodes any 32-bit file as integers, so a float bed would play as noise.
    if (options.adm && options.format == SampleFormat::float32)
        return fail ("--adm needs --bits 16 or 24: ADM renderers may read float samples as integers");
    if (options.matchLoudness && options.targetLufs)
        return fail ("--match-loudness and --target-lufs cannot be used together");

    // Branches off before the positional arguments are counted, since a batch takes any number of
    // inputs and no OUTPUT. The checks above hold for both forms; those below are for a single
    // file.
    if (batchOptions.outputDir != juce::File())
        return finishBatch (positional);

    if (batchOptions.jobs > 0)
        return fail ("--jobs needs --output-dir");

    if (positional.size() != 2)
        return fail (positional.size() < 2 ? "render needs INPUT and OUTPUT"
                                           : "unexpected argument '" + positional[2] + "'");

    if (positional[0].isEmpty() || positional[1].isEmpty())
        return fail ("INPUT and OUTPUT must not be empty");

    // Only the exact text "-" means a stream, so a file of that name can still be given as "./-".
    // For a stream the matching juce::File stays empty.
    options.inputIsStdin = positional[0] == "-";
    options.outputIsStdout = positional[1] == "-";
    options.input = options.inputIsStdin ? juce::File() : resolvePath (positional[0]);
    options.output = options.outputIsStdout ? juce::File() : resolvePath (positional[1]);

    if (options.outputIsStdout && options.reportIsStdout)
        return fail ("OUTPUT and --report cannot both be '-': standard output takes one of them");
    // Comes after inputIsStdin is set, as it depends on it. A batch needs no such test because
    // finishBatch refuses "-" for every input.
    if (options.inputIsStdin && options.hasLoudnessGoal())
        return fail (loudnessGoalOnStream());
    return true;
}

// Completes a batch after parseRender's shared checks. The positional arguments are all inputs
// here, and the options already read become the settings for the whole batch.
bool CommandLine::finishBatch (const juce::StringArray& inputs)
{
    parsedCommand = Command::renderBatch;

    if (inputs.isEmpty())
        return fail ("render --output-dir needs at least one INPUT");

    if (renderOptions.reportIsStdout)
        return fail ("with --output-dir, --report names a folder, not '-'");
    if (renderOptions.page != juce::File())
        return fail ("with --output-dir, --report DIR writes each output's page beside its JSON; drop --report-html");

    // The first bad input ends the parse, so a wrong name is reported before anything is rendered.
    // Inputs already added stay in the list, but the false result means it is not to be used.
    for (const auto& input : inputs)
    {
        if (input.isEmpty() || input == "-")
            return fail (input.isEmpty() ? juce::String ("INPUT must not be empty")
                                         : "with --output-dir every INPUT must be a file, not '-'");
        batchOptions.inputs.push_back (resolvePath (input));
    }

    // --report was read as a path without knowing its use; in a batch that same path names the
    // folder for the reports.
    batchOptions.reportDir = renderOptions.report;
    // Taken last, when all options have been read and checked, so the batch settings miss none of
    // them.
    batchOptions.settings = renderOptions;
    return true;
}

// Parses `demo OUTPUT [--seconds N]`. Its only option is handled in the callback itself, and every
// other name is an error.
bool CommandLine::parseDemo (const juce::StringArray& args)
{
    parsedCommand = Command::demo;

    ArgumentWalker walker (args);
    const auto positional = walker.walk (
        [this] (ArgumentWalker& w)
        {
            juce::String value;
            double seconds = 0.0;

            if (w.optionName() != "--seconds")
                w.fail ("unknown option '" + w.optionName() + "' for demo");
            else if (w.singleValue (value))
            {
                // Zero is refused and 3600 is allowed. The store below also runs after a refusal,
                // but the recorded error makes parseDemo return false.
                if (!parseNumber (value, seconds) || seconds <= 0.0 || seconds > kMaxDemoSeconds)
                    w.fail ("--seconds must be a number above 0 and at most " + juce::String ((int) kMaxDemoSeconds));
                demoOptions.seconds = seconds;
            }
        });

    if (walker.error().isNotEmpty())
        return fail (walker.error());

    // The size is tested first, so positional[0] is read only when it exists. No argument and an
    // empty one give the same message; with two or more, the second is named as the unexpected
    // one.
    if (positional.size() != 1 || positional[0].isEmpty())
        return fail (positional.size() > 1 ? "unexpected argument '" + positional[1] + "'"
                                           : juce::String ("demo needs OUTPUT"));

    demoOptions.output = resolvePath (positional[0]);
    return true;
}

// The wording for a loudness goal on a stream. The input is measured in one pass and rendered in
// another, and a pipe can't be rewound for the second.
juce::String CommandLine::loudnessGoalOnStream()
{
    return "--match-loudness and --target-lufs read INPUT twice, so INPUT must be a file, not a stream";
}

// The help text, written by hand. Defaults, ranges and option names in it are not taken from the
// constants or parsers above, so they have to be updated together.
juce::String CommandLine::usage()
{
    // Adjacent literals are joined into one string, so each line needs its own "\n"; without it,
    // two lines of the help would run together.
    return "Usage: orvane-upmix render INPUT OUTPUT [options]\n"
           "  or:  orvane-upmix render INPUT... --output-dir DIR [--jobs N] [options]\n"
           "  or:  orvane-upmix params\n"
           "  or:  orvane-upmix presets\n"
           "  or:  orvane-upmix binaural BED PREVIEW [--sofa FILE] [--hrtf-eq none] [--lfe-gain DB]\n"
           "                                [--binaural-level rule|match]\n"
           "  or:  orvane-upmix demo OUTPUT [--seconds N]\n"
           "\n"
           "Commands:\n"
           "  render     upmix mono or stereo WAV, AIFF or FLAC files\n"
           "  params     list the parameters for --set\n"
           "  presets    list the factory and user presets\n"
           "  binaural   write the headphone preview of a bed (a WAVE_FORMAT_EXTENSIBLE file whose\n"
           "             channel mask is 5.1, 7.1, 7.1.2 or 7.1.4)\n"
           "  demo       write a stereo demo WAV (default 20 s)\n"
           "\n"
           "Render options:\n"
           "  --layout 7.1.4|7.1.2|7.1|5.1   output layout (default 7.1.4)\n"
           "  --preset NAME|FILE             factory preset name or user preset file\n"
           "  --set ID=VALUE                 set a parameter in its own units; repeatable,\n"
           "                                 applied after the preset, in order\n"
           "  --block-size N                 processing block size (default 512)\n"
           "  --bits 16|24|32f               output sample format (default 24)\n"
           "  --adm                          write an ADM BWF file: chna and axml chunks that\n"
           "                                 describe the output as a DirectSpeakers bed\n"
           "                                 (with --bits 16 or 24)\n"
           "  --report FILE.json             write levels, loudness and the stereo fold-down check\n"
           "                                 as JSON ('-': standard output, the summary then goes\n"
           "                                 to stderr); with --output-dir it names a folder that\n"
           "                                 gets one report per output, NAME.LAYOUT.json, and\n"
           "                                 its web page, NAME.LAYOUT.html\n"
           "  --report-html FILE.html        write the report as a web page: loudness over time,\n"
           "                                 true peaks, channels, fold-down and the figures\n"
           "  --match-loudness               make the output's integrated loudness the input's\n"
           "  --target-lufs N                make the output's integrated loudness N LUFS\n"
           "                                 (-70 to 0); both measure INPUT first, then render\n"
           "                                 with out_gain moved by the difference (within -24\n"
           "                                 to +6 dB), so INPUT must be a file\n"
           "  --true-peak-max N              warn when the output's true peak exceeds N dBTP\n"
           "                                 (-30 to 0, default -1); nothing is limited\n"
           "  --output-dir DIR               render every INPUT into DIR as NAME.LAYOUT.wav\n"
           "                                 (song.flac becomes song.7.1.4.wav)\n"
           "  --jobs N                       with --output-dir, files rendered at once\n"
           "                                 (default: one per core)\n"
           "  --quiet                        no progress and no summary\n"
           "\n"
           "Headphone preview (render and binaural):\n"
           "  --binaural PREVIEW.wav         also write the bed as heard on headphones: every\n"
           "                                 speaker through the HRIRs of its direction; with\n"
           "                                 --output-dir, no file: NAME.binaural.wav beside each bed\n"
           "  --sofa FILE                    the HRIR set (SOFA); default: MIT KEMAR,\n"
           "                                 /usr/share/libmysofa/default.sofa\n"
           "  --hrtf-eq diffuse-field|none   the set's diffuse-field equalisation (default on)\n"
           "  --lfe-gain DB                  the LFE's trim; it reaches both ears at -3 dB\n"
           "  --binaural-level rule|match    rule (default): the set's level rule, the preview's\n"
           "                                 gain never changed; match: the preview's integrated\n"
           "                                 loudness made the input's (the bed's, for binaural)\n"
           "                                 and a true-peak limiter keeps it at or under -1 dBTP,\n"
           "                                 which comes first where the input's peaks leave no\n"
           "                                 room for both\n"
           "\n"
           "INPUT may be '-' for a WAV on standard input, OUTPUT '-' for standard output.\n"
           "OUTPUT is a WAVE_FORMAT_EXTENSIBLE file with a channel mask, in WAV speaker order.\n"
           "With --output-dir, a failed INPUT stops no other; each failure is named at the end.\n"
           "Exit status: 0 success, 1 failure while running (of any INPUT), 2 usage error.\n";
}
} // namespace orvane::cli

// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/SignalReport.h"

#include "render/LoudnessWeights.h"

#include <cmath>
#include <tuple>

namespace orvane::cli
{
namespace
{
// Measures a render's input, its output and a stereo fold-down of that output block by block, then
// reports the figures as JSON or as text. The constructor fixes one numbering for the shared meter
// bank: inputs first, then outputs, then the two fold-down channels. Each block is handed over in
// that order, and levels, sides and loudness are later read back by the same numbers, so the order
// must not change in one place alone. Apart from the bank, only the frame count and the two cross
// sums accumulate between blocks. JSON and text take levels and side comparisons from the same
// helpers, which keeps their figures in agreement.
const float kMinus3Db = (float) (1.0 / std::sqrt (2.0));

// Pass factor 20 for amplitudes and 10 for energies: 0.5 with 20 and 0.25 with 10 both give about
// -6.02 dB. A ratio of 0 becomes null, because its logarithm is minus infinity, which JSON has no
// number for.
juce::var decibels (double ratio, double factor)
{
    return ratio > 0.0 ? juce::var (factor * std::log10 (ratio)) : juce::var();
}

juce::var toVar (const std::optional<double>& value)
{
    return value ? juce::var (*value) : juce::var();
}

// Writes every key even when its figure is undefined, so a reader sees null rather than a missing
// member.
juce::var loudnessJson (const SignalReport::Loudness& figures)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("integratedLufs", toVar (figures.integratedLufs));
    object->setProperty ("rangeLu", toVar (figures.rangeLu));
    object->setProperty ("truePeakDbtp", toVar (figures.truePeakDbtp));
    object->setProperty ("maxMomentaryLufs", toVar (figures.maxMomentaryLufs));
    object->setProperty ("maxShortTermLufs", toVar (figures.maxShortTermLufs));
    object->setProperty ("notMeasurableReason", figures.notMeasurableReason != nullptr
                                                    ? juce::var (figures.notMeasurableReason)
                                                    : juce::var());
    object->setProperty ("outOfRangeSamples", (juce::int64) figures.outOfRangeSamples);
    return object;
}

/** A series in LUFS to a hundredth of a LU, far finer than any reading of it, which keeps a long
    programme's report small; null where a value is not defined. */
juce::var seriesJson (const std::vector<float>& series)
{
    juce::Array<juce::var> values;
    values.ensureStorageAllocated ((int) series.size());
    // The rounding is done in double: -23.456 is stored as -23.46. Undefined entries become null
    // instead of being dropped, so the later ones keep their place in time.
    for (const float value : series)
        values.add (std::isfinite (value) ? juce::var (std::round (value * 100.0) / 100.0) : juce::var());
    return values;
}

// A void value here comes from decibels() being given 0, that is from silence, hence "-inf" rather
// than "n/a".
juce::String formatDb (const juce::var& db)
{
    return db.isVoid() ? juce::String ("-inf") : juce::String ((double) db, 1);
}
} // namespace

// The order of the three weight sets must match kInputMeter, kOutputMeter and kFoldMeter, as well
// as the channel order used in add(); otherwise figures would appear under the wrong heading.
SignalReport::SignalReport (const OutputLayout& layout, int inputChannels, double sampleRate)
    : meters (sampleRate,
              { LoudnessWeights::forInput (inputChannels), LoudnessWeights::forLayout (layout),
                LoudnessWeights::forStereo() },
              loudness::MeterBank::Scope::full)
{
    // Any count other than 1 is treated as stereo.
    if (inputChannels == 1)
        inputs.push_back ({ "M", "", 0 });
    else
        inputs = { { "L", "", 0 }, { "R", "", 1 } };

    for (const auto& channel : layout.channels())
    {
        // The size is read before the element is added, so it equals this channel's own index.
        // With a stereo input the first output gets meter channel 2, the next one 3.
        outputs.push_back ({ channel.speaker, channel.wavName, (int) (inputs.size() + outputs.size()) });

        const juce::String name (channel.wavName);
        const bool isLfe = name == "LFE";
        const bool isFront = name == "FL" || name == "FR";
        const bool isCentre = name == "FC";
        // Sides are told from the last letter of the WAV name: "BL" goes left and "BR" right.
        // "LFE" ends in neither and also has gain 0. A channel that matches neither side and is
        // not "FC" adds nothing to the fold-down.
        const bool onLeft = name.endsWith ("L");
        const bool onRight = name.endsWith ("R");
        const float gain = isLfe ? 0.0f : isFront ? 1.0f : kMinus3Db;

        const int index = (int) outputs.size() - 1;
        // The centre passes for both sides, so it enters each at -3 dB; every other channel enters
        // one side at most.
        for (auto [side, takes] :
             { std::pair (&foldLeft, isCentre || onLeft), std::pair (&foldRight, isCentre || onRight) })
            if (takes && gain != 0.0f)
            {
                side->outputs.push_back (index);
                side->gains.push_back (gain);
            }
    }
    // Sized once here so that add() can fill the pointers by index for each block.
    for (auto* side : { &foldLeft, &foldRight })
        side->sources.resize (side->outputs.size());
    // The two extra slots are for the fold-down: a stereo input with 12 outputs needs 16.
    meterChannels.resize (inputs.size() + outputs.size() + 2);
}

// The output array needs one pointer per layout channel, in the layout's order. With a mono input
// the right pointer is never used.
void SignalReport::add (const float* inputLeft, const float* inputRight, const float* const* out, int numSamples)
{
    if (numSamples <= 0)
        return;

    const auto& kernels = loudness::Kernels::best();
    const int numInputs = (int) inputs.size(), numOutputs = (int) outputs.size();

    // The meters check the input and the output, and the fold-down and the cross products are
    // made of what they admitted, so that out-of-range samples are measured as 0 there too.
    auto channel = meterChannels.begin();
    *channel++ = inputLeft;
    // With a mono input the outputs start at slot 1 directly, which is the number the constructor
    // gave them.
    if (numInputs > 1)
        *channel++ = inputRight;
    std::copy (out, out + numOutputs, channel);
    const float* const* admitted = meters.admit (meterChannels.data(), 0, numInputs + numOutputs, numSamples);
    const float* const* admittedOutputs = admitted + numInputs;

    // For a mono input numInputs - 1 is 0, so both sides are compared with the same channel.
    for (auto [side, input] : { std::pair (&foldLeft, admitted[0]), std::pair (&foldRight, admitted[numInputs - 1]) })
    {
        // The buffer may move when it grows, so its address is taken for the meters only after
        // this loop.
        side->samples.resize ((size_t) numSamples);
        // The source pointers are valid for the current block only and are gathered again each
        // time.
        for (size_t k = 0; k < side->outputs.size(); ++k)
            side->sources[k] = admittedOutputs[side->outputs[k]];
        // One pass both writes the folded samples and yields the sum of their products with the
        // input side, which builds up over the whole render for the correlation.
        side->cross += kernels.mix (side->samples.data(), side->sources.data(), side->gains.data(),
                                    (int) side->gains.size(), numSamples, input);
    }

    const int firstFolded = numInputs + numOutputs;
    meterChannels[(size_t) firstFolded] = foldLeft.samples.data();
    meterChannels[(size_t) firstFolded + 1] = foldRight.samples.data();
    // The fold-down goes through admit() in a second call, because it can be mixed only from what
    // the first call returned.
    meters.addAdmitted (meters.admit (meterChannels.data(), firstFolded, 2, numSamples), numSamples);

    // Divides the sums of squares later, so it must count exactly the frames the meters were
    // given.
    frames += numSamples;
}

juce::var SignalReport::levelJson (const Level& level) const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("name", level.name);
    // Input levels have an empty WAV name, so this key appears on output channels only.
    if (level.wavName.isNotEmpty())
        object->setProperty ("wavChannel", level.wavName);
    object->setProperty ("peakDbfs", decibels (meters.samplePeak (level.meterChannel), 20.0));
    // A mean square is an energy, hence factor 10: a sum of 12000 over 48000 frames is 0.25, or
    // about -6.02 dBFS. Before the first block the 0.0 avoids a division by zero and ends up as
    // null.
    object->setProperty (
        "rmsDbfs", decibels (frames > 0 ? meters.sumOfSquares (level.meterChannel) / (double) frames : 0.0, 10.0));
    return object;
}

std::array<SignalReport::Side, 2> SignalReport::sides() const
{
    // The fold-down's two channels come last; a mono input plays on both sides.
    const int foldedLeftChannel = (int) (inputs.size() + outputs.size());
    // For a mono input front() and back() are the same element. With 2 inputs and 6 outputs the
    // folded channels are 8 and 9.
    return { Side { "left", meters.sumOfSquares (foldedLeftChannel), meters.sumOfSquares (inputs.front().meterChannel),
                    foldLeft.cross },
             Side { "right", meters.sumOfSquares (foldedLeftChannel + 1),
                    meters.sumOfSquares (inputs.back().meterChannel), foldRight.cross } };
}

juce::var SignalReport::sideJson (const Side& side)
{
    auto* object = new juce::DynamicObject();
    // Both energies serve as divisors below, so a silent side gives null for both figures.
    const bool measurable = side.folded > 0.0 && side.input > 0.0;
    object->setProperty ("levelDifferenceDb", measurable ? decibels (side.folded / side.input, 10.0) : juce::var());
    // The cross sum normalised by both energies, so level drops out and only similarity counts. A
    // fold-down at half the input's amplitude might have folded 2, input 8 and cross 4: the level
    // difference is about -6.02 dB, the correlation 4 / sqrt(16) = 1.
    object->setProperty ("correlation",
                         measurable ? juce::var (side.cross / std::sqrt (side.folded * side.input)) : juce::var());
    return object;
}

void SignalReport::addToJson (juce::DynamicObject& report) const
{
    juce::Array<juce::var> in, out;
    for (const auto& level : inputs)
        in.add (levelJson (level));
    for (const auto& level : outputs)
        out.add (levelJson (level));

    auto* fold = new juce::DynamicObject();
    fold->setProperty ("method", "ITU-R BS.775: centre and surrounds at -3 dB, LFE left out, "
                                 "each height into its side at -3 dB; compared with the input");
    for (const auto& side : sides())
        fold->setProperty (side.name, sideJson (side));

    fold->setProperty ("loudness", loudnessJson (foldDownLoudness()));
    // The caller must already have put "input" and "output" objects into the report; one that is
    // missing is skipped without an error.
    for (const auto& [member, figures] :
         { std::pair ("input", inputLoudness()), std::pair ("output", outputLoudness()) })
        if (auto* object = report.getProperty (member).getDynamicObject())
            object->setProperty ("loudness", loudnessJson (figures));

    report.setProperty ("inputChannels", in);
    report.setProperty ("outputChannels", out);
    report.setProperty ("foldDown", fold);
    report.setProperty ("loudnessOverTime", overTimeJson());
}

juce::var SignalReport::overTimeJson() const
{
    auto* object = new juce::DynamicObject();
    const juce::var holder (object);
    object->setProperty ("stepSeconds", meters.stepSeconds());
    // Each name is paired with its meter number and its figures; the three must refer to the same
    // signal.
    for (const auto& [member, meter, figures] :
         { std::tuple ("input", kInputMeter, inputLoudness()), std::tuple ("output", kOutputMeter, outputLoudness()),
           std::tuple ("foldDown", kFoldMeter, foldDownLoudness()) })
    {
        auto* series = new juce::DynamicObject();
        series->setProperty ("momentaryLufs", seriesJson (meters.momentarySeries (meter)));
        series->setProperty ("shortTermLufs", seriesJson (meters.shortTermSeries (meter)));
        series->setProperty ("truePeakSeconds", toVar (figures.truePeakSeconds));
        series->setProperty ("rangeLowLufs", toVar (figures.rangeLowLufs));
        series->setProperty ("rangeHighLufs", toVar (figures.rangeHighLufs));
        object->setProperty (member, series);
    }
    return holder;
}

juce::String SignalReport::summaryText() const
{
    juce::String text;
    const auto line = [&] (const juce::String& label, const Level& level)
    {
        // Goes through the JSON form so that the text shows the same peak and RMS, including how
        // silence is handled.
        const auto json = levelJson (level);
        text << "  " << label.paddedRight (' ', 10) << "peak " << formatDb (json["peakDbfs"]).paddedLeft (' ', 6)
             << " dBFS   RMS " << formatDb (json["rmsDbfs"]).paddedLeft (' ', 6) << " dBFS\n";
    };

    text << "Input\n";
    for (const auto& level : inputs)
        line (level.name, level);

    text << "Output\n";
    for (const auto& level : outputs)
        line (level.name + " (" + level.wavName + ")", level);

    text << "Fold-down to stereo vs input (ITU-R BS.775)\n";
    for (const auto& side : sides())
    {
        const auto json = sideJson (side);
        const auto difference = json["levelDifferenceDb"];
        const auto correlation = json["correlation"];
        text << "  " << juce::String (side.name).paddedRight (' ', 10) << "level "
             << (difference.isVoid() ? juce::String ("n/a") : juce::String ((double) difference, 1) + " dB")
             << "   correlation "
             << (correlation.isVoid() ? juce::String ("n/a") : juce::String ((double) correlation, 3)) << "\n";
    }

    // The widths must match those in the rows below: 14 is the two-space indent plus a 12-wide
    // label, followed by 16, 11, 12, 16 and 16.
    text << "Loudness (ITU-R BS.1770-4: side surrounds +1.5 dB, LFE left out)\n"
         << juce::String().paddedRight (' ', 14) << juce::String ("integrated").paddedLeft (' ', 16)
         << juce::String ("range").paddedLeft (' ', 11) << juce::String ("true peak").paddedLeft (' ', 12)
         << juce::String ("max momentary").paddedLeft (' ', 16) << juce::String ("max short-term").paddedLeft (' ', 16)
         << "\n";
    for (const auto& [label, figures] : { std::pair ("input", inputLoudness()), std::pair ("output", outputLoudness()),
                                          std::pair ("fold-down", foldDownLoudness()) })
    {
        const auto figure = [] (const std::optional<double>& value, const char* unit, int width)
        {
            // Number and unit are padded together, which keeps the columns aligned when a value
            // reads "n/a".
            return ((value ? juce::String (*value, 1) : juce::String ("n/a")) + " " + unit).paddedLeft (' ', width);
        };
        text << "  " << juce::String (label).paddedRight (' ', 12) << figure (figures.integratedLufs, "LUFS", 16)
             << figure (figures.rangeLu, "LU", 11) << figure (figures.truePeakDbtp, "dBTP", 12)
             << figure (figures.maxMomentaryLufs, "LUFS", 16) << figure (figures.maxShortTermLufs, "LUFS", 16) << "\n";
    }
    if (const char* reason = inputLoudness().notMeasurableReason)
        text << "  Loudness not measured: " << reason << "\n";

    const auto input = inputLoudness().outOfRangeSamples, output = outputLoudness().outOfRangeSamples;
    if (input > 0 || output > 0)
        text << "  Out of range: " << juce::String (input) << " input and " << juce::String (output)
             << " output samples were not finite or beyond " << juce::String::fromUTF8 ("\u00b1")
             << "1e15 (+300 dBFS); every figure above measures them as 0\n";

    return text;
}

// Takes the highest sample peak, not the true peak, over the output channels; 0.5 gives about
// -6.02. Silence returns minus infinity here, where the JSON has null.
double SignalReport::outputPeakDb() const
{
    double peak = 0.0;
    for (const auto& level : outputs)
        peak = std::max (peak, (double) meters.samplePeak (level.meterChannel));
    return peak > 0.0 ? 20.0 * std::log10 (peak) : -std::numeric_limits<double>::infinity();
}
} // namespace orvane::cli

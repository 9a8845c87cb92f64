// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginProcessor.h"
#include "processor/ProcessorInternals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

// Arbitrary bytes as a session with the processor: an output layout, a rate and a block size,
// then blocks of every length from 1 up (longer than announced too), parameters changed between
// them, host values out of range, and input mixing audio with NaN, infinities, denormals and
// full-scale steps. A block of finite input renders finite output, however bad the blocks before
// it were, and no speaker exceeds what its gains, the filters and the output gain allow.
namespace
{
using orvane::ProcessorInternals;
using Gains = orvane::UpmixEngine::Gains;

constexpr int kMaxBlocks = 48;
constexpr int kLongestBlock = 4096;

[[noreturn]] void fail (const char* what, const juce::String& detail)
{
    std::fprintf (stderr, "%s: %s\n", what, detail.toRawUTF8());
    std::abort();
}

/** The fuzzer's bytes, read front to back; zeros once they run out. */
struct Bytes
{
    const std::uint8_t* data;
    std::size_t size, at = 0;

    bool done() const { return at >= size; }
    std::uint8_t next() { return at < size ? data[at++] : 0; }
    float unit() { return (float) next() / 255.0f; }
};

/** The sum of |h| over an impulse response: the most a filter's output can exceed its input's peak. */
template <typename Filter>
double peakGain (Filter filter)
{
    filter.reset();
    double sum = 0.0;
    for (int i = 0; i < 1 << 17; ++i)
        sum += std::abs (filter.process (i == 0 ? 1.0 : 0.0));
    return sum;
}

/** Per gain, the larger magnitude of two sets: a glide stays between where it starts and its target. */
Gains largest (const Gains& a, const Gains& b)
{
    Gains g;
    for (int k = 0; k < orvane::kNumSpeakers; ++k)
    {
        g.gainL[k] = std::max (std::abs (a.gainL[k]), std::abs (b.gainL[k]));
        g.gainR[k] = std::max (std::abs (a.gainR[k]), std::abs (b.gainR[k]));
    }
    for (auto field : { &Gains::keep, &Gains::mainDry, &Gains::mainHighPass, &Gains::mainAllPass, &Gains::keepDry,
                        &Gains::keepAllPass, &Gains::lfe })
        g.*field = std::max (std::abs (a.*field), std::abs (b.*field));
    return g;
}

/** The most each speaker can carry per unit of input peak, for gains `g` and the engine's filters. */
void speakerBounds (const orvane::UpmixEngine& engine, const Gains& g, double (&bound)[orvane::kNumSpeakers])
{
    const auto highPass = peakGain (engine.highPassLeft), allPass = peakGain (engine.allPassLeft);
    const auto lowPass = peakGain (engine.lowPassMono);
    const auto main = g.mainDry + g.mainHighPass * highPass + g.mainAllPass * allPass;
    const auto kept = g.keep * (g.keepDry + g.keepAllPass * allPass);

    for (int k = 0; k < orvane::kNumSpeakers; ++k)
        bound[k] = k == orvane::LFE ? g.lfe * 2.0 * 0.70710678 * lowPass
                                    : (g.gainL[k] + g.gainR[k]) * main +
                                          ((k == orvane::L || k == orvane::R) ? kept : 0.0);
}

/** Fills `count` samples of one input channel with one kind of signal. */
bool fillInput (float* x, int count, std::uint8_t kind, Bytes& bytes, double& phase)
{
    const auto scale = bytes.unit();
    bool finite = true;
    for (int i = 0; i < count; ++i, phase += 0.031)
    {
        float s = 0.0f;
        switch (kind % 8)
        {
            case 0: s = 0.0f; break;
            case 1: s = scale * (float) std::sin (phase); break;
            case 2: s = (i / 7) % 2 == 0 ? 1.0f : -1.0f; break; // full-scale steps
            case 3: s = scale * 1.0e-41f * (i % 2 == 0 ? 1.0f : -1.0f); break; // denormals
            case 4: s = scale * (float) std::sin (phase) + (i == count / 2 ? 1.0f : 0.0f); break;
            case 5: s = i == count / 3 ? std::numeric_limits<float>::quiet_NaN() : 0.5f; break;
            case 6: s = i == count - 1 ? std::numeric_limits<float>::infinity() : -0.25f; break;
            case 7: s = i % 5 == 0 ? -std::numeric_limits<float>::infinity() : scale; break;
        }
        x[i] = s;
        finite = finite && std::isfinite (s);
    }
    return finite;
}
} // namespace

// libFuzzer's entry points, declared as its own header would.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::initialiseJuce_GUI(); // never shut down: at exit the framework's own statics are already gone
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    Bytes bytes { data, size };
    orvane::SimpleGainAudioProcessor processor;

    const juce::AudioChannelSet outputs[] = { juce::AudioChannelSet::create5point1(),
                                              juce::AudioChannelSet::create7point1(),
                                              juce::AudioChannelSet::create7point1point2(),
                                              juce::AudioChannelSet::create7point1point4(),
                                              juce::AudioChannelSet::stereo() };
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (outputs[bytes.next() % std::size (outputs)]);
    processor.setBusesLayout (layout);

    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0, 22050.0 };
    const auto rate = rates[bytes.next() % std::size (rates)];
    const int announced = 1 + (bytes.next() | bytes.next() << 8) % 1024;
    processor.prepareToPlay (rate, announced);

    juce::AudioBuffer<float> buffer (std::max (2, processor.getTotalNumOutputChannels()), kLongestBlock);
    juce::MidiBuffer midi;
    auto& parameters = processor.getParameters();
    double inputPeak = 0.0, phase = 0.0;
    int cutoffStillFor = 0; // samples since the crossover last changed: its states then ring out

    for (int block = 0; block < kMaxBlocks && !bytes.done(); ++block)
    {
        // Parameters between blocks, now and then a host value outside 0..1 or not a number.
        for (int changes = bytes.next() % 4; changes > 0; --changes)
        {
            auto* parameter = parameters[bytes.next() % parameters.size()];
            const auto how = bytes.next();
            const float value = how == 255   ? std::numeric_limits<float>::quiet_NaN()
                                : how == 254 ? 7.0f
                                : how == 253 ? -3.0f
                                             : bytes.unit();
            parameter->setValue (value);
        }

        const auto length = bytes.next();
        const int n = length == 255 ? kLongestBlock : length == 254 ? 0 : 1 + (length * 7) % announced;

        // Every channel is in and out at once: the ones past the stereo input hold rubbish.
        buffer.clear();
        for (int c = 2; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0e30f, n);
        const auto kind = bytes.next();
        const bool leftFinite = fillInput (buffer.getWritePointer (0), n, kind, bytes, phase);
        const bool rightFinite = fillInput (buffer.getWritePointer (1), n, kind >> 3, bytes, phase);
        const bool finiteInput = leftFinite && rightFinite;
        if (finiteInput)
            for (int c = 0; c < 2; ++c)
                inputPeak = std::max (inputPeak, (double) buffer.getMagnitude (c, 0, n));

        const auto& engine = ProcessorInternals::engine (processor);
        const auto gainsBefore = engine.current;
        const auto cutoffBefore = engine.designedCutoff;
        const auto outputGainBefore = ProcessorInternals::outputGainCurrent (processor);

        juce::AudioBuffer<float> hostBlock (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);
        processor.processBlock (hostBlock, midi);

        if (!finiteInput)
            continue;

        for (int c = 0; c < hostBlock.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
                if (!std::isfinite (hostBlock.getSample (c, i)))
                    fail ("non-finite output from finite input",
                          "channel " + juce::String (c) + ", sample " + juce::String (i) + ", block " +
                              juce::String (block));

        cutoffStillFor = engine.designedCutoff == cutoffBefore ? cutoffStillFor + n : 0;
        if (cutoffStillFor < (int) rate) // a changed filter's states are no impulse response
            continue;

        double bound[orvane::kNumSpeakers];
        speakerBounds (engine, largest (gainsBefore, engine.target), bound);
        const auto outputGain =
            std::max (std::abs (outputGainBefore), std::abs (ProcessorInternals::outputGainCurrent (processor)));
        for (int k = 0; k < orvane::kNumSpeakers; ++k)
        {
            const int channel = processor.routing().speakerChannel[k];
            if (channel < 0 || channel >= hostBlock.getNumChannels())
                continue;
            const auto allowed = bound[k] * outputGain * inputPeak * (1.0 + 1.0e-5) + 1.0e-30;
            const auto peak = (double) hostBlock.getMagnitude (channel, 0, n);
            if (peak > allowed)
                fail ("a speaker exceeds what its gains allow",
                      juce::String (orvane::kSpeakerNames[k]) + " peaks at " + juce::String (peak) + " against " +
                          juce::String (allowed));
        }
    }
    return 0;
}

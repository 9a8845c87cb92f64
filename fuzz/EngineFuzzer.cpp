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
// it were (the engine clears a filter that a NaN reached at the end of its block), and while the
// matrix alone plays, at no sample does a speaker exceed what its gains and the output gain allow
// for that sample's input and the crossover's outputs, the filters being run beside the engine
// from its own states. The session starts in either upmix mode and may switch between blocks.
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

/** What every path into the speakers can carry at one sample, as magnitudes. */
struct Paths
{
    double mainL, mainR, keptL, keptR, lfe;
};

/** The most speaker `k` can carry, for gains `g` (each the larger of where it started and its target). */
double speakerBound (int k, const Gains& g, const Paths& p)
{
    if (k == orvane::LFE)
        return g.lfe * p.lfe;
    return g.gainL[k] * p.mainL + g.gainR[k] * p.mainR + (k == orvane::L ? g.keep * p.keptL : 0.0) +
           (k == orvane::R ? g.keep * p.keptR : 0.0);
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
    processor.setJuceParam ("upmix_mode", (float) (bytes.next() & 1));

    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0, 22050.0 };
    const auto rate = rates[bytes.next() % std::size (rates)];
    const int announced = 1 + (bytes.next() | bytes.next() << 8) % 1024;
    processor.prepareToPlay (rate, announced);

    juce::AudioBuffer<float> buffer (std::max (2, processor.getTotalNumOutputChannels()), kLongestBlock);
    juce::MidiBuffer midi;
    auto& parameters = processor.getParameters();
    std::vector<float> input[2] { std::vector<float> (kLongestBlock), std::vector<float> (kLongestBlock) };
    double phase = 0.0;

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
            parameter->setValueNotifyingHost (value); // as a host does: the value, then its listeners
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

        for (int c = 0; c < 2; ++c)
            std::copy_n (buffer.getReadPointer (c), n, input[c].begin());

        const auto& engine = ProcessorInternals::engine (processor);
        const auto gainsBefore = engine.current;
        const auto cutoffBefore = engine.designedCutoff;
        auto mirror = engine; // its filters, run over the block's input beside it, give the crossover's outputs
        const auto outputGainBefore = ProcessorInternals::outputGainCurrent (processor);

        const bool spectralBefore = ProcessorInternals::spectralRuns (processor);
        juce::AudioBuffer<float> hostBlock (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);
        processor.processBlock (hostBlock, midi);
        const bool matrixAlone = !spectralBefore && !ProcessorInternals::spectralRuns (processor);

        const bool redesigned = engine.designedCutoff != cutoffBefore;
        if (!finiteInput)
            continue;

        for (int c = 0; c < hostBlock.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
                if (!std::isfinite (hostBlock.getSample (c, i)))
                    fail ("non-finite output from finite input", "channel " + juce::String (c) + ", sample " +
                                                                     juce::String (i) + ", block " +
                                                                     juce::String (block));

        if (redesigned || !matrixAlone)
            continue; // the mirror holds the filters before the new design, or the matrix is not alone

        // Each gain and the output gain glide from where they were towards their targets.
        const auto g = largest (gainsBefore, engine.target);
        const auto outputGain =
            std::max (std::abs (outputGainBefore), std::abs (ProcessorInternals::outputGainCurrent (processor)));

        for (int i = 0; i < n; ++i)
        {
            const double inL = input[0][(size_t) i], inR = input[1][(size_t) i];
            const double hL = mirror.highPassLeft.process (inL), hR = mirror.highPassRight.process (inR);
            const double aL = mirror.allPassLeft.process (inL), aR = mirror.allPassRight.process (inR);
            const double lo = mirror.lowPassMono.process ((inL + inR) * orvane::UpmixEngine::kMonoSumScale);
            const Paths paths {
                g.mainDry * std::abs (inL) + g.mainHighPass * std::abs (hL) + g.mainAllPass * std::abs (aL),
                g.mainDry * std::abs (inR) + g.mainHighPass * std::abs (hR) + g.mainAllPass * std::abs (aR),
                g.keepDry * std::abs (inL) + g.keepAllPass * std::abs (aL),
                g.keepDry * std::abs (inR) + g.keepAllPass * std::abs (aR), std::abs (lo)
            };

            // Room for single-precision rounding (the output gain's ramp adds one rounding per
            // sample), and for the engine's vectorised filters rounding apart.
            const auto rounding = 1.0e-5 + (i + 1) * 6.0e-8;
            for (int k = 0; k < orvane::kNumSpeakers; ++k)
            {
                const int channel = processor.routing().speakerChannel[k];
                if (channel < 0 || channel >= hostBlock.getNumChannels())
                    continue;
                const auto allowed = speakerBound (k, g, paths) * outputGain * (1.0 + rounding) + 1.0e-9;
                const auto out = std::abs ((double) hostBlock.getSample (channel, i));
                if (out > allowed)
                    fail ("a speaker exceeds what its gains allow",
                          juce::String (orvane::kSpeakerNames[k]) + " sample " + juce::String (i) + " of block " +
                              juce::String (block) + " is " + juce::String (out) + " against " +
                              juce::String (allowed));
            }
        }
    }
    return 0;
}

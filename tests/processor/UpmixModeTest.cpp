// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Set = juce::AudioChannelSet;

constexpr float kSpectral = 1.0f;

struct LatencyCase
{
    double rate;
    int blockSize;
};

class ReportedLatency : public ::testing::TestWithParam<LatencyCase>
{
};

// Through the whole chain, crossover and Keep L/R included: a hard-left impulse comes out
// on L exactly as many samples later as the processor reports.
TEST_P (ReportedLatency, EqualsTheMeasuredDelayOfAnImpulse)
{
    const auto [rate, blockSize] = GetParam();
    ProcessorRig rig (Set::create7point1point4(), rate, blockSize);
    EXPECT_EQ (rig.processor.getLatencySamples(), 0) << "the matrix has none";
    rig.processor.setJuceParam ("upmix_mode", kSpectral);
    rig.processor.prepareToPlay (rate, blockSize);
    const int latency = rig.processor.getLatencySamples();
    ASSERT_GT (latency, 0);

    constexpr juce::int64 at = 1000;
    juce::int64 peakAt = -1;
    float peak = 0.0f;
    while (rig.position < at + latency + 3000)
    {
        const auto start = rig.position;
        const auto& out =
            rig.process (blockSize, [] (int ch, juce::int64 i) { return ch == 0 && i == at ? 1.0f : 0.0f; });
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (std::abs (out.getSample (0, i)) > peak)
            {
                peak = std::abs (out.getSample (0, i));
                peakAt = start + i;
            }
    }
    EXPECT_EQ (peakAt, at + latency);
    EXPECT_GT (peak, 0.9f);
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, ReportedLatency,
                          ::testing::Values (LatencyCase { 44100.0, 1 }, LatencyCase { 44100.0, 512 },
                                             LatencyCase { 48000.0, 64 }, LatencyCase { 48000.0, 4096 },
                                             LatencyCase { 96000.0, 333 }, LatencyCase { 96000.0, 8192 }));

/** The largest step from one sample to the next over every channel of a run of blocks. */
float largestStep (ProcessorRig& rig, int blocks, std::vector<float>& last)
{
    float largest = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        const auto& out = rig.process (256, testSine);
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
            {
                largest = std::max (largest, std::abs (out.getSample (ch, i) - last[(size_t) ch]));
                last[(size_t) ch] = out.getSample (ch, i);
            }
    }
    return largest;
}

TEST (SpectralMode, SwitchingWhilePlayingCrossfadesWithoutAClick)
{
    ProcessorRig rig (Set::create7point1point4(), 48000.0, 256);
    std::vector<float> last (12, 0.0f);
    largestStep (rig, 40, last);
    const float matrixStep = largestStep (rig, 20, last);

    rig.processor.setJuceParam ("upmix_mode", kSpectral);
    const float intoSpectral = largestStep (rig, 40, last);
    EXPECT_EQ (rig.processor.getLatencySamples(), orvane::SteeredUpmix::fftSizeFor (48000.0) - 1);
    const float spectralStep = largestStep (rig, 20, last);

    rig.processor.setJuceParam ("upmix_mode", 0.0f);
    const float intoMatrix = largestStep (rig, 40, last);
    EXPECT_EQ (rig.processor.getLatencySamples(), 0);

    // A fade between two signals may step a hair further than either alone.
    const float own = 1.05f * std::max (matrixStep, spectralStep);
    EXPECT_LE (intoSpectral, own);
    EXPECT_LE (intoMatrix, own);
    EXPECT_GT (spectralStep, 0.1f * matrixStep) << "the spectral path plays";
}

TEST (SpectralMode, StateWithoutTheModeLoadsAsMatrixAndWithItRoundTrips)
{
    orvane::SimpleGainAudioProcessor a;
    a.setJuceParam ("upmix_mode", kSpectral);
    juce::MemoryBlock state;
    a.getStateInformation (state);

    orvane::SimpleGainAudioProcessor b;
    b.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (b.getJuceParam ("upmix_mode"), kSpectral);

    // A state saved before the mode existed: the same block without its element.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    int removed = 0;
    for (auto* parent : { xml.get() })
        for (auto* child = parent->getFirstChildElement(); child != nullptr;)
        {
            auto* next = child->getNextElement();
            if (child->getStringAttribute ("id") == "upmix_mode")
            {
                parent->removeChildElement (child, true);
                ++removed;
            }
            child = next;
        }
    ASSERT_EQ (removed, 1);
    juce::MemoryBlock old;
    juce::AudioProcessor::copyXmlToBinary (*xml, old);
    b.setStateInformation (old.getData(), (int) old.getSize());
    EXPECT_EQ (b.getJuceParam ("upmix_mode"), 0.0f);
}

TEST (SpectralMode, NonFiniteInputIsRecoveredFrom)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        ProcessorRig rig (Set::create5point1(), 48000.0, 512);
        rig.processor.setJuceParam ("upmix_mode", kSpectral);
        rig.processor.prepareToPlay (48000.0, 512);
        rig.run (0.1, 512, testSine);
        rig.process (512, [bad] (int ch, juce::int64 i) { return i % 512 == 100 ? bad : testSine (ch, i); });

        float loudest = 0.0f;
        for (int b = 0; b < 20; ++b)
        {
            const auto& out = rig.process (512, testSine);
            for (int ch = 0; ch < out.getNumChannels(); ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << "channel " << ch << " after " << bad;
            loudest = out.getMagnitude (0, 0, 512);
        }
        EXPECT_GT (loudest, 0.05f) << "it plays again";
    }
}
} // namespace

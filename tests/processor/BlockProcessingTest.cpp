// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessorInternals.h"
#include "ProcessorRig.h"

#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
const auto silence = [] (int, juce::int64)
{
    return 0.0f;
};

// Largest jump between neighbouring samples. `previous` is the sample ahead of the buffer, so a
// jump at the block border counts too: 0.5 followed by 0.4 and 0.6 gives 0.2.
float maxStep (const juce::AudioBuffer<float>& b, int channel, float previous)
{
    float largest = 0.0f;
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        largest = std::max (largest, std::abs (b.getSample (channel, i) - previous));
        previous = b.getSample (channel, i);
    }
    return largest;
}

TEST (BlockProcessing, SilenceInSilenceOutAndMetersDecay)
{
    ProcessorRig rig;
    for (auto& level : orvane::ProcessorInternals::speakerLevels (rig.processor))
        level = 1.0f;

    rig.process (256, silence);
    rig.process (256, silence);

    for (int ch = 0; ch < 12; ++ch)
        EXPECT_EQ (rig.buffer.getMagnitude (ch, 0, 256), 0.0f) << ch;
    // A silent block scales each level by 0.95, so two blocks take 1 to 0.95 and then 0.9025.
    for (auto& level : orvane::ProcessorInternals::speakerLevels (rig.processor))
        EXPECT_FLOAT_EQ (level.load(), 0.95f * 0.95f);
}

TEST (BlockProcessing, ScopePointsPerBlockLength)
{
    // The counts fit a stride of length / 16 in whole numbers, at least 1, starting at sample 0. A
    // length of 47 gives a stride of 2 and 24 points; 1000 gives 62 and 17 points, the last at 16
    // * 62 = 992; 10 gives the minimum of 1 and a point per sample.
    const std::pair<int, int> cases[] = { { 64, 16 }, { 10, 10 }, { 1000, 17 }, { 47, 24 }, { 32, 16 }, { 31, 31 } };

    for (auto [length, points] : cases)
    {
        ProcessorRig rig (juce::AudioChannelSet::create7point1point4(), 48000.0, 4096);
        // Left carries the sample index and right its negative, so a value read from the ring
        // tells which sample it came from.
        rig.process (length, [] (int ch, juce::int64 i) { return ch == 0 ? (float) i : -(float) i; });
        EXPECT_EQ (rig.processor.scopeRing().writeIndex(), points) << length;
        EXPECT_EQ (rig.processor.scopeRing().readIndex(), 0);

        if (length == 1000)
        {
            EXPECT_EQ (rig.processor.scopeRing().left (16), 992.0f) << "the last point comes from sample 992";
            EXPECT_EQ (rig.processor.scopeRing().right (16), -992.0f);
        }
    }
}

TEST (BlockProcessing, ScopeRingWrapsAfter2048Points)
{
    ProcessorRig rig;
    // A block of 512 adds 16 points: 127 blocks make 2032, and one more reaches 2048, where the
    // index returns to 0.
    for (int b = 0; b < 127; ++b)
        rig.process (512, testSine);
    EXPECT_EQ (rig.processor.scopeRing().writeIndex(), 2032);
    rig.process (512, testSine);
    EXPECT_EQ (rig.processor.scopeRing().writeIndex(), 0);

    EXPECT_EQ (rig.processor.scopeRing().pointsWritten(), 2048u);

    // Preparing again keeps the ring going: a reader neither replays old points nor loses its place.
    const int readIndex = rig.processor.scopeRing().readIndex();
    rig.processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (rig.processor.scopeRing().writeIndex(), 0);
    EXPECT_EQ (rig.processor.scopeRing().readIndex(), readIndex);
    EXPECT_EQ (rig.processor.scopeRing().pointsWritten(), 2048u);
}

TEST (BlockProcessing, OutputGainRampsAcrossOneBlock)
{
    ProcessorRig unity, lowered;
    unity.run (0.5, 512, testSine);
    lowered.run (0.5, 512, testSine);

    lowered.processor.setJuceParam ("out_gain", -6.0f);
    const auto& a = unity.process (512, testSine);
    const auto& b = lowered.process (512, testSine);

    const int centre = 2;
    const float target = std::pow (10.0f, -0.3f);
    const float step = (target - 1.0f) / 512.0f;
    float gain = 1.0f;
    for (int i = 0; i < 512; ++i)
    {
        // The step is added before the sample is scaled, so sample 0 is already one step below
        // unity and sample 511 arrives at the target, 10^(-6/20) or about 0.501.
        gain += step;
        ASSERT_NEAR (b.getSample (centre, i), a.getSample (centre, i) * gain, 1e-6) << i;
    }
    EXPECT_NEAR (gain, 0.501187f, 1e-5);

    unity.process (512, testSine);
    lowered.process (512, testSine);
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (lowered.buffer.getSample (centre, i), unity.buffer.getSample (centre, i) * target, 1e-6);
}

TEST (BlockProcessing, BlocksLongerThanAnnouncedAreProcessedCompletely)
{
    // Only the announced length differs. The small rig gets eight times what it was prepared for
    // and must still match the large one sample for sample.
    ProcessorRig small (juce::AudioChannelSet::create7point1point4(), 48000.0, 512);
    ProcessorRig large (juce::AudioChannelSet::create7point1point4(), 48000.0, 4096);

    const auto& a = small.process (4096, testSine);
    const auto& b = large.process (4096, testSine);

    for (int ch = 0; ch < 12; ++ch)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << ", " << i;
    // Equal outputs could both have stopped early, so the last 512 samples must also carry signal.
    EXPECT_GT (a.getMagnitude (2, 3584, 512), 0.01f);
}

TEST (BlockProcessing, DefaultsKeepTheStereoAndUpmixTheRest)
{
    ProcessorRig rig;
    rig.run (1.0, 512, testSine);

    // Replay the whole input through fresh copies of the designed filters.
    auto allPass = orvane::ProcessorInternals::engine (rig.processor).allPassLeft;
    auto lowPass = orvane::ProcessorInternals::engine (rig.processor).lowPassMono;
    // The copies bring the running state of the filters along with the coefficients. The reset
    // clears that state, so the replay can start from sample 0 as the rig did.
    allPass.reset();
    lowPass.reset();
    std::vector<float> expectedL, expectedLfe;
    // Covers the samples already fed plus the 512 of the block processed next, as the output of
    // the filters depends on the input that came before.
    for (juce::int64 i = 0; i < rig.position + 512; ++i)
    {
        const double l = testSine (0, i), r = testSine (1, i);
        expectedL.push_back ((float) allPass.process (l));
        // The mono sum is (L + R) * 0.7071, and 10^-0.5, about 0.316, lowers the low-passed result
        // by 10 dB.
        expectedLfe.push_back ((float) (lowPass.process ((l + r) * 0.70710678) * std::pow (10.0, -0.5)));
    }

    const auto start = (size_t) rig.position;
    const auto& out = rig.process (512, testSine);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_NEAR (out.getSample (0, i), expectedL[start + (size_t) i], 1e-6) << "L is the all-passed input";
        ASSERT_NEAR (out.getSample (3, i), expectedLfe[start + (size_t) i], 1e-6) << "LFE is the low-passed sum";
    }

    EXPECT_GT (out.getMagnitude (2, 0, 512), 0.01f); // C
    EXPECT_GT (out.getMagnitude (4, 0, 512), 0.01f); // Ls
    EXPECT_GT (out.getMagnitude (5, 0, 512), 0.01f); // Rs
    for (int ch = 6; ch < 12; ++ch)
        EXPECT_EQ (out.getMagnitude (ch, 0, 512), 0.0f) << "rear and heights are off by default: " << ch;
}

TEST (BlockProcessing, ModeAndKeepSwitchesGlideWithoutAStep)
{
    // A 90 Hz sine at 0.8 moves at most about 0.0094 per sample at 48 kHz, so a sudden change of
    // gain stands out against it.
    const auto lowSine = [] (int, juce::int64 i)
    {
        return (float) (0.8 * std::sin (6.283185307179586 * 90.0 * (double) i / 48000.0));
    };

    for (auto [id, value, channel] :
         { std::tuple { "lfe_mode", 1.0f, 2 }, { "lfe_mode", 2.0f, 4 }, { "keep_LR", 0.0f, 0 } })
    {
        ProcessorRig rig;
        rig.run (1.0, 256, lowSine);
        // The buffer's own first sample stands in as its predecessor, so the first step counts as
        // 0 and only steps within the settled block set the measure.
        const float steady = maxStep (rig.buffer, channel, rig.buffer.getSample (channel, 0));
        // Kept by value, since the next process call overwrites the buffer. With it, the step from
        // the old block into the new one is tested too.
        const float last = rig.buffer.getSample (channel, 255);

        rig.processor.setJuceParam (id, value);
        const auto& out = rig.process (256, lowSine);
        EXPECT_LT (maxStep (out, channel, last), steady * 1.5f) << id << " -> " << value;
    }
}

TEST (BlockProcessing, SurroundInputReadsOnlyItsFrontPair)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::create7point1point4());
    layout.outputBuses.add (juce::AudioChannelSet::create7point1point4());

    orvane::SimpleGainAudioProcessor clean, noisy;
    juce::AudioBuffer<float> a (12, 512), b (12, 512);
    juce::MidiBuffer midi;
    juce::Random random (3);

    for (auto* p : { &clean, &noisy })
    {
        ASSERT_TRUE (p->setBusesLayout (layout));
        p->prepareToPlay (48000.0, 512);
    }

    for (int block = 0; block < 4; ++block)
    {
        a.clear();
        // Noise between -0.5 and 0.5 goes to channels 2 to 11 of one buffer, while the other has
        // silence there. The front pair is the same in both, so any difference in the output must
        // come from the other ten inputs.
        for (int ch = 0; ch < 12; ++ch)
            for (int i = 0; i < 512; ++i)
                b.setSample (ch, i, ch < 2 ? 0.0f : random.nextFloat() - 0.5f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                a.setSample (ch, i, testSine (ch, block * 512 + i)),
                    b.setSample (ch, i, testSine (ch, block * 512 + i));

        clean.processBlock (a, midi);
        noisy.processBlock (b, midi);
        for (int ch = 0; ch < 12; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i));
    }
}

TEST (BlockProcessing, NonFiniteInputDoesNotPoisonLaterBlocks)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        ProcessorRig rig;
        rig.run (0.2, 512, testSine);
        // Any 512 consecutive indices contain one with a remainder of 100, so each channel gets
        // exactly one bad sample in this block.
        rig.process (512, [bad] (int ch, juce::int64 i) { return i % 512 == 100 ? bad : testSine (ch, i); });
        // The output is checked in the block after the bad one: its channels must be finite, so
        // nothing bad may stay in the state carried between blocks.
        const auto& out = rig.process (512, testSine);

        for (int ch = 0; ch < 12; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << "channel " << ch << " after " << bad;
        for (auto& level : orvane::ProcessorInternals::speakerLevels (rig.processor))
            EXPECT_TRUE (std::isfinite (level.load()));
        for (int point = 0; point < orvane::ScopeRing::kSize; ++point)
            ASSERT_TRUE (std::isfinite (rig.processor.scopeRing().left (point)));
        EXPECT_GT (out.getMagnitude (2, 0, 512), 0.01f);
    }
}

TEST (BlockProcessing, WorksBeforePrepareAndWithEmptyBlocks)
{
    orvane::SimpleGainAudioProcessor p;
    juce::AudioBuffer<float> buffer (12, 300);
    juce::MidiBuffer midi;
    for (int i = 0; i < 300; ++i)
        buffer.setSample (0, i, testSine (0, i)), buffer.setSample (1, i, testSine (1, i));

    p.processBlock (buffer, midi);
    EXPECT_EQ (p.routing().routedOutputCount, 12);
    EXPECT_EQ (p.scopeRing().writeIndex(), 17) << "the ring exists from construction";
    EXPECT_GT (buffer.getMagnitude (2, 0, 300), 0.0f);

    // The level is set after the first block, so the decay of the empty one starts from a known
    // value: 0.5 * 0.95 = 0.475.
    orvane::ProcessorInternals::speakerLevel (p, 2) = 0.5f;
    p.setJuceParam ("out_gain", -12.0f);
    // A block without samples still has to decay the meters and finish the gain change, leaving
    // the gain at 10^(-12/20), about 0.251.
    juce::AudioBuffer<float> empty (12, 0);
    p.processBlock (empty, midi);
    EXPECT_FLOAT_EQ (p.speakerLevel (2), 0.475f);
    EXPECT_FLOAT_EQ (orvane::ProcessorInternals::outputGainCurrent (p), std::pow (10.0f, -0.6f));
}
/** Runs the first block of a fresh processor configured by `configure` around its prepareToPlay. */
juce::AudioBuffer<float> firstBlock (const std::function<void (orvane::SimpleGainAudioProcessor&)>& beforePrepare,
                                     const std::function<void (orvane::SimpleGainAudioProcessor&)>& afterPrepare)
{
    orvane::SimpleGainAudioProcessor p;
    beforePrepare (p);
    p.prepareToPlay (48000.0, 512);
    afterPrepare (p);

    juce::AudioBuffer<float> buffer (12, 512);
    juce::MidiBuffer midi;
    // A new AudioBuffer is not zeroed, so the channels beyond the front pair are cleared before
    // they are passed in.
    buffer.clear();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, testSine (ch, i));
    p.processBlock (buffer, midi);
    return buffer;
}

TEST (BlockProcessing, FirstBlockStartsAtTheCurrentSettings)
{
    const auto nothing = [] (orvane::SimpleGainAudioProcessor&) {
    };
    const auto lowered = [] (orvane::SimpleGainAudioProcessor& p)
    {
        p.setJuceParam ("out_gain", -24.0f);
        p.setJuceParam ("weight-C", -40.0f);
    };
    const auto restoreLowered = [&] (orvane::SimpleGainAudioProcessor& p)
    {
        orvane::SimpleGainAudioProcessor saved;
        lowered (saved);
        juce::MemoryBlock state;
        saved.getStateInformation (state);
        p.setStateInformation (state.getData(), (int) state.getSize());
    };

    const auto reference = firstBlock (nothing, nothing);
    const int centre = 2, last = 511;

    // Set before prepareToPlay, or restored by a host between prepareToPlay and the first block:
    // the gain against the defaults is the same from the first sample to the last.
    for (const auto& out : { firstBlock (lowered, nothing), firstBlock (nothing, restoreLowered) })
    {
        // Measured at the last sample, where a glide would have come furthest, and then required
        // of each sample, so a glide would show up early in the block.
        const double ratio = out.getSample (centre, last) / reference.getSample (centre, last);
        // The output gain alone gives 0.063. A smaller ratio shows that the centre weight was
        // applied as well.
        EXPECT_LT (ratio, std::pow (10.0, -24.0 / 20.0));
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (out.getSample (centre, i), reference.getSample (centre, i) * ratio, 1.0e-7) << i;
    }
}

TEST (BlockProcessing, LaterPrepareStillGlides)
{
    ProcessorRig rig;
    rig.run (0.1, 512, testSine);
    const double before = orvane::ProcessorInternals::engine (rig.processor).current.gainL[2];

    rig.processor.setJuceParam ("weight-C", -40.0f);
    // A second prepare, on a processor that has already run, must not jump to the new target as
    // the first one does.
    rig.processor.prepareToPlay (48000.0, 512);
    rig.process (1, testSine);
    const double after = orvane::ProcessorInternals::engine (rig.processor).current.gainL[2];
    const double target = orvane::ProcessorInternals::engine (rig.processor).target.gainL[2];

    ASSERT_NE (before, target);
    EXPECT_LT (std::abs (after - before), 0.01 * std::abs (target - before)) << "one sample moves only a little way";
}

TEST (BlockProcessing, NonFiniteParameterValuesReadAsTheirDefaults)
{
    // Infinities are clamped into the range by the framework; a NaN is not.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ProcessorRig reference;
    reference.run (0.05, 512, testSine);

    for (int index = 0; index < orvane::kNumParameters; ++index)
    {
        const auto& info = orvane::kParameters[index];
        ProcessorRig rig;
        auto* parameter = rig.processor.parameters.getParameter (info.id);
        // As a plug-in wrapper passes a host's value on.
        parameter->setValue (nan);
        // setValue does not notify listeners, so the message is sent separately.
        parameter->sendValueChangedMessageToListeners (nan);
        // The framework rounds a choice's NaN to a choice; a number keeps it.
        if (info.choices == nullptr)
        {
            // Confirms that the NaN really reached the stored value; otherwise the default read
            // below would prove nothing.
            ASSERT_FALSE (std::isfinite (rig.processor.parameters.getRawParameterValue (info.id)->load())) << info.id;
        }
        EXPECT_EQ (rig.processor.getJuceParam (info.id), info.defaultValue) << info.id;

        rig.run (0.05, 512, testSine);
        for (int ch = 0; ch < 12; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (rig.buffer.getSample (ch, i), reference.buffer.getSample (ch, i))
                    << info.id << ", channel " << ch;
    }
}
} // namespace

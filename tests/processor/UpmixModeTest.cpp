// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessagePump.h"
#include "ProcessorInternals.h"
#include "ProcessorRig.h"

#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
using Set = juce::AudioChannelSet;

// The index of "Spectral" in the upmix_mode choice, as the float that setJuceParam takes. Whole
// indices are exact in float, so comparing with == is sound.
constexpr float kSpectral = 1.0f;
constexpr float kModes[] = { 0.0f, kSpectral };

const char* nameOfMode (float mode)
{
    return mode == kSpectral ? "spectral" : "matrix";
}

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
    // The rig's constructor has prepared the processor in the default mode, so this reads the
    // matrix's latency.
    EXPECT_EQ (rig.processor.getLatencySamples(), 0) << "the matrix has none";
    rig.processor.setJuceParam ("upmix_mode", kSpectral);
    // Prepared again so that the run starts in spectral mode, without a crossfade from the matrix
    // around the impulse.
    rig.processor.prepareToPlay (rate, blockSize);
    const int latency = rig.processor.getLatencySamples();
    ASSERT_GT (latency, 0);

    // Far enough in that the impulse falls inside a block, not on its first sample, for every size
    // but 1: with blocks of 333 it is sample 1 of the fourth.
    constexpr juce::int64 at = 1000;
    juce::int64 peakAt = -1;
    float peak = 0.0f;
    // Listening goes on for 3000 samples past the expected place, so a peak that comes too late is
    // found and reported, not missed.
    while (rig.position < at + latency + 3000)
    {
        // Read before processing, because process moves the position on to the end of the block.
        const auto start = rig.position;
        const auto& out =
            rig.process (blockSize, [] (int ch, juce::int64 i) { return ch == 0 && i == at ? 1.0f : 0.0f; });
        // The strict comparison keeps the first of several equal peaks. If nothing is heard,
        // peakAt stays at -1 and the check fails.
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (std::abs (out.getSample (0, i)) > peak)
            {
                peak = std::abs (out.getSample (0, i));
                peakAt = start + i;
            }
    }
    EXPECT_EQ (peakAt, at + latency);
    // Nearly the whole unit impulse has to arrive on one sample. A path that smeared it out could
    // still peak in the right place but would fail here.
    EXPECT_GT (peak, 0.9f);
}

// Single samples, 333 and 8192 line up differently with the transform's frames, and the latency
// has to be the same however the host cuts its blocks.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, ReportedLatency,
                          ::testing::Values (LatencyCase { 44100.0, 1 }, LatencyCase { 44100.0, 512 },
                                             LatencyCase { 48000.0, 64 }, LatencyCase { 48000.0, 4096 },
                                             LatencyCase { 96000.0, 333 }, LatencyCase { 96000.0, 8192 }));

/** The largest step from one sample to the next over every channel of a run of blocks. */
float largestStep (ProcessorRig& rig, int blocks, std::vector<float>& last)
{
    // `last` needs an entry for each output channel and carries over between calls. That way the
    // steps across block borders, and from one measured stretch to the next, are counted too.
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
    // The result is dropped: these blocks let the start from silence pass and fill `last`, so that
    // the measurement after them sees steady playing.
    largestStep (rig, 40, last);
    const float matrixStep = largestStep (rig, 20, last);

    rig.processor.setJuceParam ("upmix_mode", kSpectral);
    // These forty blocks, 10,240 samples, are meant to hold the whole switch, since the twenty
    // after them serve as the spectral path's own measure.
    const float intoSpectral = largestStep (rig, 40, last);
    EXPECT_EQ (rig.processor.getLatencySamples(), orvane::SteeredUpmix::fftSizeFor (48000.0) - 1);
    const float spectralStep = largestStep (rig, 20, last);

    rig.processor.setJuceParam ("upmix_mode", 0.0f);
    const float intoMatrix = largestStep (rig, 40, last);
    EXPECT_EQ (rig.processor.getLatencySamples(), 0);

    // A fade between two signals may step a hair further than either alone.
    const float own = 1.05f * std::max (matrixStep, spectralStep);
    // The 330 Hz input steps by at most 0.5 * 2 * pi * 330 / 48000, about 0.022, from one sample
    // to the next. Even a small jump at the switch therefore stands out against the steady
    // signals.
    EXPECT_LE (intoSpectral, own);
    EXPECT_LE (intoMatrix, own);
    // Without a lower bound, a spectral path that stayed silent would also switch without a click.
    EXPECT_GT (spectralStep, 0.1f * matrixStep) << "the spectral path plays";
}

TEST (SpectralMode, StateWithoutTheModeLoadsAsMatrixAndWithItRoundTrips)
{
    orvane::SimpleGainAudioProcessor a;
    a.setJuceParam ("upmix_mode", kSpectral);
    juce::MemoryBlock state;
    a.getStateInformation (state);

    orvane::SimpleGainAudioProcessor b;
    // The second processor starts in matrix mode, so reading spectral from it shows that the value
    // came out of the block.
    b.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (b.getJuceParam ("upmix_mode"), kSpectral);

    // A state saved before the mode existed: the same block without its element.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    int removed = 0;
    for (auto* parent : { xml.get() })
        for (auto* child = parent->getFirstChildElement(); child != nullptr;)
        {
            // Fetched before the removal, which deletes the child and its link to the next one.
            auto* next = child->getNextElement();
            if (child->getStringAttribute ("id") == "upmix_mode")
            {
                parent->removeChildElement (child, true);
                ++removed;
            }
            child = next;
        }
    // Exactly one element must go. With none removed, the block would still carry the mode and
    // would not stand for an older state.
    ASSERT_EQ (removed, 1);
    juce::MemoryBlock old;
    juce::AudioProcessor::copyXmlToBinary (*xml, old);
    // `b` is still in spectral mode from the first load. Getting 0 therefore shows that a missing
    // element puts the parameter back to its default and does not leave the current value.
    b.setStateInformation (old.getData(), (int) old.getSize());
    EXPECT_EQ (b.getJuceParam ("upmix_mode"), 0.0f);
}

TEST (SpectralMode, ANonFiniteInputSampleNeverReachesTheHostAndEitherModeRecovers)
{
    for (const float mode : kModes)
        for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            ProcessorRig rig (Set::create5point1(), 48000.0, 512);
            rig.processor.setJuceParam ("upmix_mode", mode);
            rig.processor.prepareToPlay (48000.0, 512);
            rig.run (0.1, 512, testSine);

            float loudest = 0.0f;
            for (int b = 0; b < 20; ++b)
            {
                // The run before this went in whole blocks of 512, so the position is a multiple
                // of 512 and the bad sample is number 100 of block 0, in both channels.
                const auto& out = rig.process (512, [bad, b] (int ch, juce::int64 i)
                                               { return b == 0 && i % 512 == 100 ? bad : testSine (ch, i); });
                // Later blocks are checked as well as the first, because a NaN or infinity that
                // got into a filter's memory or an overlap buffer would come out again after the
                // input is good.
                for (int ch = 0; ch < out.getNumChannels(); ++ch)
                    for (int i = 0; i < 512; ++i)
                        ASSERT_TRUE (std::isfinite (out.getSample (ch, i)))
                            << nameOfMode (mode) << ", channel " << ch << ", block " << b << " after " << bad;
                // Overwritten in each round, so after the loop it holds the first channel's peak
                // in the last block alone. A path that went mute for good after the bad sample
                // fails on it.
                loudest = out.getMagnitude (0, 0, 512);
            }
            EXPECT_GT (loudest, 0.05f) << nameOfMode (mode) << ": it plays again";
        }
}
/** Independent noise in L and R at half scale, the same for every run. */
float testNoise (int channel, juce::int64 i)
{
    // A hash of the sample number and the channel, with no state between calls. The same sample
    // has the same value however the blocks are cut, which lets separate runs be compared.
    // Unsigned overflow wraps and is part of the mixing.
    auto x = (std::uint32_t) (i * 2 + channel) * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    // The top 24 bits divided by 2^23 give 0 up to just under 2; less 1 and halved, that is -0.5
    // up to just under 0.5.
    return 0.5f * ((float) (x >> 8) / (float) (1u << 23) - 1.0f);
}

float silence (int, juce::int64)
{
    return 0.0f;
}

/** The loudest sample of every channel over `blocks` blocks of `signal`. */
float loudestOver (ProcessorRig& rig, int blocks, int blockSize, const std::function<float (int, juce::int64)>& signal)
{
    float loudest = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        const auto& out = rig.process (blockSize, signal);
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            loudest = std::max (loudest, out.getMagnitude (ch, 0, out.getNumSamples()));
    }
    return loudest;
}

TEST (SpectralMode, AResetOrAReleaseLeavesNothingOfTheOldProgrammeInEitherMode)
{
    const std::pair<const char*, std::function<void (juce::AudioProcessor&)>> stops[] = {
        { "reset",
          [] (juce::AudioProcessor& p)
          {
              p.reset();
          } },
        { "releaseResources",
          [] (juce::AudioProcessor& p)
          {
              p.releaseResources();
          } },
    };
    for (const float mode : kModes)
        for (const auto& [name, stop] : stops)
        {
            ProcessorRig rig (Set::create7point1point4(), 48000.0, 512);
            rig.processor.setJuceParam ("upmix_mode", mode);
            // A second of noise puts something into the filters, delays and spectral frames that
            // the stop then has to clear.
            rig.run (1.0, 512, testNoise);
            stop (rig.processor);
            // The limit is exactly zero, since any remnant in a filter or delay would sound over
            // silent input. No prepareToPlay comes in between, so blocks must still be taken after
            // releaseResources as well.
            EXPECT_EQ (loudestOver (rig, 20, 512, silence), 0.0f) << nameOfMode (mode) << " after " << name;
        }
}

TEST (SpectralMode, BothModesStartAtTheSettingsOfTheFirstBlock)
{
    // Set after prepareToPlay, as a host's first changes come, they play from the first sample
    // as if they had been set before it.
    const auto square = [] (int channel, juce::int64 i)
    {
        // Hard left at full scale, 100 samples up and 100 down, which is 240 Hz at 48 kHz. It
        // starts at 1 on the first sample, so a setting that glided in from elsewhere would show
        // at once.
        return channel == 0 ? (i / 100 % 2 == 0 ? 1.0f : -1.0f) : 0.0f;
    };
    for (const float mode : kModes)
        for (const float lfeMode : { 1.0f, 2.0f })
        {
            // The pair differs in one thing: when the LFE mode is set, before or after
            // prepareToPlay. The two values tried leave out 0, the default, which would change
            // nothing.
            orvane::SimpleGainAudioProcessor before, after;
            for (auto* p : { &before, &after })
                p->setJuceParam ("upmix_mode", mode);
            before.setJuceParam ("lfe_mode", lfeMode);
            for (auto* p : { &before, &after })
                p->prepareToPlay (48000.0, 512);
            after.setJuceParam ("lfe_mode", lfeMode);

            juce::MidiBuffer midi;
            float largest = 0.0f;
            for (int b = 0; b < 10; ++b)
            {
                // Twelve channels for the 7.1.4 output, with the stereo input in the first two.
                // The right input stays at the silence that clear wrote.
                juce::AudioBuffer<float> outputs[2] { { 12, 512 }, { 12, 512 } };
                for (auto& out : outputs)
                {
                    out.clear();
                    for (int i = 0; i < 512; ++i)
                        out.setSample (0, i, square (0, b * 512 + i));
                }
                before.processBlock (outputs[0], midi);
                after.processBlock (outputs[1], midi);
                for (int ch = 0; ch < 12; ++ch)
                    for (int i = 0; i < 512; ++i)
                        largest =
                            std::max (largest, std::abs (outputs[0].getSample (ch, i) - outputs[1].getSample (ch, i)));
            }
            // Equality to the last bit is expected, because both processors see the same input and
            // should compute with the same settings from the start.
            EXPECT_EQ (largest, 0.0f) << nameOfMode (mode) << ", LFE mode " << lfeMode;
        }
}
TEST (SpectralMode, TheReportedTailCoversWhatRingsOnAfterTheLatency)
{
    constexpr float kInaudible = 1.0e-6f; // -120 dBFS
    for (const float mode : kModes)
    {
        ProcessorRig rig (Set::create7point1point4(), 48000.0, 512);
        rig.processor.setJuceParam ("upmix_mode", mode);
        rig.processor.prepareToPlay (48000.0, 512);
        const int latency = rig.processor.getLatencySamples();
        // Rounded up, so that a fraction of a sample at the end still counts as part of the tail.
        const auto tail = (juce::int64) std::ceil (rig.processor.getTailLengthSeconds() * rig.rate);

        rig.run (1.0, 512, testNoise);
        // Taken from the rig and not worked out as one second, because run goes in whole blocks
        // and ends past it: 94 blocks, or 48,128 samples.
        const auto inputEnd = rig.position;
        juce::int64 lastHeard = -1;
        // Goes 9600 samples, 0.2 s, beyond the promised end. Sound that outlasts the reported tail
        // is then recorded and fails the upper bound.
        while (rig.position < inputEnd + latency + tail + 9600)
        {
            const auto start = rig.position;
            const auto& out = rig.process (512, silence);
            for (int ch = 0; ch < out.getNumChannels(); ++ch)
                for (int i = 0; i < 512; ++i)
                    if (std::abs (out.getSample (ch, i)) > kInaudible)
                        lastHeard = std::max (lastHeard, start + i);
        }
        // The sound must outlive the latency, or the upper bound would hold for a processor that
        // had no tail to report.
        EXPECT_GT (lastHeard, inputEnd + latency) << nameOfMode (mode) << ": it rings on after its latency";
        EXPECT_LE (lastHeard, inputEnd + latency + tail) << nameOfMode (mode) << ", tail " << tail;
        // The other side of the bound: a reported tail more than three times the real one fails
        // too, since a host would keep processing silence for nothing.
        EXPECT_GT (lastHeard, inputEnd + latency + tail / 3)
            << nameOfMode (mode) << ", tail " << tail << ": not far longer";
    }
}

TEST (SpectralMode, TheHostIsToldTheLatencyBeforeTheAudioSwitchesHoweverTheModeChanges)
{
    using Change = std::function<void (orvane::SimpleGainAudioProcessor&, float mode)>;
    struct Case
    {
        const char* name;
        Change change;
        // True if the processor reports the new latency as soon as the change returns; false if
        // the message thread has to run first.
        bool toldAtOnce;
    };
    const Case cases[] = {
        { "the editor", [] (auto& p, float mode) { p.setJuceParam ("upmix_mode", mode); }, true },
        { "a host on its audio thread",
          [] (auto& p, float mode)
          {
              // setValueNotifyingHost takes 0 to 1, which for a choice of two equals the index.
              // The join makes sure the value is in place on return, although another thread set
              // it.
              std::thread host ([&] { p.parameters.getParameter ("upmix_mode")->setValueNotifyingHost (mode); });
              host.join();
          },
          false },
        { "a restore on a host thread",
          [] (auto& p, float mode)
          {
              orvane::SimpleGainAudioProcessor other;
              other.setJuceParam ("upmix_mode", mode);
              juce::MemoryBlock state;
              other.getStateInformation (state);
              // Unlike the automation case, a restore must report the latency at once even though
              // it is not made on the message thread.
              std::thread host ([&] { p.setStateInformation (state.getData(), (int) state.getSize()); });
              host.join();
          },
          true },
        { "an A/B switch",
          [] (auto& p, float mode)
          {
              // Puts the wanted mode into the other set, comes back and gives this set its old
              // mode again. The last switchSets is then the one change of mode that the test looks
              // at.
              const float live = p.getJuceParam ("upmix_mode");
              p.abCompare().switchSets();
              p.setJuceParam ("upmix_mode", mode);
              p.abCompare().switchSets();
              p.setJuceParam ("upmix_mode", live);
              // Delivers what the preparation may have left waiting, so that a late message cannot
              // pass for the report of the final switch.
              pumpMessages (50);
              p.abCompare().switchSets();
          },
          true },
    };

    for (const auto& c : cases)
        for (const float to : kModes)
        {
            ProcessorRig rig (Set::create7point1point4(), 48000.0, 512);
            auto& p = rig.processor;
            // Starts in the other mode, so each round makes a real change in one direction or the
            // other.
            p.setJuceParam ("upmix_mode", to == kSpectral ? 0.0f : kSpectral);
            p.prepareToPlay (48000.0, 512);
            rig.run (0.05, 512, testSine);
            const int wanted = to == kSpectral ? orvane::SteeredUpmix::fftSizeFor (48000.0) - 1 : 0;

            c.change (p, to);
            ASSERT_EQ (p.getJuceParam ("upmix_mode"), to) << c.name;
            if (c.toldAtOnce)
            {
                EXPECT_EQ (p.getLatencySamples(), wanted) << c.name << ": before the next block";
            }

            for (int b = 0; b < 40; ++b)
            {
                // Messages are pumped after three blocks, not before the first, so audio also runs
                // while a report is still waiting to be delivered.
                if (b % 4 == 3)
                    pumpMessages (10); // the message thread runs beside the audio
                rig.process (512, testSine);
                // Compares what the host was told with the delay of the paths in use, after every
                // block. Audio that switched ahead of the report would make the two differ.
                ASSERT_EQ (p.getLatencySamples(), orvane::ProcessorInternals::paths (p).latency())
                    << c.name << " to " << nameOfMode (to) << ", block " << b;
            }
            // Both sides must also have arrived at the new latency, since staying in the old mode
            // would satisfy the comparison in the loop.
            EXPECT_EQ (p.getLatencySamples(), wanted) << c.name << " to " << nameOfMode (to);
        }
}
/** A stereo programme with bass: a 50 Hz tone panned left of centre, a 70 Hz one in the centre,
    over independent noise. */
float bassProgramme (int channel, juce::int64 i)
{
    constexpr double twoPi = 6.283185307179586;
    const double t = (double) i / 48000.0;
    const double left = 0.3 * std::sin (twoPi * 50.0 * t), centre = 0.3 * std::sin (twoPi * 70.0 * t);
    // The 50 Hz tone reaches the right at 0.4 of its left level. At most the sum is 0.3 + 0.3 +
    // 0.15 = 0.75, so the input stays below full scale.
    return (float) ((channel == 0 ? left : 0.4 * left) + centre) + 0.3f * testNoise (channel, i);
}

/** Every output channel of a run of a processor set up by `configure`, after its first second. */
std::vector<std::vector<float>> speakersOf (const std::function<void (orvane::SimpleGainAudioProcessor&)>& configure,
                                            double seconds = 2.0)
{
    ProcessorRig rig (Set::create7point1point4(), 48000.0, 512);
    // Applied before prepareToPlay, so the run begins with these settings and not with a change to
    // them.
    configure (rig.processor);
    rig.processor.prepareToPlay (48000.0, 512);
    std::vector<std::vector<float>> out (12);
    while (rig.position < (juce::int64) (seconds * rig.rate))
    {
        // Decided by where the block starts: 48,000 is no multiple of 512, so the first block kept
        // starts at 94 * 512 = 48,128. A run of one second or less would return empty channels.
        const bool kept = rig.position >= (juce::int64) rig.rate;
        const auto& block = rig.process (512, bassProgramme);
        for (int ch = 0; kept && ch < 12; ++ch)
            out[(size_t) ch].insert (out[(size_t) ch].end(), block.getReadPointer (ch),
                                     block.getReadPointer (ch) + 512);
    }
    return out;
}

double rmsOf (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += (double) v * v;
    // The lower limit of 1 on the divisor makes an empty channel give 0 instead of a division by
    // zero.
    return std::sqrt (sum / (double) std::max<size_t> (1, x.size()));
}

constexpr int kLfeChannel = 3; // of 7.1.4, in the processor's own channel order

TEST (SpectralMode, FullPlusSubLeavesTheMainsAsFullNoSubHasThemAndItsLfeIsTheMatrixs)
{
    const auto withLfe = [] (float mode, float lfeMode)
    {
        // Captures by value because the returned function is called after withLfe has ended and
        // its arguments are gone.
        return [=] (orvane::SimpleGainAudioProcessor& p)
        {
            p.setJuceParam ("upmix_mode", mode);
            p.setJuceParam ("lfe_mode", lfeMode);
        };
    };
    // All three runs get the same input, sample for sample, so differences between them come from
    // the settings alone.
    const auto noSub = speakersOf (withLfe (kSpectral, 1.0f));
    const auto sub = speakersOf (withLfe (kSpectral, 2.0f));
    const auto matrix = speakersOf (withLfe (0.0f, 2.0f));

    for (int ch = 0; ch < 12; ++ch)
    {
        if (ch != kLfeChannel)
        {
            // Adding the sub must not touch the mains in any bit, so the whole channels are
            // compared without a tolerance.
            EXPECT_EQ (sub[(size_t) ch], noSub[(size_t) ch]) << "channel " << ch;
        }
    }
    EXPECT_EQ (rmsOf (noSub[kLfeChannel]), 0.0);
    // Levels are compared here and not samples, because the spectral path's latency shifts its
    // output against the matrix's.
    const double ratioDb = 20.0 * std::log10 (rmsOf (sub[kLfeChannel]) / rmsOf (matrix[kLfeChannel]));
    EXPECT_NEAR (ratioDb, 0.0, 1.0) << "the matrix's low-passed mid";
}

TEST (SpectralMode, ReducedPlusSubGivesTheLfeExactlyWhatTheMainsGiveUp)
{
    for (const float keepLR : { 0.0f, 1.0f })
    {
        const auto spectral = [keepLR] (float lfeMode)
        {
            return [=] (orvane::SimpleGainAudioProcessor& p)
            {
                p.setJuceParam ("upmix_mode", kSpectral);
                p.setJuceParam ("lfe_mode", lfeMode);
                // The default of -10 dB would turn the LFE down, and it could not fill exactly
                // what the mains lost. At 0 dB it plays the bass at full level.
                p.setJuceParam ("lfe_gain", 0.0f);
                p.setJuceParam ("keep_LR", keepLR);
            };
        };
        const auto full = speakersOf (spectral (1.0f)), reduced = speakersOf (spectral (0.0f));

        // Summed as the room sums them: the mains and the LFE together, against the whole mains.
        double error = 0.0, whole = 0.0, bassMoved = 0.0;
        for (size_t i = 0; i < full[0].size(); ++i)
        {
            double a = 0.0, b = 0.0;
            for (size_t ch = 0; ch < 12; ++ch)
            {
                // Adding the channels sample by sample tests timing and phase too: bass that came
                // out of the LFE late or inverted would not fill the gap in the mains.
                a += full[ch][i];
                b += reduced[ch][i];
            }
            error += (a - b) * (a - b);
            whole += a * a;
            bassMoved += (double) reduced[kLfeChannel][i] * reduced[kLfeChannel][i];
        }
        // These are energies, hence 10 and not 20 times the logarithm. -100 dB allows an error of
        // one part in 100,000 in amplitude.
        EXPECT_LT (10.0 * std::log10 (error / whole), -100.0) << "Keep L/R " << keepLR;
        // If no bass were moved at all, the error above would be zero as well. The LFE therefore
        // has to carry at least a hundredth of the energy.
        EXPECT_GT (10.0 * std::log10 (bassMoved / whole), -20.0)
            << "Keep L/R " << keepLR << ": the LFE carries the bass";
        float frontChange = 0.0f;
        for (size_t i = 0; i < full[0].size(); ++i)
            frontChange = std::max (frontChange, std::abs (reduced[0][i] - full[0][i]));
        // With Keep L/R on, the bass for the LFE has to come from the other mains, and the left
        // front stays as in Full No Sub but for rounding. With it off, the front must visibly
        // change.
        if (keepLR == 1.0f)
            EXPECT_LT (frontChange, 1.0e-5f) << "Keep L/R keeps the fronts whole";
        else
            EXPECT_GT (frontChange, 0.01f) << "the fronts give up their bass";
    }
}

TEST (SpectralMode, EverySpectralPresetHasAnLfeWithTheBassOfTheMatrixs)
{
    for (const auto& preset : orvane::kFactoryPresets)
    {
        // rfind with position 0 can match at the very start alone, so this tests whether the name
        // begins with "Spectral".
        if (std::string (preset.name).rfind ("Spectral", 0) != 0)
            continue;
        const auto spectral = speakersOf ([&] (auto& p) { orvane::applyFactoryPreset (preset, p); });
        const auto matrix = speakersOf (
            [&] (auto& p)
            {
                // The preset goes first and the two overrides after it, because a preset applied
                // later could set them back. What remains is the preset's own sound in matrix mode
                // with Full + Sub.
                orvane::applyFactoryPreset (preset, p);
                p.setJuceParam ("upmix_mode", 0.0f);
                p.setJuceParam ("lfe_mode", 2.0f);
            });
        const double ratioDb = 20.0 * std::log10 (rmsOf (spectral[kLfeChannel]) / rmsOf (matrix[kLfeChannel]));
        // 6 dB either way is about half to twice the amplitude, wide enough for presets that are
        // tuned differently but not for a missing or runaway LFE.
        EXPECT_NEAR (ratioDb, 0.0, 6.0) << preset.name;
    }
}
} // namespace

namespace
{
/** Hard-left noise through a 5.1 processor at the "Spectral 5.1" preset with L/R Correlation
    at `correl`: the balance of L against C after the first second, in dB. */
double leftAgainstCentreDb (float correl)
{
    ProcessorRig rig (Set::create5point1(), 48000.0, 512);
    orvane::applyFactoryPreset (*orvane::findFactoryPreset ("Spectral 5.1"), rig.processor);
    // Set after the preset, so that the preset cannot overwrite the value under test.
    rig.processor.setJuceParam ("Correl-LR", correl);
    rig.processor.prepareToPlay (48000.0, 512);
    const auto hardLeft = [] (int ch, juce::int64 i)
    {
        return ch == 0 ? testNoise (0, i) : 0.0f;
    };
    rig.run (1.0, 512, hardLeft);
    const auto output = rig.processor.getChannelLayoutOfBus (false, 0);
    // The indices are looked up by speaker type, so the measurement does not depend on the order
    // in which the layout lists its channels.
    const int left = output.getChannelIndexForType (Set::left), centre = output.getChannelIndexForType (Set::centre);
    double l = 0.0, c = 0.0;
    for (int b = 0; b < 40; ++b)
    {
        const auto& out = rig.process (512, hardLeft);
        for (int i = 0; i < 512; ++i)
        {
            l += (double) out.getSample (left, i) * out.getSample (left, i);
            c += (double) out.getSample (centre, i) * out.getSample (centre, i);
        }
    }
    // The tiny constants keep the result finite: a silent centre gives a large positive number
    // instead of a division by zero, and two silent channels give 0 dB.
    return 10.0 * std::log10 ((l + 1.0e-30) / (c + 1.0e-30));
}
} // namespace

// In Spectral mode, L/R Correlation is the stage's width: from its narrow end through its default
// to its wide end, a hard-left source moves from C to L.
TEST (SpectralMode, LRCorrelationMovesAHardLeftSourceBetweenCAndL)
{
    const double narrow = leftAgainstCentreDb (0.0f), middle = leftAgainstCentreDb (0.25f),
                 atDefault = leftAgainstCentreDb (0.5f), wide = leftAgainstCentreDb (1.0f);
    EXPECT_LT (narrow, middle);
    EXPECT_LT (middle, atDefault);
    // Half a decibel of slack, as the source may already sit almost wholly in L at the default,
    // with little left to gain towards the wide end.
    EXPECT_LE (atDefault, wide + 0.5);
    // The order alone could be met by tiny differences, so the two ends must also lie more than 6
    // dB apart.
    EXPECT_GT (wide - narrow, 6.0);
}

// In Spectral mode, Ambiance changes what the heights play of a room; at its default, nothing.
TEST (SpectralMode, AmbianceChangesTheHeightsOfARoomAndAtItsDefaultNothing)
{
    const auto heightsAt = [] (float ambiance, bool set)
    {
        // With `set` false the parameter is left as the preset has it, which gives the reference
        // the explicit values are held against.
        return speakersOf (
            [=] (auto& p)
            {
                orvane::applyFactoryPreset (*orvane::findFactoryPreset ("Spectral 7.1.4"), p);
                if (set)
                    p.setJuceParam ("ambiance", ambiance);
            });
    };
    const auto preset = heightsAt (0.0f, false), atDefault = heightsAt (0.5f, true);
    // Compares all twelve channels sample by sample, so the default of 0.5 must reproduce the
    // preset exactly and not just sound alike.
    EXPECT_EQ (preset, atDefault);
    const auto dry = heightsAt (0.0f, true), wet = heightsAt (1.0f, true);
    for (const auto type : { Set::topFrontLeft, Set::topFrontRight, Set::topRearLeft, Set::topRearRight })
    {
        const auto ch = (size_t) Set::create7point1point4().getChannelIndexForType (type);
        // The absolute value leaves open which way the heights move at 0, as long as it is by more
        // than 1 dB. At 1 the direction is fixed: they must get louder by over 2 dB.
        EXPECT_GT (std::abs (20.0 * std::log10 (rmsOf (dry[ch]) / rmsOf (preset[ch]))), 1.0) << "channel " << ch;
        EXPECT_GT (20.0 * std::log10 (rmsOf (wet[ch]) / rmsOf (preset[ch])), 2.0) << "channel " << ch;
    }
}

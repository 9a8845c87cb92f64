// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllocationCount.h"
#include "ProgramRunner.h"
#include "RealtimeWatch.h"
#include "tools/ToolHarness.h"

#include "PluginProcessor.h"
#include "player/FilePlayer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using orvane::FilePlayer;

// Tests FilePlayer by writing short audio files to a folder, having a player load them and
// comparing what process() hands out with the signal that was written. The order matters:
// prepare() gives the device's rate, open() starts the load, and waitUntilLoaded() has to return
// before status, length or sound mean anything. Ramps show which frame is heard, since each frame
// has its own value; tones show level, timing and aliases. The tests share the folder and reuse
// names in it, so each writes its files before opening them. The last two run the player under the
// limits of an audio thread and inside the plugin's processor.
juce::File folder()
{
    return programrunner::testFolder ("player");
}

/** A stereo ramp, left rising and right falling, so every frame says where it came from. */
juce::AudioBuffer<float> ramp (int frames)
{
    juce::AudioBuffer<float> b (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        // Dividing by the length keeps the peak below 1, so integer formats store it without
        // clipping. Frame 500 of 1000 is 0.5 on the left and -0.5 on the right, and multiplying by
        // the length gives the frame number back.
        b.setSample (0, i, (float) i / (float) frames);
        b.setSample (1, i, -(float) i / (float) frames);
    }
    return b;
}

// Both channels carry the same sine, starting at phase zero. The resampling test relies on that
// phase and on the default amplitude of 0.5.
juce::AudioBuffer<float> tone (double hz, double rate, int frames, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> b (2, frames);
    for (int i = 0; i < frames; ++i)
        b.setSample (0, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));
    b.copyFrom (1, 0, b, 0, 0, frames);
    return b;
}

/** Loads `file` into a player prepared at `rate` and waits for it. */
void load (FilePlayer& player, const juce::File& file, double rate)
{
    player.prepare (rate);
    player.open (file);
    // This returns after a failed load as well, so callers check status() before they use the
    // track.
    player.waitUntilLoaded();
}

/** The whole track as the audio thread plays it, in blocks of `block`. */
juce::AudioBuffer<float> playAll (FilePlayer& player, int block = 512)
{
    // The length counts frames at the device's rate, not the file's. The player has to stand at
    // frame 0 with looping off for the result to be the track once through.
    const auto frames = (int) player.length();
    // The spare block takes the overrun of the last call: 5000 frames in blocks of 512 need ten
    // calls, and the tenth starts at 4608 and writes up to 5120. The buffer is cut back to the
    // track's length afterwards.
    juce::AudioBuffer<float> out (2, frames + block);
    player.setPlaying (true);
    for (int at = 0; at < frames; at += block)
        player.process (out.getWritePointer (0, at), out.getWritePointer (1, at), block);
    out.setSize (2, frames, true);
    return out;
}

/** The level of `hz` in a signal, by correlation with a sine and a cosine: 1 for a unit sine. */
double levelAt (const float* x, int n, double hz, double rate)
{
    double s = 0.0, c = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double w = juce::MathConstants<double>::twoPi * hz * i / rate;
        s += x[i] * std::sin (w);
        c += x[i] * std::cos (w);
    }
    // A sine of amplitude A sums to about A * n / 2, split between s and c according to its phase,
    // so the root of the squares doesn't depend on phase and the factor 2 / n gives A back. Other
    // tones cancel out when n holds whole cycles of both.
    return 2.0 * std::sqrt (s * s + c * c) / n;
}

// File and device share one rate here, so no resampling blurs the comparison and the samples must
// come back as stored.
TEST (FilePlayer, DecodesEveryFormatTheRendererReads)
{
    const auto dir = folder();
    const auto source = ramp (5000);
    struct Case
    {
        const char* name;
        int bits, channels;
        // Float files must match exactly. One 16-bit step is about 3.1e-5 and one 24-bit step
        // about 1.2e-7, so the other tolerances allow a few steps of rounding.
        float tolerance;
    };
    for (const auto& c : { Case { "float.wav", 32, 2, 0.0f }, Case { "pcm16.wav", 16, 2, 1.0e-4f },
                           Case { "pcm24.aiff", 24, 2, 1.0e-6f }, Case { "pcm16.flac", 16, 2, 1.0e-4f },
                           Case { "mono.wav", 32, 1, 0.0f } })
    {
        SCOPED_TRACE (c.name);
        juce::AudioBuffer<float> written (c.channels, source.getNumSamples());
        // The mono case writes just the left ramp, which is why the right side is compared with
        // source channel 0 further down.
        for (int ch = 0; ch < c.channels; ++ch)
            written.copyFrom (ch, 0, source, ch, 0, source.getNumSamples());
        const auto file = dir.getChildFile (c.name);
        toolharness::writeAudio (file, written, 48000.0, c.bits);

        FilePlayer player;
        load (player, file, 48000.0);
        ASSERT_EQ (player.status(), FilePlayer::Status::ready) << player.error();
        ASSERT_EQ (player.length(), source.getNumSamples());
        const auto heard = playAll (player);
        for (int i = 0; i < source.getNumSamples(); i += 7)
        {
            ASSERT_NEAR (heard.getSample (0, i), source.getSample (0, i), c.tolerance) << "frame " << i;
            // A mono file plays on both sides.
            ASSERT_NEAR (heard.getSample (1, i), source.getSample (c.channels == 1 ? 0 : 1, i), c.tolerance);
        }
    }
}

TEST (FilePlayer, ResamplesToTheDevicesRateWithoutAliases)
{
    const auto dir = folder();
    struct Case
    {
        double fileRate, deviceRate, toneHz;
        double expectedLevel; // at the tone, as heard at the device's rate
        // Read just for the tone that must vanish; the cases that expect a level leave it at 0.
        double aliasHz; // where a converter that did not filter would put it
    };
    for (const auto& c : { Case { 44100.0, 48000.0, 1000.0, 0.5, 0.0 }, Case { 96000.0, 48000.0, 1000.0, 0.5, 0.0 },
                           // 30 kHz does not exist at 48 kHz: it must go, not fold down to 18 kHz.
                           Case { 96000.0, 48000.0, 30000.0, 0.0, 18000.0 } })
    {
        SCOPED_TRACE (juce::String (c.fileRate) + " -> " + juce::String (c.deviceRate) + ", " +
                      juce::String (c.toneHz));
        const int frames = (int) c.fileRate; // a second
        const auto file = dir.getChildFile ("tone.wav");
        toolharness::writeAudio (file, tone (c.toneHz, c.fileRate, frames), c.fileRate, 32);

        FilePlayer player;
        load (player, file, c.deviceRate);
        ASSERT_EQ (player.status(), FilePlayer::Status::ready) << player.error();
        // A second of audio stays a second, so the length equals the new rate, give or take two
        // frames for the converter's rounding.
        EXPECT_NEAR ((double) player.length(), c.deviceRate, 2.0);

        const auto heard = playAll (player);
        // Away from the ends, where the converter starts and stops.
        const int start = (int) c.deviceRate / 10, n = (int) c.deviceRate * 8 / 10;
        // At 48 kHz the window runs from frame 4800 for 38400 frames. That is 800 whole cycles of
        // 1 kHz and 14400 of 18 kHz, so levelAt() isn't disturbed by a cut cycle.
        const float* x = heard.getReadPointer (0, start);
        if (c.expectedLevel > 0.0)
        {
            EXPECT_NEAR (juce::Decibels::gainToDecibels (levelAt (x, n, c.toneHz, c.deviceRate) / c.expectedLevel), 0.0,
                         0.05);
            // The largest distance from the ideal sine. Time counts from the start of the track,
            // not of the window, so a constant delay shows too: one frame late at 48 kHz would be
            // off by up to 0.065, far over the limit.
            const auto errorLevel = [&]
            {
                double e = 0.0;
                for (int i = 0; i < n; ++i)
                {
                    const double t = (double) (start + i) / c.deviceRate;
                    e = std::max (e,
                                  std::abs (x[i] - 0.5 * std::sin (juce::MathConstants<double>::twoPi * c.toneHz * t)));
                }
                return e;
            }();
            // In time too: the resampled tone is the tone at the new rate, not delayed or smeared.
            EXPECT_LT (errorLevel, 1.0e-3);
        }
        else
        {
            // The level is taken relative to the 0.5 that was written. Pure silence passes as
            // well, because gainToDecibels() stops at -100 dB.
            EXPECT_LT (juce::Decibels::gainToDecibels (levelAt (x, n, c.aliasHz, c.deviceRate) / 0.5), -90.0);
            // Catches anything left at other frequencies, which the check at the alias alone would
            // miss.
            EXPECT_LT (heard.getMagnitude (0, start, n), 1.0e-3f);
        }
    }
}

TEST (FilePlayer, LoopsStopsAndSeeksWhereThePositionSays)
{
    const auto file = folder().getChildFile ("ramp.wav");
    constexpr int kFrames = 1000, kBlock = 300;
    toolharness::writeAudio (file, ramp (kFrames), 48000.0, 32);
    // Turns a left sample back into its frame number; rounding removes the float error. Right
    // samples are negative and need their sign flipped first.
    const auto frameOf = [] (float sample)
    {
        return juce::roundToInt (sample * kFrames);
    };

    FilePlayer player;
    load (player, file, 48000.0);
    ASSERT_EQ (player.status(), FilePlayer::Status::ready) << player.error();

    float left[kBlock], right[kBlock];
    const auto block = [&]
    {
        return player.process (left, right, kBlock);
    };

    // Not playing: the live input stays as it is.
    std::fill (std::begin (left), std::end (left), 0.25f);
    // False tells the caller that nothing was written, so the buffer still holds its own input.
    EXPECT_FALSE (block());
    EXPECT_EQ (left[0], 0.25f);

    player.setPlaying (true);
    // Three blocks of 300 reach frame 900 and leave 100 frames for the block that crosses the end.
    for (int b = 0; b < 3; ++b)
        ASSERT_TRUE (block());
    EXPECT_EQ (player.position(), 900);
    EXPECT_EQ (frameOf (left[kBlock - 1]), 899);

    // The end without a loop: the last frames, then silence, and the player stops at the start.
    ASSERT_TRUE (block());
    // Frames 900 to 999 fill indexes 0 to 99 and the other 200 samples are zeroed. The call still
    // returns true, as part of the block came from the file.
    EXPECT_EQ (frameOf (left[99]), 999);
    EXPECT_EQ (left[100], 0.0f);
    EXPECT_EQ (right[kBlock - 1], 0.0f);
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.position(), 0);

    // With the loop: frame 999 is followed by frame 0.
    player.setLooping (true);
    player.seek (900);
    // The player is stopped here, so a seek must show in position() without a block being
    // processed.
    EXPECT_EQ (player.position(), 900);
    player.setPlaying (true);
    ASSERT_TRUE (block());
    EXPECT_EQ (frameOf (left[99]), 999);
    EXPECT_EQ (frameOf (left[100]), 0);
    // After the 100 last frames come 200 from the start, so index 299 holds frame 199 and the next
    // block begins at 200.
    EXPECT_EQ (frameOf (-right[kBlock - 1]), 199);
    EXPECT_TRUE (player.isPlaying());
    EXPECT_EQ (player.position(), 200);

    // A seek lands on its frame; one past the end lands on the last.
    player.seek (500);
    ASSERT_TRUE (block());
    EXPECT_EQ (frameOf (left[0]), 500);
    player.seek (5000);
    ASSERT_TRUE (block());
    EXPECT_EQ (frameOf (left[0]), 999);
    // Looping is still on, so the block that starts on the last frame wraps after one sample.
    EXPECT_EQ (frameOf (left[1]), 0);
}

TEST (FilePlayer, ANewDeviceRateLoadsTheFileAgainAndKeepsItsPlace)
{
    const auto file = folder().getChildFile ("ramp.wav");
    toolharness::writeAudio (file, ramp (48000), 48000.0, 32);
    FilePlayer player;
    load (player, file, 48000.0);
    player.setPlaying (true);
    float left[512], right[512];
    for (int b = 0; b < 50; ++b)
        player.process (left, right, 512);
    // 50 blocks of 512 make 25600, well short of the 48000 frames, so the track is still playing
    // when the rate changes.
    ASSERT_EQ (player.position(), 25600);

    // A device restarted at 96 kHz.
    player.prepare (96000.0);
    // prepare() alone starts the new load; the file isn't opened again by the caller.
    player.waitUntilLoaded();
    ASSERT_EQ (player.status(), FilePlayer::Status::ready) << player.error();
    EXPECT_NEAR ((double) player.length(), 96000.0, 2.0);
    ASSERT_TRUE (player.process (left, right, 512));
    EXPECT_NEAR (left[0], 25600.0f / 48000.0f, 1.0e-3f);
    // The place is kept in time, not in frames: 25600 at 48 kHz becomes 51200 at 96 kHz, and the
    // block just played adds 512. Playback also goes on without another setPlaying().
    EXPECT_EQ (player.position(), 2 * 25600 + 512);
}

TEST (FilePlayer, AFileThatCannotPlayIsNamedAndTheTrackPlayingStays)
{
    const auto dir = folder();
    const auto good = dir.getChildFile ("good.wav");
    toolharness::writeAudio (good, ramp (1000), 48000.0, 32);
    const auto text = dir.getChildFile ("notes.wav");
    // The name ends in .wav, so the refusal has to come from the content.
    text.replaceWithText ("not audio at all");
    const auto fifo = dir.getChildFile ("fifo.wav");
    // Opening a pipe for reading blocks until a writer turns up, so a player that tried would
    // never finish loading. mkfifo() fails if the name is taken, so no fifo.wav may be left in the
    // folder.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto empty = dir.getChildFile ("empty.wav");
    toolharness::writeAudio (empty, juce::AudioBuffer<float> (2, 0), 48000.0, 32);

    FilePlayer player;
    load (player, good, 48000.0);
    // The blocks below add up to 1280 frames, more than the track's 1000. Without the loop it
    // would end during the third case, and process() would return false in the fourth.
    player.setLooping (true);
    player.setPlaying (true);
    float left[256], right[256];
    ASSERT_TRUE (player.process (left, right, 256));

    struct Case
    {
        juce::File file;
        const char* reason;
    };
    for (const auto& c :
         { Case { dir.getChildFile ("missing.flac"), "does not exist" }, Case { text, "not a WAV, AIFF or FLAC file" },
           Case { fifo, "not a regular file" }, Case { empty, "holds no audio" } })
    {
        SCOPED_TRACE (c.file.getFileName());
        player.open (c.file);
        player.waitUntilLoaded();
        EXPECT_EQ (player.status(), FilePlayer::Status::failed);
        EXPECT_TRUE (player.error().contains (c.reason)) << player.error();
        EXPECT_TRUE (player.error().contains (c.file.getFullPathName())) << player.error();
        // status() and error() speak of the last open(), while length() and process() still belong
        // to the good track.
        EXPECT_EQ (player.length(), 1000);
        EXPECT_TRUE (player.process (left, right, 256));
    }
}

TEST (FilePlayer, TheAudioThreadTakesANewTrackWithoutAllocatingLockingOrCallingTheSystem)
{
    const auto dir = folder();
    const auto first = dir.getChildFile ("first.wav"), second = dir.getChildFile ("second.flac");
    toolharness::writeAudio (first, ramp (4000), 48000.0, 32);
    toolharness::writeAudio (second, tone (440.0, 44100.0, 44100), 44100.0, 16);

    FilePlayer player;
    load (player, first, 48000.0);
    player.setLooping (true);
    player.setPlaying (true);
    float left[512], right[512];
    // Playing a block of the first track makes the watched blocks begin with the change to the
    // second one.
    player.process (left, right, 512);

    player.open (second);
    player.waitUntilLoaded();
    ASSERT_EQ (player.status(), FilePlayer::Status::ready) << player.error();
    // Starts at -1 so that the final check fails if the blocks never ran.
    long allocations = -1;
    const auto blocks = [&]
    {
        // Counting starts inside the lambda, right before the loop, so what the watcher itself
        // allocates is left out.
        const orvane::testing::ThreadAllocationCount count;
        // 102400 frames are more than two rounds of a track about 48000 long, so the wrap of the
        // loop is covered as well as the change of track.
        for (int b = 0; b < 200; ++b)
            player.process (left, right, 512);
        allocations = count.count();
    };
    // Where no seccomp filter can watch (under a sanitizer), the blocks run unwatched.
    const auto report = orvane::testing::RealtimeWatch::run (blocks);
    if (report.supported)
    {
        EXPECT_EQ (report.systemCalls, 0) << "the first was number " << report.firstSystemCall;
        EXPECT_EQ (report.locks, 0);
    }
    else
        blocks();
    EXPECT_EQ (allocations, 0);
    // The new file starts at its beginning.
    EXPECT_EQ (player.position(), (200 * 512) % player.length());
}

TEST (FilePlayer, PlaysAsTheStandalonesInputAndOnlyThere)
{
    // JUCE's AudioProcessor constructor picks this type up, so it has to be set before each
    // processor is made.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    EXPECT_EQ (orvane::SimpleGainAudioProcessor().filePlayer(), nullptr);

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    orvane::SimpleGainAudioProcessor processor;
    // Put back at once, or processors made later would count as standalone too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    auto* player = processor.filePlayer();
    ASSERT_NE (player, nullptr);

    const auto file = folder().getChildFile ("tone.wav");
    toolharness::writeAudio (file, tone (440.0, 48000.0, 48000), 48000.0, 32);
    processor.prepareToPlay (48000.0, 512);
    player->open (file);
    player->waitUntilLoaded();
    player->setPlaying (true);

    // A silent live input: what comes out is the file.
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int b = 0; b < 20; ++b)
    {
        // processBlock() writes its output into the same buffer, so without clearing, the last
        // block's output would come back as live input.
        buffer.clear();
        processor.processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, 0, 512));
    }
    // The tone peaks at 0.5; the low threshold asks whether the file is heard at all, not what
    // level the processor gives it.
    EXPECT_GT (peak, 0.1f);
}
} // namespace

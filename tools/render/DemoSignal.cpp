// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/DemoSignal.h"

#include "output/ExtensibleWavWriter.h"
#include "output/OutputFile.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace orvane::cli
{
namespace
{
// Synthesises a stereo test mix sample by sample and writes it as a WAV. render() derives time
// from a running frame position, and it keeps that position, the random generator and two noise
// filter states between calls, so consecutive calls give one continuous signal whatever the block
// size. writeFile() opens the destination, feeds rendered blocks to the writer and publishes only
// after the whole file is finished.
constexpr double kTwoPi = juce::MathConstants<double>::twoPi;
constexpr double kBeat = 0.5; // seconds; 120 beats per minute
constexpr double kFade = 0.05;
constexpr double kMelody[] = { 220.0, 246.94, 261.63, 293.66, 329.63, 293.66, 261.63, 246.94 };
constexpr double kBass[] = { 55.0, 55.0, 73.42, 65.41 };
constexpr int kBlock = 4096;
constexpr std::uint32_t kStereoMask = 0x3;

double decay (double t, double rate)
{
    return std::exp (-t * rate);
}
} // namespace

DemoSignal::DemoSignal (double sampleRate, double seconds) : rate (sampleRate), lengthSeconds (seconds) {}

void DemoSignal::render (float* left, float* right, int numSamples)
{
    for (int i = 0; i < numSamples; ++i, ++position)
    {
        const double t = (double) position / rate;
        const double beatTime = std::fmod (t, kBeat);
        // At t = 1.3 s, beat is 2 and beatTime 0.3, so the pluck began 0.05 s ago, at 880 Hz on
        // the left. A melody note lasts four beats and a bass note eight, so both tables repeat
        // every 16 s.
        const int beat = (int) (t / kBeat);

        // Centre: a melody with a few harmonics and a gentle vibrato.
        const double f0 =
            kMelody[(size_t) (beat / 4) % std::size (kMelody)] * (1.0 + 0.003 * std::sin (kTwoPi * 5.0 * t));
        double voice = 0.0;
        for (int k = 1; k <= 4; ++k)
            voice += std::sin (kTwoPi * f0 * k * t) / k;
        voice *= 0.08;

        // Bass on every beat, the same in both channels.
        const double fb = kBass[(size_t) (beat / 8) % std::size (kBass)];
        const double bass =
            0.08 * decay (beatTime, 4.0) * (std::sin (kTwoPi * fb * t) + 0.3 * std::sin (kTwoPi * 2.0 * fb * t));

        // Plucks on the off-beat, alternating hard left and hard right.
        const double offBeat = beatTime - kBeat / 2.0;
        const double pluck = offBeat >= 0.0 ? 0.18 * decay (offBeat, 12.0) *
                                                  std::sin (kTwoPi * (beat % 2 == 0 ? 880.0 : 660.0) * offBeat)
                                            : 0.0;
        const bool pluckLeft = beat % 2 == 0;

        // Ambience: two independent low-passed noises.
        ambienceLeft += 0.05 * ((random.nextDouble() * 2.0 - 1.0) - ambienceLeft);
        // The generator is drawn for left and then for right in each frame; another order would
        // change the output for the same seed. Each filter keeps 95% of its old value and so stays
        // within -1 to 1.
        ambienceRight += 0.05 * ((random.nextDouble() * 2.0 - 1.0) - ambienceRight);

        // The inner max holds the gain at zero past the end, where the last term would turn
        // negative and flip the signal.
        const double fade = std::min ({ 1.0, t / kFade, std::max (0.0, (lengthSeconds - t) / kFade) });
        left[i] = (float) (fade * (voice + bass + (pluckLeft ? pluck : 0.0) + 0.25 * ambienceLeft));
        right[i] = (float) (fade * (voice + bass + (pluckLeft ? 0.0 : pluck) + 0.25 * ambienceRight));
    }
}

bool DemoSignal::writeFile (const juce::File& file, const std::atomic<bool>& cancelled)
{
    // The same destinations as a render's OUTPUT: links written through, FIFOs and devices in place.
    const auto output = OutputFile::forTarget (OutputTarget::forArgument (file.getFullPathName()));
    const auto failed = [&] (const juce::String& why)
    {
        message = cancelled.load() ? juce::String ("interrupted; OUTPUT was not written") : why;
        return false;
    };
    const auto writeFailed = [&]
    {
        return failed ("cannot write '" + file.getFullPathName() + "': " + juce::String (std::strerror (errno)));
    };

    if (!output->open())
        return failed (output->error());

    ExtensibleWavWriter writer (output->stream(), rate, 2, kStereoMask, SampleFormat::int24);
    const auto total = (juce::int64) std::llround (lengthSeconds * rate);

    std::vector<float> left (kBlock), right (kBlock);
    const float* channels[] = { left.data(), right.data() };
    errno = 0;
    if (!writer.start (total))
        return writeFailed();

    for (juce::int64 done = 0; done < total; done += kBlock)
    {
        // The empty text is not seen, since failed() puts the interruption message in its place
        // while the flag is set.
        if (cancelled.load())
            return failed ({});

        // The last block is cut to what is left: 48000 frames make 11 full blocks and one of 2944.
        const int n = (int) std::min<juce::int64> (kBlock, total - done);
        render (left.data(), right.data(), n);
        if (!writer.write (channels, n))
            return writeFailed();
    }

    if (!writer.finish (output->canSeek()))
        return writeFailed();

    if (!output->complete() || !output->publish())
        return failed (output->error());

    return true;
}
} // namespace orvane::cli

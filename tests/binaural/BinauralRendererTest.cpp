// SPDX-License-Identifier: GPL-3.0-or-later
#include "BinauralFixture.h"
#include "ProgramRunner.h"

#include <fstream>

using namespace binauraltest;

namespace
{
// ffmpeg's layout of the processor's 7.1.4 speaker order; only the LFE's place matters to
// sofalizer, as every other channel's angles are given by index.
constexpr const char* kFfmpegLayout = "FL+FR+FC+LFE+BL+BR+SL+SR+TFL+TFR+TBL+TBR";

/** The bed through ffmpeg's sofalizer, with the directions the filters chose. */
Ears sofalizer (const orvane::HrirSet& set, const orvane::BinauralFilters& filters, const std::vector<Signal>& bed)
{
    // The folder is emptied on each call, so a second call within one test would lose the first
    // one's files.
    const auto folder = programrunner::testFolder ("binaural");
    const auto in = folder.getChildFile ("bed.f32").getFullPathName(),
               out = folder.getChildFile ("ears.f32").getFullPathName();
    {
        // The inner scope closes the stream, and so flushes it, before ffmpeg opens the file.
        // Samples are interleaved: the first sample of each channel, then the second of each.
        // Every channel must be at least as long as the first.
        std::ofstream file (in.toStdString(), std::ios::binary);
        for (size_t i = 0; i < bed[0].size(); ++i)
            for (const auto& channel : bed)
                file.write (reinterpret_cast<const char*> (&channel[i]), sizeof (float));
    }
    // Each entry reads "channel azimuth elevation". A channel with a negative direction index has
    // no direction and gets no entry. Azimuths are brought into 0 to 360 degrees: -30 becomes 330,
    // while 30 becomes 390 and then 30 again.
    juce::StringArray speakers;
    for (int c = 0; c < filters.channels(); ++c)
        if (const int d = filters.direction (c); d >= 0)
            speakers.add (juce::String (c) + " " + juce::String (std::fmod (set.azimuth (d) + 360.0, 360.0)) + " " +
                          juce::String (set.elevation (d)));
    const auto run =
        programrunner::runProgram (programrunner::findProgram ("ffmpeg"),
                                   { "-v", "error", "-y", "-f", "f32le", "-ar", juce::String ((int) set.sampleRate()),
                                     "-ch_layout", kFfmpegLayout, "-i", in, "-af",
                                     juce::String ("sofalizer=sofa=") + orvane::HrirSet::kDefaultPath +
                                         ":type=freq:normalize=0:speakers=" + speakers.joinIntoString ("|"),
                                     "-ar", juce::String ((int) set.sampleRate()), "-f", "f32le", out },
                                   folder);
    // An ASSERT cannot be used in a function that returns a value. After a failure the ears may
    // come back empty or short, so callers must compare lengths before they index them.
    EXPECT_EQ (run.exitCode, 0) << run.err;

    juce::MemoryBlock data;
    juce::File (out).loadFileAsData (data);
    const auto* samples = static_cast<const float*> (data.getData());
    Ears ears;
    // Left and right alternate in the output. The bound drops an unpaired last sample: 5 floats
    // give 2 pairs.
    for (size_t i = 0; i + 1 < data.getSize() / sizeof (float); i += 2)
    {
        ears.left.push_back (samples[i]);
        ears.right.push_back (samples[i + 1]);
    }
    return ears;
}

// A macro because GTEST_SKIP returns from the function it stands in, which must be the test
// itself.
#define SKIP_WITHOUT_FFMPEG()                                                                                          \
    do                                                                                                                 \
    {                                                                                                                  \
        SKIP_WITHOUT_DEFAULT_SET();                                                                                    \
        if (programrunner::findProgram ("ffmpeg").isEmpty())                                                           \
        {                                                                                                              \
            GTEST_SKIP() << "ffmpeg is missing";                                                                       \
        }                                                                                                              \
    } while (false)

/** The preview's filters for 7.1.4 at a rate, without the equalisation, as sofalizer is given them. */
std::unique_ptr<orvane::BinauralFilters> plainFilters (double rate)
{
    auto filters = std::make_unique<orvane::BinauralFilters>();
    // The partition of 512 and the LFE gain of 0 dB are also the defaults of preview, so these
    // filters are built just as the ones it plays.
    EXPECT_TRUE (filters->build (defaultSet (rate, false), layoutChannels (orvane::Layout714), 512, 0.0));
    return filters;
}
} // namespace

// The same IRs give the same result, sample for sample, once the two normalisations are one gain apart.
TEST (BinauralRenderer, MatchesSofalizerSampleForSampleAt44k)
{
    SKIP_WITHOUT_FFMPEG();
    constexpr double kRate = 44100.0;
    const auto layout = layoutChannels (orvane::Layout714);
    std::vector<Signal> bed;
    // Each channel gets noise from its own seed, so that two swapped channels would not cancel out
    // of the comparison. The LFE stays silent, as it has no direction to compare.
    for (size_t c = 0; c < layout.size(); ++c)
        bed.push_back (c == orvane::LFE ? Signal (22050, 0.0f) : noise (22050, 10 + (unsigned) c));

    const auto ours = preview (defaultSet (kRate, false), layout, bed);
    const auto theirs = sofalizer (defaultSet (kRate, false), *plainFilters (kRate), bed);
    // The loops below index both results by the length of ours, so a mismatch must end the test
    // here.
    ASSERT_EQ (theirs.left.size(), ours.left.size());

    // The gain that brings our output closest to theirs in the least-squares sense is cross / own.
    // If theirs were exactly twice ours, cross would be 2 * own, the gain 2 and the residual 0.
    // Both ears share one gain, so a level error in just one ear stays in the residual.
    double cross = 0.0, own = 0.0;
    for (const auto* ear : { &ours.left, &ours.right })
    {
        const auto& other = ear == &ours.left ? theirs.left : theirs.right;
        for (size_t i = 0; i < ear->size(); ++i)
        {
            cross += (double) (*ear)[i] * other[i];
            own += (double) (*ear)[i] * (*ear)[i];
        }
    }
    const double gain = cross / own;
    double residual = 0.0, reference = 0.0;
    for (const auto* ear : { &ours.left, &ours.right })
    {
        const auto& other = ear == &ours.left ? theirs.left : theirs.right;
        for (size_t i = 0; i < ear->size(); ++i)
        {
            residual += std::pow (other[i] - gain * (*ear)[i], 2.0);
            reference += (double) other[i] * other[i];
        }
    }
    // This is a ratio of energies: -90 dB is one part in 10^9, or about 3 parts in 100000 of
    // amplitude.
    EXPECT_LT (10.0 * std::log10 (residual / reference), -90.0);
}

// At 48 kHz sofalizer plays at the set's own rate between two resamplings, where the preview
// resamples the set: each speaker alone still gives the same third-octave levels at each ear.
TEST (BinauralRenderer, MatchesSofalizerThirdOctavesAt48k)
{
    SKIP_WITHOUT_FFMPEG();
    constexpr double kRate = 48000.0;
    constexpr size_t kSegment = 19200, kSettle = 2400; // 0.4 s each, the first 50 ms left out
    const auto layout = layoutChannels (orvane::Layout714);
    // The speakers play one after another in a single bed, channel c from sample c * 19200, so one
    // run of ffmpeg covers them all.
    std::vector<Signal> bed (layout.size(), Signal (kSegment * layout.size(), 0.0f));
    const auto source = noise (kSegment, 3);
    for (size_t c = 0; c < layout.size(); ++c)
        std::copy (source.begin(), source.end(), bed[c].begin() + (std::ptrdiff_t) (c * kSegment));

    const auto ours = preview (defaultSet (kRate, false), layout, bed);
    const auto theirs = sofalizer (defaultSet (kRate, false), *plainFilters (kRate), bed);
    ASSERT_EQ (theirs.left.size(), ours.left.size());

    std::vector<double> differences;
    for (size_t c = 0; c < layout.size(); ++c)
    {
        if (c == orvane::LFE)
            continue;
        // Skipping the start of a segment also keeps out the tail of the speaker before it.
        // Channel 2 is measured from 2 * 19200 + 2400 = 40800, over 16800 samples.
        const size_t from = c * kSegment + kSettle, n = kSegment - kSettle;
        for (int ear = 0; ear < 2; ++ear)
        {
            const auto& a = ear == 0 ? ours.left : ours.right;
            const auto& b = ear == 0 ? theirs.left : theirs.right;
            // 16800 samples go into a transform of 32768 points, giving bins about 1.46 Hz apart.
            // Both sides use the same size, so their bands hold the same bins.
            const int points = powerOfTwoAtLeast (n);
            const auto mine =
                thirdOctaveLevels (powerSpectrum (a.data() + from, n, points), kRate / points, 100.0, 16000.0);
            const auto ref =
                thirdOctaveLevels (powerSpectrum (b.data() + from, n, points), kRate / points, 100.0, 16000.0);
            for (size_t band = 0; band < mine.size(); ++band)
                differences.push_back (mine[band] - ref[band]);
        }
    }
    // The mean is one gain for all speakers and both ears, so a level error in one of them is not
    // taken out with it.
    const double gain = std::accumulate (differences.begin(), differences.end(), 0.0) / (double) differences.size();
    // The index runs through all bands of the left ear, then the right, then the next speaker.
    // With 23 bands from 100 Hz to 16 kHz, index 50 is band 4 of the second speaker's left ear.
    for (size_t i = 0; i < differences.size(); ++i)
        EXPECT_NEAR (differences[i] - gain, 0.0, 1.0) << "band " << i;
}

// Noise from each speaker alone: the interaural time difference has the set's sign and size,
// and above 1 kHz the nearer ear is the louder.
TEST (BinauralRenderer, EachSpeakerIsHeardFromItsDirection)
{
    SKIP_WITHOUT_DEFAULT_SET();
    constexpr double kRate = 48000.0;
    const auto& set = defaultSet (kRate, true);
    const auto source = noise (24000, 5);
    for (const int layoutKind : { (int) orvane::Layout714, (int) orvane::Layout51 })
    {
        const auto layout = layoutChannels (layoutKind);
        orvane::BinauralFilters filters;
        ASSERT_TRUE (filters.build (set, layout, 512, 0.0));
        for (size_t c = 0; c < layout.size(); ++c)
        {
            if (layout[c].position.lfe)
                continue;
            // The whole bed is rendered anew for each speaker with the others silent, so what is
            // heard comes from this one alone.
            const auto ears = preview (set, layout, alone (layout.size(), c, source));
            const int d = filters.direction ((int) c);
            // The reference is the delay between the two responses of the direction the filters
            // picked, not one worked out from the speaker's angle. The set may have no measurement
            // exactly there.
            const double own = interauralDelay (set.response (d, 0), set.response (d, 1), (size_t) set.length(), kRate);
            const double heard = interauralDelay (ears.left.data(), ears.right.data(), ears.left.size(), kRate);
            const double azimuth = layout[c].position.azimuth;
            SCOPED_TRACE (layout[c].name + " in " + orvane::kLayoutNames[layoutKind]);
            // 20 microseconds is just under one sample at 48 kHz (20.8), so this relies on the
            // interpolated peak.
            EXPECT_NEAR (heard, own, 20.0e-6);
            if (azimuth != 0.0)
            {
                EXPECT_EQ (heard > 0.0, azimuth > 0.0) << heard; // a left speaker reaches the right ear later
                const auto high = [&] (const Signal& s)
                {
                    const auto power = powerSpectrum (s.data(), s.size());
                    // The spectrum holds half the transform plus one bins, so this recovers its
                    // length: 24000 samples give 32768 points, 16385 bins and a spacing of about
                    // 1.46 Hz.
                    const double binHz = kRate / (2.0 * ((double) power.size() - 1.0));
                    double e = 0.0;
                    for (size_t k = (size_t) (1000.0 / binHz); k < power.size(); ++k)
                        e += power[k];
                    return e;
                };
                EXPECT_EQ (high (ears.left) > high (ears.right), azimuth > 0.0);
            }
            else
            {
                // Straight ahead or behind, neither ear is nearer, so the sign and loudness checks
                // would hang on rounding. Only a near-zero delay is asked for.
                EXPECT_LT (std::abs (heard), 20.0e-6);
            }
        }
    }
}

// Pink noise (20 Hz to 20 kHz) from the front centre reaches each ear at its own level, equalised
// or not, at rates whose sets are resampled up and down; the LFE reaches both 3 dB down, moved by its trim.
TEST (BinauralRenderer, LevelRule)
{
    SKIP_WITHOUT_DEFAULT_SET();
    const auto layout = layoutChannels (orvane::Layout714);
    struct Case
    {
        double rate;
        bool eq;
        int channel;
        double lfeGainDb, expectedDb, toleranceDb;
    };
    // The trim adds to the LFE's fixed level: -3 dB with no trim, and -3 - 6 = -9 dB with a trim
    // of -6.
    for (const auto& c :
         { Case { 48000.0, true, orvane::C, 0.0, 0.0, 0.5 }, Case { 48000.0, false, orvane::C, 0.0, 0.0, 0.5 },
           Case { 44100.0, true, orvane::C, 0.0, 0.0, 0.5 }, Case { 96000.0, true, orvane::C, 0.0, 0.0, 0.5 },
           Case { 96000.0, false, orvane::C, 0.0, 0.0, 0.5 }, Case { 48000.0, true, orvane::LFE, 0.0, -3.0, 0.01 },
           Case { 48000.0, true, orvane::LFE, -6.0, -9.0, 0.01 } })
    {
        const auto signal =
            c.channel == orvane::C ? pinkNoise ((size_t) (2 * c.rate), c.rate, 7) : noise ((size_t) c.rate, 8);
        const auto ears =
            preview (defaultSet (c.rate, c.eq), layout, alone (layout.size(), (size_t) c.channel, signal), c.lfeGainDb);
        const size_t settle = (size_t) (0.1 * c.rate); // the responses' onset, where the input had not yet begun
        // Input and output are measured over the same samples, which works because preview has
        // already taken the latency out.
        for (const auto* ear : { &ears.left, &ears.right })
            EXPECT_NEAR (db (rms (*ear, settle) / rms (signal, settle)), c.expectedDb, c.toleranceDb)
                << c.rate << " Hz, eq " << c.eq << ", channel " << c.channel
                << (ear == &ears.left ? ", left" : ", right");
    }
}

// A set handed over while the audio runs is taken at a block's start; until then nothing plays.
TEST (BinauralRenderer, TakesPublishedFiltersOnTheAudioThread)
{
    SKIP_WITHOUT_DEFAULT_SET();
    const auto layout = layoutChannels (orvane::Layout51);
    orvane::BinauralRenderer renderer;
    renderer.prepare ((int) layout.size(), 512, 8);
    const auto input = noise (512, 1);
    std::vector<const float*> in (layout.size(), input.data());
    // 9 lies far outside the input's range of -0.1 to 0.1, so it shows whether a refused block
    // wrote to the buffer.
    Signal left (512, 9.0f), right (512, 9.0f);
    EXPECT_FALSE (renderer.process (in.data(), 512, left.data(), right.data()));
    EXPECT_EQ (left[0], 9.0f);

    // Built for partitions of 256 where the renderer was prepared for 512, so publish must turn it
    // down.
    auto wrongSize = std::make_unique<orvane::BinauralFilters>();
    ASSERT_TRUE (wrongSize->build (defaultSet (48000.0, true), layout, 256, 0.0));
    EXPECT_FALSE (renderer.publish (std::move (wrongSize)));

    auto filters = std::make_unique<orvane::BinauralFilters>();
    ASSERT_TRUE (filters->build (defaultSet (48000.0, true), layout, 512, 0.0));
    // The refusal above must leave the renderer able to accept filters of the right size.
    EXPECT_TRUE (renderer.publish (std::move (filters)));
    // The output lags the input by the renderer's latency, so several blocks are run and only the
    // last one's level is checked.
    for (int block = 0; block < 3; ++block)
        EXPECT_TRUE (renderer.process (in.data(), 512, left.data(), right.data()));
    EXPECT_GT (rms (left), 0.01);
}

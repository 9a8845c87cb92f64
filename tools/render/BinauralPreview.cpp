// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/BinauralPreview.h"

#include "render/LoudnessWeights.h"

#include "processor/SpeakerPositions.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace orvane::cli
{
namespace
{
// Partitions as long as a set's responses: the convolution then needs one per speaker and ear.
constexpr int kPartition = 2048;
// Also the fixed size of the `ears` buffers, so no call to the renderer or the limiter may ask for
// more frames than this.
constexpr int kBlock = 4096; // frames handed to the renderer at a time
// The two lowest mask bits, front left and front right.
constexpr std::uint32_t kStereoMask = 0x3;

// A matched preview: the room under its true-peak goal the limiter starts with, how close to the
// reference its loudness is taken, and how many trial passes may find its gain.
constexpr double kCeilingRoomDb = 0.1;
// Both limits end the search in writeMatched(): the first when the loudness is near enough, the
// second when it does not settle.
constexpr double kLoudnessWithinLu = 0.1;
constexpr int kMaxTrialPasses = 5;
} // namespace

// The calls go open(), write() for each block, complete(), publish(). A plain preview goes to the
// file as it is rendered. A matched one goes to a scratch file first, because its gain depends on
// the loudness of the whole bed and the whole render; complete() then reads it back and writes the
// result.
BinauralPreview::BinauralPreview (const BinauralOptions& o, const OutputLayout& l, double rate, SampleFormat f,
                                  const std::vector<double>& referenceWeights)
    : options (o),
      layout (l),
      sampleRate (rate),
      format (f),
      meter (rate, { LoudnessWeights::forStereo() }, loudness::MeterBank::Scope::full)
{
    if (matched())
    {
        // These two meters exist only for a matched preview, and write() takes a null
        // referenceMeter to mean a plain one. They need just the integrated loudness, not the true
        // peak.
        referenceMeter = std::make_unique<loudness::MeterBank> (rate, std::vector<std::vector<double>> { referenceWeights },
                                                                loudness::MeterBank::Scope::integratedOnly);
        renderedMeter = std::make_unique<loudness::MeterBank> (rate, std::vector<std::vector<double>> { LoudnessWeights::forStereo() },
                                                               loudness::MeterBank::Scope::integratedOnly);
    }
}

bool BinauralPreview::fail (const juce::String& why)
{
    message = why;
    return false;
}

bool BinauralPreview::open (juce::int64 expectedFrames)
{
    const auto sofa = options.sofa.isNotEmpty() ? options.sofa : juce::String (orvane::HrirSet::kDefaultPath);
    orvane::HrirSet set;
    // The responses are loaded and the filters built before the output is opened, so a bad SOFA
    // file fails with no output touched.
    if (!set.load (sofa.toStdString(), sampleRate, options.equalise))
        return fail (set.error() + "; nothing was written");

    std::vector<orvane::BinauralChannel> channels;
    // Filters follow the layout's file channel order, so the `bed` pointers given to write() must
    // come in that order too.
    for (const auto& channel : layout.channels())
        channels.push_back ({ channel.speaker, layout.positionOf (channel) });
    auto filters = std::make_unique<orvane::BinauralFilters>();
    if (!filters->build (set, channels, kPartition, options.lfeGainDb))
        return fail ("SOFA file '" + sofa + "': " + filters->error() + "; nothing was written");
    // The partition count is known only once the filters are built, and it has to be read before
    // publish() moves them away.
    renderer.prepare ((int) channels.size(), kPartition, filters->partitions());
    renderer.publish (std::move (filters));
    latencyLeft = renderer.latency();
    for (auto& ear : ears)
        ear.assign ((size_t) kBlock, 0.0f);

    file = OutputFile::forTarget (OutputTarget::forArgument (options.preview.getFullPathName()));
    if (!file->open())
        return fail (file->error());
    writer = std::make_unique<ExtensibleWavWriter> (file->stream(), sampleRate, 2, kStereoMask, format);
    errno = 0;
    if (!writer->start (expectedFrames))
        return fail ("cannot write '" + options.preview.getFullPathName() + "'");

    if (matched())
    {
        // Holds the unscaled render as raw interleaved floats beside the preview, and is deleted
        // along with this object.
        rendered = std::make_unique<juce::TemporaryFile> (options.preview, juce::TemporaryFile::useHiddenFile);
        renderedOut = std::make_unique<juce::FileOutputStream> (rendered->getFile());
        if (renderedOut->failedToOpen())
            return fail ("cannot write the preview's scratch file '" + rendered->getFile().getFullPathName() +
                         "': " + renderedOut->getStatus().getErrorMessage());
    }
    return true;
}

// The only way audio reaches the output file. The meter gets the same frames as the writer, so
// figures() describes what was written, with gain and limiting included.
bool BinauralPreview::emit (const float* const* out, int frames)
{
    meter.add (out, frames);
    // Cleared so that the message below cannot quote an error left by some earlier call.
    errno = 0;
    return writer->write (out, frames) ||
           fail ("cannot write '" + options.preview.getFullPathName() + "': " + juce::String (std::strerror (errno)));
}

bool BinauralPreview::writeEars (int frames)
{
    // The renderer's first latency() frames come before the bed begins.
    const int skip = std::min (latencyLeft, frames);
    latencyLeft -= skip;
    if (frames == skip)
        return true;
    const float* out[2] = { ears[0].data() + skip, ears[1].data() + skip };
    if (!matched())
        return emit (out, frames - skip);

    renderedMeter->add (out, frames - skip);
    interleaved.resize ((size_t) (2 * (frames - skip)));
    for (int i = 0; i < frames - skip; ++i)
        for (int ear = 0; ear < 2; ++ear)
            interleaved[(size_t) (2 * i + ear)] = out[ear][i];
    if (!renderedOut->write (interleaved.data(), sizeof (float) * interleaved.size()))
        return fail ("cannot write the preview's scratch file '" + rendered->getFile().getFullPathName() +
                         "': " + renderedOut->getStatus().getErrorMessage());
    // matchedPass() relies on this count to know how much to read back, so it grows only after a
    // successful write.
    renderedFrames += frames - skip;
    return true;
}

bool BinauralPreview::write (const float* const* bed, int frames, const float* const* reference)
{
    // Measures the reference over the full call before the bed is split; its channels must line up
    // with the weights given to the constructor.
    if (referenceMeter != nullptr)
        referenceMeter->add (reference, frames);
    // A copy of the pointers, so they can move along block by block without changing the caller's
    // array.
    std::vector<const float*> channels (bed, bed + layout.channels().size());
    for (int done = 0; done < frames;)
    {
        const int n = std::min (kBlock, frames - done);
        renderer.process (channels.data(), n, ears[0].data(), ears[1].data());
        for (auto& channel : channels)
            channel += n;
        if (!writeEars (n))
            return false;
        done += n;
    }
    return true;
}

bool BinauralPreview::complete (const std::atomic<bool>& cancelled)
{
    // The tail that the latency held back, so the preview is as long as the bed.
    const std::vector<float> silence ((size_t) kBlock, 0.0f);
    // All channels share one silent buffer. Its pointers need not advance, as no piece is longer
    // than kBlock.
    std::vector<const float*> channels (layout.channels().size(), silence.data());
    // As many silent frames go in as writeEars() dropped at the start: N + latency frames in,
    // latency dropped, N left.
    for (int left = renderer.latency(); left > 0;)
    {
        const int n = std::min (kBlock, left);
        renderer.process (channels.data(), n, ears[0].data(), ears[1].data());
        if (!writeEars (n))
            return false;
        left -= n;
    }
    // Must follow the loop above, which puts the last frames into the scratch file and its meter.
    if (matched() && !writeMatched (cancelled))
        return false;
    errno = 0;
    if (!writer->finish (file->canSeek()))
        return fail ("cannot write '" + options.preview.getFullPathName() +
                     "': " + juce::String (std::strerror (errno)));
    return file->complete() || fail (file->error());
}

bool BinauralPreview::writeMatched (const std::atomic<bool>& cancelled)
{
    // Buffered data may fail to reach the disk only now, so the status is checked after the flush.
    // The stream is then closed before matchedPass() opens the file for reading.
    renderedOut->flush();
    if (!renderedOut->getStatus().wasOk())
        return fail ("cannot write the preview's scratch file '" + rendered->getFile().getFullPathName() +
                     "': " + renderedOut->getStatus().getErrorMessage());
    renderedOut.reset();

    // Silence on either side leaves the gain alone; the limiter still holds the peaks.
    const auto reference = referenceMeter->figures (0).integratedLufs;
    const auto heard = renderedMeter->figures (0).integratedLufs;
    // The first guess is the plain difference: a bed at -18 LUFS and a render at -22 LUFS start
    // with +4 dB.
    double gainDb = reference && heard ? *reference - *heard : 0.0;

    // The limiter takes some loudness where it works, which more gain gives back, until the
    // peaks leave no room: then the true peak comes first.
    double ceilingDbtp = kMatchedTruePeakDbtp - kCeilingRoomDb;
    std::optional<double> lastLufs;
    double lastGainDb = gainDb;
    for (int pass = 0; pass < kMaxTrialPasses; ++pass)
    {
        loudness::MeterBank trial (sampleRate, { LoudnessWeights::forStereo() }, loudness::MeterBank::Scope::full);
        // Each trial starts again from the unscaled scratch file, so gains replace one another and
        // do not add up.
        if (!matchedPass (gainDb, ceilingDbtp, &trial, cancelled))
            return false;
        const auto figures = trial.figures (0);
        // Half the room is tolerated. If the goal is G and a trial under a ceiling of G - 0.1
        // measures G + 0.02, the ceiling drops by 0.12 to G - 0.22. The gain stays, and the next
        // pass measures again.
        if (figures.truePeakDbtp && *figures.truePeakDbtp > kMatchedTruePeakDbtp - kCeilingRoomDb / 2)
        {
            ceilingDbtp -= *figures.truePeakDbtp - (kMatchedTruePeakDbtp - kCeilingRoomDb);
            continue;
        }
        if (!reference || !figures.integratedLufs)
            break;
        // Compares the loudness won with the gain added. If 2 dB more gain brought only 0.6 LU,
        // less than half of it, the search returns to the gain before. The first trial has nothing
        // to compare with.
        if (lastLufs && *figures.integratedLufs - *lastLufs < 0.5 * (gainDb - lastGainDb))
        {
            gainDb = lastGainDb; // the gain went into the limiter, not the loudness
            break;
        }
        const double shortfall = *reference - *figures.integratedLufs;
        if (std::abs (shortfall) <= kLoudnessWithinLu)
            break;
        lastLufs = figures.integratedLufs;
        lastGainDb = gainDb;
        gainDb += shortfall;
    }
    // Kept for figures(); this is the gain ahead of the limiter, whose own reduction is not
    // counted.
    matchGainDb = gainDb;
    // With no trial meter, this pass writes the file. When the trials run out, it uses the last
    // gain and ceiling set, which may not have been tried together.
    return matchedPass (gainDb, ceilingDbtp, nullptr, cancelled);
}

// Reads the scratch file from the start, applies the gain and limits it. The result goes to the
// trial meter if there is one, otherwise to the output, so a trial hears what a final pass with
// the same values would write.
bool BinauralPreview::matchedPass (double gainDb, double ceilingDbtp, loudness::MeterBank* trial,
                                   const std::atomic<bool>& cancelled)
{
    juce::FileInputStream in (rendered->getFile());
    if (!in.openedOk())
        return fail ("cannot read the preview's scratch file '" + rendered->getFile().getFullPathName() +
                     "': " + in.getStatus().getErrorMessage());
    limiter.prepare (sampleRate, ceilingDbtp);
    // Decibels to an amplitude factor: 6 dB gives about 1.995, 0 dB gives 1.
    const auto gain = (float) std::pow (10.0, gainDb / 20.0);
    interleaved.resize ((size_t) kBlock * 2);
    // The limiter's delay is handled as the renderer's was: this many frames are dropped at the
    // front, and the same number of silent ones is fed in at the end.
    int skip = limiter.latency();
    juce::int64 left = renderedFrames;
    for (int tail = limiter.latency(); left > 0 || tail > 0;)
    {
        if (cancelled.load())
            return fail ("interrupted; nothing was written");
        int n = 0;
        if (left > 0)
        {
            n = (int) std::min ((juce::int64) kBlock, left);
            // A stereo frame takes 8 bytes, so a full block is 4096 * 8 = 32768.
            const auto bytes = (int) sizeof (float) * 2 * n;
            if (in.read (interleaved.data(), bytes) != bytes)
                return fail ("cannot read the preview's scratch file '" + rendered->getFile().getFullPathName() +
                             "': it ends early");
            // The `ears` buffers are free for reuse here, since complete() has finished rendering
            // before any pass begins.
            for (int i = 0; i < n; ++i)
                for (int ear = 0; ear < 2; ++ear)
                    ears[ear][(size_t) i] = gain * interleaved[(size_t) (2 * i + ear)];
            left -= n;
        }
        else
        {
            // The limiter's look-ahead, flushed so that the preview keeps the bed's length.
            n = std::min (kBlock, tail);
            for (auto& ear : ears)
                std::fill (ear.begin(), ear.begin() + n, 0.0f);
            tail -= n;
        }
        limiter.process (ears[0].data(), ears[1].data(), n);
        const int from = std::min (skip, n);
        skip -= from;
        const float* out[2] = { ears[0].data() + from, ears[1].data() + from };
        // The whole block was delay, so there is nothing to pass on yet.
        if (n == from)
            continue;
        if (trial != nullptr)
            trial->add (out, n - from);
        else if (!emit (out, n - from))
            return false;
    }
    return true;
}

// Kept apart from complete(), so a caller can finish the file first and decide afterwards whether
// it takes its place.
bool BinauralPreview::publish()
{
    return file->publish() || fail (file->error());
}

// Needs a successful open(), which creates the writer whose clip count is read here.
RenderReport::Preview BinauralPreview::figures() const
{
    const auto measured = meter.figures (0);
    return { options.preview.getFullPathName(), measured.integratedLufs, measured.truePeakDbtp,
             writer->clippedSamples(), matchGainDb };
}
} // namespace orvane::cli

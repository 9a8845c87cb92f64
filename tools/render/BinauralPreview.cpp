// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/BinauralPreview.h"

#include "render/LoudnessWeights.h"

#include "processor/SpeakerPositions.h"

#include <cerrno>
#include <cstring>

namespace orvane::cli
{
namespace
{
// Partitions as long as a set's responses: the convolution then needs one per speaker and ear.
constexpr int kPartition = 2048;
constexpr int kBlock = 4096; // frames handed to the renderer at a time
constexpr std::uint32_t kStereoMask = 0x3;
} // namespace

BinauralPreview::BinauralPreview (const BinauralOptions& o, const OutputLayout& l, double rate, SampleFormat f)
    : options (o),
      layout (l),
      sampleRate (rate),
      format (f),
      meter (rate, { LoudnessWeights::forStereo() }, loudness::MeterBank::Scope::full)
{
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
    if (!set.load (sofa.toStdString(), sampleRate, options.equalise))
        return fail (set.error() + "; nothing was written");

    std::vector<orvane::BinauralChannel> channels;
    for (const auto& channel : layout.channels())
        channels.push_back ({ channel.speaker, layout.positionOf (channel) });
    auto filters = std::make_unique<orvane::BinauralFilters>();
    if (!filters->build (set, channels, kPartition, options.lfeGainDb))
        return fail ("SOFA file '" + sofa + "': " + filters->error() + "; nothing was written");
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
    return writer->start (expectedFrames) || fail ("cannot write '" + options.preview.getFullPathName() + "'");
}

bool BinauralPreview::writeEars (int frames)
{
    // The renderer's first latency() frames come before the bed begins.
    const int skip = std::min (latencyLeft, frames);
    latencyLeft -= skip;
    if (frames == skip)
        return true;
    const float* out[2] = { ears[0].data() + skip, ears[1].data() + skip };
    meter.add (out, frames - skip);
    errno = 0;
    return writer->write (out, frames - skip) ||
           fail ("cannot write '" + options.preview.getFullPathName() + "': " + juce::String (std::strerror (errno)));
}

bool BinauralPreview::write (const float* const* bed, int frames)
{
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

bool BinauralPreview::complete()
{
    // The tail that the latency held back, so the preview is as long as the bed.
    const std::vector<float> silence ((size_t) kBlock, 0.0f);
    std::vector<const float*> channels (layout.channels().size(), silence.data());
    for (int left = renderer.latency(); left > 0;)
    {
        const int n = std::min (kBlock, left);
        renderer.process (channels.data(), n, ears[0].data(), ears[1].data());
        if (!writeEars (n))
            return false;
        left -= n;
    }
    errno = 0;
    if (!writer->finish (file->canSeek()))
        return fail ("cannot write '" + options.preview.getFullPathName() +
                     "': " + juce::String (std::strerror (errno)));
    return file->complete() || fail (file->error());
}

bool BinauralPreview::publish()
{
    return file->publish() || fail (file->error());
}

RenderReport::Preview BinauralPreview::figures() const
{
    const auto measured = meter.figures (0);
    return { options.preview.getFullPathName(), measured.integratedLufs, measured.truePeakDbtp,
             writer->clippedSamples() };
}
} // namespace orvane::cli

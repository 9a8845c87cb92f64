// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolHarness.h"

#include "output/ExtensibleWavWriter.h"

using namespace toolharness;

namespace
{
// A sample is clipped when it is written at the format's largest value, not only beyond 1.0:
// 1.0 itself has no code, and just under it the largest code is all a file can hold.
TEST (ExtensibleWavWriter, CountsEverySampleWrittenAtFullScale)
{
    using orvane::cli::SampleFormat;
    struct Case
    {
        SampleFormat format;
        std::vector<float> samples;
        std::int64_t clipped;
    };
    const Case cases[] = {
        { SampleFormat::int16, { 1.0f, -1.0f, 32767.0f / 32768.0f, 32766.0f / 32768.0f, 1.5f, 0.5f }, 4 },
        { SampleFormat::int24, { 1.0f, -1.0f, 8388607.0f / 8388608.0f, 0.9999f, 1.5f, -0.5f }, 4 },
        { SampleFormat::float32, { 1.0f, -1.0f, 1.5f, 0.5f }, 0 },
    };

    const auto file = testFolder().getChildFile ("mono.wav");
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.format);
        std::FILE* stream = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
        ASSERT_NE (stream, nullptr);
        orvane::cli::ExtensibleWavWriter writer (stream, 48000.0, 1, 0x4, c.format);
        const float* channels[] = { c.samples.data() };
        EXPECT_TRUE (writer.start ((std::int64_t) c.samples.size()) &&
                     writer.write (channels, (int) c.samples.size()) && writer.finish());
        std::fclose (stream);
        EXPECT_EQ (writer.clippedSamples(), c.clipped);
    }
}
} // namespace

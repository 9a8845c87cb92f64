// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlurredCopy.h"

#include <algorithm>
#include <vector>

namespace orvane
{
namespace
{
// Shrinks an image, blurs it in float buffers and returns the small result. Pixels are unpacked
// from premultiplied bytes into buffer a as values from 0 to 1. boxPass then runs across the rows
// from a to b and down the columns from b back to a, and the outcome is packed into premultiplied
// bytes again. Repeating a box filter brings its shape close to a Gaussian.
constexpr int kChannels = 4; // red, green, blue, alpha
constexpr int kDownscale = 4;
constexpr int kPasses = 3;

/** One box-filter pass over `lines` runs of `count` pixels, `step` floats apart,
    with consecutive runs `lineStep` floats apart; indices past either end read
    the edge pixel. */
void boxPass (const std::vector<float>& src, std::vector<float>& dst, int count, int step, int lines, int lineStep,
              int radius)
{
    const auto taps = (double) (2 * radius + 1);
    const auto at = [&] (int line, int i, int c)
    {
        return src[(size_t) (line * lineStep + juce::jlimit (0, count - 1, i) * step + c)];
    };

    for (int line = 0; line < lines; ++line)
    {
        for (int c = 0; c < kChannels; ++c)
        {
            double sum = 0.0;

            for (int i = -radius; i <= radius; ++i)
                sum += at (line, i, c);

            for (int i = 0; i < count; ++i)
            {
                // Store first, then slide the window: with radius 1 at i = 0 the sum covers -1 to
                // 1, then gains pixel 2 and drops pixel -1. The cost per pixel does not grow with
                // the radius, and src must not be dst because dropped pixels are read after their
                // place is written.
                dst[(size_t) (line * lineStep + i * step + c)] = (float) (sum / taps);
                sum += at (line, i + radius + 1, c) - at (line, i - radius, c);
            }
        }
    }
}
} // namespace

juce::Image blurredCopy (const juce::Image& source, int radius)
{
    if (source.isNull())
        return {};

    const auto w = std::max (1, source.getWidth() / kDownscale);
    const auto h = std::max (1, source.getHeight() / kDownscale);
    // The pixels are read through PixelARGB below, so the format has to be ARGB whatever the
    // source had.
    const auto small = source.rescaled (w, h).convertedToFormat (juce::Image::ARGB);
    // A negative radius counts as 0, a window of one pixel that leaves the image merely shrunk.
    radius = std::max (0, radius);

    std::vector<float> a ((size_t) (w * h * kChannels));
    std::vector<float> b (a.size());

    {
        const juce::Image::BitmapData pixels (small, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                const auto alpha = (float) p->getAlpha();
                const auto unpremultiply = [alpha] (juce::uint8 channel)
                {
                    // A clear pixel has no colour to recover, and its alpha would be a zero
                    // divisor.
                    if (alpha <= 0.0f)
                        return 0.0f;

                    return std::min (255.0f, (float) channel * 255.0f / alpha) / 255.0f;
                };

                auto* out = &a[(size_t) ((y * w + x) * kChannels)];
                out[0] = unpremultiply (p->getRed());
                out[1] = unpremultiply (p->getGreen());
                out[2] = unpremultiply (p->getBlue());
                out[3] = alpha / 255.0f;
            }
        }
    }

    for (int pass = 0; pass < kPasses; ++pass)
    {
        boxPass (a, b, w, kChannels, h, w * kChannels, radius);
        boxPass (b, a, h, w * kChannels, w, kChannels, radius);
    }

    juce::Image result (juce::Image::ARGB, w, h, false);
    const juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const auto* in = &a[(size_t) ((y * w + x) * kChannels)];
            const auto toByte = [] (float v)
            {
                return juce::roundToInt (juce::jlimit (0.0f, 1.0f, v) * 255.0f);
            };
            const auto alpha = toByte (in[3]);
            const auto premultiply = [alpha] (int channel)
            {
                if (alpha == 0)
                    return 0;

                // Opaque pixels skip the rounding formula, which would turn 255 into (65025 + 127)
                // / 256 = 254; at alpha 128 a channel of 200 becomes 25727 / 256 = 100.
                return alpha < 255 ? (channel * alpha + 127) / 256 : channel;
            };

            auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            p->setARGB ((juce::uint8) alpha, (juce::uint8) premultiply (toByte (in[0])),
                        (juce::uint8) premultiply (toByte (in[1])), (juce::uint8) premultiply (toByte (in[2])));
        }
    }

    return result;
}
} // namespace orvane

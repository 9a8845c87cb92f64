// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvane
{
/** A frosted-glass blur of `source` at a quarter of its size (at least 1 by 1):
    three box-blur passes of the given radius, edges extended, done on
    unpremultiplied colour so that translucent areas keep their hue.

    Returns a null image for a null source. Callers draw the result scaled up. */
juce::Image blurredCopy (const juce::Image& source, int radius);
} // namespace orvane

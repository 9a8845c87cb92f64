// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** Four-character codes, as WAV and AIFF files name their chunks and encodings. */
namespace orvane::cli::fourcc
{
inline bool isPrintable (std::uint8_t c)
{
    return c >= 0x20 && c <= 0x7e;
}

/** Whether all four bytes are printable ASCII, as every real code is. */
inline bool isCode (const std::uint8_t* p)
{
    return isPrintable (p[0]) && isPrintable (p[1]) && isPrintable (p[2]) && isPrintable (p[3]);
}

/** The code quoted for a message. Other bytes show as '?': a crafted file must not break the
    message's one line or send a terminal its control sequences. */
inline juce::String quoted (const std::uint8_t* p)
{
    juce::String name;
    for (int i = 0; i < 4; ++i)
        name << (isPrintable (p[i]) ? (char) p[i] : '?');
    return "'" + name.trimEnd() + "'";
}
} // namespace orvane::cli::fourcc

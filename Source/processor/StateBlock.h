// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Reads the saved-state envelope (magic number, length, UTF-8 XML) the way the
    framework writes it, refusing anything its XML parser cannot take safely:
    text that is not strict UTF-8, processing instructions past the
    declaration, on which the parser never returns, and nesting deeper than a
    state needs, which would overflow the stack of its recursive descent. */
namespace orvane
{
/** The parsed XML of a state block, or nullptr if the block is not one. */
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

/** True if the bytes are well-formed UTF-8: no overlong forms, surrogates or
    code points above U+10FFFF, and no sequence cut off at the end. */
bool isStrictUtf8 (const char* text, int numBytes) noexcept;
} // namespace orvane

// SPDX-License-Identifier: GPL-3.0-or-later
#include "StateBlock.h"

#include <algorithm>
#include <string_view>

namespace orvane
{
namespace
{
// A state nests three levels deep (the waiting set of an A/B comparison); the framework's parser recurses once per level.
constexpr int kMaxStateNesting = 8;

/** Counts nesting as the framework's parser would see it, never less: comments,
    CDATA and processing instructions are skipped, quoted attribute values may
    hold '>'. A DOCTYPE is refused, since its entities could nest without limit. */
bool nestsWithinLimit (std::string_view text)
{
    const auto skipPast = [&text] (size_t from, std::string_view end)
    {
        const auto at = text.find (end, from);
        return at == std::string_view::npos ? text.size() : at + end.size();
    };

    int depth = 0;

    for (size_t i = text.find ('<'); i < text.size(); i = text.find ('<', i))
    {
        const auto rest = text.substr (i);

        if (rest.substr (0, 4) == "<!--")
            i = skipPast (i + 4, "-->");
        else if (rest.substr (0, 9) == "<![CDATA[")
            i = skipPast (i + 9, "]]>");
        else if (rest.substr (0, 2) == "<?")
            i = skipPast (i + 2, "?>");
        else if (rest.substr (0, 2) == "<!")
            return false;
        else if (rest.substr (0, 2) == "</")
        {
            depth = std::max (0, depth - 1);
            i += 2;
        }
        else
        {
            if (++depth > kMaxStateNesting)
                return false;

            // A quote opens a value only after '='; anywhere else the parser gives up on the tag
            // there and reads what follows as the element's content.
            char quote = 0;
            char lastSeen = 0; // outside quotes, ignoring white space
            size_t j = i + 1;
            for (; j < text.size() && (quote != 0 || text[j] != '>'); ++j)
            {
                const char c = text[j];
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    if (lastSeen != '=')
                        break;
                    quote = c;
                }
                else if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                {
                    lastSeen = c;
                }
            }

            if (j < text.size() && text[j - 1] == '/')
                --depth;
            i = j;
        }
    }

    return true;
}

bool hasProcessingInstructionInBody (const juce::String& text)
{
    auto body = text.trimStart();

    if (body.startsWith ("<?"))
    {
        const int declarationEnd = body.indexOf ("?>");
        if (declarationEnd < 0)
            return true;
        body = body.substring (declarationEnd + 2);
    }

    return body.contains ("<?");
}
} // namespace

bool isStrictUtf8 (const char* text, int numBytes) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    const auto continuation = [] (unsigned char b)
    {
        return (b & 0xc0) == 0x80;
    };

    for (int i = 0; i < numBytes;)
    {
        const unsigned char lead = bytes[i];
        int length = 1;
        unsigned char low = 0x80, high = 0xbf; // range of the second byte

        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead == 0xe0)
        {
            length = 3;
            low = 0xa0;
        }
        else if (lead == 0xed)
        {
            length = 3;
            high = 0x9f;
        }
        else if (lead >= 0xe1 && lead <= 0xef)
            length = 3;
        else if (lead == 0xf0)
        {
            length = 4;
            low = 0x90;
        }
        else if (lead == 0xf4)
        {
            length = 4;
            high = 0x8f;
        }
        else if (lead >= 0xf1 && lead <= 0xf3)
            length = 4;
        else
            return false;

        if (numBytes - i < length)
            return false;

        if (length > 1 && (bytes[i + 1] < low || bytes[i + 1] > high))
            return false;

        for (int k = 2; k < length; ++k)
            if (!continuation (bytes[i + k]))
                return false;

        i += length;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;
    constexpr int headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (storedLength <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + headerSize;
    const int length = juce::jmin (sizeInBytes - headerSize, storedLength);

    // The framework's string and XML classes read past the end of malformed UTF-8.
    if (!isStrictUtf8 (text, length))
        return {};

    if (!nestsWithinLimit ({ text, (size_t) length }))
        return {};

    const auto xml = juce::String::fromUTF8 (text, length);
    if (hasProcessingInstructionInBody (xml))
        return {};

    return juce::parseXML (xml);
}
} // namespace orvane

// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/StateBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
TEST (StateBlock, StrictUtf8)
{
    const std::pair<const char*, bool> cases[] = {
        { "plain ascii", true },       { "M\xc3\xbcnchen", true }, // 2 bytes
        { "\xe2\x82\xac 5", true }, // 3 bytes
        { "\xf0\x9f\x98\x80", true }, // 4 bytes
        { "\xc0\xb2", false }, // overlong '2'
        { "\xe0\x80\x80", false }, // overlong NUL
        { "\xed\xa0\x80", false }, // surrogate
        { "\xf4\x90\x80\x80", false }, // above U+10FFFF
        { "\xff\xff", false },         { "\x80", false }, // stray continuation
        { "ok \xe2\x82", false }, // cut off at the end
    };

    for (auto [text, valid] : cases)
        EXPECT_EQ (orvane::isStrictUtf8 (text, (int) std::strlen (text)), valid)
            << juce::String::toHexString (text, (int) std::strlen (text));
}

TEST (StateBlock, ReadsTheFrameworkEnvelope)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("PARAMETERS"), block);
    auto xml = orvane::parseStateBlock (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");

    // A stored length beyond the block reads only the bytes present.
    static_cast<juce::uint32*> (block.getData())[1] = 100000;
    EXPECT_NE (orvane::parseStateBlock (block.getData(), (int) block.getSize()), nullptr);
}
juce::MemoryBlock stateOf (const std::string& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<PARAMETERS/>"), block);
    block.setSize (8);
    const auto length = (juce::uint32) xml.size();
    block.copyFrom (&length, 4, 4);
    block.append (xml.data(), xml.size());
    block.append ("", 1);
    return block;
}

std::string repeated (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

TEST (StateBlock, RefusesNestingDeeperThanAStateNeeds)
{
    // 200,000 levels overflow the parser's stack; the refusal must come before it runs.
    const std::pair<std::string, bool> cases[] = {
        { "<PARAMETERS>" + repeated ("<a>", 200000), false },
        { "<PARAMETERS>" + repeated ("<a x='1'>", 9), false },
        { "<PARAMETERS><PARAM id=\"a\" value=\"1\"/><PARAM id=\"b\"/></PARAMETERS>", true },
        { "<PARAMETERS>" + repeated ("<a>", 7) + repeated ("</a>", 7) + "</PARAMETERS>", true },
        // Closing more than was opened must not buy room for deeper nesting.
        { "<PARAMETERS>" + repeated ("</a>", 50) + repeated ("<a>", 50), false },
        // Markup inside comments, CDATA and quoted values opens nothing.
        { "<PARAMETERS><!--" + repeated ("<a>", 50) + "--><![CDATA[" + repeated ("<a>", 50) + "]]><PARAM id=\"" +
              repeated ("<a>", 50) + "\" note='/>'/></PARAMETERS>",
          true },
        // A '>' inside a quoted value does not end the tag, so its "/>" is not a self-close.
        { "<PARAMETERS>" + repeated ("<a x='/>'>", 9), false },
        // A quote that follows no '=' ends the tag for the parser, so the markup after it nests.
        { "<PARAMETERS><PARAM id=\"a\" v\"" + repeated ("<a>", 200000), false },
        // Entities of a DOCTYPE can expand into elements without limit.
        { "<!DOCTYPE p [<!ENTITY e \"<a>&e;</a>\">]><PARAMETERS>&e;</PARAMETERS>", false },
    };

    for (const auto& [xml, accepted] : cases)
    {
        const auto block = stateOf (xml);
        EXPECT_EQ (orvane::parseStateBlock (block.getData(), (int) block.getSize()) != nullptr, accepted)
            << xml.substr (0, 120);
    }
}
} // namespace

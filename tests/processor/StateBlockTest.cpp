#include "processor/StateBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
TEST (StateBlock, StrictUtf8)
{
    const std::pair<const char*, bool> cases[] = {
        { "plain ascii", true },
        { "M\xc3\xbcnchen", true },             // 2 bytes
        { "\xe2\x82\xac 5", true },             // 3 bytes
        { "\xf0\x9f\x98\x80", true },           // 4 bytes
        { "\xc0\xb2", false },                  // overlong '2'
        { "\xe0\x80\x80", false },              // overlong NUL
        { "\xed\xa0\x80", false },              // surrogate
        { "\xf4\x90\x80\x80", false },          // above U+10FFFF
        { "\xff\xff", false },
        { "\x80", false },                      // stray continuation
        { "ok \xe2\x82", false },               // cut off at the end
    };

    for (auto [text, valid] : cases)
        EXPECT_EQ (orvane::isStrictUtf8 (text, (int) std::strlen (text)), valid) << juce::String::toHexString (text, (int) std::strlen (text));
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
} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include <editor/strip/ValueText.h>

#include <gtest/gtest.h>

namespace
{
// Checks the conversion between numbers and the text shown for them, in both directions.
// Formatting writes the real minus sign, U+2212, while parsing takes that or a plain hyphen, so
// typed and displayed text both read back.
const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
const juce::String degree = juce::String::charToString ((juce::juce_wchar) 0x00b0);
} // namespace

TEST (ValueText, FormatsWithFixedDecimalsTheMinusSignAndNoNegativeZero)
{
    struct Case
    {
        double value;
        int decimals;
        juce::String suffix, expected;
    };
    // The sign is decided after rounding: -0.04 at one decimal becomes 0.0 with no minus, while
    // -69.6 at none becomes 70 with one.
    const Case cases[] = {
        { -12.5, 1, degree, minus + "12.5" + degree },
        { -0.04, 1, degree, "0.0" + degree },
        { 80.0, 0, " Hz", "80 Hz" },
        { 80.4, 0, " Hz", "80 Hz" },
        { -0.4, 0, " dB", "0 dB" },
        { -69.6, 0, " dB", minus + "70 dB" },
        { 0.25, 2, "", "0.25" },
        { -1.0, 2, "", minus + "1.00" },
        { 6.0, 1, " dB", "6.0 dB" },
        { -24.0, 1, " dB", minus + "24.0 dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (orvane::ValueText::format (c.value, c.decimals, c.suffix), c.expected)
            << c.value << " " << c.decimals;
}

TEST (ValueText, ReadsTypedTextLeniently)
{
    // Units are skipped, text without digits gives 0, and a second decimal point ends the number,
    // so "-1.5.2" reads as -1.5.
    const std::pair<juce::String, double> cases[] = {
        { "-6", -6.0 },
        { minus + "6 dB", -6.0 },
        { "+3", 3.0 },
        { "1e3", 13.0 }, // the exponent letter is dropped, not read
        { " 12.5" + degree, 12.5 },
        { "dB", 0.0 },
        { "", 0.0 },
        { "-1.5.2", -1.5 },
        { minus + "0.25", -0.25 },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ (orvane::ValueText::parse (text), expected) << text;
}

TEST (ValueText, ReadsBackWhatItWrites)
{
    // None of these has more than one decimal, so formatting to one loses nothing.
    for (double v : { -89.9, -12.5, 0.0, 0.3, 45.0 })
        EXPECT_NEAR (orvane::ValueText::parse (orvane::ValueText::format (v, 1, degree)), v, 1e-9) << v;
}

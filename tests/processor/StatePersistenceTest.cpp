// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginProcessor.h"
#include "processor/ParameterTable.h"
#include "processor/SavedState.h"

#include <gtest/gtest.h>

namespace
{
// Saves, damages and restores processor state blocks and compares the parameter values that
// result. The helpers wrap XML text in the framework's binary envelope and hand it to
// setStateInformation, while some tests build the envelope byte by byte to hold text the framework
// would not write. A refused block must leave the parameters as they were. An accepted one without
// the pairValues marker goes through a migration that turns stored effective pair values into base
// values, from which the macros give the old values back.
juce::MemoryBlock blockFromXml (const juce::String& xml)
{
    juce::MemoryBlock block;
    // The text must be well-formed XML, because the parsed element is dereferenced directly;
    // malformed input has to be built by hand as in the tests below.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}

/** An old-format state (no marker) with the given PARAM elements. */
juce::MemoryBlock oldState (std::initializer_list<std::pair<const char*, const char*>> values)
{
    juce::String xml = "<PARAMETERS>";
    for (auto [id, value] : values)
        xml << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>";
    return blockFromXml (xml + "</PARAMETERS>");
}

void restore (orvane::SimpleGainAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Reads the values in table order, so two results can be compared as a whole and a change to a
// parameter the test did not name still shows up.
std::vector<float> allValues (const orvane::SimpleGainAudioProcessor& p)
{
    std::vector<float> values;
    for (const auto& info : orvane::kParameters)
        values.push_back (p.getJuceParam (info.id));
    return values;
}

TEST (StatePersistence, SaveAndRestoreRoundTrips)
{
    orvane::SimpleGainAudioProcessor a;
    a.setJuceParam ("ui_spread", 12.5f);
    a.setJuceParam ("ui_tilt", -0.25f);
    a.setJuceParam ("Correl-LtbRtb", 0.4f);
    a.setJuceParam ("weight-LtfRtf", -17.0f);
    a.setJuceParam ("lfe_mode", 2.0f);
    a.setJuceParam ("out_gain", -3.5f);

    juce::MemoryBlock block;
    a.getStateInformation (block);

    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The 9 bytes are the two 4-byte header words and the zero that ends the text, so the stored
    // length counts the text alone.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    const auto text = juce::String::fromUTF8 (bytes + 8, (int) block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS"));
    EXPECT_FALSE (text.containsChar ('\n'));
    // The marker tells a later restore that the pair values are already base values; without it
    // the migration would shift them again.
    EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize())
                   ->getStringAttribute ("pairValues"),
               "base");

    orvane::SimpleGainAudioProcessor b;
    restore (b, block);
    // The comparison has no tolerance, so the saved text must carry these floats without loss.
    EXPECT_EQ (allValues (a), allValues (b));
}

TEST (StatePersistence, RefusedBlocksChangeNothing)
{
    orvane::SimpleGainAudioProcessor p;
    // A value away from the default of -8 also exposes a refusal that resets the parameters
    // instead of leaving them alone.
    p.setJuceParam ("weight-C", -20.0f);
    const auto before = allValues (p);

    juce::MemoryBlock valid;
    p.getStateInformation (valid);
    auto wrongMagic = valid;
    // Flipping one bit turns the first byte from 0x56 into 0x57, which is enough to break the
    // magic number.
    static_cast<char*> (wrongMagic.getData())[0] ^= 1;
    auto zeroLength = valid;
    static_cast<juce::uint32*> (zeroLength.getData())[1] = 0;
    // Half the block keeps a valid header, but its stored length points past the end and the root
    // element is never closed.
    const juce::MemoryBlock truncated (valid.getData(), valid.getSize() / 2);
    // Eight bytes hold the header and no text at all.
    const juce::MemoryBlock tiny (valid.getData(), 8);

    for (const auto& block : { wrongMagic, zeroLength, truncated, tiny,
                               blockFromXml ("<SOMETHING><PARAM id=\"weight-C\" value=\"-1\"/></SOMETHING>") })
    {
        restore (p, block);
        EXPECT_EQ (allValues (p), before);
    }

    // The size is positive on purpose, so a check of the size alone would not catch the null
    // pointer.
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (allValues (p), before);
}

TEST (StatePersistence, TextThatIsNotUtf8IsRefused)
{
    // Bytes like these once made the XML parser read past the end of the block.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The length is honest: 17 bytes of text plus 201 bytes of 0xff make 218. No terminating zero
    // follows, so the block ends with the bad bytes.
    out.writeInt (218);
    out.write ("<?xml version=\"1.", 17);
    for (int i = 0; i < 201; ++i)
        out.writeByte ((char) 0xff);

    orvane::SimpleGainAudioProcessor p;
    p.setJuceParam ("weight-C", -20.0f);
    p.setStateInformation (out.getData(), (int) out.getDataSize());
    EXPECT_EQ (p.getJuceParam ("weight-C"), -20.0f);

    // An overlong form once made the framework's string copy overrun its buffer.
    restore (p, blockFromXml ("<PARAMETERS pairValues=\"base\"><PARAM id=\"weight-C\" value=\"-30\"/></PARAMETERS>"));
    juce::MemoryBlock overlong;
    // Takes over the magic number and a length word, which is corrected below once the body is in
    // place.
    overlong.append (out.getData(), 8);
    const char body[] = "<PARAMETERS><PAR\xc0\xb2 id=\"weight-C\" value=\"-40\"/></PARAMETERS>";
    overlong.append (body, sizeof (body));
    // sizeof counts the literal's closing zero, so one is subtracted to store the length of the
    // text alone.
    static_cast<juce::uint32*> (overlong.getData())[1] = (juce::uint32) sizeof (body) - 1;
    restore (p, overlong);
    EXPECT_EQ (p.getJuceParam ("weight-C"), -30.0f);

    const juce::String umlaut = juce::String::fromUTF8 ("<PARAMETERS pairValues=\"base\" note=\"M\xc3\xbcnchen\">"
                                                        "<PARAM id=\"weight-C\" value=\"-30\"/></PARAMETERS>");
    restore (p, blockFromXml (umlaut));
    EXPECT_EQ (p.getJuceParam ("weight-C"), -30.0f) << "valid multi-byte text still loads";
}

TEST (StatePersistence, ProcessingInstructionsInsideTheStateAreRefused)
{
    // The XML parser never returns from a processing instruction followed by text inside an element.
    const char* text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS pairValues=\"base\">"
                       "<PARAM id=\"weight-C\" value=\"-30\"/><?pi x?>* </PARAMETERS>";
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) std::strlen (text));
    out.write (text, std::strlen (text));
    out.writeByte (0);

    orvane::SimpleGainAudioProcessor p;
    p.setStateInformation (out.getData(), (int) out.getDataSize());
    // The fresh processor still shows the default of -8, so the -30 that stands before the
    // processing instruction was not applied either.
    EXPECT_EQ (p.getJuceParam ("weight-C"), -8.0f);
}

TEST (StatePersistence, MissingAndUnreadableValues)
{
    orvane::SimpleGainAudioProcessor p;
    p.setJuceParam ("out_gain", -6.0f);
    p.setJuceParam ("weight-C", -30.0f);

    // The lower-case root tag is accepted, and the id that matches no parameter is ignored.
    restore (p, blockFromXml ("<parameters pairValues=\"base\"><PARAM id=\"weight-C\" value=\"abc\"/>"
                              "<PARAM id=\"unknown\" value=\"3\"/></parameters>"));
    EXPECT_EQ (p.getJuceParam ("out_gain"), 0.0f) << "a missing element returns to its default";
    EXPECT_EQ (p.getJuceParam ("weight-C"), 0.0f) << "a value that is not a number reads as 0";
}

TEST (StatePersistence, ARepeatedValueIsReadAsItsFirstCopyAndSavedAsRead)
{
    orvane::SimpleGainAudioProcessor p;
    restore (p, blockFromXml ("<PARAMETERS pairValues=\"base\"><PARAM id=\"out_gain\" value=\"-3\" value=\"-12\"/>"
                              "</PARAMETERS>"));
    EXPECT_EQ (p.getJuceParam ("out_gain"), -3.0f);

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    orvane::SimpleGainAudioProcessor reopened;
    // A second processor reads the saved block, which shows that the copy with -12 has not
    // survived in the state to win on a later load.
    restore (reopened, saved);
    EXPECT_EQ (reopened.getJuceParam ("out_gain"), -3.0f);
}

TEST (StatePersistence, NonFiniteValuesCountAsMissing)
{
    orvane::SimpleGainAudioProcessor p;
    // The number 1e39 is finite as a double but lies beyond the largest float, about 3.4e38, so it
    // counts as non-finite too. The expected values below are the defaults.
    restore (p, blockFromXml ("<PARAMETERS pairValues=\"base\">"
                              "<PARAM id=\"out_gain\" value=\"nan\"/><PARAM id=\"Correl-LR\" value=\"inf\"/>"
                              "<PARAM id=\"lfe_gain\" value=\"-inf\"/><PARAM id=\"weight-C\" value=\"1e39\"/>"
                              "</PARAMETERS>"));
    EXPECT_EQ (p.getJuceParam ("out_gain"), 0.0f);
    EXPECT_EQ (p.getJuceParam ("Correl-LR"), 0.5f);
    EXPECT_EQ (p.getJuceParam ("lfe_gain"), -10.0f);
    EXPECT_EQ (p.getJuceParam ("weight-C"), -8.0f);

    // An old state whose macros are unreadable must not spread NaN through the migration.
    restore (p, oldState ({ { "ui_tilt", "nan" }, { "ui_spread", "1e300" }, { "weight-LR", "-10" } }));
    for (float value : allValues (p))
        EXPECT_TRUE (std::isfinite (value));
    EXPECT_EQ (p.getJuceParam ("weight-LR"), -10.0f);

    // Values dropped as unreadable take their defaults; the migration must not fill them in.
    restore (p, oldState ({ { "ui_tilt", "0.5" }, { "weight-LR", "nan" }, { "Correl-LsRs", "nan" } }));
    EXPECT_EQ (p.getJuceParam ("weight-LR"), 0.0f);
    EXPECT_EQ (p.getJuceParam ("Correl-LsRs"), 0.75f);
}

// One row of the migration table: the PARAM elements of an unmarked state, the parameter to look
// at, and the base value it must have after loading.
struct MigrationCase
{
    const char* what;
    std::vector<std::pair<const char*, const char*>> state;
    const char* id;
    float expected;
};

TEST (StatePersistence, OldStatesAreMigratedToBaseValues)
{
    // The tilt rows fit base = stored + 24 * tilt * (1 - 2 * correlation), with the centre counted
    // as correlation 0. The centre at tilt 0.5 gains 12 dB, from -20 to -8; correlation 1 at tilt
    // 0.25 loses 6 dB, from -3 to -9; correlation 0.5 does not move. The off weight is the
    // exception: the same sum would lift -70 to -46 and make a silent pair audible.
    const MigrationCase cases[] = {
        { "spread shifts the correlation",
          { { "ui_spread", "30" }, { "ui_tilt", "0" }, { "Correl-LR", "0.5" } },
          "Correl-LR",
          1.0f / 3.0f },
        { "tilt moves the centre", { { "ui_tilt", "0.5" }, { "weight-C", "-20" } }, "weight-C", -8.0f },
        { "a missing correlation counts as one half",
          { { "ui_tilt", "1" }, { "weight-LR", "-10" } },
          "weight-LR",
          -10.0f },
        { "...and is not created", { { "ui_tilt", "1" }, { "weight-LR", "-10" } }, "Correl-LR", 0.5f },
        { "an off weight stays off",
          { { "ui_tilt", "-1" }, { "Correl-LsRs", "1" }, { "weight-LsRs", "-70" } },
          "weight-LsRs",
          -70.0f },
        { "tilt on a wide pair",
          { { "ui_tilt", "0.25" }, { "Correl-LsRs", "1" }, { "weight-LsRs", "-3" } },
          "weight-LsRs",
          -9.0f },
    };

    for (const auto& c : cases)
    {
        juce::String xml = "<PARAMETERS>";
        for (auto [id, value] : c.state)
            xml << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>";

        orvane::SimpleGainAudioProcessor p;
        restore (p, blockFromXml (xml + "</PARAMETERS>"));
        EXPECT_NEAR (p.getJuceParam (c.id), c.expected, 1e-5) << c.what;
    }
}

TEST (StatePersistence, MigrationRestoresTheOldEffectiveValues)
{
    orvane::SimpleGainAudioProcessor p;
    restore (p, oldState ({ { "ui_spread", "-20" },
                            { "ui_tilt", "0.3" },
                            { "Correl-LR", "0.4" },
                            { "Correl-LsRs", "0.7" },
                            { "weight-LR", "-5" },
                            { "weight-C", "-12" },
                            { "weight-LsRs", "-6" } }));

    orvane::SimpleGainAudioProcessor::PairValues base;
    for (int i = 0; i < orvane::kNumCorrelations; ++i)
        base.correl[i] = p.getJuceParam (orvane::kCorrelIds[i]);
    for (int j = 0; j < orvane::kNumWeights; ++j)
        base.weight[j] = p.getJuceParam (orvane::kWeightIds[j]);
    // The macros passed here must equal those in the state above, since the test closes the loop:
    // stored effective values become base values on load, and applying the same macros has to give
    // the stored ones back.
    const auto e = orvane::SimpleGainAudioProcessor::applyMacros (base, -20.0f, 0.3f);

    EXPECT_NEAR (e.correl[0], 0.4f, 1e-5);
    EXPECT_NEAR (e.correl[1], 0.7f, 1e-5);
    EXPECT_NEAR (e.weight[0], -5.0f, 1e-4);
    EXPECT_NEAR (e.weight[1], -12.0f, 1e-4);
    EXPECT_NEAR (e.weight[2], -6.0f, 1e-4);
}

TEST (StatePersistence, AnyMarkerValueSkipsTheMigration)
{
    orvane::SimpleGainAudioProcessor p;
    // Migrating this state would turn 0.5 into one third, as in the first row of the migration
    // table, so an unchanged 0.5 shows that the marker's presence decides and not its text.
    restore (p, blockFromXml ("<PARAMETERS pairValues=\"effective\"><PARAM id=\"ui_spread\" value=\"30\"/>"
                              "<PARAM id=\"Correl-LR\" value=\"0.5\"/></PARAMETERS>"));
    EXPECT_EQ (p.getJuceParam ("Correl-LR"), 0.5f);
}

TEST (StatePersistence, MigrationEditsOnlyThePairValues)
{
    auto xml =
        juce::parseXML ("<PARAMETERS><PARAM id=\"ui_spread\" value=\"30\"/><PARAM id=\"ui_tilt\" value=\"0.5\"/>"
                        "<param id=\"weight-C\" value=\"-20\"/><PARAM id=\"out_gain\" value=\"-2\"/></PARAMETERS>");
    // Works on the bare XML tree, without a processor, to show what the migration itself writes.
    // It leaves the marker unset.
    orvane::migrateEffectiveToBase (*xml);

    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("value"), "30");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("value"), "0.5");
    EXPECT_EQ (xml->getChildElement (2)->getStringAttribute ("value"), "-8.0") << "tags compare without case";
    EXPECT_EQ (xml->getChildElement (3)->getStringAttribute ("value"), "-2");
    EXPECT_FALSE (xml->hasAttribute ("pairValues"));
    // Still four children: no elements were added for pair values the state lacks.
    EXPECT_EQ (xml->getNumChildElements(), 4);
}
} // namespace

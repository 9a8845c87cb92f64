// SPDX-License-Identifier: GPL-3.0-or-later
#include "SavedState.h"

#include "PairValues.h"
#include "ParameterTable.h"
#include "StateBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane
{
namespace
{
// Turns a stored block into XML that the parameter tree can take, and XML back into a block.
// Reading parses the block, checks the root tag, cleans the attributes and then, if the pair
// values marker is absent, converts the pair values before handing the tree to the caller. Writing
// sets that marker, so a state written here is not converted again when it is read back.
constexpr const char* kPairValuesMarker = "pairValues";

// The XML reads a repeated attribute as its first copy and the parameter tree as its last; only the
// first is kept, so that both read the same value.
void dropRepeatedAttributes (juce::XmlElement& element)
{
    std::vector<std::pair<juce::String, juce::String>> firsts;
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto name = element.getAttributeName (i);
        if (std::none_of (firsts.begin(), firsts.end(), [&name] (const auto& a) { return a.first == name; }))
            firsts.emplace_back (name, element.getAttributeValue (i));
    }

    if ((int) firsts.size() < element.getNumAttributes())
    {
        // The names and values in `firsts` are copies, so they survive the removal and can be set
        // again in their first order.
        element.removeAllAttributes();
        for (const auto& [name, value] : firsts)
            element.setAttribute (name, value);
    }

    for (auto* child : element.getChildIterator())
        dropRepeatedAttributes (*child);
}

// A value the parameter would read as NaN or infinity counts as missing, so it takes its default.
void dropNonFiniteValues (juce::XmlElement& root)
{
    // The test is made after narrowing to float: 1e39 is finite as a double but becomes infinity
    // as a float, so it is dropped too.
    for (auto* e : root.getChildIterator())
        if (e->hasAttribute ("value") && !std::isfinite ((float) e->getDoubleAttribute ("value")))
            e->removeAttribute ("value");
}
} // namespace

juce::XmlElement* findParamElement (const juce::XmlElement& root, const char* id)
{
    // Unlike the tag, the id must match in case. The element found stays owned by `root`.
    for (auto* e : root.getChildIterator())
        if (e->getTagName().equalsIgnoreCase (kParamTag) && e->getStringAttribute ("id") == id)
            return e;

    return nullptr;
}

std::unique_ptr<juce::XmlElement> readSavedState (const void* data, int sizeInBytes)
{
    auto xml = parseStateBlock (data, sizeInBytes);

    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (kStateTag))
        return nullptr;

    // Repeats go first, so that removing a bad value cannot uncover a second copy of it.
    dropRepeatedAttributes (*xml);
    dropNonFiniteValues (*xml);

    if (!xml->hasAttribute (kPairValuesMarker))
    {
        migrateEffectiveToBase (*xml);
        // The conversion writes newly computed values, so they pass the same check.
        dropNonFiniteValues (*xml);
    }

    return xml;
}

void writeSavedState (juce::XmlElement& root, juce::MemoryBlock& destData)
{
    // This changes the caller's XML. Reading tests only that the marker exists, not its text.
    root.setAttribute (kPairValuesMarker, "base");
    juce::AudioProcessor::copyXmlToBinary (root, destData);
}

void migrateEffectiveToBase (juce::XmlElement& root)
{
    // Elements without a value (absent or dropped as unreadable) keep their default and are left alone.
    const auto withValue = [&root] (const char* id) -> juce::XmlElement*
    {
        auto* e = findParamElement (root, id);
        return e != nullptr && e->hasAttribute ("value") ? e : nullptr;
    };
    const auto valueOf = [&withValue] (const char* id)
    {
        auto* e = withValue (id);
        return e != nullptr ? (float) e->getDoubleAttribute ("value") : findParameterInfo (id)->defaultValue;
    };
    const auto write = [] (juce::XmlElement& e, float value)
    {
        e.setAttribute ("value", (double) value);
    };

    const float spread = valueOf ("ui_spread");
    const float tilt = valueOf ("ui_tilt");

    if (spread == 0.0f && tilt == 0.0f)
        return;

    float effectiveAngle[kNumCorrelations];

    for (int i = 0; i < kNumCorrelations; ++i)
    {
        const float e = valueOf (kCorrelIds[i]);
        // Kept before the element is overwritten, because the weights below need the effective
        // correlation, not the base one. A missing element still contributes its default here,
        // though nothing is written for it.
        effectiveAngle[i] = e < 0.0f ? 0.0f : std::min (e, 1.0f) * kDegreesPerCorrelation;

        if (auto* element = withValue (kCorrelIds[i]))
            write (*element, baseCorrelationFor (e, spread));
    }

    for (int j = 0; j < kNumWeights; ++j)
    {
        if (auto* element = withValue (kWeightIds[j]))
        {
            const int slot = kWeightPanSlot[j];
            const float correlation = slot < 0 ? 0.0f : std::min (effectiveAngle[slot] / kDegreesPerCorrelation, 1.0f);
            write (*element, baseWeightFor ((float) element->getDoubleAttribute ("value"), correlation, tilt));
        }
    }
}
} // namespace orvane

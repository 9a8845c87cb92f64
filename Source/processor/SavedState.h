// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** The plug-in's saved state: the parameter tree as XML in the framework's
    envelope, marked as holding base pair values. Reading refuses what is not a
    state, treats non-finite values as missing, and migrates states written
    before the marker, whose pair values were effective values. */
namespace orvane
{
/** The root tag of a state, which is also the parameter tree's type. */
constexpr const char* kStateTag = "PARAMETERS";

/** The tag of the element that holds one parameter's value. */
constexpr const char* kParamTag = "PARAM";

/** The first "PARAM" child of `root` (tag compared ignoring case) whose "id" is `id`, or nullptr. */
juce::XmlElement* findParamElement (const juce::XmlElement& root, const char* id);

/** The XML of a state block, ready for the parameter tree, or nullptr if it is not one. */
std::unique_ptr<juce::XmlElement> readSavedState (const void* data, int sizeInBytes);

/** The state block of a parameter tree's XML, which is marked as holding base pair values. */
void writeSavedState (juce::XmlElement& root, juce::MemoryBlock& destData);

/** Rewrites an old state's effective pair values as base values, in place. */
void migrateEffectiveToBase (juce::XmlElement& root);
} // namespace orvane

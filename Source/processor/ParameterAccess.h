// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace orvane
{
/** Reads and writes a processor's parameters by ID, in the parameter's own
    units, through the same parameter objects a host automates. The one way
    the editor, the presets and the renderer reach a parameter by name. */
struct ParameterAccess
{
    static juce::RangedAudioParameter* find (juce::AudioProcessor& processor, const juce::String& id)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (ranged->getParameterID() == id)
                    return ranged;

        return nullptr;
    }

    /** Writes and notifies the host; false if there is no such parameter. */
    static bool set (juce::AudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = find (processor, id);
        if (parameter == nullptr)
            return false;

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        return true;
    }

    /** Writes a normalised value inside a change gesture of its own, as a user's edit is written,
        so that hosts record it; a value already there is left alone. */
    static void setAsEdit (juce::AudioProcessorParameter& parameter, float normalised)
    {
        if (parameter.getValue() == normalised)
            return;

        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }

    /** The normalised value of every parameter, in the processor's order. */
    static std::vector<float> normalisedValues (juce::AudioProcessor& processor)
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    /** The current value, or 0 if there is no such parameter. */
    static float get (juce::AudioProcessor& processor, const juce::String& id)
    {
        auto* parameter = find (processor, id);
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
    }

    /** The default value, or 0 if there is no such parameter. */
    static float defaultOf (juce::AudioProcessor& processor, const juce::String& id)
    {
        auto* parameter = find (processor, id);
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getDefaultValue()) : 0.0f;
    }
};
} // namespace orvane

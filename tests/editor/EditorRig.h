// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EditorInternals.h"
#include "SyntheticMouse.h"

#include <PluginEditor.h>
#include <PluginProcessor.h>

#include <map>
#include <memory>
#include <string>

/** An editor whose "mouse is down" state is set by the test, since a headless
    run has no real mouse to hold a control with. */
struct HoldableEditor : orvane::HalcyraAudioProcessorEditor
{
    using orvane::HalcyraAudioProcessorEditor::HalcyraAudioProcessorEditor;

    const juce::Component* held = nullptr;

    bool isHeldByMouse (const juce::Component& c) const override
    {
        return held != nullptr && (&c == held || c.isParentOf (held));
    }
};

/** A prepared processor with its editor open, the timer driven by hand, and a
    count of the host notifications every parameter sends. */
struct EditorRig : private juce::AudioProcessorParameter::Listener
{
    EditorRig()
    {
        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<HoldableEditor> (processor);

        for (auto* p : processor.getParameters())
            p->addListener (this);
    }

    ~EditorRig() override
    {
        editor.reset();
        for (auto* p : processor.getParameters())
            p->removeListener (this);
    }

    void tick() { editor->timerCallback(); }

    float param (const char* id) const { return processor.getJuceParam (id); }
    void automate (const char* id, float value) { processor.setJuceParam (id, value); }

    /** Host notifications of `id` since the last `clearWrites`. */
    int writesOf (const char* id) const
    {
        auto* p = processor.parameters.getParameter (id);
        const auto it = writes.find (p != nullptr ? p->getParameterIndex() : -1);
        return it == writes.end() ? 0 : it->second;
    }

    int totalWrites() const
    {
        int n = 0;
        for (auto [index, count] : writes)
            n += count;
        return n;
    }

    void clearWrites()
    {
        writes.clear();
        traces.clear();
    }

    /** What `id` told the host since the last `clearWrites`, in order: '[' a
        gesture began, 'v' a value, ']' the gesture ended. */
    std::string trace (const char* id) const
    {
        auto* p = processor.parameters.getParameter (id);
        const auto it = traces.find (p != nullptr ? p->getParameterIndex() : -1);
        return it == traces.end() ? std::string() : it->second;
    }

    /** The IDs of the parameters that told the host anything since the last `clearWrites`. */
    juce::StringArray tracedIds() const
    {
        juce::StringArray ids;
        for (const auto& [index, events] : traces)
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
                ids.add (p->getParameterID());
        return ids;
    }

    juce::Label& labelOf (juce::Slider& slider)
    {
        for (auto& entry : orvane::EditorInternals::controls (*editor).valueLabels)
            if (entry.slider == &slider)
                return *entry.label;
        throw std::logic_error ("slider without a label");
    }

    /** Where the panner draws a source, in the panner's own coordinates. */
    juce::Point<float> sourcePosition (const juce::String& name) const
    {
        return orvane::EditorInternals::panner (*editor).geometry().positionOf (source (name));
    }

    const orvane::PannerSource& source (const juce::String& name) const
    {
        for (const auto& s : orvane::EditorInternals::panner (*editor).getSources())
            if (s.name == name)
                return s;
        throw std::logic_error ("no such source");
    }

    orvane::SimpleGainAudioProcessor processor;
    std::unique_ptr<HoldableEditor> editor;

private:
    void parameterValueChanged (int index, float) override
    {
        ++writes[index];
        traces[index] += 'v';
    }
    void parameterGestureChanged (int index, bool starting) override { traces[index] += starting ? '[' : ']'; }

    std::map<int, int> writes;
    std::map<int, std::string> traces;
};

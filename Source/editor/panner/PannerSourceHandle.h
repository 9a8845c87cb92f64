// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/keyboard/NudgeKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{
class PannerComponent;

/** One pair of the panner's sources (or the centre) as a control of its own:
    it takes the keyboard focus and stands for the pair in the accessibility
    tree. It covers the pair's sources but takes no mouse, which the panner
    keeps. Its keys and a screen reader's settings go through the panner's
    callbacks, as a drag does. */
class PannerSourceHandle : public juce::Component
{
public:
    PannerSourceHandle (PannerComponent&, const juce::String& pairName);

    /** A pair's angle from the front, in degrees, and its level in dB. */
    static constexpr NudgeKeys::Steps kAngleSteps { 5.0, 1.0 };
    static constexpr NudgeKeys::Steps kLevelSteps { 1.0, 0.1 };

    /** A pair's keys, as its help text gives them; the editor may put what the angle does before it. */
    static constexpr const char* kAngleKeysHelp =
        "Arrows turn the pair, Ctrl with the arrows sets its level, Shift is finer; Home returns it to its default.";

    const juce::String pairName;

    /** False for the centre, which is one source on the front axis. */
    bool hasAngle() const;

    /** What a screen reader reads: the angle, the correlation and the level, in their units. */
    juce::String describeValue() const;

    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    PannerComponent& panner;
};
} // namespace orvane

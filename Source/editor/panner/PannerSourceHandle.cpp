// SPDX-License-Identifier: GPL-3.0-or-later
#include "PannerSourceHandle.h"

#include "PannerComponent.h"
#include "editor/strip/ValueText.h"

namespace orvane
{
namespace
{
// Turns key presses and screen reader requests for a pair of sources, or for the centre, into
// calls on the panner. The hasAngle test picks the route throughout: a pair is worked by its
// angle, the centre by its level. No angle or level is stored here, so every reading asks the
// panner afresh.
const juce::String kDegrees = juce::CharPointer_UTF8 ("\xc2\xb0");

// Gives a pair's id in words a screen reader can pronounce, with the id kept in brackets: "C"
// becomes "Centre (C)". An id that is not in the table comes back unchanged.
juce::String spokenName (const juce::String& pair)
{
    static const std::pair<const char*, const char*> names[] = {
        { "L/R", "Front left and right" },
        { "C", "Centre" },
        { "Ls/Rs", "Side surrounds" },
        { "Lrs/Rrs", "Rear surrounds" },
        { "Ltf/Rtf", "Top front left and right" },
        { "Ltb/Rtb", "Top back left and right" },
    };
    for (const auto& [id, name] : names)
        if (pair == id)
            return juce::String (name) + " (" + pair + ")";
    return pair;
}

/** A pair's angle as a slider a screen reader can step and set; the centre's level instead. */
class SourceValue : public juce::AccessibilityValueInterface
{
public:
    SourceValue (const PannerSourceHandle& h, PannerComponent& p) : handle (h), panner (p) {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override;
    void setValue (double) override;
    juce::String getCurrentValueAsString() const override { return handle.describeValue(); }

    /** "−3 dB" sets the level; any other number, the angle (the centre has only a level). */
    void setValueAsString (const juce::String&) override;

    AccessibleValueRange getRange() const override;

private:
    // Held by reference, so the handle and the panner must both outlive this object, which JUCE
    // keeps inside the handle's accessibility handler.
    const PannerSourceHandle& handle;
    PannerComponent& panner;
};

double SourceValue::getCurrentValue() const
{
    return handle.hasAngle() ? panner.pairAngle (handle.pairName) : panner.groupDb (handle.pairName);
}

void SourceValue::setValue (double value)
{
    if (handle.hasAngle())
        panner.moveAngle (handle.pairName, value);
    else
        panner.moveLevel (handle.pairName, value);
}

void SourceValue::setValueAsString (const juce::String& text)
{
    const auto value = ValueText::parse (text);
    // The unit is matched in any letter case: "-3 db" on a pair sets its level, while "45" goes
    // through setValue and sets its angle.
    if (text.containsIgnoreCase ("dB"))
        panner.moveLevel (handle.pairName, value);
    else
        setValue (value);
}

juce::AccessibilityValueInterface::AccessibleValueRange SourceValue::getRange() const
{
    // The range must be in the unit getCurrentValue returns, so it turns on the same test: degrees
    // for a pair, decibels for the centre.
    if (handle.hasAngle())
        return { { 0.0, 180.0 }, PannerSourceHandle::kAngleSteps.fine };
    return { { level::kFloorDb, 0.0 }, PannerSourceHandle::kLevelSteps.fine };
}
} // namespace

PannerSourceHandle::PannerSourceHandle (PannerComponent& p, const juce::String& name) : pairName (name), panner (p)
{
    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (false, false);
    setTitle (spokenName (name));
    setHelpText (hasAngle() ? kAngleKeysHelp : "Arrows set its level, Shift is finer; Home returns it to its default.");
}

bool PannerSourceHandle::hasAngle() const
{
    return pairName != "C";
}

juce::String PannerSourceHandle::describeValue() const
{
    const auto db = panner.groupDb (pairName);
    const auto level = db <= level::kOffThresholdDb ? juce::String ("off") : ValueText::format (db, 1, " dB");
    if (!hasAngle())
        return level;

    // Read first what the label shows: in Spectral mode where a hard-left source lands.
    const auto angle = panner.pairAngle (pairName);
    const auto shown = panner.readsStageWidth (pairName)
                           ? "hard left lands at " + ValueText::format (panner.pairReading (pairName), 0, kDegrees) + ", angle "
                           : juce::String();
    // Correlation falls linearly with the angle: 0° reads 1.00, 60° reads 0.67 and 180° reads
    // 0.00.
    return shown + ValueText::format (angle, 0, kDegrees) + ", correlation " +
           ValueText::format (1.0 - angle / 180.0, 2, {}) + ", " + level;
}

bool PannerSourceHandle::keyPressed (const juce::KeyPress& key)
{
    if (NudgeKeys::isReturnToDefault (key))
    {
        // The reset itself is left to the double-click callback, which may be unset; the key
        // counts as handled either way.
        if (panner.onDoubleClick)
            panner.onDoubleClick (pairName);
        return true;
    }

    // The centre has no angle, so every arrow sets its level; a pair's level wants Ctrl.
    const bool level = !hasAngle() || key.getModifiers().isCommandDown();
    const auto step = NudgeKeys::stepFor (key, level ? kLevelSteps : kAngleSteps);
    // A zero step means the key is no nudge; returning false lets JUCE offer it to the parent
    // components.
    if (step == 0.0)
        return false;

    // nudgeLevel takes the change, but moveAngle takes the resulting angle, so the step is added
    // to the present one: 30° and a step of 5 give 35°.
    if (level)
        panner.nudgeLevel (pairName, step);
    else
        panner.moveAngle (pairName, panner.pairAngle (pairName) + step);
    return true;
}

void PannerSourceHandle::focusGained (FocusChangeType)
{
    panner.repaint();
}

void PannerSourceHandle::focusLost (FocusChangeType)
{
    panner.repaint();
}

std::unique_ptr<juce::AccessibilityHandler> PannerSourceHandle::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::slider, juce::AccessibilityActions {},
        juce::AccessibilityHandler::Interfaces { std::make_unique<SourceValue> (*this, panner) });
}
} // namespace orvane

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlStrip.h"

#include "PluginProcessor.h"
#include "editor/keyboard/AccessibleName.h"
#include "editor/panner/PannerComponent.h"
#include "editor/panner/PannerSourceHandle.h"
#include "editor/strip/ValueText.h"
#include "lookandfeel/Fonts.h"
#include "lookandfeel/Theme.h"
#include "processor/Level.h"
#include "processor/ParameterAccess.h"

#include <cmath>
#include <cstring>

namespace orvane
{
namespace
{
// Keeps the strip's sliders, mode box, toggle and the panner in step with the processor's
// parameters. A change by the user goes through one of the write methods, which wrap it in a
// change gesture. Values come back through syncInitialValues, which sets the controls without
// notification so that nothing is written twice. Hidden sliders for each speaker pair convert
// between the panner's units and degrees or decibels, and they hold effective values, with the
// divergence and tilt macros applied. Setup builds the control lists first, since the later steps
// loop over them.
constexpr float kSliderTolerance = 0.0001f;

// Correlation slider degrees per unit of effective correlation; the panner's correlation runs the other way.
constexpr float kCorrelSliderDegrees = -kDegreesPerCorrelation;

using level::dbOfWeight;
using level::weightOfDb;

const juce::String kDegrees = juce::CharPointer_UTF8 ("\xc2\xb0");

juce::Font boldFont (float height)
{
    return mulish (height, juce::Font::bold);
}

/** A parameter's range from the parameter table, mapped onto a slider's scale. */
juce::Range<double> rangeOf (const char* id, double scale = 1.0, double offset = 0.0)
{
    // The ID must be in the parameter table, because the result is dereferenced right after the
    // assertion.
    const auto* info = findParameterInfo (id);
    jassert (info != nullptr);
    // A negative scale turns the range round, so the ends are sorted: 0 to 1 with a scale of -2
    // gives 0 and -2, returned as -2 to 0.
    const double a = scale * info->minimum + offset, b = scale * info->maximum + offset;
    return { std::min (a, b), std::max (a, b) };
}

// Ambiance is 0 to 1 as a parameter and -1 to 1 on its slider.
constexpr double kAmbianceScale = 2.0, kAmbianceOffset = -1.0;

// A parameter value of 0.25 becomes 2 * 0.25 - 1 = -0.5 on the slider.
constexpr double toAmbianceSlider (double value)
{
    return kAmbianceScale * value + kAmbianceOffset;
}

// The inverse of toAmbianceSlider: -0.5 on the slider gives (-0.5 + 1) / 2 = 0.25. Both use the
// same two constants, so a change to the scale keeps them matched.
constexpr float fromAmbianceSlider (double value)
{
    return ((float) value - (float) kAmbianceOffset) / (float) kAmbianceScale;
}

constexpr auto kAmbianceHelp = "The height bus's ambiance: how much of the difference of the sides the heights "
                               "carry against their sum.";
constexpr auto kSpectralAmbianceHelp =
    "What the heights carry in Spectral mode: at the left end the direct sound, as the fronts place it; at the "
    "centre the ambience alone; at the right end the ambience 3 dB louder.";
// The leading space lets this be appended directly to a control's own help text.
constexpr auto kKeysHelp = " Arrows change it, with Shift in finer steps; Home returns it to its default.";
// Ends in a space because the handle's key help is appended to it.
constexpr auto kSpectralStageHelp =
    "In Spectral mode the angle is the front stage's width, and the handle and its value stand where a hard-left "
    "source lands: on C at 0 degrees, on L (30 degrees) from the default, 90, up; dragged on past L, the handle "
    "stays on L and the stage widens, spreading the sources between until a half-left one lands on L. ";
} // namespace

ControlStrip::ControlStrip (SimpleGainAudioProcessor& p, PannerComponent& pannerToDrive, HeldByMouse held)
    : processorRef (p), panner (pannerToDrive), isHeldByMouse (std::move (held)), gestures (p.changeGestures())
{
    // This must run first: it fills valueLabels and pairControls, which the steps after it walk
    // through. In any other order they would find empty lists and leave the sliders unconnected.
    setupControls();
    setupPannerConnections();
    setupDoubleClickValues();
    setupGestures();
    setupKeysAndNames();
}

ControlStrip::~ControlStrip() = default;

void ControlStrip::addTo (juce::Component& window)
{
    // Controls are added in the order they were set up, which decides which one lies on top; each
    // label was listed after its slider. The window does not take ownership, so the strip still
    // owns them.
    for (auto* control : stacking)
        window.addAndMakeVisible (control);

    // The pair rows only carry values between the panner and the parameters.
    for (const auto& pair : pairControls)
        for (auto* slider : { pair.correlSlider, pair.weightSlider })
            if (slider != nullptr)
            {
                slider->setVisible (false);
                slider->setAccessible (false);
                // labelOf cannot return null here, since every pair slider went through
                // setupSlider, which makes its label.
                labelOf (*slider)->setVisible (false);
            }
}

//==============================================================================
void ControlStrip::setupControls()
{
    const auto spreadRange = rangeOf ("ui_spread");
    setupSlider (spreadSlider, spreadRange.getStart(), spreadRange.getEnd(), 0.0, kDegrees, 1, 26.0f,
                 juce::Justification::centredRight);
    // The write comes first because the sync reads the parameter back. The sync is needed because
    // this macro changes the effective correlation and weight shown for the pairs.
    spreadSlider.onValueChange = [this]
    {
        write ("ui_spread", (float) spreadSlider.getValue());
        syncInitialValues();
    };

    const auto tiltRange = rangeOf ("ui_tilt");
    setupSlider (tiltSlider, tiltRange.getStart(), tiltRange.getEnd(), 0.0, {}, 2, 26.0f,
                 juce::Justification::centredRight);
    // Tilt is a macro like divergence, so it also needs a sync after its write to bring the pairs'
    // effective values up to date.
    tiltSlider.onValueChange = [this]
    {
        write ("ui_tilt", (float) tiltSlider.getValue());
        syncInitialValues();
    };

    // The button flips its own state before onClick runs, so the callback reads the new state.
    keepLRToggle.setClickingTogglesState (true);
    keepLRToggle.onClick = [this]
    {
        write ("keep_LR", keepLRToggle.getToggleState() ? 1.0f : 0.0f);
    };
    stacking.push_back (&keepLRToggle);

    for (auto* row : { &rowLR, &rowLsRs, &rowLrsRrs, &rowLtfRtf, &rowLtbRtb })
        setupPairRow (*row);

    const auto weightRange = rangeOf ("weight-C");
    setupSlider (weightCSlider, weightRange.getStart(), weightRange.getEnd(), -20.0, " dB", 0, 21.0f,
                 juce::Justification::centredLeft);
    const auto ambianceRange = rangeOf ("ambiance", kAmbianceScale, kAmbianceOffset);
    setupSlider (ambianceSlider, ambianceRange.getStart(), ambianceRange.getEnd(), 0.0, {}, 2, 26.0f,
                 juce::Justification::centredRight);

    const auto heightRange = rangeOf ("height_level");
    setupSlider (heightSlider, heightRange.getStart(), heightRange.getEnd(), 0.0, " dB", 0, 26.0f,
                 juce::Justification::centredRight);
    heightSlider.onValueChange = [this]
    {
        write ("height_level", (float) heightSlider.getValue());
    };

    const auto lfeModes = choiceNames (*findParameterInfo ("lfe_mode"));
    // Item IDs are the mode plus one, because a combo box uses ID 0 for no selection.
    for (int mode = 0; mode < lfeModes.size(); ++mode)
        lfeModeBox.addItem (lfeModes[mode], mode + 1);
    lfeModeBox.setSelectedId (1, juce::dontSendNotification);
    lfeModeBox.onChange = [this]
    {
        const int highestMode = (int) findParameterInfo ("lfe_mode")->maximum;
        // With nothing selected the ID is 0, which is raised to 1 and so gives mode 0. The upper
        // limit keeps the mode within the parameter's range.
        const int mode = juce::jmin (juce::jmax (lfeModeBox.getSelectedId(), 1) - 1, highestMode);
        write ("lfe_mode", (float) mode);
    };
    stacking.push_back (&lfeModeBox);

    const auto lfeGainRange = rangeOf ("lfe_gain");
    setupSlider (lfeGainSlider, lfeGainRange.getStart(), lfeGainRange.getEnd(), -10.0, " dB", 0, 21.0f,
                 juce::Justification::centredLeft);
    const auto lfeFreqRange = rangeOf ("lfe_freq");
    setupSlider (lfeFreqSlider, lfeFreqRange.getStart(), lfeFreqRange.getEnd(), 80.0, " Hz", 0, 11.5f,
                 juce::Justification::centredRight);

    const auto outGainRange = rangeOf ("out_gain");
    setupSlider (outGainSlider, outGainRange.getStart(), outGainRange.getEnd(), 0.0, " dB", 1, 19.0f,
                 juce::Justification::centredLeft);
    outGainSlider.getProperties().set ("fillFrom", 0.0);
    outGainSlider.onValueChange = [this]
    {
        write ("out_gain", (float) outGainSlider.getValue());
    };

    const std::pair<juce::Slider*, int> visible[] = { { &spreadSlider, 1 },  { &tiltSlider, 2 },
                                                      { &heightSlider, 1 },  { &ambianceSlider, 2 },
                                                      { &lfeGainSlider, 1 }, { &lfeFreqSlider, 0 },
                                                      { &outGainSlider, 1 } };
    for (auto [slider, decimals] : visible)
    {
        // The suffix is passed as an argument here because installValueText clears the slider's
        // own copy.
        installValueText (*slider, decimals, slider->getTextValueSuffix());
        auto* label = labelOf (*slider);
        label->setFont (boldFont (19.0f));
        label->setJustificationType (juce::Justification::centredLeft);
    }
    // setupSlider gave these two whole-number steps because they were set up with no decimals.
    // Their labels show one decimal, so the step is refined to 0.1.
    heightSlider.setRange (heightRange, 0.1);
    lfeGainSlider.setRange (lfeGainRange, 0.1);
    lfeGainSlider.getProperties().set ("fillFrom", lfeGainRange.getStart());

    // The numbers index kCorrelIds and kWeightIds. C has a weight but no correlation, marked by a
    // null slider and -1, so from Ls/Rs on the weight index is one ahead of the correlation index.
    // Code that uses a pair's correlation must check for C first.
    pairControls = { { "L/R", &rowLR.correlSlider, 0, &rowLR.weightSlider, 0 },
                     { "C", nullptr, -1, &weightCSlider, 1 },
                     { "Ls/Rs", &rowLsRs.correlSlider, 1, &rowLsRs.weightSlider, 2 },
                     { "Lrs/Rrs", &rowLrsRrs.correlSlider, 2, &rowLrsRrs.weightSlider, 3 },
                     { "Ltf/Rtf", &rowLtfRtf.correlSlider, 3, &rowLtfRtf.weightSlider, 4 },
                     { "Ltb/Rtb", &rowLtbRtb.correlSlider, 4, &rowLtbRtb.weightSlider, 5 } };

    // Matched to pairControls by position, so both lists must keep the same order and length.
    const juce::Colour pairColours[] = { r4::lr, r4::c, r4::lsRs, r4::lrsRrs, r4::ltfRtf, r4::ltbRtb };
    for (size_t i = 0; i < pairControls.size(); ++i)
        for (auto* slider : { pairControls[i].correlSlider, pairControls[i].weightSlider })
            if (slider != nullptr)
                slider->setColour (juce::Slider::trackColourId, pairColours[i]);

    for (auto* slider : { &spreadSlider, &tiltSlider })
        slider->setColour (juce::Slider::trackColourId, r4::lr);
    for (auto* slider : { &heightSlider, &ambianceSlider })
        slider->setColour (juce::Slider::trackColourId, r4::ltfRtf);
    for (auto* slider : { &lfeGainSlider, &lfeFreqSlider })
        slider->setColour (juce::Slider::trackColourId, r4::lfe);
    outGainSlider.setColour (juce::Slider::trackColourId, darkTheme.text);
}

void ControlStrip::setupSlider (juce::Slider& slider, double min, double max, double initial,
                                const juce::String& suffix, int decimals, float labelFontSize,
                                juce::Justification labelJustification)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The step follows the decimals shown: 0 gives 1, 1 gives 0.1 and 2 gives 0.01.
    slider.setRange (min, max, decimals == 0 ? 1.0 : decimals == 1 ? 0.1 : 0.01);
    slider.setValue (initial, juce::dontSendNotification);
    slider.setTextValueSuffix (suffix);
    slider.setNumDecimalPlacesToDisplay (decimals);
    stacking.push_back (&slider);

    auto label = std::make_unique<juce::Label>();
    label->setFont (boldFont (labelFontSize));
    label->setJustificationType (labelJustification);
    label->setBorderSize ({});
    label->setMinimumHorizontalScale (0.7f);
    // A single click does nothing and a double-click opens the editor; losing focus keeps the
    // typed text instead of discarding it.
    label->setEditable (false, true, false);
    // Its slider reads and takes the same value; a second element would read every value twice.
    label->setAccessible (false);

    // The index is the size before the entry is added below, so it is that entry's own position,
    // and it stays right as later sliders are added. The label is captured as a raw pointer
    // because its ownership moves into the entry.
    label->onTextChange = [this, &slider, raw = label.get(), index = valueLabels.size()]
    {
        // The slider limits the typed number to its range and rounds it to its step, then notifies
        // at once so that the parameter is written.
        slider.setValue (slider.getValueFromText (raw->getText()), juce::sendNotificationSync);
        // Typing may leave the value as it was, for example 5 typed over "5.0 dB". The flag makes
        // refreshValueLabels restore the formatted text even so.
        valueLabels[index].typedOver = true;
    };

    stacking.push_back (label.get());
    auto& entry = valueLabels.emplace_back();
    entry.slider = &slider;
    entry.label = std::move (label);
}

// The formatter adds the suffix itself, so the slider's own is cleared; otherwise the unit could
// appear twice.
void ControlStrip::installValueText (juce::Slider& slider, int decimals, const juce::String& suffix)
{
    slider.setTextValueSuffix ({});
    slider.textFromValueFunction = [decimals, suffix] (double v)
    {
        return ValueText::format (v, decimals, suffix);
    };
    slider.valueFromTextFunction = [] (const juce::String& text)
    {
        return ValueText::parse (text);
    };
}

void ControlStrip::setupPairRow (SpeakerPairRow& row)
{
    // The L/R ranges serve all five rows, so the other pairs' parameters must have the same
    // limits.
    const auto weightRange = rangeOf ("weight-LR");
    const auto correlRange = rangeOf ("Correl-LR", kCorrelSliderDegrees);
    setupSlider (row.weightSlider, weightRange.getStart(), weightRange.getEnd(), -20.0, " dB", 0, 21.0f,
                 juce::Justification::centredLeft);
    setupSlider (row.correlSlider, correlRange.getStart(), correlRange.getEnd(), -90.0, kDegrees, 0, 11.5f,
                 juce::Justification::centredRight);
}

void ControlStrip::setupPannerConnections()
{
    // Panner reports move the hidden sliders silently, so their own callbacks never echo a drag.
    panner.onCorrelationChanged = [this] (const juce::String& name, float c)
    {
        const auto* pair = findPair (name);
        if (pair == nullptr || pair->correlSlider == nullptr)
            return;

        // The panner's value and the effective correlation are complements: 0.75 from the panner
        // is stored as 0.25. The slider shows that 0.25 in its own degrees.
        pair->correlSlider->setValue (kCorrelSliderDegrees * (1.0f - c), juce::dontSendNotification);
        writeCorrelation (pair->correlIndex, 1.0f - c);
    };

    panner.onWeightChanged = [this] (const juce::String& name, float w)
    {
        const auto* pair = findPair (name);
        if (pair == nullptr)
            return;

        // Only the hidden slider is rounded to whole decibels. The parameter below gets the
        // panner's exact weight, so a drag stays smooth.
        pair->weightSlider->setValue (std::round (dbOfWeight (w)), juce::dontSendNotification);
        writeWeight (pair->weightIndex, w);
    };

    for (const auto& pair : pairControls)
    {
        const juce::String name (pair.name);

        // C has no correlation slider, so it gets only the weight callback below.
        if (auto* slider = pair.correlSlider)
            slider->onValueChange = [this, slider, name, index = pair.correlIndex]
            {
                // Turns slider degrees back into effective correlation; the panner then takes the
                // complement and the processor the value itself.
                const float k = (float) slider->getValue() / kCorrelSliderDegrees;
                panner.setCorrelation (name, 1.0f - k);
                writeCorrelation (index, k);
            };

        auto* slider = pair.weightSlider;
        slider->onValueChange = [this, slider, name, index = pair.weightIndex]
        {
            // The slider holds decibels, while the panner and writeWeight both take the linear
            // weight.
            const float w = weightOfDb ((float) slider->getValue());
            panner.setWeight (name, w);
            writeWeight (index, w);
        };
    }

    lfeFreqSlider.onValueChange = [this]
    {
        write ("lfe_freq", (float) lfeFreqSlider.getValue());
    };
    lfeGainSlider.onValueChange = [this]
    {
        write ("lfe_gain", (float) lfeGainSlider.getValue());
    };
    ambianceSlider.onValueChange = [this]
    {
        write ("ambiance", fromAmbianceSlider (ambianceSlider.getValue()));
    };
}

void ControlStrip::setupDoubleClickValues()
{
    const auto defaultOf = [this] (const char* id)
    {
        return (double) parameterDefault (id);
    };
    const auto resetTo = [] (juce::Slider& slider, double value)
    {
        // Sets the double-click value and also makes a single click with Alt return to it.
        slider.setDoubleClickReturnValue (true, value, juce::ModifierKeys::altModifier);
    };

    resetTo (spreadSlider, defaultOf ("ui_spread"));
    resetTo (tiltSlider, defaultOf ("ui_tilt"));
    resetTo (heightSlider, defaultOf ("height_level"));
    // Return values must be in slider units, so ambiance goes through its conversion; a default of
    // 0.5 would return the slider to 0.
    resetTo (ambianceSlider, toAmbianceSlider (defaultOf ("ambiance")));
    resetTo (lfeGainSlider, defaultOf ("lfe_gain"));
    resetTo (lfeFreqSlider, defaultOf ("lfe_freq"));
    resetTo (outGainSlider, defaultOf ("out_gain"));

    for (const auto& pair : pairControls)
    {
        // Correlation defaults are converted to slider degrees. Weight defaults are already in
        // decibels and go in unchanged.
        if (pair.correlSlider != nullptr)
            resetTo (*pair.correlSlider, kCorrelSliderDegrees * defaultOf (kCorrelIds[pair.correlIndex]));
        resetTo (*pair.weightSlider, defaultOf (kWeightIds[pair.weightIndex]));
    }
}

void ControlStrip::setupGestures()
{
    // Every slider has an entry here because setupSlider makes one, so the hidden pair sliders are
    // covered as well.
    for (auto& entry : valueLabels)
    {
        auto& slider = *entry.slider;

        // A press holds its gestures to mouse-up. A double-click or Alt-click return and a wheel
        // step each come as one drag of their own, without a thumb: the return is over at once,
        // the wheel's gestures wait for it to rest.
        slider.onDragStart = [this, &slider]
        {
            // No thumb is held during a wheel step, and none during a double-click or Alt-click
            // return, so this flag is true for both; onDragEnd tells them apart.
            wheelStep = slider.getThumbBeingDragged() < 0;
            if (wheelStep)
                gestures.holdForWheel();
            else
                gestures.holdForPress();
        };
        slider.onDragEnd = [this, &slider]
        {
            // A value within half a step of the return value counts as a return: with steps of
            // 0.1, anything closer than 0.05. The margin absorbs floating-point rounding.
            const bool returned =
                std::abs (slider.getValue() - slider.getDoubleClickReturnValue()) < 0.5 * slider.getInterval();
            // A press or a return ends its gesture now. A wheel step that lands elsewhere leaves
            // the gesture open, so that a run of steps can be recorded together.
            if (!wheelStep || returned)
                gestures.releaseAndRecord();
        };
    }

    // The panner reports presses and wheel turns separately, so it needs no test like the sliders'
    // to tell them apart.
    panner.onDragStart = [this]
    {
        gestures.holdForPress();
    };
    panner.onDragEnd = [this]
    {
        gestures.releaseAndRecord();
    };
    panner.onWheelTurn = [this]
    {
        gestures.holdForWheel();
    };
}

// Called by syncInitialValues when the upmix mode changes. It replaces the ambiance help set in
// setupKeysAndNames and switches the panner's width reading and spectral view along with it, so
// text and drawing describe the same mode.
void ControlStrip::showWhatTheModeUses (bool spectral)
{
    describeControl (ambianceSlider, "Ambiance",
                     juce::String (spectral ? kSpectralAmbianceHelp : kAmbianceHelp) + kKeysHelp);
    panner.setStageWidthReading (spectral);
    panner.spectralView.setShown (spectral);
    // Only the front pair's handle reads differently by mode. Outside Spectral mode the first part
    // is empty and just the key help remains.
    for (const auto& handle : panner.sourceHandles())
        if (handle->pairName == "L/R")
            handle->setHelpText (juce::String (spectral ? kSpectralStageHelp : "") +
                                 PannerSourceHandle::kAngleKeysHelp);
}

void ControlStrip::setupKeysAndNames()
{
    // Gathers what one slider needs for keyboard use and screen readers. The slider is held by
    // reference, so the table needs no lookup.
    struct Control
    {
        juce::Slider& slider;
        const char* title;
        NudgeKeys::Steps steps; // in the slider's units
        const char* help;
    };

    const Control strip[] = {
        { spreadSlider, "Divergence", { 1.0, 0.1 }, "A macro that widens or narrows every pair at once, in degrees." },
        { tiltSlider, "Tilt", { 0.05, 0.01 }, "A macro that leans every pair at once." },
        { heightSlider, "Height", { 1.0, 0.1 }, "The level of the height bus." },
        { ambianceSlider, "Ambiance", { 0.05, 0.01 }, kAmbianceHelp },
        { lfeGainSlider, "LFE gain", { 1.0, 0.1 }, "The level of the LFE channel." },
        { lfeFreqSlider, "Cutoff", { 10.0, 1.0 }, "The LFE's crossover frequency." },
        { outGainSlider, "Output", { 1.0, 0.1 }, "The output level." },
    };

    for (const auto& [slider, title, steps, help] : strip)
    {
        keys.add (slider, steps);
        describeControl (slider, title, juce::String (help) + kKeysHelp);
    }

    keys.addReturn (lfeModeBox,
                    [this] {
                        // The notification is what writes the parameter, through onChange; a
                        // silent change would alter only the box. The added 1 turns the mode into
                        // its item ID.
                        lfeModeBox.setSelectedId ((int) std::lround (parameterDefault ("lfe_mode")) + 1,
                                                  juce::sendNotificationSync);
                    });
    describeControl (lfeModeBox, "LFE mode",
                     "How the LFE channel is made. Up and Down choose, Home returns it to its default.");
    // Notifies as a click would, so onClick writes the default to the parameter. Values above 0.5
    // count as on.
    keys.addReturn (keepLRToggle, [this]
                    { keepLRToggle.setToggleState (parameterDefault ("keep_LR") > 0.5f, juce::sendNotificationSync); });
    describeControl (keepLRToggle, "Keep L/R",
                     "Leaves the front pair with the untouched input. Space switches it, Home returns it to its "
                     "default.");
}

// The value goes to the processor inside the gesture call, so each change is tied to its
// parameter's ID. The lambda captures the arguments by reference and must therefore run before the
// call returns.
void ControlStrip::write (const char* id, float value)
{
    gestures.write (id, [&] { processorRef.setJuceParam (id, value); });
}

// Takes the effective correlation, with the macros included, not the stored base value. The
// gesture is still filed under the ID of the parameter itself.
void ControlStrip::writeCorrelation (int index, float effective)
{
    gestures.write (kCorrelIds[index], [&] { processorRef.setEffectiveCorrelation (index, effective); });
}

// Expects a linear weight, not decibels, so callers convert a slider value with weightOfDb first.
void ControlStrip::writeWeight (int index, float normalisedEffective)
{
    gestures.write (kWeightIds[index], [&] { processorRef.setEffectiveWeight (index, normalisedEffective); });
}

//==============================================================================
void ControlStrip::layOut()
{
    // Positions are fixed and in the coordinates of the window the controls were added to. The
    // hidden pair sliders are given no bounds.
    keepLRToggle.setBounds (16, 50, 112, 26);
    lfeModeBox.setBounds (570, 456, 150, 24);

    constexpr int kFirstColumn = 24;
    constexpr int kColumnStep = 101;
    juce::Slider* strip[] = { &spreadSlider,  &tiltSlider,    &heightSlider, &ambianceSlider,
                              &lfeGainSlider, &lfeFreqSlider, &outGainSlider };

    for (int i = 0; i < (int) std::size (strip); ++i)
    {
        // Columns start at 24, 125, 226 and so on; the seventh starts at 24 + 6 * 101 = 630.
        // Labels are 93 wide, which leaves 8 between neighbours.
        const int x = kFirstColumn + kColumnStep * i;
        labelOf (*strip[i])->setBounds (x, 533, 93, 24);
        strip[i]->setBounds (x, 560, 85, 22);
    }
}

//==============================================================================
void ControlStrip::updateSlider (juce::Slider& slider, double target, bool& deferred) const
{
    // Parameters are floats and slider values doubles, so an exact comparison would see
    // differences that are only rounding.
    if (std::abs (slider.getValue() - target) <= kSliderTolerance)
        return;

    // A control under the mouse is not moved, or it would jump away from the user's hand. The flag
    // is only ever set here, not cleared, so one variable can collect the result of many calls.
    if (isHeldByMouse (slider))
        deferred = true;
    else
        slider.setValue (target, juce::dontSendNotification);
}

float ControlStrip::parameterValue (const char* id) const
{
    return ParameterAccess::get (processorRef, id);
}

float ControlStrip::parameterDefault (const char* id) const
{
    return ParameterAccess::defaultOf (processorRef, id);
}

void ControlStrip::syncInitialValues()
{
    const bool pannerBusy = isHeldByMouse (panner);
    // A held panner counts as deferred from the start, because its correlations and weights are
    // skipped below whether or not they differ.
    bool deferred = pannerBusy;

    // Collects the stored values of all pairs first, since the macros are applied to the whole set
    // in one call.
    PairValues base;
    for (int i = 0; i < kNumCorrelations; ++i)
        base.correl[i] = processorRef.getJuceParam (kCorrelIds[i]);
    for (int j = 0; j < kNumWeights; ++j)
        base.weight[j] = processorRef.getJuceParam (kWeightIds[j]);

    // The pairs display these results, not the stored values, so moving divergence or tilt moves
    // them while the stored pair values remain as they are.
    const auto effective = SimpleGainAudioProcessor::applyMacros (base, processorRef.getJuceParam ("ui_spread"),
                                                                  processorRef.getJuceParam ("ui_tilt"));

    for (const auto& pair : pairControls)
    {
        if (pair.correlSlider == nullptr)
            continue;

        const float k = effective.correl[pair.correlIndex];
        // The pair's slider and the panner are guarded separately: the slider by its own mouse
        // check, the panner by the one made at the top.
        updateSlider (*pair.correlSlider, (double) (kCorrelSliderDegrees * k), deferred);
        if (!pannerBusy)
            panner.setCorrelation (pair.name, 1.0f - k);
    }

    for (const auto& pair : pairControls)
    {
        const float db = effective.weight[pair.weightIndex];
        updateSlider (*pair.weightSlider, (double) db, deferred);
        // The effective weight is in decibels, which the slider takes directly and the panner
        // needs as a linear weight.
        if (!pannerBusy)
            panner.setWeight (pair.name, weightOfDb (db));
    }

    // Set without notification, so that loading the parameter does not trigger onChange and write
    // it straight back.
    lfeModeBox.setSelectedId ((int) std::lroundf (parameterValue ("lfe_mode")) + 1, juce::dontSendNotification);
    updateSlider (lfeFreqSlider, parameterValue ("lfe_freq"), deferred);
    updateSlider (lfeGainSlider, parameterValue ("lfe_gain"), deferred);
    keepLRToggle.setToggleState (parameterValue ("keep_LR") > 0.5f, juce::dontSendNotification);
    updateSlider (ambianceSlider, toAmbianceSlider (parameterValue ("ambiance")), deferred);
    updateSlider (heightSlider, parameterValue ("height_level"), deferred);
    updateSlider (spreadSlider, parameterValue ("ui_spread"), deferred);
    updateSlider (tiltSlider, parameterValue ("ui_tilt"), deferred);
    updateSlider (outGainSlider, parameterValue ("out_gain"), deferred);

    // The sync may run often, so help texts and panner readings are renewed only when the mode has
    // changed. Mode 1 is the spectral one.
    if (const int mode = (int) std::lround (parameterValue ("upmix_mode")); mode != shownMode)
    {
        shownMode = mode;
        showWhatTheModeUses (mode == 1);
    }

    // Records whether any held control was passed over, in which case the strip may still differ
    // from the parameters.
    syncDeferred = deferred;
}

void ControlStrip::refreshValueLabels()
{
    // Formatting every label at 60 Hz is a good part of a tick's cost; a label whose value has
    // not moved, and whose text nobody has typed over, is left as it is.
    for (auto& [slider, label, shownValue, typedOver] : valueLabels)
    {
        const auto value = slider->getValue();
        // A label being edited is skipped without updating shownValue, so a change made meanwhile
        // is picked up on the first pass after editing ends.
        if (label->isBeingEdited() || (value == shownValue && !typedOver))
            continue;

        const auto text = slider->getTextFromValue (value);
        shownValue = value;
        typedOver = false;
        // Different values can format to the same text, so the label is touched only when the text
        // itself changes.
        if (text != label->getText())
            label->setText (text, juce::dontSendNotification);
    }
}

// Returns null for a slider that did not go through setupSlider. The strip's own callers pass only
// sliders that did, and so use the result unchecked.
juce::Label* ControlStrip::labelOf (const juce::Slider& slider) const
{
    for (const auto& entry : valueLabels)
        if (entry.slider == &slider)
            return entry.label.get();

    return nullptr;
}

// Names must match exactly, as in "Ls/Rs"; any other name gives null. The pointer refers to an
// entry of pairControls and is valid only while that list is unchanged.
const ControlStrip::PairControls* ControlStrip::findPair (const juce::String& name) const
{
    for (const auto& pair : pairControls)
        if (name == pair.name)
            return &pair;

    return nullptr;
}

// Returns one pair to a preset's values, or to the parameter defaults when `preset` is null or
// does not list the parameter.
void ControlStrip::resetPair (const juce::String& pairName, const FactoryPreset* preset)
{
    constexpr float kAudibleDb = -12.0f;

    if (const auto* pair = findPair (pairName))
    {
        // Joins the correlation and weight writes into one action; it ends with this block, before
        // the final sync.
        const ChangeGestures::ScopedAction oneStep (gestures);
        // For C the first entry is null and the loop skips it, so only its weight is reset.
        const char* ids[] = { pair->correlIndex >= 0 ? kCorrelIds[pair->correlIndex] : nullptr,
                              kWeightIds[pair->weightIndex] };

        for (const char* id : ids)
        {
            if (id == nullptr)
                continue;

            // The default is the starting point, and a matching preset entry replaces it; if an ID
            // is listed twice, the last one counts.
            float value = parameterDefault (id);

            if (preset != nullptr)
                for (const auto& v : preset->values)
                    if (std::strcmp (v.id, id) == 0)
                        value = v.value;

            // A pair whose preset or default is off comes back audible.
            if (juce::String (id).startsWith ("weight") && value <= level::kOffThresholdDb)
                value = kAudibleDb;

            // Writes the stored parameter, not the effective value, so divergence and tilt still
            // apply on top of it.
            write (id, value);
        }
    }

    // Moves the controls to the values just written, as the writes alone do not touch them.
    syncInitialValues();
}
} // namespace orvane

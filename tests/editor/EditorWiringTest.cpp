// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInternals.h"
#include "EditorRig.h"

#include <gtest/gtest.h>

namespace
{
// Checks the two-way link between the editor's controls, its panner and the plugin's parameters,
// without a real window. Each test builds its own EditorRig, acts on a slider, a value label or
// the panner, then reads the parameter and the other views back. The panner and the pair sliders
// show a value with the spread applied, while the pair's parameter stores the base value.
// Notifications are sent synchronously, so results can be read straight after a change; rig.tick()
// comes in where a test depends on the editor's periodic update. The tolerance absorbs float
// rounding in the parameters.
constexpr float kTolerance = 1.0e-4f;
} // namespace

// A panner report has to update the slider without firing its callback, as that callback writes
// the parameter too and would add a second write. The write counts at the end hold this rule.
TEST (EditorWiring, PannerReportsMoveTheHiddenSliderSilentlyThenWriteTheParameterOnce)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Starts the counts at zero, so the totals below cover panner reports alone.
    rig.clearWrites();

    // Ls dragged to the rear.
    orvane::EditorInternals::panner (e).onCorrelationChanged ("Ls/Rs", 0.0f);
    // The reported value runs opposite to the parameter: 0.0 from the panner is stored as 1.0, and
    // the slider shows -180 times that.
    EXPECT_EQ (orvane::EditorInternals::controls (e).rowLsRs.correlSlider.getValue(), -180.0);
    EXPECT_NEAR (rig.param ("Correl-LsRs"), 1.0f, kTolerance);

    // The centre dragged to 0 dB, then into the centre zone.
    orvane::EditorInternals::panner (e).onWeightChanged ("C", 1.0f);
    // A reported weight w stands for 70 * (w - 1) dB, so 1.0 gives 0 dB and 0.0 gives the floor of
    // -70 dB.
    EXPECT_EQ (orvane::EditorInternals::controls (e).weightCSlider.getValue(), 0.0);
    EXPECT_NEAR (rig.param ("weight-C"), 0.0f, kTolerance);
    orvane::EditorInternals::panner (e).onWeightChanged ("C", 0.0f);
    EXPECT_EQ (orvane::EditorInternals::controls (e).weightCSlider.getValue(), -70.0);
    EXPECT_NEAR (rig.param ("weight-C"), -70.0f, kTolerance);

    // A wheel step that lands on -12.5 dB: the slider shows whole dB, rounded away from zero.
    orvane::EditorInternals::panner (e).onWeightChanged ("Ltb/Rtb", 57.5f / 70.0f);
    // 70 * (57.5 / 70 - 1) is -12.5. The parameter keeps that half dB although the slider shows
    // -13, so it must be written from the report and not read back from the rounded slider.
    EXPECT_EQ (orvane::EditorInternals::controls (e).rowLtbRtb.weightSlider.getValue(), -13.0);
    EXPECT_NEAR (rig.param ("weight-LtbRtb"), -12.5f, kTolerance);

    EXPECT_EQ (rig.writesOf ("Correl-LsRs"), 1);
    EXPECT_EQ (rig.writesOf ("weight-C"), 2);
    EXPECT_EQ (rig.writesOf ("weight-LtbRtb"), 1);
    // One correlation report and three weight reports make four writes.
    EXPECT_EQ (rig.totalWrites(), 4) << "no slider callback echoed a panner report";

    // Names the tables do not know change nothing.
    orvane::EditorInternals::panner (e).onWeightChanged ("LFE", 1.0f);
    // "C" has a weight but no correlation, so a name known to one callback can still be unknown to
    // the other.
    orvane::EditorInternals::panner (e).onCorrelationChanged ("C", 0.3f);
    orvane::EditorInternals::panner (e).onCorrelationChanged ("Nowhere", 0.3f);
    EXPECT_EQ (rig.totalWrites(), 4);
}

TEST (EditorWiring, HiddenSlidersMoveThePannerAndWriteTheEffectiveValue)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // The spread has to be in place before the slider moves, since the base value is solved
    // against it.
    rig.automate ("ui_spread", 20.0f);
    rig.tick();

    // -90 degrees is an effective correlation of 0.5. The sources land on 90 and -90 exactly,
    // while the parameter gets the base value that a spread of 20 turns into 0.5.
    orvane::EditorInternals::controls (e).rowLR.correlSlider.setValue (-90.0, juce::sendNotificationSync);
    EXPECT_NEAR (rig.source ("L").azimuth, 90.0, 1e-3);
    EXPECT_NEAR (rig.source ("R").azimuth, -90.0, 1e-3);
    EXPECT_NEAR (rig.param ("Correl-LR"), orvane::baseCorrelationFor (0.5f, 20.0f), kTolerance)
        << "the base value is solved through the spread";

    orvane::EditorInternals::controls (e).rowLrsRrs.weightSlider.setValue (-35.0, juce::sendNotificationSync);
    EXPECT_NEAR (rig.source ("Lrs").gainDb, -35.0, 1e-3);
    EXPECT_NEAR (rig.source ("Rrs").gainDb, -35.0, 1e-3);
}

TEST (EditorWiring, StripSlidersWriteTheirParameters)
{
    EditorRig rig;
    auto& e = *rig.editor;

    // The slider runs from -1 and the parameter from 0, related by (v + 1) / 2: 0 becomes 0.5 and
    // -1 becomes 0.
    orvane::EditorInternals::controls (e).ambianceSlider.setValue (0.0, juce::sendNotificationSync);
    EXPECT_NEAR (rig.param ("ambiance"), 0.5f, kTolerance);
    orvane::EditorInternals::controls (e).ambianceSlider.setValue (-1.0, juce::sendNotificationSync);
    EXPECT_NEAR (rig.param ("ambiance"), 0.0f, kTolerance);

    // All four sliders are set before any is checked, so a callback that overwrote an earlier
    // slider's parameter would show up here.
    orvane::EditorInternals::controls (e).lfeFreqSlider.setValue (120.0, juce::sendNotificationSync);
    orvane::EditorInternals::controls (e).lfeGainSlider.setValue (3.5, juce::sendNotificationSync);
    orvane::EditorInternals::controls (e).heightSlider.setValue (-40.2, juce::sendNotificationSync);
    orvane::EditorInternals::controls (e).outGainSlider.setValue (-6.3, juce::sendNotificationSync);
    EXPECT_NEAR (rig.param ("lfe_freq"), 120.0f, kTolerance);
    EXPECT_NEAR (rig.param ("lfe_gain"), 3.5f, kTolerance);
    EXPECT_NEAR (rig.param ("height_level"), -40.2f, kTolerance);
    EXPECT_NEAR (rig.param ("out_gain"), -6.3f, kTolerance);

    // Item ids start at 1, because JUCE keeps 0 for "nothing selected", while the parameter counts
    // from 0: id 3 is stored as 2.
    orvane::EditorInternals::controls (e).lfeModeBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (rig.param ("lfe_mode"), 2.0f) << "Full + Sub";

    // Flips whatever state the toggle starts in, as setting the state it already has would send no
    // notification.
    const bool keep = orvane::EditorInternals::controls (e).keepLRToggle.getToggleState();
    orvane::EditorInternals::controls (e).keepLRToggle.setToggleState (!keep, juce::sendNotificationSync);
    EXPECT_EQ (rig.param ("keep_LR"), keep ? 0.0f : 1.0f);
}

// Pair parameters hold base values with the spread applied on top. Writing the spread result into
// them would count the spread twice.
TEST (EditorWiring, SpreadMovesEveryPairOnScreenWithoutWritingAPairParameter)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const double lrBefore = orvane::EditorInternals::controls (e).rowLR.correlSlider.getValue();
    const double lsAzimuthBefore = rig.source ("Ls").azimuth;
    rig.clearWrites();

    orvane::EditorInternals::controls (e).spreadSlider.setValue (30.0, juce::sendNotificationSync);

    EXPECT_EQ (rig.totalWrites(), 1);
    EXPECT_EQ (rig.writesOf ("ui_spread"), 1);
    // No tick runs in between: the spread slider's own callback has to refresh the rows and the
    // panner.
    EXPECT_NE (orvane::EditorInternals::controls (e).rowLR.correlSlider.getValue(), lrBefore);
    EXPECT_NE (rig.source ("Ls").azimuth, lsAzimuthBefore);
}

TEST (EditorWiring, DraggingASourceInThePannerWritesItsPair)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& panner = orvane::EditorInternals::panner (e);
    // The size comes first, because the source position and the centre read below depend on the
    // layout.
    panner.setBounds (0, 0, 724, 448);

    const auto from = rig.sourcePosition ("Ls");
    const auto centre = panner.geometry().getCentre();
    // Rotating the offset from the centre keeps the distance, so the drag changes the angle alone,
    // by 0.4 radians or about 23 degrees.
    const auto to = centre + (from - centre).rotatedAboutOrigin (-0.4f); // further round towards the rear
    const float correlBefore = rig.param ("Correl-LsRs");
    rig.clearWrites();

    panner.mouseDown (mouseEventAt (panner, from));
    panner.mouseDrag (mouseEventAt (panner, to));
    panner.mouseUp (mouseEventAt (panner, to));

    // A drag may write several times on its way, so the exact count is left open.
    EXPECT_GT (rig.writesOf ("Correl-LsRs"), 0);
    EXPECT_NE (rig.param ("Correl-LsRs"), correlBefore);
    // Slider and parameter match directly only because the spread is at its default of 0;
    // otherwise the slider would show the effective angle.
    EXPECT_NEAR (orvane::EditorInternals::controls (e).rowLsRs.correlSlider.getValue(),
                 -180.0 * rig.param ("Correl-LsRs"), 0.5);
}

TEST (EditorWiring, TypedValuesGoThroughTheSlider)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto type = [&] (juce::Slider& slider, const juce::String& text)
    {
        // Setting the label's text with a notification takes the same route as a finished edit:
        // label, slider, then parameter.
        rig.labelOf (slider).setText (text, juce::sendNotificationSync);
    };

    type (orvane::EditorInternals::controls (e).outGainSlider, "-6");
    EXPECT_NEAR (rig.param ("out_gain"), -6.0f, kTolerance);
    // U+2212 is the minus sign the labels themselves display, so text in the displayed form, unit
    // included, must parse back.
    type (orvane::EditorInternals::controls (e).outGainSlider,
          juce::String::charToString ((juce::juce_wchar) 0x2212) + "4.5 dB");
    EXPECT_NEAR (rig.param ("out_gain"), -4.5f, kTolerance);
    type (orvane::EditorInternals::controls (e).outGainSlider, "+3");
    EXPECT_NEAR (rig.param ("out_gain"), 3.0f, kTolerance);
    type (orvane::EditorInternals::controls (e).outGainSlider, "99");
    EXPECT_NEAR (rig.param ("out_gain"), 6.0f, kTolerance) << "limited to the range";
    type (orvane::EditorInternals::controls (e).lfeFreqSlider, "1e3");
    EXPECT_NEAR (rig.param ("lfe_freq"), 40.0f, kTolerance) << "read as 13, limited to 40";
    // Typed text is in slider units, so 0.5 is stored as (0.5 + 1) / 2 = 0.75.
    type (orvane::EditorInternals::controls (e).ambianceSlider, "0.5");
    EXPECT_NEAR (rig.param ("ambiance"), 0.75f, kTolerance);

    rig.tick();
    EXPECT_EQ (rig.labelOf (orvane::EditorInternals::controls (e).lfeFreqSlider).getText(), "40 Hz");
    EXPECT_EQ (rig.labelOf (orvane::EditorInternals::controls (e).outGainSlider).getText(), "6.0 dB");

    // The slider is still at 6 from the limited "99", so its value does not change here. The label
    // must still go from the bare "6" back to its formatted text.
    type (orvane::EditorInternals::controls (e).outGainSlider, "6");
    rig.tick();
    EXPECT_EQ (rig.labelOf (orvane::EditorInternals::controls (e).outGainSlider).getText(), "6.0 dB")
        << "typed over with the value it already has";
}

TEST (EditorWiring, ValueLabelsOpenOnDoubleClickOnly)
{
    EditorRig rig;
    auto& label = rig.labelOf (orvane::EditorInternals::controls (*rig.editor).heightSlider);
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_TRUE (label.isEditableOnDoubleClick());
}

TEST (EditorWiring, DoubleClickAndAltClickReturnToTheParameterDefaults)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Expected values are in slider units, not parameter units: ambiance 0.0 is a parameter of
    // 0.5, and a correlation of -135 is 0.75.
    const std::pair<juce::Slider*, double> cases[] = {
        { &orvane::EditorInternals::controls (e).spreadSlider, 0.0 },
        { &orvane::EditorInternals::controls (e).tiltSlider, 0.0 },
        { &orvane::EditorInternals::controls (e).heightSlider, -25.0 },
        { &orvane::EditorInternals::controls (e).ambianceSlider, 0.0 },
        { &orvane::EditorInternals::controls (e).lfeGainSlider, -10.0 },
        { &orvane::EditorInternals::controls (e).lfeFreqSlider, 80.0 },
        { &orvane::EditorInternals::controls (e).outGainSlider, 0.0 },
        { &orvane::EditorInternals::controls (e).rowLR.correlSlider, -90.0 },
        { &orvane::EditorInternals::controls (e).rowLsRs.correlSlider, -135.0 },
        { &orvane::EditorInternals::controls (e).rowLrsRrs.correlSlider, -164.0 },
        { &orvane::EditorInternals::controls (e).rowLtfRtf.correlSlider, -45.0 },
        { &orvane::EditorInternals::controls (e).rowLtbRtb.correlSlider, -135.0 },
        { &orvane::EditorInternals::controls (e).rowLR.weightSlider, 0.0 },
        { &orvane::EditorInternals::controls (e).weightCSlider, -8.0 },
        { &orvane::EditorInternals::controls (e).rowLsRs.weightSlider, -3.0 },
        { &orvane::EditorInternals::controls (e).rowLrsRrs.weightSlider, -70.0 },
        { &orvane::EditorInternals::controls (e).rowLtfRtf.weightSlider, -70.0 },
        { &orvane::EditorInternals::controls (e).rowLtbRtb.weightSlider, -70.0 },
    };

    for (auto [slider, expected] : cases)
    {
        EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
        EXPECT_NEAR (slider->getDoubleClickReturnValue(), expected, 1e-3) << slider->getTextValueSuffix();
    }

    // Moves the gain off its default first, so that the return to 0 is a visible change.
    orvane::EditorInternals::controls (e).outGainSlider.setValue (-12.0, juce::sendNotificationSync);
    // Gives the slider a size that contains the click point at (40, 11).
    orvane::EditorInternals::controls (e).outGainSlider.setBounds (0, 0, 85, 22);
    orvane::EditorInternals::controls (e).outGainSlider.mouseDoubleClick (
        mouseEventAt (orvane::EditorInternals::controls (e).outGainSlider, { 40.0f, 11.0f }, {}, 2));
    EXPECT_NEAR (rig.param ("out_gain"), 0.0f, kTolerance);

    orvane::EditorInternals::controls (e).lfeFreqSlider.setValue (120.0, juce::sendNotificationSync);
    orvane::EditorInternals::controls (e).lfeFreqSlider.setBounds (0, 0, 85, 22);
    // JUCE's slider treats a press with its reset modifier, Alt here, as a double-click, so the
    // value returns to 80 without a second click.
    orvane::EditorInternals::controls (e).lfeFreqSlider.mouseDown (mouseEventAt (
        orvane::EditorInternals::controls (e).lfeFreqSlider, { 40.0f, 11.0f }, juce::ModifierKeys::altModifier));
    orvane::EditorInternals::controls (e).lfeFreqSlider.mouseUp (mouseEventAt (
        orvane::EditorInternals::controls (e).lfeFreqSlider, { 40.0f, 11.0f }, juce::ModifierKeys::altModifier));
    EXPECT_NEAR (rig.param ("lfe_freq"), 80.0f, kTolerance);
}

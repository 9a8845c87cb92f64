#include "EditorRig.h"

#include <gtest/gtest.h>

namespace
{
constexpr float kTolerance = 1.0e-4f;
} // namespace

TEST (EditorWiring, PannerReportsMoveTheHiddenSliderSilentlyThenWriteTheParameterOnce)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.clearWrites();

    // Ls dragged to the rear.
    e.panner.onCorrelationChanged ("Ls/Rs", 0.0f);
    EXPECT_EQ (e.rowLsRs.correlSlider.getValue(), -180.0);
    EXPECT_NEAR (rig.param ("Correl-LsRs"), 1.0f, kTolerance);

    // The centre dragged to 0 dB, then into the centre zone.
    e.panner.onWeightChanged ("C", 1.0f);
    EXPECT_EQ (e.weightCSlider.getValue(), 0.0);
    EXPECT_NEAR (rig.param ("weight-C"), 0.0f, kTolerance);
    e.panner.onWeightChanged ("C", 0.0f);
    EXPECT_EQ (e.weightCSlider.getValue(), -70.0);
    EXPECT_NEAR (rig.param ("weight-C"), -70.0f, kTolerance);

    // A wheel step that lands on -12.5 dB: the slider shows whole dB, rounded away from zero.
    e.panner.onWeightChanged ("Ltb/Rtb", 57.5f / 70.0f);
    EXPECT_EQ (e.rowLtbRtb.weightSlider.getValue(), -13.0);
    EXPECT_NEAR (rig.param ("weight-LtbRtb"), -12.5f, kTolerance);

    EXPECT_EQ (rig.writesOf ("Correl-LsRs"), 1);
    EXPECT_EQ (rig.writesOf ("weight-C"), 2);
    EXPECT_EQ (rig.writesOf ("weight-LtbRtb"), 1);
    EXPECT_EQ (rig.totalWrites(), 4) << "no slider callback echoed a panner report";

    // Names the tables do not know change nothing.
    e.panner.onWeightChanged ("LFE", 1.0f);
    e.panner.onCorrelationChanged ("C", 0.3f);
    e.panner.onCorrelationChanged ("Nowhere", 0.3f);
    EXPECT_EQ (rig.totalWrites(), 4);
}

TEST (EditorWiring, HiddenSlidersMoveThePannerAndWriteTheEffectiveValue)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.automate ("ui_spread", 20.0f);
    rig.tick();

    e.rowLR.correlSlider.setValue (-90.0, juce::sendNotificationSync);
    EXPECT_NEAR (rig.source ("L").azimuth, 90.0, 1e-3);
    EXPECT_NEAR (rig.source ("R").azimuth, -90.0, 1e-3);
    EXPECT_NEAR (rig.param ("Correl-LR"), orvane::baseCorrelationFor (0.5f, 20.0f), kTolerance)
        << "the base value is solved through the spread";

    e.rowLrsRrs.weightSlider.setValue (-35.0, juce::sendNotificationSync);
    EXPECT_NEAR (rig.source ("Lrs").gainDb, -35.0, 1e-3);
    EXPECT_NEAR (rig.source ("Rrs").gainDb, -35.0, 1e-3);
}

TEST (EditorWiring, StripSlidersWriteTheirParameters)
{
    EditorRig rig;
    auto& e = *rig.editor;

    e.ambianceSlider.setValue (0.0, juce::sendNotificationSync);
    EXPECT_NEAR (rig.param ("ambiance"), 0.5f, kTolerance);
    e.ambianceSlider.setValue (-1.0, juce::sendNotificationSync);
    EXPECT_NEAR (rig.param ("ambiance"), 0.0f, kTolerance);

    e.lfeFreqSlider.setValue (120.0, juce::sendNotificationSync);
    e.lfeGainSlider.setValue (3.5, juce::sendNotificationSync);
    e.heightSlider.setValue (-40.2, juce::sendNotificationSync);
    e.outGainSlider.setValue (-6.3, juce::sendNotificationSync);
    EXPECT_NEAR (rig.param ("lfe_freq"), 120.0f, kTolerance);
    EXPECT_NEAR (rig.param ("lfe_gain"), 3.5f, kTolerance);
    EXPECT_NEAR (rig.param ("height_level"), -40.2f, kTolerance);
    EXPECT_NEAR (rig.param ("out_gain"), -6.3f, kTolerance);

    e.lfeModeBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (rig.param ("lfe_mode"), 2.0f) << "Full + Sub";

    const bool keep = e.keepLRToggle.getToggleState();
    e.keepLRToggle.setToggleState (! keep, juce::sendNotificationSync);
    EXPECT_EQ (rig.param ("keep_LR"), keep ? 0.0f : 1.0f);
}

TEST (EditorWiring, SpreadMovesEveryPairOnScreenWithoutWritingAPairParameter)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const double lrBefore = e.rowLR.correlSlider.getValue();
    const double lsAzimuthBefore = rig.source ("Ls").azimuth;
    rig.clearWrites();

    e.spreadSlider.setValue (30.0, juce::sendNotificationSync);

    EXPECT_EQ (rig.totalWrites(), 1);
    EXPECT_EQ (rig.writesOf ("ui_spread"), 1);
    EXPECT_NE (e.rowLR.correlSlider.getValue(), lrBefore);
    EXPECT_NE (rig.source ("Ls").azimuth, lsAzimuthBefore);
}

TEST (EditorWiring, DraggingASourceInThePannerWritesItsPair)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& panner = e.panner;
    panner.setBounds (0, 0, 724, 448);

    const auto from = rig.sourcePosition ("Ls");
    const auto centre = panner.geometry().getCentre();
    const auto to = centre + (from - centre).rotatedAboutOrigin (-0.4f);  // further round towards the rear
    const float correlBefore = rig.param ("Correl-LsRs");
    rig.clearWrites();

    panner.mouseDown (mouseEventAt (panner, from));
    panner.mouseDrag (mouseEventAt (panner, to));
    panner.mouseUp (mouseEventAt (panner, to));

    EXPECT_GT (rig.writesOf ("Correl-LsRs"), 0);
    EXPECT_NE (rig.param ("Correl-LsRs"), correlBefore);
    EXPECT_NEAR (e.rowLsRs.correlSlider.getValue(), -180.0 * rig.param ("Correl-LsRs"), 0.5);
}

TEST (EditorWiring, TypedValuesGoThroughTheSlider)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto type = [&] (juce::Slider& slider, const juce::String& text)
    {
        rig.labelOf (slider).setText (text, juce::sendNotificationSync);
    };

    type (e.outGainSlider, "-6");
    EXPECT_NEAR (rig.param ("out_gain"), -6.0f, kTolerance);
    type (e.outGainSlider, juce::String::charToString ((juce::juce_wchar) 0x2212) + "4.5 dB");
    EXPECT_NEAR (rig.param ("out_gain"), -4.5f, kTolerance);
    type (e.outGainSlider, "+3");
    EXPECT_NEAR (rig.param ("out_gain"), 3.0f, kTolerance);
    type (e.outGainSlider, "99");
    EXPECT_NEAR (rig.param ("out_gain"), 6.0f, kTolerance) << "limited to the range";
    type (e.lfeFreqSlider, "1e3");
    EXPECT_NEAR (rig.param ("lfe_freq"), 40.0f, kTolerance) << "read as 13, limited to 40";
    type (e.ambianceSlider, "0.5");
    EXPECT_NEAR (rig.param ("ambiance"), 0.75f, kTolerance);

    rig.tick();
    EXPECT_EQ (rig.labelOf (e.lfeFreqSlider).getText(), "40 Hz");
    EXPECT_EQ (rig.labelOf (e.outGainSlider).getText(), "6.0 dB");
}

TEST (EditorWiring, ValueLabelsOpenOnDoubleClickOnly)
{
    EditorRig rig;
    auto& label = rig.labelOf (rig.editor->heightSlider);
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_TRUE (label.isEditableOnDoubleClick());
}

TEST (EditorWiring, DoubleClickAndAltClickReturnToTheParameterDefaults)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const std::pair<juce::Slider*, double> cases[] = {
        { &e.spreadSlider, 0.0 },           { &e.tiltSlider, 0.0 },           { &e.heightSlider, -25.0 },
        { &e.ambianceSlider, 0.0 },         { &e.lfeGainSlider, -10.0 },      { &e.lfeFreqSlider, 80.0 },
        { &e.outGainSlider, 0.0 },          { &e.rowLR.correlSlider, -90.0 }, { &e.rowLsRs.correlSlider, -135.0 },
        { &e.rowLrsRrs.correlSlider, -164.0 }, { &e.rowLtfRtf.correlSlider, -45.0 }, { &e.rowLtbRtb.correlSlider, -135.0 },
        { &e.rowLR.weightSlider, 0.0 },     { &e.weightCSlider, -8.0 },       { &e.rowLsRs.weightSlider, -3.0 },
        { &e.rowLrsRrs.weightSlider, -70.0 }, { &e.rowLtfRtf.weightSlider, -70.0 }, { &e.rowLtbRtb.weightSlider, -70.0 },
    };

    for (auto [slider, expected] : cases)
    {
        EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
        EXPECT_NEAR (slider->getDoubleClickReturnValue(), expected, 1e-3) << slider->getTextValueSuffix();
    }

    e.outGainSlider.setValue (-12.0, juce::sendNotificationSync);
    e.outGainSlider.setBounds (0, 0, 85, 22);
    e.outGainSlider.mouseDoubleClick (mouseEventAt (e.outGainSlider, { 40.0f, 11.0f }, {}, 2));
    EXPECT_NEAR (rig.param ("out_gain"), 0.0f, kTolerance);

    e.lfeFreqSlider.setValue (120.0, juce::sendNotificationSync);
    e.lfeFreqSlider.setBounds (0, 0, 85, 22);
    e.lfeFreqSlider.mouseDown (mouseEventAt (e.lfeFreqSlider, { 40.0f, 11.0f }, juce::ModifierKeys::altModifier));
    e.lfeFreqSlider.mouseUp (mouseEventAt (e.lfeFreqSlider, { 40.0f, 11.0f }, juce::ModifierKeys::altModifier));
    EXPECT_NEAR (rig.param ("lfe_freq"), 80.0f, kTolerance);
}

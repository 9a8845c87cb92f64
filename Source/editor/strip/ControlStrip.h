// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/keyboard/NamedComboBox.h"
#include "editor/keyboard/NudgeKeys.h"
#include "presets/FactoryPresets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace orvane
{
class ChangeGestures;
class PannerComponent;
class SimpleGainAudioProcessor;

/** The controls that write parameters: the strip of seven sliders with their
    editable value labels, Keep L/R, the LFE mode box and the hidden per-pair
    sliders that the panner drives. It wires them to the parameters and to the
    panner, and brings them up to date from the parameters when asked. */
class ControlStrip
{
public:
    /** A slider and the label above it that shows and edits its value. */
    struct ValueLabel
    {
        juce::Slider* slider = nullptr;
        std::unique_ptr<juce::Label> label;
        double shownValue = std::numeric_limits<double>::quiet_NaN(); // what its text was made from
        bool typedOver = false; // text typed into it since
    };

    /** The hidden sliders of one speaker pair: its effective correlation, shown
        as -180 times the value in degrees, and its effective weight in dB. */
    struct SpeakerPairRow
    {
        juce::Slider correlSlider, weightSlider;
    };

    /** Tells whether the user holds the mouse on a control, which an update must not move. */
    using HeldByMouse = std::function<bool (const juce::Component&)>;

    ControlStrip (SimpleGainAudioProcessor&, PannerComponent&, HeldByMouse);
    ~ControlStrip();

    /** Adds every control to the window, in the order they stack. The pair rows and
        the value labels stay out of the keyboard's and screen readers' way. */
    void addTo (juce::Component& window);

    /** Places the controls in the window's design space. */
    void layOut();

    void setupSlider (juce::Slider&, double min, double max, double initial, const juce::String& suffix, int decimals,
                      float labelFontSize, juce::Justification labelJustification);

    /** Brings every control and the panner up to date from the parameters. Writes no parameter. */
    void syncInitialValues();

    /** True when the last sync skipped a control held by the mouse, so it must run again once released. */
    bool isSyncDeferred() const noexcept { return syncDeferred; }

    /** Rewrites each value label from its slider, except a label being edited. */
    void refreshValueLabels();

    /** Returns a pair to `preset`'s values, or to the defaults without one. */
    void resetPair (const juce::String& pairName, const FactoryPreset* preset);

    juce::Label* labelOf (const juce::Slider&) const;

    juce::Slider outGainSlider, spreadSlider, tiltSlider;
    juce::ToggleButton keepLRToggle { "Keep L/R" };
    SpeakerPairRow rowLR, rowLsRs, rowLrsRrs, rowLtfRtf, rowLtbRtb;
    juce::Slider weightCSlider, ambianceSlider, heightSlider;
    NamedComboBox lfeModeBox;
    juce::Slider lfeFreqSlider, lfeGainSlider;

    std::vector<ValueLabel> valueLabels;

private:
    /** A pair's name as the panner knows it, with its hidden sliders and its
        indices among the correlations and the weights (-1 where it has none). */
    struct PairControls
    {
        const char* name;
        juce::Slider* correlSlider;
        int correlIndex;
        juce::Slider* weightSlider;
        int weightIndex;
    };

    void setupControls();
    void installValueText (juce::Slider&, int decimals, const juce::String& suffix);
    void setupPairRow (SpeakerPairRow&);
    void setupPannerConnections();
    void setupDoubleClickValues();
    void setupGestures();
    void setupKeysAndNames();
    void showWhatTheModeUses (bool spectral);
    void write (const char* id, float value);
    void writeCorrelation (int index, float effective);
    void writeWeight (int index, float normalisedEffective);
    void updateSlider (juce::Slider&, double target, bool& deferred) const;
    const PairControls* findPair (const juce::String& name) const;
    float parameterValue (const char* id) const;
    float parameterDefault (const char* id) const;

    SimpleGainAudioProcessor& processorRef;
    PannerComponent& panner;
    HeldByMouse isHeldByMouse;
    ChangeGestures& gestures;
    int shownMode = -1; // the upmix mode the controls last showed themselves for
    std::vector<juce::Component*> stacking; // every control, in the order it is added to the window
    std::vector<PairControls> pairControls;
    NudgeKeys keys;

    // Set when an update skipped a control held by the mouse; it is shown once the mouse lets go.
    bool syncDeferred = false;

    // Whether the slider drag under way is a one-shot step (a wheel turn or a return) rather than a press.
    bool wheelStep = false;

    JUCE_DECLARE_NON_COPYABLE (ControlStrip)
};
} // namespace orvane

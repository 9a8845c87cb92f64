#pragma once

#include "PannerComponent.h"
#include "PluginProcessor.h"
#include "editor/GoniometerFeed.h"
#include "editor/ShortcutsPanel.h"
#include "lookandfeel/ChevronButton.h"
#include "lookandfeel/DotsButton.h"
#include "lookandfeel/GlassMenuLnf.h"
#include "presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** The plug-in's window: the panner, the strip of sliders with their value
    labels, Keep L/R, the LFE mode and the preset bar, laid out and painted in a
    740 by 600 design space shown at 1.2 times its size.

    Controls write their parameters themselves; every other change (automation,
    presets, state restores, the macros) reaches them through a 16 ms timer that
    polls the parameters. The timer also feeds the panner's meters and goniometer. */
class HalcyraAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    private juce::Timer
{
public:
    /** A strip slider and the label above it that shows and edits its value. */
    struct ValueLabel
    {
        juce::Slider* slider = nullptr;
        std::unique_ptr<juce::Label> label;
    };

    /** The hidden sliders of one speaker pair: its effective correlation, shown
        as -180 times the value in degrees, and its effective weight in dB. */
    struct SpeakerPairRow
    {
        juce::Slider correlSlider, weightSlider;
    };

    explicit HalcyraAudioProcessorEditor (SimpleGainAudioProcessor&);
    ~HalcyraAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    void setupSlider (juce::Slider&, double min, double max, double initial, const juce::String& suffix,
                      int decimals, float labelFontSize, juce::Justification labelJustification);

    /** Brings every control and the panner up to date from the parameters. Writes no parameter. */
    void syncInitialValues();

    /** Rewrites each value label from its slider, except a label being edited. */
    void refreshValueLabels();

    /** Rebuilds the preset list: the factory presets (one selected if the parameters match it), then the user's. */
    void loadPresetList();

    /** Opens the dialog that saves the current settings as a user preset. */
    void saveCurrentPreset();

    /** Returns a pair to the selected factory preset's values, or to the defaults. */
    void resetPair (const juce::String& pairName);

    /** Opens the shortcuts card over the window; does nothing while it is open. */
    void showShortcuts();

    /** The dots button's menu, and what choosing from it does. */
    juce::PopupMenu makePresetMenu();
    void presetMenuChosen (int itemId);

    static constexpr int kFirstFactoryId = 1000;
    static constexpr int kShortcutsMenuId = 3;
    static constexpr int kDeleteMenuId = 1;

    /** The name of an output with this many channels: "7.1.4", "5.1", … or "9 ch". */
    static juce::String layoutName (int numOutputChannels);

    static constexpr int kWidth = 888;
    static constexpr int kHeight = 720;
    static constexpr float kScale = 1.2f;

    SimpleGainAudioProcessor& processorRef;
    GlassMenuLnf glassLookAndFeel;
    juce::ComboBox presetBox;
    ChevronButton prevPresetButton { "chevron", ChevronButton::pointsLeft };
    ChevronButton nextPresetButton { "chevron", ChevronButton::pointsRight };
    juce::TextButton saveButton { "Save" };
    juce::File presetDir;
    PresetLibrary presetLibrary;
    std::vector<juce::File> listedPresets;  // the file of user preset ID n at index n - 1
    DotsButton menuButton { "settings" };
    PannerComponent panner;
    juce::ToggleButton metersToggle { "Meters" };
    juce::ToggleButton goniometerToggle { "Goniometer" };
    std::unique_ptr<ShortcutsPanel> shortcutsPanel;
    std::unique_ptr<juce::AlertWindow> saveDialog;
    juce::Image backgroundCache;  // all the editor paints itself, at pixel size; built by the first paint

    juce::Slider outGainSlider, spreadSlider, tiltSlider;
    juce::ToggleButton keepLRToggle { "Keep L/R" };
    SpeakerPairRow rowLR, rowLsRs, rowLrsRrs, rowLtfRtf, rowLtbRtb;
    juce::Slider weightCSlider, ambianceSlider, heightSlider;
    juce::ComboBox lfeModeBox;
    juce::Slider lfeFreqSlider, lfeGainSlider;

    std::vector<ValueLabel> valueLabels;
    std::vector<float> lastParamValues;

protected:
    /** Whether the user holds the mouse on this control, so that an update from
        the parameters must not move it under the pointer. */
    virtual bool isHeldByMouse (const juce::Component&) const;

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
    void setupPresetBar();
    void loadSelectedPreset();
    void stepPreset (int direction);
    void awaitSaveDialog();
    void saveDialogClosed (int result);
    void focusGained (FocusChangeType) override;
    void installValueText (juce::Slider&, int decimals, const juce::String& suffix);
    void setupPairRow (SpeakerPairRow&);
    void setupPannerConnections();
    void setupDoubleClickValues();
    void paintBackground (juce::Graphics&) const;
    void drawCard (juce::Graphics&, float top, float height) const;
    void drawLayoutCaption (juce::Graphics&) const;
    void updateSlider (juce::Slider&, double target, bool& deferred) const;
    juce::Label* labelOf (const juce::Slider&) const;
    const PairControls* findPair (const juce::String& name) const;
    float parameterValue (const char* id) const;
    float parameterDefault (const char* id) const;
    bool pollParameters();

    std::vector<PairControls> pairControls;
    GoniometerFeed goniometerFeed;
    int cachedChannels = -1;  // the output the cached background names

    // Set when an update skipped a control held by the mouse; it is shown once the mouse lets go.
    bool syncDeferred = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraAudioProcessorEditor)
};

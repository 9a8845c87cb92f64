// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PluginProcessor.h"
#include "editor/backdrop/EditorBackdrop.h"
#include "editor/keyboard/FocusEntry.h"
#include "editor/keyboard/FocusRing.h"
#include "editor/panner/PannerComponent.h"
#include "editor/panner/PannerFrameCache.h"
#include "editor/panner/ScopeTransfer.h"
#include "editor/player/PlayerBar.h"
#include "editor/presetbar/PresetBar.h"
#include "editor/shortcuts/ShortcutsPanel.h"
#include "editor/strip/ControlStrip.h"
#include "lookandfeel/GlassMenuLnf.h"
#include "storage/EditorSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace orvane
{
/** The plug-in's window: it owns and lays out the preset bar, the panner, the
    control strip, the shortcuts card and, in the Standalone, the file player's row
    below the strip, in a 740 by 600 design space (640 with the player) shown at
    1.2 times its size, times the size the user chose (75 to 200 %, remembered in
    EditorSettings). A host's display scale multiplies that again.

    Controls write their parameters themselves; every other change (automation,
    presets, state restores, the macros) reaches them through a 16 ms timer that
    polls the parameters. The timer also feeds the panner's meters and goniometer,
    then ticks the panner. */
class HalcyraAudioProcessorEditor
    : public juce::AudioProcessorEditor
    , public juce::FileDragAndDropTarget
    , private juce::Timer
{
public:
    explicit HalcyraAudioProcessorEditor (SimpleGainAudioProcessor&);
    ~HalcyraAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** Undo, redo and the A/B switch, from anywhere in the window; other keys go to the focused control. */
    bool keyPressed (const juce::KeyPress&) override;

    /** The Standalone's player takes a WAV, AIFF or FLAC file dropped anywhere on the window. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Plays `file` in the Standalone's player and remembers it; nothing in the plug-ins. */
    void openFile (const juce::File& file);

    /** Opens the shortcuts card over the window; does nothing while it is open. */
    void showShortcuts();

    /** The controls in the order Tab and screen readers take them: the preset bar, the
        toggles over the panner, the strip, then the panner's pairs; only the card while it is open. */
    std::vector<juce::Component*> focusOrder();

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    std::unique_ptr<juce::ComponentTraverser> createFocusTraverser() override;

    static constexpr int kWidth = 888;
    static constexpr int kHeight = 720;
    static constexpr float kScale = 1.2f;
    static constexpr float kDesignWidth = 740.0f;
    static constexpr float kDesignHeight = 600.0f;

    /** Shows the window at `percent` of its standard size (kWidth by kHeight), one of
        EditorSettings::kSizes; any other value is ignored. */
    void showAtSize (int percent);
    int getSizePercent() const noexcept { return sizePercent; }

    /** From the design space to the window's coordinates: kScale at 100 %. */
    float designScale() const noexcept;

    /** The design space's height: kDesignHeight, and the file player's row in the Standalone. */
    float designHeight() const noexcept;

protected:
    /** Whether the user holds the mouse on this control, so that an update from
        the parameters must not move it under the pointer. */
    virtual bool isHeldByMouse (const juce::Component&) const;

private:
    friend struct EditorInternals; // the tests' view of the window's parts

    void setupDisplayToggles();
    void setupPlayer();
    void setupLayoutChoice();
    void chooseFileToPlay();

    /** What choosing a size from the menu does: shows it, and remembers it for every window opened later. */
    void chooseSize (int percent);

    /** Caching off paints every frame from scratch, the reference the cached frames must match. */
    void setFrameCaching (bool shouldCache);
    void focusGained (FocusChangeType) override;
    bool pollParameters();

    SimpleGainAudioProcessor& processorRef;
    GlassMenuLnf glassLookAndFeel;
    FocusRing focusRing; // outlives the controls whose focus it follows
    FocusEntry focusEntry { [this]
                            {
                                return focusOrder();
                            } };
    PresetBar presetBar;
    PannerComponent panner;
    juce::ToggleButton metersToggle { "Meters" };
    juce::ToggleButton goniometerToggle { "Goniometer" };
    ControlStrip controls;
    std::unique_ptr<ShortcutsPanel> shortcutsPanel;
    std::unique_ptr<PlayerBar> playerBar; // the Standalone's only
    std::unique_ptr<juce::FileChooser> fileChooser;
    EditorBackdrop backdrop;
    PannerFrameCache frameCache;
    bool framesCached = true;
    int paintedOutputs = -1; // the output the header names, as last painted
    ScopeTransfer scopeTransfer;
    DirectionEnergyFeed::Reader energyReader;
    std::vector<float> lastParamValues;
    const EditorSettings settings { EditorSettings::defaultFile() };
    int sizePercent = EditorSettings::kDefaultSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraAudioProcessorEditor)
};
} // namespace orvane

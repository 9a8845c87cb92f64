// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <PluginEditor.h>

namespace orvane
{
/** The tests' view of the window's parts, which the editor keeps to itself. */
struct EditorInternals
{
    using Editor = HalcyraAudioProcessorEditor;

    static PresetBar& presets (Editor& e) { return e.presetBar; }
    static ControlStrip& controls (Editor& e) { return e.controls; }
    static PannerComponent& panner (Editor& e) { return e.panner; }
    static juce::ToggleButton& metersToggle (Editor& e) { return e.metersToggle; }
    static juce::ToggleButton& goniometerToggle (Editor& e) { return e.goniometerToggle; }
    static std::unique_ptr<ShortcutsPanel>& shortcutsPanel (Editor& e) { return e.shortcutsPanel; }
    static GlassMenuLnf& glassLookAndFeel (Editor& e) { return e.glassLookAndFeel; }
    static FocusRing& focusRing (Editor& e) { return e.focusRing; }
    static PlayerBar* playerBar (Editor& e) { return e.playerBar.get(); }

    /** Off: every frame painted from scratch, the picture the cached frames must equal. */
    static void setFrameCaching (Editor& e, bool shouldCache) { e.setFrameCaching (shouldCache); }

    /** What a double-click on one of the pair's sources does. */
    static void resetPair (Editor& e, const juce::String& pairName)
    {
        e.controls.resetPair (pairName, e.presetBar.selectedFactoryPreset());
    }
};
} // namespace orvane

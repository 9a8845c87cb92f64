// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginEditor.h"

#include "editor/keyboard/AccessibleName.h"
#include "editor/keyboard/FocusOrder.h"
#include "editor/panner/PannerSourceHandle.h"

namespace orvane
{
namespace
{
constexpr int kTimerMs = 16;

// Built once: the timer hands all twelve to the panner sixty times a second.
const std::vector<juce::String>& speakerNames()
{
    static const std::vector<juce::String> names (std::begin (kSpeakerNames), std::end (kSpeakerNames));
    return names;
}
} // namespace

HalcyraAudioProcessorEditor::HalcyraAudioProcessorEditor (SimpleGainAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      focusRing ([this] (const juce::Component& c)
                 { return &c != shortcutsPanel.get(); }), // the card is the whole window
      presetBar (p, glassLookAndFeel),
      controls (p, panner, [this] (const juce::Component& c) { return isHeldByMouse (c); }),
      scopeTransfer (p.scopeRing()),
      energyReader (p.directionEnergy())
{
    setLookAndFeel (&glassLookAndFeel);
    glassLookAndFeel.menuParent = this;

    setSize (kWidth, kHeight);
    setOpaque (true);
    setWantsKeyboardFocus (true);

    presetBar.onPresetApplied = [this]
    {
        controls.syncInitialValues();
    };
    presetBar.onShowShortcuts = [this]
    {
        showShortcuts();
    };
    presetBar.currentSize = [this]
    {
        return sizePercent;
    };
    presetBar.onSizeChosen = [this] (int percent)
    {
        chooseSize (percent);
    };
    if (auto* monitor = processorRef.headphoneMonitor())
    {
        if (const auto saved = settings.headphones())
            monitor->choose (saved);
        presetBar.headphonesState = [monitor]
        {
            return std::optional (monitor->isOn());
        };
        presetBar.onHeadphonesChosen = [this, monitor] (bool on)
        {
            monitor->choose (on);
            settings.setHeadphones (on);
        };
    }
    setupPlayer();
    presetBar.addTo (*this);
    setupLayoutChoice();
    panner.paintsUnderlay = false; // the frame cache holds it
    addAndMakeVisible (panner);
    setupDisplayToggles();
    controls.addTo (*this);
    setTitle ("Orvane Upmix");
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    addChildComponent (focusRing);
    // Key listeners hear a key last added first: the ring sees Tab before the entry takes it.
    addKeyListener (&focusEntry);
    focusRing.watch (*this);
    panner.onDoubleClick = [this] (const juce::String& pairName)
    {
        controls.resetPair (pairName, presetBar.selectedFactoryPreset());
    };

    controls.syncInitialValues();
    controls.refreshValueLabels();
    sendLookAndFeelChange();
    showAtSize (settings.size());
    resized();
    startTimer (kTimerMs);

    if (juce::SystemStats::getEnvironmentVariable ("ORVANE_SNAP_SHORTCUTS", {}).isNotEmpty())
        showShortcuts();
}

HalcyraAudioProcessorEditor::~HalcyraAudioProcessorEditor()
{
    // An open menu or preset list is drawn with glassLookAndFeel and would outlive it. The framework
    // can only dismiss every menu, as its own ComboBox does.
    juce::PopupMenu::dismissAllActiveMenus();

    // A focused control destroyed with the window would hand the focus on through the focus
    // order, whose other controls may be gone already.
    giveAwayKeyboardFocus();
    removeKeyListener (&focusEntry);

    stopTimer();
    processorRef.changeGestures().releaseAndRecord(); // a drag cut short by closing the window never sees its mouse-up
    presetBar.saveDialog.reset();
    setLookAndFeel (nullptr);
}

void HalcyraAudioProcessorEditor::setupPlayer()
{
    auto* player = processorRef.filePlayer();
    if (player == nullptr)
        return;

    playerBar = std::make_unique<PlayerBar> (*player);
    playerBar->onOpen = [this]
    {
        chooseFileToPlay();
    };
    presetBar.onOpenFile = [this]
    {
        chooseFileToPlay();
    };
    addAndMakeVisible (*playerBar);

    // The last file comes back ready to play, not playing.
    if (const auto last = settings.playerFile();
        last && player->status() == FilePlayer::Status::empty && last->existsAsFile())
        player->open (*last);
}

void HalcyraAudioProcessorEditor::setupLayoutChoice()
{
    // The Standalone is its own host; in a host, the host's bus layout is the layout.
    if (processorRef.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;

    if (const auto saved = settings.layout())
        processorRef.chooseOutputLayout (*saved);
    presetBar.currentLayout = [this]
    {
        return SimpleGainAudioProcessor::layoutFor (processorRef.getBusesLayout().getMainOutputChannelSet())
            .value_or (-1);
    };
    presetBar.onLayoutChosen = [this] (int kind)
    {
        if (!processorRef.chooseOutputLayout (kind))
            return;
        // A layout that cannot be remembered still applies to this session.
        settings.setLayout (kind);
        presetBar.fitPresetToLayout (kind, true);
        repaint();
    };
    presetBar.layoutButton.setVisible (true);

    // A first start shows the preset made for the layout, not the first in the list.
    if (!processorRef.hasRestoredState() && !processorRef.editHistory().canUndo())
        presetBar.fitPresetToLayout (presetBar.currentLayout(), false);
}

void HalcyraAudioProcessorEditor::chooseFileToPlay()
{
    auto* player = processorRef.filePlayer();
    if (player == nullptr)
        return;

    const auto last = player->file();
    fileChooser = std::make_unique<juce::FileChooser> ("Open a file to play", last.getParentDirectory(),
                                                       "*.wav;*.wave;*.aif;*.aiff;*.aifc;*.flac");
    fileChooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [safe = SafePointer<HalcyraAudioProcessorEditor> (this)] (const juce::FileChooser& chooser)
        {
            if (safe != nullptr && chooser.getResult() != juce::File())
                safe->openFile (chooser.getResult());
        });
}

void HalcyraAudioProcessorEditor::openFile (const juce::File& file)
{
    auto* player = processorRef.filePlayer();
    if (player == nullptr)
        return;

    player->open (file);
    // A file that cannot be remembered still plays.
    settings.setPlayerFile (file);
    if (playerBar != nullptr)
        playerBar->refresh();
}

bool HalcyraAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (processorRef.filePlayer() == nullptr)
        return false;
    for (const auto& path : files)
        if (juce::File (path).hasFileExtension ("wav;wave;aif;aiff;aifc;flac"))
            return true;
    return false;
}

void HalcyraAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    for (const auto& path : files)
        if (juce::File (path).hasFileExtension ("wav;wave;aif;aiff;aifc;flac"))
        {
            openFile (juce::File (path));
            return;
        }
}

void HalcyraAudioProcessorEditor::setupDisplayToggles()
{
    metersToggle.setToggleState (panner.showMeters, juce::dontSendNotification);
    metersToggle.setClickingTogglesState (true);
    metersToggle.onClick = [this]
    {
        panner.showMeters = metersToggle.getToggleState();
        panner.repaint();
    };
    goniometerToggle.setToggleState (panner.goniometer.enabled, juce::dontSendNotification);
    goniometerToggle.setClickingTogglesState (true);
    goniometerToggle.onClick = [this]
    {
        panner.goniometer.enabled = goniometerToggle.getToggleState();
        panner.repaint();
    };
    addAndMakeVisible (metersToggle);
    addAndMakeVisible (goniometerToggle);
    describeControl (metersToggle, "Meters", "Shows each speaker's level round its source. Space switches it.");
    describeControl (goniometerToggle, "Goniometer", "Shows the input's goniometer in the panner. Space switches it.");
}

bool HalcyraAudioProcessorEditor::isHeldByMouse (const juce::Component& c) const
{
    return c.isMouseButtonDown (true);
}

std::vector<juce::Component*> HalcyraAudioProcessorEditor::focusOrder()
{
    if (shortcutsPanel != nullptr)
        return { shortcutsPanel.get() };

    std::vector<juce::Component*> order {
        &presetBar.prevPresetButton, &presetBar.presetBox,     &presetBar.nextPresetButton,
        &presetBar.saveButton,       &presetBar.modeSwitch,    &presetBar.abSwitch,
        &presetBar.menuButton,       &controls.keepLRToggle,   &metersToggle,
        &goniometerToggle,           &controls.spreadSlider,   &controls.tiltSlider,
        &controls.heightSlider,      &controls.ambianceSlider, &controls.lfeGainSlider,
        &controls.lfeModeBox,        &controls.lfeFreqSlider,  &controls.outGainSlider,
    };
    if (presetBar.layoutButton.isVisible())
        order.insert (std::find (order.begin(), order.end(), &presetBar.modeSwitch), &presetBar.layoutButton);
    if (playerBar != nullptr)
        order.insert (order.end(), { &playerBar->openButton, &playerBar->playButton, &playerBar->loopButton,
                                     &playerBar->positionBar });
    for (const auto& handle : panner.sourceHandles())
        order.push_back (handle.get());
    return order;
}

std::unique_ptr<juce::ComponentTraverser> HalcyraAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<FocusOrder> ([this] { return focusOrder(); }, FocusOrder::Walk::keyboard);
}

std::unique_ptr<juce::ComponentTraverser> HalcyraAudioProcessorEditor::createFocusTraverser()
{
    return std::make_unique<FocusOrder> ([this] { return focusOrder(); }, FocusOrder::Walk::accessibility);
}

//==============================================================================
void HalcyraAudioProcessorEditor::showShortcuts()
{
    if (shortcutsPanel != nullptr)
        return;

    shortcutsPanel = std::make_unique<ShortcutsPanel>();
    shortcutsPanel->backdrop = glassLookAndFeel.blurredParent();

    // Closing is posted, since the panel asks from its own event handlers; only the panel that asked is closed.
    shortcutsPanel->onClose = [safe = SafePointer<HalcyraAudioProcessorEditor> (this),
                               panel = SafePointer<ShortcutsPanel> (shortcutsPanel.get())]
    {
        juce::MessageManager::callAsync (
            [safe, panel]
            {
                auto* editor = safe.getComponent();
                if (editor == nullptr || panel == nullptr || editor->shortcutsPanel.get() != panel.getComponent())
                    return;

                editor->removeChildComponent (editor->shortcutsPanel.get());
                editor->shortcutsPanel.reset();
                editor->repaint();
            });
    };

    addAndMakeVisible (*shortcutsPanel);
    resized(); // places the card over the whole design space, at the scale every child has
    shortcutsPanel->grabKeyboardFocus();
}

bool HalcyraAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    if (playerBar != nullptr && key == juce::KeyPress (juce::KeyPress::spaceKey))
    {
        playerBar->togglePlaying();
        return true;
    }

    const auto command = EditCommands::commandFor (key);
    if (command == EditCommands::Command::none)
        return false;

    // A command with nothing to do leaves the key to the host, whose own undo may want it.
    if (!EditCommands::perform (command, processorRef))
        return false;

    controls.syncInitialValues();
    presetBar.showLiveSet();
    return true;
}

void HalcyraAudioProcessorEditor::focusGained (FocusChangeType)
{
    // Keys go to an open card, also when it opened before the window could take focus.
    if (shortcutsPanel != nullptr)
        shortcutsPanel->grabKeyboardFocus();
}

//==============================================================================
bool HalcyraAudioProcessorEditor::pollParameters()
{
    const auto& params = processorRef.getParameters();
    bool changed = false;

    if (lastParamValues.size() != (size_t) params.size())
    {
        lastParamValues.assign ((size_t) params.size(), 0.0f);
        changed = true;
    }

    for (int i = 0; i < params.size(); ++i)
    {
        const float value = params[i]->getValue();
        if (value != lastParamValues[(size_t) i])
        {
            lastParamValues[(size_t) i] = value;
            changed = true;
        }
    }

    return changed;
}

void HalcyraAudioProcessorEditor::timerCallback()
{
    // A change skipped under the mouse is shown on the first tick after the mouse lets go.
    if (pollParameters() || controls.isSyncDeferred())
        controls.syncInitialValues();

    controls.refreshValueLabels();
    presetBar.showLiveSet(); // a host's restore may change it

    // The header names the host's output layout, which the host may change while the window is open.
    if (processorRef.getTotalNumOutputChannels() != paintedOutputs)
        repaint();

    const auto& names = speakerNames();
    for (int k = 0; k < kNumSpeakers; ++k)
        panner.setSourceLevel (names[(size_t) k], processorRef.speakerLevel (k));

    if (panner.goniometer.enabled)
        scopeTransfer.pull (panner.goniometer);

    if (playerBar != nullptr)
        playerBar->refresh();

    if (DirectionEnergy frame; panner.spectralView.isShown() && energyReader.read (frame))
        panner.spectralView.take (frame);

    panner.tick();
}

//==============================================================================
void HalcyraAudioProcessorEditor::paint (juce::Graphics& g)
{
    paintedOutputs = processorRef.getTotalNumOutputChannels();
    const EditorBackdrop::Look look { paintedOutputs, controls.lfeModeBox.getBounds(), designScale() };

    if (framesCached)
        frameCache.paint (g, backdrop, look, panner);
    else
        backdrop.paint (g, look);
}

void HalcyraAudioProcessorEditor::setFrameCaching (bool shouldCache)
{
    framesCached = shouldCache;
    frameCache.reset();
    panner.paintsUnderlay = !shouldCache;
    repaint();
}

float HalcyraAudioProcessorEditor::designScale() const noexcept
{
    return kScale * (float) sizePercent / (float) EditorSettings::kDefaultSize;
}

float HalcyraAudioProcessorEditor::designHeight() const noexcept
{
    return kDesignHeight + (playerBar != nullptr ? (float) PlayerBar::kHeight : 0.0f);
}

void HalcyraAudioProcessorEditor::showAtSize (int percent)
{
    if (!EditorSettings::isSize (percent))
        return;

    sizePercent = percent;
    const float size = (float) percent / (float) EditorSettings::kDefaultSize;
    glassLookAndFeel.setMenuSize (size);
    // Every listed size is a whole number of pixels.
    setSize (juce::roundToInt ((float) kWidth * size), juce::roundToInt (designHeight() * designScale()));
    resized();
    repaint();
}

void HalcyraAudioProcessorEditor::chooseSize (int percent)
{
    showAtSize (percent);
    // A size that cannot be remembered still applies to this window.
    settings.setSize (percent);
}

void HalcyraAudioProcessorEditor::resized()
{
    presetBar.layOut();
    panner.setBounds (8, 42, 724, 448);
    goniometerToggle.setBounds (590, 50, 134, 26);
    metersToggle.setBounds (goniometerToggle.getX() - 110, 50, 104, 26);
    controls.layOut();
    if (playerBar != nullptr)
        playerBar->setBounds (0, (int) kDesignHeight, (int) kDesignWidth, PlayerBar::kHeight);
    if (shortcutsPanel != nullptr)
        shortcutsPanel->setBounds (0, 0, (int) kDesignWidth, (int) kDesignHeight);

    for (auto* child : getChildren())
        child->setTransform (juce::AffineTransform::scale (designScale()));
}
} // namespace orvane

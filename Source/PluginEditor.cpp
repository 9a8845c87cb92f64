#include "PluginEditor.h"

#include "editor/BackgroundTexture.h"
#include "editor/CardRim.h"
#include "editor/ValueText.h"
#include "lookandfeel/BlurredCopy.h"
#include "lookandfeel/Fonts.h"
#include "lookandfeel/Theme.h"
#include "presets/FactoryPresets.h"
#include "processor/ParameterAccess.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kTimerMs = 16;
constexpr float kSliderTolerance = 0.0001f;
constexpr float kDesignWidth = 740.0f;
constexpr float kDesignHeight = 600.0f;

// Built once: the timer hands all twelve to the panner sixty times a second.
const juce::String kSpeakerNames[orvane::kNumSpeakers] = { "L",  "R",  "C",   "LFE", "Ls",  "Rs",
                                                           "Lrs", "Rrs", "Ltf", "Rtf", "Ltb", "Rtb" };

// Correlation slider degrees per unit of effective correlation; the panner's correlation runs the other way.
constexpr float kCorrelSliderDegrees = -180.0f;
constexpr float kWeightSpanDb = 70.0f;

float weightToDb (float w) { return kWeightSpanDb * w - kWeightSpanDb; }
float dbToWeight (float db) { return (db + kWeightSpanDb) / kWeightSpanDb; }

juce::Font boldFont (float height) { return orvane::mulish (height, juce::Font::bold); }
juce::Font plainFont (float height) { return orvane::mulish (height, juce::Font::plain); }
} // namespace

HalcyraAudioProcessorEditor::HalcyraAudioProcessorEditor (SimpleGainAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      presetDir (PresetLibrary::defaultFolder()),
      presetLibrary (presetDir),
      goniometerFeed (p)
{
    setLookAndFeel (&glassLookAndFeel);
    glassLookAndFeel.menuParent = this;

    setSize (kWidth, kHeight);
    setOpaque (true);

    setupPresetBar();
    addAndMakeVisible (panner);

    metersToggle.setToggleState (panner.showMeters, juce::dontSendNotification);
    metersToggle.setClickingTogglesState (true);
    metersToggle.onClick = [this]
    {
        panner.showMeters = metersToggle.getToggleState();
        panner.repaint();
    };
    goniometerToggle.setToggleState (panner.goniometerFeed, juce::dontSendNotification);
    goniometerToggle.setClickingTogglesState (true);
    goniometerToggle.onClick = [this]
    {
        panner.showGoniometer = panner.goniometerFeed = goniometerToggle.getToggleState();
        panner.repaint();
    };
    addAndMakeVisible (metersToggle);
    addAndMakeVisible (goniometerToggle);

    setupControls();
    panner.onDoubleClick = [this] (const juce::String& pairName) { resetPair (pairName); };
    setupPannerConnections();
    setupDoubleClickValues();

    syncInitialValues();
    refreshValueLabels();
    sendLookAndFeelChange();
    resized();
    startTimer (kTimerMs);

    if (juce::SystemStats::getEnvironmentVariable ("ORVANE_SNAP_SHORTCUTS", {}).isNotEmpty())
        showShortcuts();
}

HalcyraAudioProcessorEditor::~HalcyraAudioProcessorEditor()
{
    stopTimer();
    // A dialog still open is dismissed with the window; its callback then finds the editor gone.
    saveDialog.reset();
    setLookAndFeel (nullptr);
}

//==============================================================================
void HalcyraAudioProcessorEditor::setupControls()
{
    setupSlider (spreadSlider, -90.0, 90.0, 0.0, juce::CharPointer_UTF8 ("\xc2\xb0"), 1, 26.0f, juce::Justification::centredRight);
    spreadSlider.onValueChange = [this]
    {
        processorRef.setJuceParam ("ui_spread", (float) spreadSlider.getValue());
        syncInitialValues();
    };

    setupSlider (tiltSlider, -1.0, 1.0, 0.0, {}, 2, 26.0f, juce::Justification::centredRight);
    tiltSlider.onValueChange = [this]
    {
        processorRef.setJuceParam ("ui_tilt", (float) tiltSlider.getValue());
        syncInitialValues();
    };

    keepLRToggle.setClickingTogglesState (true);
    keepLRToggle.onClick = [this] { processorRef.setJuceParam ("keep_LR", keepLRToggle.getToggleState() ? 1.0f : 0.0f); };
    addAndMakeVisible (keepLRToggle);

    for (auto* row : { &rowLR, &rowLsRs, &rowLrsRrs, &rowLtfRtf, &rowLtbRtb })
        setupPairRow (*row);

    setupSlider (weightCSlider, -70.0, 0.0, -20.0, " dB", 0, 21.0f, juce::Justification::centredLeft);
    setupSlider (ambianceSlider, -1.0, 1.0, 0.0, {}, 2, 26.0f, juce::Justification::centredRight);

    setupSlider (heightSlider, -70.0, 0.0, 0.0, " dB", 0, 26.0f, juce::Justification::centredRight);
    heightSlider.onValueChange = [this] { processorRef.setJuceParam ("height_level", (float) heightSlider.getValue()); };

    lfeModeBox.addItem ("Reduced + Sub", 1);
    lfeModeBox.addItem ("Full No Sub", 2);
    lfeModeBox.addItem ("Full + Sub", 3);
    lfeModeBox.setSelectedId (1, juce::dontSendNotification);
    lfeModeBox.onChange = [this]
    {
        constexpr int kHighestMode = 2;
        const int mode = juce::jmin (juce::jmax (lfeModeBox.getSelectedId(), 1) - 1, kHighestMode);
        processorRef.setJuceParam ("lfe_mode", (float) mode);
    };
    addAndMakeVisible (lfeModeBox);

    setupSlider (lfeGainSlider, -70.0, 10.0, -10.0, " dB", 0, 21.0f, juce::Justification::centredLeft);
    setupSlider (lfeFreqSlider, 40.0, 140.0, 80.0, " Hz", 0, 11.5f, juce::Justification::centredRight);

    setupSlider (outGainSlider, -24.0, 6.0, 0.0, " dB", 1, 19.0f, juce::Justification::centredLeft);
    outGainSlider.getProperties().set ("fillFrom", 0.0);
    outGainSlider.onValueChange = [this] { processorRef.setJuceParam ("out_gain", (float) outGainSlider.getValue()); };

    const std::pair<juce::Slider*, int> visible[] = { { &spreadSlider, 1 },  { &tiltSlider, 2 },    { &heightSlider, 1 },
                                                      { &ambianceSlider, 2 }, { &lfeGainSlider, 1 }, { &lfeFreqSlider, 0 },
                                                      { &outGainSlider, 1 } };
    for (auto [slider, decimals] : visible)
    {
        installValueText (*slider, decimals, slider->getTextValueSuffix());
        auto* label = labelOf (*slider);
        label->setFont (boldFont (19.0f));
        label->setJustificationType (juce::Justification::centredLeft);
    }
    heightSlider.setRange (-70.0, 0.0, 0.1);
    lfeGainSlider.setRange (-70.0, 10.0, 0.1);
    lfeGainSlider.getProperties().set ("fillFrom", -70.0);

    pairControls = { { "L/R", &rowLR.correlSlider, 0, &rowLR.weightSlider, 0 },
                     { "C", nullptr, -1, &weightCSlider, 1 },
                     { "Ls/Rs", &rowLsRs.correlSlider, 1, &rowLsRs.weightSlider, 2 },
                     { "Lrs/Rrs", &rowLrsRrs.correlSlider, 2, &rowLrsRrs.weightSlider, 3 },
                     { "Ltf/Rtf", &rowLtfRtf.correlSlider, 3, &rowLtfRtf.weightSlider, 4 },
                     { "Ltb/Rtb", &rowLtbRtb.correlSlider, 4, &rowLtbRtb.weightSlider, 5 } };

    const juce::Colour pairColours[] = { r4::lr, r4::c, r4::lsRs, r4::lrsRrs, r4::ltfRtf, r4::ltbRtb };
    for (size_t i = 0; i < pairControls.size(); ++i)
    {
        for (auto* slider : { pairControls[i].correlSlider, pairControls[i].weightSlider })
        {
            if (slider == nullptr)
                continue;

            slider->setVisible (false);
            labelOf (*slider)->setVisible (false);
            slider->setColour (juce::Slider::trackColourId, pairColours[i]);
        }
    }

    for (auto* slider : { &spreadSlider, &tiltSlider })
        slider->setColour (juce::Slider::trackColourId, r4::lr);
    for (auto* slider : { &heightSlider, &ambianceSlider })
        slider->setColour (juce::Slider::trackColourId, r4::ltfRtf);
    for (auto* slider : { &lfeGainSlider, &lfeFreqSlider })
        slider->setColour (juce::Slider::trackColourId, r4::lfe);
    outGainSlider.setColour (juce::Slider::trackColourId, orvane::darkTheme.text);
}

void HalcyraAudioProcessorEditor::setupSlider (juce::Slider& slider, double min, double max, double initial,
                                               const juce::String& suffix, int decimals, float labelFontSize,
                                               juce::Justification labelJustification)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (min, max, decimals == 0 ? 1.0 : decimals == 1 ? 0.1 : 0.01);
    slider.setValue (initial, juce::dontSendNotification);
    slider.setTextValueSuffix (suffix);
    slider.setNumDecimalPlacesToDisplay (decimals);
    addAndMakeVisible (slider);

    auto label = std::make_unique<juce::Label>();
    label->setFont (boldFont (labelFontSize));
    label->setJustificationType (labelJustification);
    label->setBorderSize ({});
    label->setMinimumHorizontalScale (0.7f);
    label->setEditable (false, true, false);

    label->onTextChange = [&slider, raw = label.get()]
    {
        slider.setValue (slider.getValueFromText (raw->getText()), juce::sendNotificationSync);
    };

    addAndMakeVisible (*label);
    valueLabels.push_back ({ &slider, std::move (label) });
}

void HalcyraAudioProcessorEditor::installValueText (juce::Slider& slider, int decimals, const juce::String& suffix)
{
    slider.setTextValueSuffix ({});
    slider.textFromValueFunction = [decimals, suffix] (double v) { return orvane::ValueText::format (v, decimals, suffix); };
    slider.valueFromTextFunction = [] (const juce::String& text) { return orvane::ValueText::parse (text); };
}

void HalcyraAudioProcessorEditor::setupPairRow (SpeakerPairRow& row)
{
    setupSlider (row.weightSlider, -70.0, 0.0, -20.0, " dB", 0, 21.0f, juce::Justification::centredLeft);
    setupSlider (row.correlSlider, -180.0, 0.0, -90.0, juce::CharPointer_UTF8 ("\xc2\xb0"), 0, 11.5f,
                 juce::Justification::centredRight);
}

void HalcyraAudioProcessorEditor::setupPannerConnections()
{
    // Panner reports move the hidden sliders silently, so their own callbacks never echo a drag.
    panner.onCorrelationChanged = [this] (const juce::String& name, float c)
    {
        const auto* pair = findPair (name);
        if (pair == nullptr || pair->correlSlider == nullptr)
            return;

        pair->correlSlider->setValue (kCorrelSliderDegrees * (1.0f - c), juce::dontSendNotification);
        processorRef.setEffectiveCorrelation (pair->correlIndex, 1.0f - c);
    };

    panner.onWeightChanged = [this] (const juce::String& name, float w)
    {
        const auto* pair = findPair (name);
        if (pair == nullptr)
            return;

        pair->weightSlider->setValue (std::round (weightToDb (w)), juce::dontSendNotification);
        processorRef.setEffectiveWeight (pair->weightIndex, w);
    };

    for (const auto& pair : pairControls)
    {
        const juce::String name (pair.name);

        if (auto* slider = pair.correlSlider)
            slider->onValueChange = [this, slider, name, index = pair.correlIndex]
            {
                const float k = (float) slider->getValue() / kCorrelSliderDegrees;
                panner.setCorrelation (name, 1.0f - k);
                processorRef.setEffectiveCorrelation (index, k);
            };

        auto* slider = pair.weightSlider;
        slider->onValueChange = [this, slider, name, index = pair.weightIndex]
        {
            const float w = dbToWeight ((float) slider->getValue());
            panner.setWeight (name, w);
            processorRef.setEffectiveWeight (index, w);
        };
    }

    lfeFreqSlider.onValueChange = [this] { processorRef.setJuceParam ("lfe_freq", (float) lfeFreqSlider.getValue()); };
    lfeGainSlider.onValueChange = [this] { processorRef.setJuceParam ("lfe_gain", (float) lfeGainSlider.getValue()); };
    ambianceSlider.onValueChange = [this]
    {
        processorRef.setJuceParam ("ambiance", ((float) ambianceSlider.getValue() + 1.0f) * 0.5f);
    };
}

void HalcyraAudioProcessorEditor::setupDoubleClickValues()
{
    const auto defaultOf = [this] (const char* id) { return (double) parameterDefault (id); };
    const auto resetTo = [] (juce::Slider& slider, double value)
    {
        slider.setDoubleClickReturnValue (true, value, juce::ModifierKeys::altModifier);
    };

    resetTo (spreadSlider, defaultOf ("ui_spread"));
    resetTo (tiltSlider, defaultOf ("ui_tilt"));
    resetTo (heightSlider, defaultOf ("height_level"));
    resetTo (ambianceSlider, 2.0 * defaultOf ("ambiance") - 1.0);
    resetTo (lfeGainSlider, defaultOf ("lfe_gain"));
    resetTo (lfeFreqSlider, defaultOf ("lfe_freq"));
    resetTo (outGainSlider, defaultOf ("out_gain"));

    for (const auto& pair : pairControls)
    {
        if (pair.correlSlider != nullptr)
            resetTo (*pair.correlSlider, kCorrelSliderDegrees * defaultOf (orvane::kCorrelIds[pair.correlIndex]));
        resetTo (*pair.weightSlider, defaultOf (orvane::kWeightIds[pair.weightIndex]));
    }
}

//==============================================================================
bool HalcyraAudioProcessorEditor::isHeldByMouse (const juce::Component& c) const
{
    return c.isMouseButtonDown (true);
}

void HalcyraAudioProcessorEditor::updateSlider (juce::Slider& slider, double target, bool& deferred) const
{
    if (std::abs (slider.getValue() - target) <= kSliderTolerance)
        return;

    if (isHeldByMouse (slider))
        deferred = true;
    else
        slider.setValue (target, juce::dontSendNotification);
}

float HalcyraAudioProcessorEditor::parameterValue (const char* id) const
{
    return orvane::ParameterAccess::get (processorRef, id);
}

float HalcyraAudioProcessorEditor::parameterDefault (const char* id) const
{
    return orvane::ParameterAccess::defaultOf (processorRef, id);
}

void HalcyraAudioProcessorEditor::syncInitialValues()
{
    using namespace orvane;

    const bool pannerBusy = isHeldByMouse (panner);
    bool deferred = pannerBusy;

    PairValues base;
    for (int i = 0; i < kNumCorrelations; ++i)
        base.correl[i] = processorRef.getJuceParam (kCorrelIds[i]);
    for (int j = 0; j < kNumWeights; ++j)
        base.weight[j] = processorRef.getJuceParam (kWeightIds[j]);

    const auto effective = SimpleGainAudioProcessor::applyMacros (base, processorRef.getJuceParam ("ui_spread"),
                                                                  processorRef.getJuceParam ("ui_tilt"));

    for (const auto& pair : pairControls)
    {
        if (pair.correlSlider == nullptr)
            continue;

        const float k = effective.correl[pair.correlIndex];
        updateSlider (*pair.correlSlider, (double) (kCorrelSliderDegrees * k), deferred);
        if (! pannerBusy)
            panner.setCorrelation (pair.name, 1.0f - k);
    }

    for (const auto& pair : pairControls)
    {
        const float db = effective.weight[pair.weightIndex];
        updateSlider (*pair.weightSlider, (double) db, deferred);
        if (! pannerBusy)
            panner.setWeight (pair.name, dbToWeight (db));
    }

    lfeModeBox.setSelectedId ((int) std::lroundf (parameterValue ("lfe_mode")) + 1, juce::dontSendNotification);
    updateSlider (lfeFreqSlider, parameterValue ("lfe_freq"), deferred);
    updateSlider (lfeGainSlider, parameterValue ("lfe_gain"), deferred);
    keepLRToggle.setToggleState (parameterValue ("keep_LR") > 0.5f, juce::dontSendNotification);
    updateSlider (ambianceSlider, 2.0 * parameterValue ("ambiance") - 1.0, deferred);
    updateSlider (heightSlider, parameterValue ("height_level"), deferred);
    updateSlider (spreadSlider, parameterValue ("ui_spread"), deferred);
    updateSlider (tiltSlider, parameterValue ("ui_tilt"), deferred);
    updateSlider (outGainSlider, parameterValue ("out_gain"), deferred);

    syncDeferred = deferred;
}

void HalcyraAudioProcessorEditor::refreshValueLabels()
{
    for (auto& [slider, label] : valueLabels)
    {
        if (label->isBeingEdited())
            continue;

        const auto text = slider->getTextFromValue (slider->getValue());
        if (text != label->getText())
            label->setText (text, juce::dontSendNotification);
    }
}

juce::Label* HalcyraAudioProcessorEditor::labelOf (const juce::Slider& slider) const
{
    for (const auto& entry : valueLabels)
        if (entry.slider == &slider)
            return entry.label.get();

    return nullptr;
}

const HalcyraAudioProcessorEditor::PairControls* HalcyraAudioProcessorEditor::findPair (const juce::String& name) const
{
    for (const auto& pair : pairControls)
        if (name == pair.name)
            return &pair;

    return nullptr;
}

//==============================================================================
void HalcyraAudioProcessorEditor::setupPresetBar()
{
    // The folder is made by the first save, not here: the framework's LV2 build step and
    // plug-in scanners open the editor, and must not leave folders in the user's home.
    presetBox.setTextWhenNothingSelected ("Preset...");
    presetBox.onChange = [this] { loadSelectedPreset(); };
    loadPresetList();
    prevPresetButton.onClick = [this] { stepPreset (-1); };
    nextPresetButton.onClick = [this] { stepPreset (1); };
    addAndMakeVisible (presetBox);
    addAndMakeVisible (prevPresetButton);
    addAndMakeVisible (nextPresetButton);

    saveButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    saveButton.onClick = [this] { saveCurrentPreset(); };
    addAndMakeVisible (saveButton);

    menuButton.fillColour = juce::Colours::white.withAlpha ((juce::uint8) 0x0f);
    menuButton.dotColour = orvane::darkTheme.text;
    menuButton.outlineColour = juce::Colours::transparentBlack;
    menuButton.onClick = [this]
    {
        glassLookAndFeel.captureBackdrop();
        const auto options = juce::PopupMenu::Options()
                                 .withTargetComponent (&menuButton)
                                 .withParentComponent (this)
                                 .withDeletionCheck (*this);
        makePresetMenu().showMenuAsync (options, [safe = SafePointer<HalcyraAudioProcessorEditor> (this)] (int id)
        {
            if (auto* editor = safe.getComponent())
                editor->presetMenuChosen (id);
        });
    };
    addAndMakeVisible (menuButton);
}

void HalcyraAudioProcessorEditor::loadPresetList()
{
    constexpr float kMatchTolerance = 0.001f;

    presetBox.clear (juce::dontSendNotification);
    presetBox.addSectionHeading ("Factory");

    for (int i = 0; i < orvane::kNumFactoryPresets; ++i)
        presetBox.addItem (orvane::kFactoryPresets[i].name, kFirstFactoryId + i);

    for (int i = 0; i < orvane::kNumFactoryPresets; ++i)
    {
        const auto& values = orvane::kFactoryPresets[i].values;
        const bool matches = std::all_of (std::begin (values), std::end (values), [this] (const orvane::PresetValue& v)
                                          { return std::abs (processorRef.getJuceParam (v.id) - v.value) <= kMatchTolerance; });
        if (matches)
        {
            presetBox.setSelectedId (kFirstFactoryId + i, juce::dontSendNotification);
            break;
        }
    }

    listedPresets = presetLibrary.list();
    if (listedPresets.empty())
        return;

    presetBox.addSeparator();
    presetBox.addSectionHeading ("User");
    for (size_t i = 0; i < listedPresets.size(); ++i)
        presetBox.addItem (listedPresets[i].getFileNameWithoutExtension(), (int) i + 1);
}

void HalcyraAudioProcessorEditor::loadSelectedPreset()
{
    const int id = presetBox.getSelectedId();

    // A user preset is the file listed under its ID, never a path made from the item's text.
    if (id >= 1 && id <= (int) listedPresets.size())
    {
        juce::MemoryBlock state;
        if (presetLibrary.load (listedPresets[(size_t) id - 1], state))
        {
            processorRef.setStateInformation (state.getData(), (int) state.getSize());
            syncInitialValues();
        }
    }
    else if (id >= kFirstFactoryId && id < kFirstFactoryId + orvane::kNumFactoryPresets)
    {
        orvane::applyFactoryPreset (orvane::kFactoryPresets[id - kFirstFactoryId], processorRef);
        syncInitialValues();
    }
}

void HalcyraAudioProcessorEditor::stepPreset (int direction)
{
    const int n = presetBox.getNumItems();
    if (n == 0)
        return;

    const int current = presetBox.getSelectedItemIndex();
    const int next = current < 0 ? (direction < 0 ? n - 1 : 0) : (n + current + direction) % n;
    presetBox.setSelectedId (presetBox.getItemId (next), juce::sendNotificationSync);
}

void HalcyraAudioProcessorEditor::saveCurrentPreset()
{
    if (saveDialog != nullptr)
    {
        saveDialog->toFront (true);
        return;
    }

    saveDialog = std::make_unique<juce::AlertWindow> ("Save Preset", "Enter preset name:", juce::MessageBoxIconType::QuestionIcon, this);
    saveDialog->addTextEditor ("name", "My Preset", "Name:");
    saveDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    saveDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    awaitSaveDialog();
}

void HalcyraAudioProcessorEditor::awaitSaveDialog()
{
    // The result comes after the click handler has returned, possibly after the window has closed.
    saveDialog->enterModalState (true, juce::ModalCallbackFunction::create ([safe = SafePointer<HalcyraAudioProcessorEditor> (this)] (int result)
    {
        if (auto* editor = safe.getComponent())
            editor->saveDialogClosed (result);
    }), false);
}

void HalcyraAudioProcessorEditor::saveDialogClosed (int result)
{
    if (saveDialog == nullptr)
        return;

    if (result != 1)
    {
        saveDialog.reset();
        return;
    }

    juce::MemoryBlock state;
    processorRef.getStateInformation (state);
    const auto saved = presetLibrary.save (saveDialog->getTextEditorContents ("name"), state);

    // A name or a write that fails keeps the dialog open and says why, so nothing typed is lost.
    if (saved.failed())
    {
        saveDialog->setMessage (saved.getErrorMessage());
        awaitSaveDialog();
        return;
    }

    saveDialog.reset();
    loadPresetList();
}

juce::PopupMenu HalcyraAudioProcessorEditor::makePresetMenu()
{
    const int id = presetBox.getSelectedId();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&glassLookAndFeel);
    menu.addItem (kShortcutsMenuId, juce::CharPointer_UTF8 ("Shortcuts\xe2\x80\xa6"));
    menu.addSeparator();
    menu.addItem (kDeleteMenuId, "Delete preset", id >= 1 && id <= PresetLibrary::kMaxListed);
    return menu;
}

void HalcyraAudioProcessorEditor::presetMenuChosen (int itemId)
{
    if (itemId == kShortcutsMenuId)
    {
        showShortcuts();
        return;
    }

    const int id = presetBox.getSelectedId();
    if (itemId == kDeleteMenuId && id >= 1 && id <= (int) listedPresets.size())
    {
        presetLibrary.remove (listedPresets[(size_t) id - 1]);
        loadPresetList();
    }
}

void HalcyraAudioProcessorEditor::resetPair (const juce::String& pairName)
{
    constexpr float kOffDb = -69.5f;
    constexpr float kAudibleDb = -12.0f;

    const int selected = presetBox.getSelectedId();
    const auto* preset = selected >= kFirstFactoryId && selected < kFirstFactoryId + orvane::kNumFactoryPresets
                           ? &orvane::kFactoryPresets[selected - kFirstFactoryId]
                           : nullptr;

    if (const auto* pair = findPair (pairName))
    {
        const char* ids[] = { pair->correlIndex >= 0 ? orvane::kCorrelIds[pair->correlIndex] : nullptr,
                              orvane::kWeightIds[pair->weightIndex] };

        for (const char* id : ids)
        {
            if (id == nullptr)
                continue;

            float value = parameterDefault (id);

            if (preset != nullptr)
                for (const auto& v : preset->values)
                    if (std::strcmp (v.id, id) == 0)
                        value = v.value;

            // A pair whose preset or default is off comes back audible.
            if (juce::String (id).startsWith ("weight") && value <= kOffDb)
                value = kAudibleDb;

            processorRef.setJuceParam (id, value);
        }
    }

    syncInitialValues();
}

//==============================================================================
void HalcyraAudioProcessorEditor::showShortcuts()
{
    constexpr int kBlurRadius = 9;

    if (shortcutsPanel != nullptr)
        return;

    shortcutsPanel = std::make_unique<ShortcutsPanel>();
    shortcutsPanel->backdrop = orvane::blurredCopy (createComponentSnapshot (getLocalBounds()), kBlurRadius);

    // Closing is posted, since the panel asks from its own event handlers; only the panel that asked is closed.
    shortcutsPanel->onClose = [safe = SafePointer<HalcyraAudioProcessorEditor> (this),
                               panel = SafePointer<ShortcutsPanel> (shortcutsPanel.get())]
    {
        juce::MessageManager::callAsync ([safe, panel]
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
    resized();  // places the card over the whole design space, at the scale every child has
    shortcutsPanel->grabKeyboardFocus();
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
    if (pollParameters() || syncDeferred)
        syncInitialValues();

    refreshValueLabels();

    // The header names the host's output layout, which the host may change while the window is open.
    if (processorRef.getTotalNumOutputChannels() != cachedChannels && backgroundCache.isValid())
        repaint();

    for (int k = 0; k < orvane::kNumSpeakers; ++k)
        panner.setSourceLevel (kSpeakerNames[k], processorRef.speakerLevels[k].load());

    if (panner.goniometerFeed)
        goniometerFeed.pull (panner);
}

//==============================================================================
juce::String HalcyraAudioProcessorEditor::layoutName (int numOutputChannels)
{
    switch (numOutputChannels)
    {
        case 2:  return "Stereo";
        case 6:  return "5.1";
        case 8:  return "7.1";
        case 10: return "7.1.2";
        case 12: return "7.1.4";
        default: return juce::String (numOutputChannels) + " ch";
    }
}

void HalcyraAudioProcessorEditor::drawLayoutCaption (juce::Graphics& g) const
{
    // "Stereo → 7.1.4": Mulish has no arrow glyph, so the arrow is drawn.
    constexpr float kLeft = 470.0f, kWidth = 100.0f, kHeight = 40.0f, kArrowWidth = 9.0f, kHead = 3.0f, kGap = 3.0f;
    const auto font = plainFont (12.0f);
    const juce::String input ("Stereo ");
    const float arrowX = kLeft + font.getStringWidthFloat (input) + kGap;
    const float midY = kHeight * 0.5f;

    g.setColour (orvane::darkTheme.muted);
    g.setFont (font);
    g.drawText (input, juce::Rectangle<float> (kLeft, 0.0f, kWidth, kHeight), juce::Justification::centredLeft, true);

    juce::Path arrow;
    arrow.startNewSubPath (arrowX, midY);
    arrow.lineTo (arrowX + kArrowWidth, midY);
    arrow.startNewSubPath (arrowX + kArrowWidth - kHead, midY - kHead);
    arrow.lineTo (arrowX + kArrowWidth, midY);
    arrow.lineTo (arrowX + kArrowWidth - kHead, midY + kHead);
    g.strokePath (arrow, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const float nameX = arrowX + kArrowWidth + kGap + font.getStringWidthFloat (" ");
    g.drawText (layoutName (processorRef.getTotalNumOutputChannels()),
                juce::Rectangle<float> (nameX, 0.0f, kLeft + kWidth - nameX, kHeight), juce::Justification::centredLeft, true);
}

void HalcyraAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Everything here is still between layout changes, while the panner above it repaints
    // sixty times a second; one opaque copy per frame keeps that cheap.
    const int channels = processorRef.getTotalNumOutputChannels();
    if (! backgroundCache.isValid() || channels != cachedChannels)
    {
        backgroundCache = juce::Image (juce::Image::RGB, kWidth, kHeight, false);
        juce::Graphics cache (backgroundCache);
        paintBackground (cache);
        cachedChannels = channels;
    }

    g.drawImageAt (backgroundCache, 0, 0);
}

void HalcyraAudioProcessorEditor::paintBackground (juce::Graphics& g) const
{
    const auto& theme = orvane::darkTheme;
    g.fillAll (theme.bg);
    g.addTransform (juce::AffineTransform::scale (kScale));
    g.drawImageAt (orvane::makeBackgroundTexture(), 0, 0);

    g.setColour (juce::Colours::white);
    g.setFont (boldFont (15.0f));
    g.drawText ("Orvane Upmix", juce::Rectangle<float> (14, 0, 90, 40), juce::Justification::centredLeft, true);

    drawLayoutCaption (g);

    drawCard (g, 40.0f, 452.0f);
    drawCard (g, 498.0f, 96.0f);

    g.setColour (theme.muted);
    g.setFont (plainFont (11.5f));
    const auto box = lfeModeBox.getBounds().toFloat();
    g.drawText ("LFE", juce::Rectangle<float> (box.getX() - 34.0f, box.getY(), 28.0f, box.getHeight()),
                juce::Justification::centredRight, true);

    const auto caption = [&g] (const char* text, float x)
    {
        g.drawText (text, juce::Rectangle<float> (x, 510.0f, 85.0f, 20.0f), juce::Justification::centredLeft, true);
    };
    g.setColour (juce::Colours::white);
    g.setFont (boldFont (12.5f));
    caption ("Divergence", 24.0f);
    caption ("Tilt", 125.0f);
    caption ("Height", 226.0f);
    caption ("Ambiance", 327.0f);
    g.setColour (r4::lfe);
    g.fillEllipse (428.0f, 516.0f, 8.0f, 8.0f);
    g.setColour (juce::Colours::white);
    caption ("LFE", 442.0f);
    caption ("Cutoff", 529.0f);
    caption ("Output", 630.0f);

    g.setColour (juce::Colour (0x0fffffff));
    g.fillRect (juce::Rectangle<float> (420.0f, 514.0f, 1.0f, 64.0f));
    g.fillRect (juce::Rectangle<float> (622.0f, 514.0f, 1.0f, 64.0f));
}

void HalcyraAudioProcessorEditor::drawCard (juce::Graphics& g, float top, float height) const
{
    constexpr float kLeft = 6.0f;
    constexpr float kCardWidth = kDesignWidth - 2.0f * kLeft;
    constexpr float kCorner = 14.0f;

    const juce::Rectangle<float> card (kLeft, top, kCardWidth, height);
    g.setColour (juce::Colour (0x9e26262a));
    g.fillRoundedRectangle (card, kCorner);
    orvane::drawCardRim (g, card, kCorner);
}

void HalcyraAudioProcessorEditor::resized()
{
    if (valueLabels.empty())
        return;

    prevPresetButton.setBounds (102, 8, 20, 24);
    presetBox.setBounds (126, 8, 182, 24);
    nextPresetButton.setBounds (312, 8, 20, 24);
    saveButton.setBounds (340, 8, 56, 24);
    menuButton.setBounds (702, 6, 28, 28);
    panner.setBounds (8, 42, 724, 448);
    keepLRToggle.setBounds (16, 50, 112, 26);
    goniometerToggle.setBounds (590, 50, 134, 26);
    metersToggle.setBounds (goniometerToggle.getX() - 110, 50, 104, 26);
    lfeModeBox.setBounds (570, 456, 150, 24);
    if (shortcutsPanel != nullptr)
        shortcutsPanel->setBounds (0, 0, (int) kDesignWidth, (int) kDesignHeight);

    constexpr int kFirstColumn = 24;
    constexpr int kColumnStep = 101;
    juce::Slider* strip[] = { &spreadSlider, &tiltSlider, &heightSlider, &ambianceSlider,
                              &lfeGainSlider, &lfeFreqSlider, &outGainSlider };

    for (int i = 0; i < (int) std::size (strip); ++i)
    {
        const int x = kFirstColumn + kColumnStep * i;
        labelOf (*strip[i])->setBounds (x, 533, 93, 24);
        strip[i]->setBounds (x, 560, 85, 22);
    }

    for (auto* child : getChildren())
        child->setTransform (juce::AffineTransform::scale (kScale));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "binaural/HeadphoneMonitor.h"
#include "player/FilePlayer.h"
#include "processor/ABCompare.h"
#include "processor/ChangeGestures.h"
#include "processor/ChannelRouting.h"
#include "processor/DirectionEnergyFeed.h"
#include "processor/EditHistory.h"
#include "processor/LatencyFollower.h"
#include "processor/PairValues.h"
#include "processor/ParameterTable.h"
#include "processor/PresetChoice.h"
#include "processor/RestoreFence.h"
#include "processor/ScopeRing.h"
#include "processor/SpeakerLayout.h"
#include "processor/UpmixPaths.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <optional>
#include <vector>

namespace orvane
{
/** The plug-in instance a host creates: its parameters, the stereo-to-surround
    routing, the matrix and spectral upmixes and the state the host saves. It also publishes
    per-speaker peak levels and a decimated input ring for the editor. */
class SimpleGainAudioProcessor : public juce::AudioProcessor
{
public:
    using PairValues = orvane::PairValues;

    SimpleGainAudioProcessor();
    ~SimpleGainAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;

    /** Both silence what they hold: the next block of silence is silence. */
    void releaseResources() override;
    void reset() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** The whole state, both sets of the A/B comparison with it. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** A host's restore, from any thread: both sets, and the edit history starts afresh; it wins over
        an undo or an A/B switch under way. A block that is no state changes nothing. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The live settings alone, as a user preset holds them. */
    void getLiveSettings (juce::MemoryBlock& destData);

    /** Loads a preset into the live set; the waiting set and the edit history stay. False if it is no state. */
    bool loadLiveSettings (const void* data, int sizeInBytes);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static std::optional<int> layoutFor (const juce::AudioChannelSet& set);
    void updateRouting();

    static PairValues applyMacros (const PairValues& base, float spread, float tilt) noexcept;
    void setEffectiveCorrelation (int pair, float effective);
    void setEffectiveWeight (int pair, float normalisedEffective);
    void setJuceParam (const char* id, float value);
    float getJuceParam (const char* id) const;

    /** The host change gestures around the editor's writes; a state restore closes them. */
    ChangeGestures& changeGestures() noexcept { return gestures; }

    /** The user's undo steps, kept as long as the processor. */
    EditHistory& editHistory() noexcept { return history; }

    /** The two sets of settings the user compares. */
    ABCompare& abCompare() noexcept { return compare; }

    /** The preset the live settings came from. */
    PresetChoice& presetChoice() noexcept { return choice; }

    /** Where the input is read and each speaker written, as last routed. */
    const Routing& routing() const noexcept { return route; }

    /** A speaker's decaying linear peak level, for the meters. */
    float speakerLevel (int speaker) const noexcept { return speakerLevels[speaker].load (std::memory_order_relaxed); }

    /** The Standalone's headphone preview; null in the plug-ins, where monitoring is the host's. */
    HeadphoneMonitor* headphoneMonitor() noexcept { return headphones.get(); }

    /** The Standalone's file player, whose track is the input while it plays; null in the plug-ins. */
    FilePlayer* filePlayer() noexcept { return player.get(); }

    /** The Standalone's layout choice, on the message thread: the output bus becomes the layout's,
        kept when the framework's player negotiates the buses again for a device. The framework
        hands the processor the device's channels whatever the layout, so only the Standalone,
        which is its own host, may choose; false for a kind that is none. */
    bool chooseOutputLayout (int layoutKind);

    /** Whether a saved state has been restored, as the Standalone does from its last session. */
    bool hasRestoredState() const noexcept { return stateRestored.load(); }

    /** The goniometer's input points, written by the audio thread. */
    ScopeRing& scopeRing() noexcept { return scope; }

    /** The spectral path's latest frame of direct and ambient energy, written by the audio thread. */
    const DirectionEnergyFeed& directionEnergy() const noexcept { return energyFeed; }

    juce::AudioProcessorValueTreeState parameters;

private:
    friend struct ProcessorInternals; // the tests' view of the engine and the gain glide

    float read (int parameter) const noexcept;
    float outputGainTarget() const noexcept;
    PairValues readBasePairValues() const noexcept;
    void refreshEngineInputs (bool onlyIfChanged) noexcept;
    void applyOutputGain (int numSamples) noexcept;
    void publishAndCopyOut (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    UpmixPaths paths;
    Routing route;

    std::vector<std::vector<float>> speakerBuffers;
    std::vector<float> inputLeft, inputRight;

    const std::atomic<float>* rawValues[kNumParameters] {}; // in the order of kParameters
    float outputGainCurrent = 1.0f;
    bool anyBlockProcessed = false;

    std::atomic<float> speakerLevels[kNumSpeakers];
    std::unique_ptr<HeadphoneMonitor> headphones;
    std::unique_ptr<FilePlayer> player;
    std::optional<int> chosenLayout; // the Standalone's; message thread, and prepareToPlay with the audio stopped
    std::atomic<bool> stateRestored { false };
    ScopeRing scope;
    DirectionEnergyFeed energyFeed;
    std::uint32_t publishedFrames = 0;
    ChangeGestures gestures { *this };
    RestoreFence fence;
    PresetChoice choice;
    EditHistory history { *this, gestures, fence, choice };
    ABCompare compare { *this, history, fence, choice };
    LatencyFollower latency { *this, *parameters.getParameter ("upmix_mode"), paths };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleGainAudioProcessor)
};
} // namespace orvane

#pragma once

#include "processor/PairValues.h"
#include "processor/ParameterTable.h"
#include "processor/SpeakerLayout.h"
#include "processor/UpmixEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

/** The plug-in instance a host creates: twenty parameters, the stereo-to-surround
    routing, the upmix engine and the state the host saves. It also publishes
    per-speaker peak levels and a decimated input ring for the editor. */
class SimpleGainAudioProcessor : public juce::AudioProcessor
{
public:
    using PairValues = orvane::PairValues;

    SimpleGainAudioProcessor();
    ~SimpleGainAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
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

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static std::optional<int> layoutFor (const juce::AudioChannelSet& set);
    void updateRouting();

    static PairValues applyMacros (const PairValues& base, float spread, float tilt) noexcept;
    void setEffectiveCorrelation (int pair, float effective);
    void setEffectiveWeight (int pair, float normalisedEffective);
    void setJuceParam (const char* id, float value);
    float getJuceParam (const char* id) const;

    /** Rewrites an old state's effective pair values as base values, in place. */
    static void migrateEffectiveToBase (juce::XmlElement& root);

    static constexpr int kScopeSize = 2048;

    juce::AudioProcessorValueTreeState parameters;
    orvane::UpmixEngine engine;

    int layoutKind = orvane::Layout714;
    int speakerChannel[orvane::kNumSpeakers];
    int inputLeftChannel = 0, inputRightChannel = 1;
    int routedInputCount = -1, routedOutputCount = -1;

    std::vector<std::vector<float>> speakerBuffers;
    std::vector<float> inputLeft, inputRight;

    std::atomic<float>* correlLRParam = nullptr;
    std::atomic<float>* weightLRParam = nullptr;
    std::atomic<float>* weightCParam = nullptr;
    std::atomic<float>* correlLsRsParam = nullptr;
    std::atomic<float>* weightLsRsParam = nullptr;
    std::atomic<float>* correlLrsRrsParam = nullptr;
    std::atomic<float>* weightLrsRrsParam = nullptr;
    std::atomic<float>* correlLtfRtfParam = nullptr;
    std::atomic<float>* weightLtfRtfParam = nullptr;
    std::atomic<float>* correlLtbRtbParam = nullptr;
    std::atomic<float>* weightLtbRtbParam = nullptr;
    std::atomic<float>* ambianceParam = nullptr;
    std::atomic<float>* heightLevelParam = nullptr;
    std::atomic<float>* keepLRParam = nullptr;
    std::atomic<float>* lfeModeParam = nullptr;
    std::atomic<float>* lfeFreqParam = nullptr;
    std::atomic<float>* lfeGainParam = nullptr;
    std::atomic<float>* spreadParam = nullptr;
    std::atomic<float>* tiltParam = nullptr;
    std::atomic<float>* outGainParam = nullptr;

    float outputGainCurrent = 1.0f;
    std::atomic<float> speakerLevels[orvane::kNumSpeakers];

    // The goniometer feed: sized once at construction, so the editor may read it at
    // any time. The audio thread owns the write index and the count of points ever
    // written (which tells a reader how far behind it is); the editor owns the read index.
    std::vector<float> scopeLeft, scopeRight;
    std::atomic<int> scopeWriteIndex { 0 }, scopeReadIndex { 0 };
    std::atomic<std::uint32_t> scopePointsWritten { 0 };

    /** A reader may copy a point while the writer, come round the ring, replaces it (and then
        discards the copy), so every point is stored and loaded as a relaxed atomic: plain moves
        on the machines this runs on, and no data race. */
    static void storeScopePoint (float& slot, float value) noexcept { __atomic_store (&slot, &value, __ATOMIC_RELAXED); }
    static float loadScopePoint (const float& slot) noexcept
    {
        float value;
        __atomic_load (&slot, &value, __ATOMIC_RELAXED);
        return value;
    }

private:
    float read (const std::atomic<float>* parameter) const noexcept;
    float defaultOf (const std::atomic<float>* parameter) const noexcept;
    float outputGainTarget() const noexcept;
    PairValues readBasePairValues() const noexcept;
    void refreshEngineInputs (bool onlyIfChanged) noexcept;
    void writeScopePoints (int numSamples) noexcept;
    void applyOutputGain (int numSamples) noexcept;
    void publishAndCopyOut (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    const std::atomic<float>* rawValues[orvane::kNumParameters] {};   // in the order of orvane::kParameters
    bool anyBlockProcessed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleGainAudioProcessor)
};

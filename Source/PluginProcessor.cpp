#include "PluginProcessor.h"

#include "PluginEditor.h"

#include "processor/ChannelRouting.h"
#include "processor/ParameterAccess.h"
#include "processor/ParameterTable.h"
#include "processor/PeakMagnitude.h"
#include "processor/StateBlock.h"

#include <cmath>

namespace
{
constexpr const char* kPairValuesMarker = "pairValues";
constexpr const char* kStateTag = "PARAMETERS";
constexpr const char* kParamTag = "PARAM";
constexpr int kScopePointsPerBlock = 16;
constexpr float kMeterDecay = 0.95f;
constexpr float kOutputGainFloorDb = -100.0f;
constexpr float kGainTolerance = 1.0e-6f;
constexpr int kMaxLfeMode = 2;

juce::XmlElement* findParamElement (juce::XmlElement& root, const char* id)
{
    for (auto* e : root.getChildIterator())
        if (e->getTagName().equalsIgnoreCase (kParamTag) && e->getStringAttribute ("id") == id)
            return e;

    return nullptr;
}

// A value the parameter would read as NaN or infinity counts as missing, so it takes its default.
void dropNonFiniteValues (juce::XmlElement& root)
{
    for (auto* e : root.getChildIterator())
        if (e->hasAttribute ("value") && ! std::isfinite ((float) e->getDoubleAttribute ("value")))
            e->removeAttribute ("value");
}
} // namespace

SimpleGainAudioProcessor::SimpleGainAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::create7point1point4(), true)),
      parameters (*this, nullptr, kStateTag, createParameterLayout()),
      scopeLeft ((size_t) kScopeSize, 0.0f),
      scopeRight ((size_t) kScopeSize, 0.0f)
{
    const std::pair<std::atomic<float>**, const char*> pointers[] = {
        { &correlLRParam, "Correl-LR" },         { &weightLRParam, "weight-LR" },
        { &weightCParam, "weight-C" },           { &correlLsRsParam, "Correl-LsRs" },
        { &weightLsRsParam, "weight-LsRs" },     { &correlLrsRrsParam, "Correl-LrsRrs" },
        { &weightLrsRrsParam, "weight-LrsRrs" }, { &correlLtfRtfParam, "Correl-LtfRtf" },
        { &weightLtfRtfParam, "weight-LtfRtf" }, { &correlLtbRtbParam, "Correl-LtbRtb" },
        { &weightLtbRtbParam, "weight-LtbRtb" }, { &ambianceParam, "ambiance" },
        { &heightLevelParam, "height_level" },   { &keepLRParam, "keep_LR" },
        { &lfeModeParam, "lfe_mode" },           { &lfeFreqParam, "lfe_freq" },
        { &lfeGainParam, "lfe_gain" },           { &spreadParam, "ui_spread" },
        { &tiltParam, "ui_tilt" },               { &outGainParam, "out_gain" },
    };

    for (const auto& [member, id] : pointers)
        *member = parameters.getRawParameterValue (id);

    for (int i = 0; i < orvane::kNumParameters; ++i)
        rawValues[i] = parameters.getRawParameterValue (orvane::kParameters[i].id);

    for (auto& level : speakerLevels)
        level.store (0.0f);

    std::fill (std::begin (speakerChannel), std::end (speakerChannel), -1);
}

SimpleGainAudioProcessor::~SimpleGainAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout SimpleGainAudioProcessor::createParameterLayout()
{
    constexpr int versionHint = 0;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int g = 0; g < orvane::kNumParameterGroups; ++g)
    {
        const auto& groupInfo = orvane::kParameterGroups[g];
        auto group = std::make_unique<juce::AudioProcessorParameterGroup> (groupInfo.id, groupInfo.name, "|");

        for (const auto& info : orvane::kParameters)
            if (info.group == g)
                group->addChild (std::make_unique<juce::AudioParameterFloat> (
                    juce::ParameterID { info.id, versionHint },
                    info.name,
                    juce::NormalisableRange<float> (info.minimum, info.maximum, info.interval),
                    info.defaultValue,
                    juce::AudioParameterFloatAttributes().withLabel (info.label)));

        layout.add (std::move (group));
    }

    return layout;
}

//==============================================================================
const juce::String SimpleGainAudioProcessor::getName() const      { return "Orvane Upmix"; }
double SimpleGainAudioProcessor::getTailLengthSeconds() const     { return 0.0; }
bool SimpleGainAudioProcessor::acceptsMidi() const                { return false; }
bool SimpleGainAudioProcessor::producesMidi() const               { return false; }
bool SimpleGainAudioProcessor::isMidiEffect() const               { return false; }
bool SimpleGainAudioProcessor::hasEditor() const                  { return true; }
int SimpleGainAudioProcessor::getNumPrograms()                    { return 1; }
int SimpleGainAudioProcessor::getCurrentProgram()                 { return 0; }
void SimpleGainAudioProcessor::setCurrentProgram (int)            {}
const juce::String SimpleGainAudioProcessor::getProgramName (int) { return getName(); }
void SimpleGainAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorEditor* SimpleGainAudioProcessor::createEditor()
{
    return new HalcyraAudioProcessorEditor (*this);
}

//==============================================================================
std::optional<int> SimpleGainAudioProcessor::layoutFor (const juce::AudioChannelSet& set)
{
    return orvane::layoutKindOf (set);
}

bool SimpleGainAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    if (! layoutFor (output).has_value())
        return false;

    return input == juce::AudioChannelSet::stereo() || input == output;
}

void SimpleGainAudioProcessor::updateRouting()
{
    const auto layout = getBusesLayout();
    const auto input = layout.getMainInputChannelSet();
    const auto output = layout.getMainOutputChannelSet();

    routedInputCount = input.size();
    routedOutputCount = output.size();
    layoutKind = layoutFor (output).value_or (orvane::Layout714);

    if (input.isDisabled())
    {
        inputLeftChannel = inputRightChannel = 0;
    }
    else
    {
        inputLeftChannel = juce::jmax (0, input.getChannelIndexForType (juce::AudioChannelSet::left));
        const int right = input.getChannelIndexForType (juce::AudioChannelSet::right);
        inputRightChannel = right >= 0 ? right : inputLeftChannel;
    }

    orvane::routeSpeakers (output, layoutKind, wrapperType == wrapperType_VST3, speakerChannel);
}

//==============================================================================
SimpleGainAudioProcessor::PairValues SimpleGainAudioProcessor::applyMacros (const PairValues& base,
                                                                            float spread, float tilt) noexcept
{
    return orvane::applyMacros (base, spread, tilt);
}

// A host may pass NaN or infinity through a parameter's setValue; nothing downstream ever sees it.
float SimpleGainAudioProcessor::read (const std::atomic<float>* parameter) const noexcept
{
    const float value = parameter->load();
    return std::isfinite (value) ? value : defaultOf (parameter);
}

float SimpleGainAudioProcessor::defaultOf (const std::atomic<float>* parameter) const noexcept
{
    for (int i = 0; i < orvane::kNumParameters; ++i)
        if (rawValues[i] == parameter)
            return orvane::kParameters[i].defaultValue;

    return 0.0f;
}

SimpleGainAudioProcessor::PairValues SimpleGainAudioProcessor::readBasePairValues() const noexcept
{
    PairValues base;
    const std::atomic<float>* correls[] = { correlLRParam, correlLsRsParam, correlLrsRrsParam,
                                            correlLtfRtfParam, correlLtbRtbParam };
    const std::atomic<float>* weights[] = { weightLRParam, weightCParam, weightLsRsParam,
                                            weightLrsRrsParam, weightLtfRtfParam, weightLtbRtbParam };

    for (int i = 0; i < orvane::kNumCorrelations; ++i)
        base.correl[i] = read (correls[i]);

    for (int j = 0; j < orvane::kNumWeights; ++j)
        base.weight[j] = read (weights[j]);

    return base;
}

void SimpleGainAudioProcessor::setEffectiveCorrelation (int pair, float effective)
{
    if ((unsigned) pair >= (unsigned) orvane::kNumCorrelations)
        return;

    setJuceParam (orvane::kCorrelIds[pair], orvane::baseCorrelationFor (effective, read (spreadParam)));
}

void SimpleGainAudioProcessor::setEffectiveWeight (int pair, float normalisedEffective)
{
    using namespace orvane;

    if ((unsigned) pair >= (unsigned) kNumWeights)
        return;

    const float wantedDb = normalisedEffective < 0.0f
                               ? kWeightFloorDb
                               : std::min (normalisedEffective, 1.0f) * kNormalisedWeightSpanDb - kNormalisedWeightSpanDb;
    const float tilt = read (tiltParam);
    const int slot = kWeightPanSlot[pair];
    const float correlation = slot < 0 ? 0.0f
                                       : orvane::applyMacros (readBasePairValues(), read (spreadParam), tilt).correl[slot];

    setJuceParam (kWeightIds[pair], baseWeightFor (wantedDb, correlation, tilt));
}

void SimpleGainAudioProcessor::setJuceParam (const char* id, float value)
{
    orvane::ParameterAccess::set (*this, id, value);
}

float SimpleGainAudioProcessor::getJuceParam (const char* id) const
{
    const auto* value = parameters.getRawParameterValue (id);
    return value != nullptr ? read (value) : 0.0f;
}

//==============================================================================
void SimpleGainAudioProcessor::refreshEngineInputs (bool onlyIfChanged) noexcept
{
    const auto e = orvane::applyMacros (readBasePairValues(), read (spreadParam), read (tiltParam));
    const int lfeMode = juce::jlimit (0, kMaxLfeMode, (int) std::lround (read (lfeModeParam)));

    bool changed = false;
    const auto update = [&changed] (auto& field, auto value)
    {
        if (! (field == value))   // a NaN always counts as a change
        {
            field = value;
            changed = true;
        }
    };

    update (engine.layout, layoutKind);
    update (engine.correlLR, e.correl[0]);
    update (engine.weightLR, e.weight[0]);
    update (engine.weightC, e.weight[1]);
    update (engine.correlLsRs, e.correl[1]);
    update (engine.weightLsRs, e.weight[2]);
    update (engine.correlLrsRrs, e.correl[2]);
    update (engine.weightLrsRrs, e.weight[3]);
    update (engine.correlLtfRtf, e.correl[3]);
    update (engine.weightLtfRtf, e.weight[4]);
    update (engine.correlLtbRtb, e.correl[4]);
    update (engine.weightLtbRtb, e.weight[5]);
    update (engine.ambiance, read (ambianceParam));
    update (engine.heightDb, read (heightLevelParam));
    update (engine.keepLR, read (keepLRParam) > 0.5f);
    update (engine.lfeMode, lfeMode);
    update (engine.lfeFreq, read (lfeFreqParam));
    update (engine.lfeGainDb, read (lfeGainParam));

    if (! changed && onlyIfChanged)
        return;

    engine.computeTargets();

    if (engine.snapPending)
    {
        engine.current = engine.target;
        engine.snapPending = false;
    }
}

void SimpleGainAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    updateRouting();

    engine.sampleRate = sampleRate > 0.0 ? sampleRate : 48000.0;
    constexpr double glideTimeSeconds = 0.01;
    engine.smoothing = 1.0 - std::exp (-1.0 / (engine.sampleRate * glideTimeSeconds));
    engine.resetFilters();

    // Start from the gains of the inputs the engine already holds, then glide to the parameters.
    engine.snapPending = true;
    engine.computeTargets();
    engine.current = engine.target;
    engine.snapPending = false;
    refreshEngineInputs (false);

    const auto n = (size_t) juce::jmax (1, maximumExpectedSamplesPerBlock);
    speakerBuffers.assign (orvane::kNumSpeakers, std::vector<float> (n, 0.0f));
    inputLeft.assign (n, 0.0f);
    inputRight.assign (n, 0.0f);
}

void SimpleGainAudioProcessor::releaseResources()
{
    speakerBuffers.clear();
    speakerBuffers.shrink_to_fit();
}

void SimpleGainAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    const int numInputs = getTotalNumInputChannels();

    if (numInputs != routedInputCount || getTotalNumOutputChannels() != routedOutputCount)
        updateRouting();

    const auto copyInput = [&] (std::vector<float>& dest, int channel)
    {
        if (dest.size() < (size_t) n)
            dest.resize ((size_t) n);

        if (juce::isPositiveAndBelow (channel, numInputs) && channel < buffer.getNumChannels())
            juce::FloatVectorOperations::copy (dest.data(), buffer.getReadPointer (channel), n);
        else
            juce::FloatVectorOperations::clear (dest.data(), n);
    };
    copyInput (inputLeft, inputLeftChannel);
    copyInput (inputRight, inputRightChannel);

    writeScopePoints (n);

    if (speakerBuffers.size() != (size_t) orvane::kNumSpeakers || speakerBuffers[0].size() < (size_t) n)
        speakerBuffers.assign (orvane::kNumSpeakers, std::vector<float> ((size_t) n, 0.0f));

    // The very first block starts at the current settings; only later changes glide.
    if (! anyBlockProcessed)
    {
        engine.snapPending = true;
        refreshEngineInputs (false);
        outputGainCurrent = outputGainTarget();
        anyBlockProcessed = true;
    }
    else
    {
        refreshEngineInputs (true);
    }

    engine.designCrossover();

    if (n > 0)
    {
        float* speakers[orvane::kNumSpeakers];
        for (int k = 0; k < orvane::kNumSpeakers; ++k)
            speakers[k] = speakerBuffers[(size_t) k].data();

        engine.render (inputLeft.data(), inputRight.data(), speakers, n);
    }

    applyOutputGain (n);
    buffer.clear();
    publishAndCopyOut (buffer, n);
}

void SimpleGainAudioProcessor::writeScopePoints (int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // The goniometer only ever sees finite points, whatever the host sends.
    const auto finiteOrZero = [] (float x) { return std::isfinite (x) ? x : 0.0f; };
    const int step = juce::jmax (1, numSamples / kScopePointsPerBlock);
    int w = scopeWriteIndex.load (std::memory_order_relaxed);
    std::uint32_t written = 0;

    for (int i = 0; i < numSamples; i += step, ++written)
    {
        storeScopePoint (scopeLeft[(size_t) w], finiteOrZero (inputLeft[(size_t) i]));
        storeScopePoint (scopeRight[(size_t) w], finiteOrZero (inputRight[(size_t) i]));
        w = (w + 1) % kScopeSize;
    }

    // Published once the points are in place, so a reader never sees a count ahead of its data.
    scopeWriteIndex.store (w, std::memory_order_release);
    scopePointsWritten.fetch_add (written, std::memory_order_release);
}

float SimpleGainAudioProcessor::outputGainTarget() const noexcept
{
    const float db = read (outGainParam);
    return db <= kOutputGainFloorDb ? 0.0f : std::pow (10.0f, 0.05f * db);
}

void SimpleGainAudioProcessor::applyOutputGain (int numSamples) noexcept
{
    const float target = outputGainTarget();

    if (std::abs (target - outputGainCurrent) < kGainTolerance)
    {
        if (std::abs (target - 1.0f) > kGainTolerance)
            for (auto& speaker : speakerBuffers)
                juce::FloatVectorOperations::multiply (speaker.data(), target, numSamples);
    }
    else
    {
        const float step = (target - outputGainCurrent) / (float) juce::jmax (numSamples, 1);

        for (auto& speaker : speakerBuffers)
        {
            float gain = outputGainCurrent;
            for (int j = 0; j < numSamples; ++j)
            {
                gain += step;
                speaker[(size_t) j] *= gain;
            }
        }
    }

    outputGainCurrent = target;
}

void SimpleGainAudioProcessor::publishAndCopyOut (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const int numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (int k = 0; k < orvane::kNumSpeakers; ++k)
    {
        const float* samples = speakerBuffers[(size_t) k].data();
        const float peak = orvane::peakMagnitude (samples, numSamples);

        const float level = speakerLevels[k].load();
        speakerLevels[k].store (std::isfinite (peak) && level < peak ? peak : level * kMeterDecay);

        const int channel = speakerChannel[k];
        if (juce::isPositiveAndBelow (channel, numOutputs))
            buffer.copyFrom (channel, 0, samples, numSamples);
    }
}

//==============================================================================
void SimpleGainAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (auto xml = state.createXml())
    {
        xml->setAttribute (kPairValuesMarker, "base");
        copyXmlToBinary (*xml, destData);
    }
}

void SimpleGainAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = orvane::parseStateBlock (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (kStateTag))
        return;

    dropNonFiniteValues (*xml);

    if (! xml->hasAttribute (kPairValuesMarker))
    {
        migrateEffectiveToBase (*xml);
        dropNonFiniteValues (*xml);
    }

    parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

void SimpleGainAudioProcessor::migrateEffectiveToBase (juce::XmlElement& root)
{
    using namespace orvane;

    const auto valueOf = [&root] (const char* id, float fallback)
    {
        auto* e = findParamElement (root, id);
        return e != nullptr && e->hasAttribute ("value") ? (float) e->getDoubleAttribute ("value") : fallback;
    };
    const auto write = [] (juce::XmlElement& e, float value) { e.setAttribute ("value", (double) value); };

    const float spread = valueOf ("ui_spread", 0.0f);
    const float tilt = valueOf ("ui_tilt", 0.0f);

    if (spread == 0.0f && tilt == 0.0f)
        return;

    constexpr float defaultCorrelation = 0.5f;
    float effectiveAngle[kNumCorrelations];

    for (int i = 0; i < kNumCorrelations; ++i)
    {
        const float e = valueOf (kCorrelIds[i], defaultCorrelation);
        effectiveAngle[i] = e < 0.0f ? 0.0f : std::min (e, 1.0f) * kDegreesPerCorrelation;

        if (auto* element = findParamElement (root, kCorrelIds[i]))
            write (*element, baseCorrelationFor (e, spread));
    }

    for (int j = 0; j < kNumWeights; ++j)
    {
        if (auto* element = findParamElement (root, kWeightIds[j]))
        {
            const int slot = kWeightPanSlot[j];
            const float correlation = slot < 0 ? 0.0f : std::min (effectiveAngle[slot] / kDegreesPerCorrelation, 1.0f);
            write (*element, baseWeightFor (valueOf (kWeightIds[j], kWeightFloorDb), correlation, tilt));
        }
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SimpleGainAudioProcessor();
}

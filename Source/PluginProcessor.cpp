// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginProcessor.h"

#include "PluginEditor.h"

#include "processor/ChannelRouting.h"
#include "processor/Level.h"
#include "processor/NonFiniteSamples.h"
#include "processor/ParameterAccess.h"
#include "processor/ParameterTable.h"
#include "processor/PeakMagnitude.h"
#include "processor/SavedState.h"

#include <cmath>

namespace orvane
{
namespace
{
// Applied once per block in publishAndCopyOut, so a meter's fall in seconds depends on the block
// size: a level of 1.0 reads 0.95 after one silent block and 0.9025 after two.
constexpr float kMeterDecay = 0.95f;
constexpr float kOutputGainFloorDb = -100.0f;
constexpr float kGainTolerance = 1.0e-6f;

// These are positions in kParameters, found at compile time. read() uses the same position for
// rawValues and for the table's default, so the audio code needs no lookup by id.
constexpr int kSpread = parameterIndex ("ui_spread");
constexpr int kTilt = parameterIndex ("ui_tilt");
constexpr int kKeepLR = parameterIndex ("keep_LR");
constexpr int kAmbiance = parameterIndex ("ambiance");
constexpr int kHeightLevel = parameterIndex ("height_level");
constexpr int kLfeMode = parameterIndex ("lfe_mode");
constexpr int kLfeFreq = parameterIndex ("lfe_freq");
constexpr int kLfeGain = parameterIndex ("lfe_gain");
constexpr int kOutGain = parameterIndex ("out_gain");
// A misspelt or removed id gives a negative index, which stops the build here instead of reading
// outside rawValues.
static_assert (kSpread >= 0 && kTilt >= 0 && kKeepLR >= 0 && kAmbiance >= 0 && kHeightLevel >= 0 && kLfeMode >= 0 &&
               kLfeFreq >= 0 && kLfeGain >= 0 && kOutGain >= 0);

// Slot i belongs to kCorrelIds[i] and fills PairValues::correl[i]. refreshEngineInputs hands the
// slots to the engine by number (0 is LR, 1 LsRs, 2 LrsRrs, 3 LtfRtf, 4 LtbRtb), so a new order
// here needs the same order there.
constexpr int kCorrelParams[kNumCorrelations] = { parameterIndex (kCorrelIds[0]), parameterIndex (kCorrelIds[1]),
                                                  parameterIndex (kCorrelIds[2]), parameterIndex (kCorrelIds[3]),
                                                  parameterIndex (kCorrelIds[4]) };
// Weights have one slot more than correlations: slot 1 is the centre, which shifts the later pairs
// by one. LsRs, for example, is weight 2 but correlation 1.
constexpr int kWeightParams[kNumWeights] = { parameterIndex (kWeightIds[0]), parameterIndex (kWeightIds[1]),
                                             parameterIndex (kWeightIds[2]), parameterIndex (kWeightIds[3]),
                                             parameterIndex (kWeightIds[4]), parameterIndex (kWeightIds[5]) };
} // namespace

SimpleGainAudioProcessor::SimpleGainAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::create7point1point4(), true)),
      parameters (*this, nullptr, kStateTag, createParameterLayout())
{
    // The pointers stay valid as long as `parameters` lives, and they are atomics, so the audio
    // thread can load them without a lock or a search by id.
    for (int i = 0; i < kNumParameters; ++i)
        rawValues[i] = parameters.getRawParameterValue (kParameters[i].id);

    for (auto& level : speakerLevels)
        level.store (0.0f);

    // A preview left on in a host would end up in the delivered bed.
    if (wrapperType == wrapperType_Standalone)
    {
        // Both pointers stay null in a plug-in host, so each use has to test them first.
        headphones = std::make_unique<HeadphoneMonitor>();
        player = std::make_unique<FilePlayer>();
    }
}

SimpleGainAudioProcessor::~SimpleGainAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout SimpleGainAudioProcessor::createParameterLayout()
{
    constexpr int versionHint = 0;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The whole table is scanned once per group. Parameters therefore reach the host group by
    // group, in table order within a group, and a host's parameter index need not equal the
    // kParameters index.
    for (int g = 0; g < kNumParameterGroups; ++g)
    {
        const auto& groupInfo = kParameterGroups[g];
        auto group = std::make_unique<juce::AudioProcessorParameterGroup> (groupInfo.id, groupInfo.name, "|");

        for (const auto& info : kParameters)
        {
            if (info.group != g)
                continue;

            const juce::ParameterID id { info.id, versionHint };
            // For a choice, the table's default is an item index, and its raw value is that index
            // as a float, which is why refreshEngineInputs rounds lfe_mode.
            if (info.choices != nullptr)
                group->addChild (std::make_unique<juce::AudioParameterChoice> (
                    id, info.name, choiceNames (info), (int) info.defaultValue,
                    juce::AudioParameterChoiceAttributes().withLabel (info.label).withAutomatable (info.automatable)));
            else
                group->addChild (std::make_unique<juce::AudioParameterFloat> (
                    id, info.name, juce::NormalisableRange<float> (info.minimum, info.maximum, info.interval),
                    info.defaultValue,
                    juce::AudioParameterFloatAttributes().withLabel (info.label).withAutomatable (info.automatable)));
        }

        layout.add (std::move (group));
    }

    return layout;
}

//==============================================================================
const juce::String SimpleGainAudioProcessor::getName() const
{
    return "Orvane Upmix";
}
double SimpleGainAudioProcessor::getTailLengthSeconds() const
{
    // Asks about the same path that processBlock runs, since both take it from latency.toldPath().
    return paths.tailSecondsOf (latency.toldPath());
}
bool SimpleGainAudioProcessor::acceptsMidi() const
{
    return false;
}
bool SimpleGainAudioProcessor::producesMidi() const
{
    return false;
}
bool SimpleGainAudioProcessor::isMidiEffect() const
{
    return false;
}
bool SimpleGainAudioProcessor::hasEditor() const
{
    return true;
}
int SimpleGainAudioProcessor::getNumPrograms()
{
    // One program rather than none, since some hosts cope badly with a count of zero.
    return 1;
}
int SimpleGainAudioProcessor::getCurrentProgram()
{
    return 0;
}
void SimpleGainAudioProcessor::setCurrentProgram (int) {}
const juce::String SimpleGainAudioProcessor::getProgramName (int)
{
    return getName();
}
void SimpleGainAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorEditor* SimpleGainAudioProcessor::createEditor()
{
    return new HalcyraAudioProcessorEditor (*this);
}

//==============================================================================
std::optional<int> SimpleGainAudioProcessor::layoutFor (const juce::AudioChannelSet& set)
{
    return layoutKindOf (set);
}

// The output must be a layout that layoutFor knows. The input may be stereo or the same set as the
// output: stereo into 7.1.4 passes, and so does 7.1.4 into 7.1.4, of which updateRouting picks
// just the left and right channels.
bool SimpleGainAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    if (!layoutFor (output).has_value())
        return false;

    return input == juce::AudioChannelSet::stereo() || input == output;
}

// Turns the current bus layout into the channel numbers that processBlock uses. It has to run
// again after each bus change; processBlock calls it itself when the channel counts no longer
// match the ones stored here.
void SimpleGainAudioProcessor::updateRouting()
{
    const auto layout = getBusesLayout();
    const auto input = layout.getMainInputChannelSet();
    const auto output = layout.getMainOutputChannelSet();

    route.routedInputCount = input.size();
    route.routedOutputCount = output.size();
    route.layoutKind = layoutFor (output).value_or (Layout714);

    // A disabled input has no channels, so index 0 fails the range check in copyInput and both
    // sides become silence.
    if (input.isDisabled())
    {
        route.inputLeftChannel = route.inputRightChannel = 0;
    }
    else
    {
        // A set without a left channel falls back to its first channel, and one without a right
        // channel feeds the left to both sides.
        route.inputLeftChannel = juce::jmax (0, input.getChannelIndexForType (juce::AudioChannelSet::left));
        const int right = input.getChannelIndexForType (juce::AudioChannelSet::right);
        route.inputRightChannel = right >= 0 ? right : route.inputLeftChannel;
    }

    routeSpeakers (output, route.layoutKind, wrapperType == wrapperType_VST3, route.speakerChannel);
}

//==============================================================================
SimpleGainAudioProcessor::PairValues SimpleGainAudioProcessor::applyMacros (const PairValues& base, float spread,
                                                                            float tilt) noexcept
{
    // The qualifier picks the free function; without it this method would call itself without end.
    return orvane::applyMacros (base, spread, tilt);
}

// A host may pass NaN or infinity through a parameter's setValue; nothing downstream ever sees it.
float SimpleGainAudioProcessor::read (int parameter) const noexcept
{
    const float value = rawValues[parameter]->load();
    return std::isfinite (value) ? value : kParameters[parameter].defaultValue;
}

SimpleGainAudioProcessor::PairValues SimpleGainAudioProcessor::readBasePairValues() const noexcept
{
    PairValues base;

    for (int i = 0; i < kNumCorrelations; ++i)
        base.correl[i] = read (kCorrelParams[i]);

    for (int j = 0; j < kNumWeights; ++j)
        base.weight[j] = read (kWeightParams[j]);

    return base;
}

// Works backwards from the value after the macros, as the user sees it: baseCorrelationFor finds
// the base that the current spread turns into `effective`, and that base is what the parameter
// stores.
void SimpleGainAudioProcessor::setEffectiveCorrelation (int pair, float effective)
{
    // As unsigned, a pair of -1 becomes a huge number, so one comparison rejects both ends of the
    // range.
    if ((unsigned) pair >= (unsigned) kNumCorrelations)
        return;

    setJuceParam (kCorrelIds[pair], baseCorrelationFor (effective, read (kSpread)));
}

void SimpleGainAudioProcessor::setEffectiveWeight (int pair, float normalisedEffective)
{
    if ((unsigned) pair >= (unsigned) kNumWeights)
        return;

    // A negative input stands for the weight floor, and anything above 1 is held at 1 before the
    // conversion to decibels.
    const float wantedDb =
        normalisedEffective < 0.0f ? kWeightFloorDb : level::dbOfWeight (std::min (normalisedEffective, 1.0f));
    const float tilt = read (kTilt);
    const int slot = kWeightPanSlot[pair];
    // The tilt is undone using the pair's correlation after the macros, not its stored base, so it
    // is worked out afresh from the current parameters. A weight with no correlation slot uses 0.
    const float correlation =
        slot < 0 ? 0.0f : orvane::applyMacros (readBasePairValues(), read (kSpread), tilt).correl[slot];

    setJuceParam (kWeightIds[pair], baseWeightFor (wantedDb, correlation, tilt));
}

void SimpleGainAudioProcessor::setJuceParam (const char* id, float value)
{
    ParameterAccess::set (*this, id, value);
}

float SimpleGainAudioProcessor::getJuceParam (const char* id) const
{
    // An unknown id gives 0. A known one goes through read(), so a non-finite value comes back as
    // the table's default.
    const int index = parameterIndex (id);
    return index >= 0 ? read (index) : 0.0f;
}

//==============================================================================
void SimpleGainAudioProcessor::refreshEngineInputs (bool onlyIfChanged) noexcept
{
    // Copies the parameters, with the macros applied, into the engine's inputs and recomputes the
    // gain targets only if one of them moved. Passing false forces the recompute, which
    // prepareToPlay and the first block need even when all values match.
    const auto e = orvane::applyMacros (readBasePairValues(), read (kSpread), read (kTilt));
    // The raw value is a float, so it is rounded before it is limited to the table's range: 1.6
    // becomes 2, not 1.
    const int lfeMode = juce::jlimit ((int) kParameters[kLfeMode].minimum, (int) kParameters[kLfeMode].maximum,
                                      (int) std::lround (read (kLfeMode)));

    auto& engine = paths.engine;
    bool changed = false;
    const auto update = [&changed] (auto& field, auto value)
    {
        if (!(field == value)) // a NaN always counts as a change
        {
            field = value;
            changed = true;
        }
    };

    update (engine.layout, route.layoutKind);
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
    update (engine.ambiance, read (kAmbiance));
    update (engine.heightDb, read (kHeightLevel));
    update (engine.keepLR, read (kKeepLR) > 0.5f);
    update (engine.lfeMode, lfeMode);
    update (engine.lfeFreq, read (kLfeFreq));
    update (engine.lfeGainDb, read (kLfeGain));

    if (changed || !onlyIfChanged)
        engine.computeTargets();
}

bool SimpleGainAudioProcessor::chooseOutputLayout (int layoutKind)
{
    if (!juce::isPositiveAndBelow (layoutKind, kNumLayoutKinds))
        return false;

    // Stored before the bus is asked, so even a refused layout is tried again by the next
    // prepareToPlay.
    chosenLayout = layoutKind;
    // Suspending waits for a block under way; prepareToPlay sizes everything before the next.
    suspendProcessing (true);
    const bool changed = setChannelLayoutOfBus (false, 0, channelSetOf (layoutKind));
    // Before the first start there is no sample rate or block size to prepare with, so just the
    // routing is brought up to date.
    if (changed && getSampleRate() > 0.0 && getBlockSize() > 0)
        prepareToPlay (getSampleRate(), getBlockSize());
    else
        updateRouting();
    suspendProcessing (false);
    return changed;
}

void SimpleGainAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The framework's player sets the buses by the device's channel count before every start.
    if (chosenLayout && layoutFor (getBusesLayout().getMainOutputChannelSet()) != chosenLayout)
        setChannelLayoutOfBus (false, 0, channelSetOf (*chosenLayout));
    updateRouting();

    // A host that announces a block of 0 still gets buffers of one sample.
    const auto n = (size_t) juce::jmax (1, maximumExpectedSamplesPerBlock);
    paths.prepare (sampleRate, (int) n);

    // Start from the gains of the inputs the engine already holds, then glide to the parameters.
    paths.engine.computeTargets();
    // The order matters: snapping after refreshEngineInputs would jump to the new settings instead
    // of gliding. The glide counts on a later prepare, since the first block of all snaps again in
    // processBlock.
    paths.snapToTargets();
    refreshEngineInputs (false);

    speakerBuffers.assign (kNumSpeakers, std::vector<float> (n, 0.0f));
    inputLeft.assign (n, 0.0f);
    inputRight.assign (n, 0.0f);
    latency.follow();

    if (headphones != nullptr)
        headphones->prepare (route.layoutKind, paths.engine.sampleRate);
    if (player != nullptr)
        player->prepare (sampleRate);
}

void SimpleGainAudioProcessor::releaseResources()
{
    paths.reset();
}

void SimpleGainAudioProcessor::reset()
{
    // The output gain and anyBlockProcessed are kept, so the next block ramps from the last gain
    // used instead of starting afresh.
    paths.reset();
}

// The input is copied out first because JUCE passes input and output in the same buffer. The
// speakers are then rendered into their own buffers, scaled by the output gain, metered and copied
// back; the headphones come last, over the finished output.
void SimpleGainAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    const int numInputs = getTotalNumInputChannels();

    if (numInputs != route.routedInputCount || getTotalNumOutputChannels() != route.routedOutputCount)
        updateRouting();

    const auto copyInput = [&] (std::vector<float>& dest, int channel)
    {
        // Covers a block longer than prepareToPlay was told to expect.
        if (dest.size() < (size_t) n)
            dest.resize ((size_t) n);

        if (juce::isPositiveAndBelow (channel, numInputs) && channel < buffer.getNumChannels())
            juce::FloatVectorOperations::copy (dest.data(), buffer.getReadPointer (channel), n);
        else
            juce::FloatVectorOperations::clear (dest.data(), n);
    };
    copyInput (inputLeft, route.inputLeftChannel);
    copyInput (inputRight, route.inputRightChannel);
    // Runs on the copied input before the scope and the paths read it, so both get whatever the
    // player leaves there.
    if (player != nullptr)
        player->process (inputLeft.data(), inputRight.data(), n);

    scope.write (inputLeft.data(), inputRight.data(), n);

    if (speakerBuffers.size() != (size_t) kNumSpeakers || speakerBuffers[0].size() < (size_t) n)
        speakerBuffers.assign (kNumSpeakers, std::vector<float> ((size_t) n, 0.0f));

    // The very first block starts at the current settings; only later changes glide.
    if (!anyBlockProcessed)
    {
        refreshEngineInputs (false);
        paths.snapToTargets();
        // With the current gain already at its target, applyOutputGain finds no difference and
        // does not ramp the first block.
        outputGainCurrent = outputGainTarget();
        anyBlockProcessed = true;
    }
    else
    {
        refreshEngineInputs (true);
    }

    // Taken after the buffers may have been reassigned above, since that would leave older
    // pointers dangling.
    float* speakers[kNumSpeakers];
    for (int k = 0; k < kNumSpeakers; ++k)
        speakers[k] = speakerBuffers[(size_t) k].data();

    paths.path = latency.toldPath();
    paths.process (inputLeft.data(), inputRight.data(), speakers, n);
    // A block may finish no new spectral frame, so the frame count decides whether there is
    // anything new to publish.
    if (paths.spectralRuns() && paths.spectralFrames() != publishedFrames)
    {
        publishedFrames = paths.spectralFrames();
        energyFeed.publish (paths.spectralEnergy());
    }

    applyOutputGain (n);
    // Clears the input as well, so an output channel that no speaker is routed to stays silent
    // instead of passing the input through.
    buffer.clear();
    publishAndCopyOut (buffer, n);

    if (headphones != nullptr)
    {
        // The speakers already carry the output gain but these inputs do not, so the gain is
        // handed over separately.
        const float* input[2] = { inputLeft.data(), inputRight.data() };
        headphones->process (speakers, input, outputGainCurrent, buffer, n);
    }
}

float SimpleGainAudioProcessor::outputGainTarget() const noexcept
{
    const float db = read (kOutGain);
    // 0 dB gives 1 and -20 dB gives 0.1. At the floor the gain is exactly 0, where the formula
    // would still leave 0.00001.
    return db <= kOutputGainFloorDb ? 0.0f : std::pow (10.0f, 0.05f * db);
}

void SimpleGainAudioProcessor::applyOutputGain (int numSamples) noexcept
{
    const float target = outputGainTarget();

    if (std::abs (target - outputGainCurrent) < kGainTolerance)
    {
        // At unity gain the samples are left untouched.
        if (std::abs (target - 1.0f) > kGainTolerance)
            for (auto& speaker : speakerBuffers)
                juce::FloatVectorOperations::multiply (speaker.data(), target, numSamples);
    }
    else
    {
        // The step is added before each multiplication, so the last sample lands on the target:
        // from 1.0 to 0.5 over four samples the gains are 0.875, 0.75, 0.625 and 0.5.
        const float step = (target - outputGainCurrent) / (float) juce::jmax (numSamples, 1);

        for (auto& speaker : speakerBuffers)
        {
            // Each speaker starts from the same gain, which keeps the ramp identical across
            // channels.
            float gain = outputGainCurrent;
            for (int j = 0; j < numSamples; ++j)
            {
                gain += step;
                speaker[(size_t) j] *= gain;
            }
        }
    }

    // Stores the exact target, so rounding in the ramp does not build up from block to block.
    outputGainCurrent = target;
}

void SimpleGainAudioProcessor::publishAndCopyOut (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const int numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (int k = 0; k < kNumSpeakers; ++k)
    {
        float* samples = speakerBuffers[(size_t) k].data();
        float peak = peakMagnitude (samples, numSamples);

        // A bad input sample poisons the filters until the block's end; the host hears silence instead.
        if (!std::isfinite (peak))
        {
            silenceNonFinite (samples, numSamples);
            // Measured again because an infinite peak would stay in the meter for good:
            // multiplying it by the decay leaves it infinite.
            peak = peakMagnitude (samples, numSamples);
        }

        const float level = speakerLevels[k].load();
        // Rises at once and falls slowly: from 0.8, a peak of 0.9 shows 0.9, while a peak of 0.5
        // shows 0.76.
        speakerLevels[k].store (level < peak ? peak : level * kMeterDecay);

        // A speaker without a channel in this layout is still metered; just the copy is skipped.
        const int channel = route.speakerChannel[k];
        if (juce::isPositiveAndBelow (channel, numOutputs))
            buffer.copyFrom (channel, 0, samples, numSamples);
    }
}

//==============================================================================
void SimpleGainAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = compare.saveState ([this] { return parameters.copyState().createXml(); }))
        writeSavedState (*xml, destData);
}

void SimpleGainAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Data that cannot be read leaves the parameters, the undo history and the A/B sets as they
    // were.
    auto xml = readSavedState (data, sizeInBytes);
    if (xml == nullptr)
        return;
    stateRestored.store (true);

    fence.restore (
        [&]
        {
            // The open gesture and the undo history describe the settings being replaced, so they
            // go before the new state comes in.
            gestures.forgetKeepingHold();
            history.clear();
            compare.restore (*xml, [this] (juce::XmlElement& live)
                             { parameters.replaceState (juce::ValueTree::fromXml (live)); });
        });
    // Comes after the restore so that it works from the restored parameters.
    latency.follow();
}

// Saves just the live parameters, whereas getStateInformation goes through `compare`.
// loadLiveSettings reads this back.
void SimpleGainAudioProcessor::getLiveSettings (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        writeSavedState (*xml, destData);
}

bool SimpleGainAudioProcessor::loadLiveSettings (const void* data, int sizeInBytes)
{
    // Runs before the data is read, so an edit in progress is recorded even when the load then
    // fails. Unlike setStateInformation, this keeps the undo history.
    gestures.recordKeepingHold();
    auto xml = readSavedState (data, sizeInBytes);
    if (xml == nullptr)
        return false;

    // Has to work on the XML before replaceState, which swaps in the whole tree at once.
    ABCompare::keepLiveSet (*xml, *this);
    parameters.replaceState (juce::ValueTree::fromXml (*xml));
    return true;
}

} // namespace orvane

// JUCE's plug-in wrappers link to this function by name, so it stays outside the namespace. The
// caller owns the returned processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new orvane::SimpleGainAudioProcessor();
}

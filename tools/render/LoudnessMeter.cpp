// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/LoudnessMeter.h"

namespace orvane::cli
{
namespace
{
// Measures the loudness of a signal through libebur128. The factory functions turn a channel count
// or a layout into one library position per channel, and the constructor hands these to the
// library state, so add() must get its pointers in that same order. In full scope add() also cuts
// the signal at 100 ms marks and keeps the block energies in a ring, from which the momentary and
// short-term maxima come. figures() reads the results without resetting them.
constexpr double kShortTermSeconds = 3.0;
constexpr unsigned long kBlockMilliseconds = 100;
constexpr double kLoudnessOffset = 0.691; // BS.1770's -0.691 dB, taken off again to get back to mean square

// libebur128 gives minus infinity for silence, and the two maxima start there as well; both become
// an empty optional, which toVar() turns into a JSON null.
std::optional<double> measured (double value)
{
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

juce::var toVar (const std::optional<double>& value)
{
    return value ? juce::var (*value) : juce::var();
}

/** The BS.2051 position of a file channel. libebur128 weights M+-060..M+-110 by +1.5 dB and
    every other position, rear surrounds at +-135 and heights included, by 1.0. ffmpeg's ebur128
    filter also gives BL, BR, TBL and TBR +1.5 dB, so it reads 7.1 and 7.1.4 renders louder. */
int positionOf (const WavChannel& channel, bool fiveOne, bool topSide)
{
    const juce::String name (channel.wavName);
    if (name == "FL")
        return EBUR128_Mp030;
    if (name == "FR")
        return EBUR128_Mm030;
    if (name == "FC")
        return EBUR128_Mp000;
    if (name == "BL")
        return EBUR128_Mp135;
    if (name == "BR")
        return EBUR128_Mm135;
    // SL and SR stand at 110 degrees in 5.1 but at 90 in the other layouts, where BL and BR take
    // the rear. Both positions carry the +1.5 dB weight.
    if (name == "SL")
        return fiveOne ? EBUR128_Mp110 : EBUR128_Mp090;
    if (name == "SR")
        return fiveOne ? EBUR128_Mm110 : EBUR128_Mm090;
    if (name == "TFL")
        return topSide ? EBUR128_Up090 : EBUR128_Up045;
    if (name == "TFR")
        return topSide ? EBUR128_Um090 : EBUR128_Um045;
    if (name == "TBL")
        return EBUR128_Up135;
    if (name == "TBR")
        return EBUR128_Um135;
    return EBUR128_UNUSED; // LFE
}
} // namespace

LoudnessMeter LoudnessMeter::forInput (int inputChannels, double sampleRate, Scope scope)
{
    // One channel counted on both speakers has twice the energy, so it reads 3.01 dB above the
    // same channel counted once.
    if (inputChannels == 1)
        return LoudnessMeter ({ EBUR128_DUAL_MONO }, sampleRate, scope);
    return forStereo (sampleRate, scope);
}

LoudnessMeter LoudnessMeter::forLayout (const OutputLayout& layout, double sampleRate, Scope scope)
{
    const juce::String name (layout.name());
    std::vector<int> types;
    for (const auto& channel : layout.channels())
        types.push_back (positionOf (channel, name == "5.1", name == "7.1.2"));
    return LoudnessMeter (types, sampleRate, scope);
}

LoudnessMeter LoudnessMeter::forStereo (double sampleRate, Scope scope)
{
    return LoudnessMeter ({ EBUR128_Mp030, EBUR128_Mm030 }, sampleRate, scope);
}

LoudnessMeter::LoudnessMeter (const std::vector<int>& channelTypes, double sampleRate, Scope s)
    : scope (s), numChannels ((int) channelTypes.size())
{
    const int mode =
        scope == Scope::full ? (EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK) : EBUR128_MODE_I;
    state = ebur128_init ((unsigned) numChannels, (unsigned long) sampleRate, mode);
    // Throwing here keeps a null state out of add() and figures(), which pass it on unchecked.
    if (state == nullptr)
        throw std::bad_alloc();
    for (int c = 0; c < numChannels; ++c)
        ebur128_set_channel (state, (unsigned) c, channelTypes[(size_t) c]);

    // The momentary and short-term maxima are read every 100 ms, as a meter's display would.
    framesPerUpdate =
        juce::jmax ((juce::int64) 1, (juce::int64) std::lround (sampleRate * kBlockMilliseconds / 1000.0));
    framesToUpdate = framesPerUpdate;
}

// Taking the pointer out of other leaves its destructor nothing to free; otherwise both objects
// would destroy one library state.
LoudnessMeter::LoudnessMeter (LoudnessMeter&& other) noexcept
    : state (std::exchange (other.state, nullptr)),
      scope (other.scope),
      numChannels (other.numChannels),
      framesPerUpdate (other.framesPerUpdate),
      framesToUpdate (other.framesToUpdate),
      frames (other.frames),
      maxMomentary (other.maxMomentary),
      maxShortTerm (other.maxShortTerm),
      interleaved (std::move (other.interleaved))
{
}

LoudnessMeter::~LoudnessMeter()
{
    if (state != nullptr)
        ebur128_destroy (&state);
}

void LoudnessMeter::add (const float* const* channels, int numSamples)
{
    if (scope != Scope::full)
        return addFrames (channels, 0, numSamples);

    for (int done = 0; done < numSamples;)
    {
        // Pieces end exactly on a 100 ms mark. At 48 kHz with 512 frames a call, the tenth call
        // has 192 frames left before the mark at 4800: it adds those, closes the block, then adds
        // the other 320.
        const int n = (int) juce::jmin ((juce::int64) (numSamples - done), framesToUpdate);
        addFrames (channels, done, n);
        done += n;
        framesToUpdate -= n;
        if (framesToUpdate > 0)
            continue;

        framesToUpdate = framesPerUpdate;
        addBlockEnergy();
    }
}

// libebur128's own momentary and short-term figures re-read their whole 0.4 s and 3 s windows on
// every call, which at ten calls a second cost more than the filtering itself. The mean square of
// each 100 ms block is read once instead, and the windows are averaged from those.
void LoudnessMeter::addBlockEnergy()
{
    double loudness = -HUGE_VAL;
    ebur128_loudness_window (state, kBlockMilliseconds, &loudness);
    // Undoes the dB step so that blocks can be averaged as energy: -23 LUFS becomes 10^(-2.2309),
    // about 0.00588. A silent block is not finite and counts as 0, so it still pulls the mean
    // down.
    blockEnergies[(size_t) (blocks % kShortTermBlocks)] =
        std::isfinite (loudness) ? std::pow (10.0, (loudness + kLoudnessOffset) / 10.0) : 0.0;
    ++blocks;

    const auto windowLoudness = [this] (int count)
    {
        double sum = 0.0;
        // The newest block has index blocks - 1, and the callers below ask for no more blocks than
        // have been counted, so the index never goes negative. One block at -20 LUFS and three
        // silent ones give a momentary value of -26.02.
        for (int k = 1; k <= count; ++k)
            sum += blockEnergies[(size_t) ((blocks - k) % kShortTermBlocks)];
        return sum > 0.0 ? 10.0 * std::log10 (sum / count) - kLoudnessOffset : -HUGE_VAL;
    };
    if (blocks >= kMomentaryBlocks)
        maxMomentary = std::max (maxMomentary, windowLoudness (kMomentaryBlocks));
    if (blocks >= kShortTermBlocks)
        maxShortTerm = std::max (maxShortTerm, windowLoudness (kShortTermBlocks));
}

void LoudnessMeter::addFrames (const float* const* channels, int offset, int numSamples)
{
    if (numSamples <= 0)
        return;
    // The library reads interleaved frames (L0, R0, L1, R1); the buffer is a member so that later
    // calls can reuse its memory.
    interleaved.resize ((size_t) (numSamples * numChannels));
    for (int c = 0; c < numChannels; ++c)
    {
        const float* source = channels[c] + offset;
        float* target = interleaved.data() + c;
        for (int i = 0; i < numSamples; ++i)
            target[i * numChannels] = source[i];
    }
    ebur128_add_frames_float (state, interleaved.data(), (size_t) numSamples);
    frames += numSamples;
}

LoudnessMeter::Figures LoudnessMeter::figures() const
{
    Figures figures;
    double value = -HUGE_VAL;
    if (ebur128_loudness_global (state, &value) == EBUR128_SUCCESS)
        figures.integratedLufs = measured (value);

    // The remaining figures need library modes and block energies that an integrated-only meter
    // does not have.
    if (scope != Scope::full)
        return figures;

    // Below one short-term block there is no distribution to take a range of.
    const double seconds = (double) frames / (double) state->samplerate;
    if (figures.integratedLufs && seconds >= kShortTermSeconds &&
        ebur128_loudness_range (state, &value) == EBUR128_SUCCESS)
        figures.rangeLu = measured (value);

    double peak = 0.0;
    // The peak is taken over all channels, LFE included. It is a linear value, so 0.5 becomes
    // -6.02 dBTP, and a peak of 0 leaves the figure empty instead of taking the logarithm of zero.
    for (int c = 0; c < numChannels; ++c)
        if (ebur128_true_peak (state, (unsigned) c, &value) == EBUR128_SUCCESS)
            peak = std::max (peak, value);
    if (peak > 0.0)
        figures.truePeakDbtp = 20.0 * std::log10 (peak);

    figures.maxMomentaryLufs = measured (maxMomentary);
    figures.maxShortTermLufs = measured (maxShortTerm);
    return figures;
}

juce::var LoudnessMeter::json (const Figures& figures)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("integratedLufs", toVar (figures.integratedLufs));
    object->setProperty ("rangeLu", toVar (figures.rangeLu));
    object->setProperty ("truePeakDbtp", toVar (figures.truePeakDbtp));
    object->setProperty ("maxMomentaryLufs", toVar (figures.maxMomentaryLufs));
    object->setProperty ("maxShortTermLufs", toVar (figures.maxShortTermLufs));
    return object;
}
} // namespace orvane::cli

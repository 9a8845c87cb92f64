// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BinCrossover.h"
#include "BinStatistics.h"
#include "DirectionEnergy.h"
#include "RealFft.h"

#include "processor/SpeakerLayout.h"

#include <complex>
#include <cstdint>
#include <vector>

namespace orvane
{
/** The spectral upmix: per STFT bin, splits the stereo input into a direct part,
    placed on L, C and R by its position on the stereo stage, and an ambient part,
    sent decorrelated to the surround and height pairs. The parts sum back to the
    input in every bin, and the direct part's pan law gives it back on the
    standard fold-down. Plain C++: prepare() allocates and plans, process()
    works at any block size with a fixed latency of latency() samples. */
class SteeredUpmix
{
public:
    /** The surround and height pairs that carry the ambience. */
    enum AmbientPair : int
    {
        SidePair = 0, // Ls/Rs
        RearPair, // Lrs/Rrs
        TopFrontPair, // Ltf/Rtf
        TopBackPair, // Ltb/Rtb
        kNumAmbientPairs
    };

    /** What the LFE carries, and whether the mains give it up: the matrix's three LFE modes. */
    enum class LowEnd : int
    {
        reducedWithSub, // the mains give their bass to the LFE
        fullNoSub, // no LFE
        fullWithSub // the mains untouched, the LFE the low-passed mid
    };

    /** What the mix is set to; read at every frame, glided over 10 ms. */
    struct Settings
    {
        int layout = Layout714;
        double frontGain = 1.0; // L and R, linear
        double centreShare = 1.0; // 0 to 1: how much of the common part of L and R goes to C
        double pairGain[kNumAmbientPairs] { 1.0, 0.0, 0.0, 0.0 }; // linear; 0 is off
        double pairCorrelation[kNumAmbientPairs] { 0.5, 0.5, 0.5, 0.5 }; // 0 same, 0.5 own side, 1 opposite
        bool keepFrontAmbience = false; // the fronts keep all of the ambience, and their bass
        LowEnd lowEnd = LowEnd::fullNoSub;
        double lfeCutoff = 80.0; // Hz
        double lfeGain = 0.0; // linear
        // How far the direct part spreads: 0 every source in C, 1 as the input places it, 2 a
        // half-left source on L. Scales the angle on the stereo stage, held at L and R.
        double stageWidth = 1.0;
        // What the heights carry: 0 the direct part, as the fronts do; 0.5 the ambience; 1 the
        // ambience 3 dB up. The matrix's mid/side balance of the heights, by part in place of by sum.
        double ambiance = 0.5;
    };

    Settings settings;

    /** Sizes the transform for `sampleRate`, plans it and clears the state. */
    void prepare (double sampleRate);

    /** Silences the delay line and forgets the statistics; the next frame takes the settings at once. */
    void reset() noexcept;

    /** The next frame takes the settings at once, without a glide. */
    void snapToSettings() noexcept { snapPending = true; }

    /** The delay of every output against the input, in samples. */
    int latency() const noexcept { return fftSize - 1; }

    /** How long the output rings on after its latency once the input falls silent, in samples:
        a frame's gains and decorrelators spread what it holds over the whole frame. */
    int tailSamples() const noexcept { return fftSize; }

    /** Transform points for a sample rate: the same time resolution from 44.1 to 192 kHz. */
    static int fftSizeFor (double sampleRate) noexcept;

    /** Reads numSamples of each input (null reads as silence) and writes the same
        number to speakers[0..11]; every speaker outside the layout gets silence. */
    void process (const float* left, const float* right, float* const* speakers, int numSamples) noexcept;

    /** The last tallied frame's direct and ambient energy, for the editor's view of it. */
    const DirectionEnergy& lastFrameEnergy() const noexcept { return frameEnergy; }

    /** Frames tallied since prepare(): a new count means a new lastFrameEnergy(). */
    std::uint32_t framesTallied() const noexcept { return frames; }

    /** Surround power of the ambience against the fronts' once the pairs' weights reach unity. */
    static constexpr double kSurroundShare = 0.75;

private:
    struct Mix
    {
        double front = 0.0, centre = 0.0, frontAmbience = 1.0, lfe = 0.0, reduce = 0.0;
        double amplitude[kNumAmbientPairs] {}, ownSide[kNumAmbientPairs] {}, otherSide[kNumAmbientPairs] {};
        double width = 1.0, direct[kNumAmbientPairs] {}; // direct: the pair's share of the placed direct part
    };

    Mix mixFor (const Settings& s) const noexcept;
    void processFrame() noexcept;
    void analyse() noexcept;
    void estimate() noexcept;
    void synthesise (int speaker, const Mix& mix) noexcept;
    bool speakerActive (int speaker, const Mix& mix) const noexcept;
    int onsetIndex() const noexcept;
    void gateCentre (float* frame) const noexcept;
    bool keepsBass (int speaker) const noexcept;

    RealFft fft;
    BinCrossover crossover;
    std::vector<std::complex<float>> centreBass; // C's whole spectrum, while its bass is taken out
    int fftSize = 0, hop = 0, bins = 0, filled = 0;
    double sampleRate = 48000.0, gainGlide = 1.0;
    bool snapPending = true;
    Mix current;

    std::vector<float> window; // sqrt-Hann, periodic, with the overlap-add gain folded into synthesis
    float synthesisScale = 0.0f;
    std::vector<float> inputLeft, inputRight; // the last fftSize input samples
    std::vector<float> centreFrame; // this frame's C, as it is added, for the fronts to give up
    std::vector<float> centreBassFrame; // the bass C gave up, for the LFE and the fronts that keep theirs
    int centreGate = 0; // C is silent before this sample of the frame
    bool centreInFrame = false;
    std::vector<float> accumulator[kNumSpeakers]; // overlap-add, fftSize each
    std::vector<float> ready[kNumSpeakers]; // the next hop of output
    BinStatistics statistics, fineStatistics;

    // Per bin, in double precision.
    std::vector<double> xLr, xLi, xRr, xRi; // the frame's spectra
    std::vector<double> prefix[4];
    std::vector<double> dLr, dLi, dRr, dRi; // direct part, as it stays in front
    std::vector<double> pLr, pLi, pRr, pRi; // the same re-panned to the stage's width, when it is not 1
    bool stageRemapped = false;
    std::vector<double> cRe, cIm; // the centre's share of it
    std::vector<std::complex<float>> decorrelator[8]; // unit-magnitude spectra, one per surround speaker

    // The view's tally, of the frame last tallied: the bins where each band starts, and the stage cell of a placed
    // cos 2t quantised to kCellSteps steps, so that a bin's cell is a lookup, not an asin.
    static constexpr int kCellSteps = 512;
    int bandStart[DirectionEnergy::kBands] {};
    std::uint8_t cellOf[kCellSteps + 1] {};
    DirectionEnergy frameEnergy;
    std::uint32_t frames = 0;
    bool tallyDue = false;
};
} // namespace orvane

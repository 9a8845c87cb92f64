// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <vector>

namespace orvane
{
/** The spectral path's LFE crossover, applied to each frame's spectra, where it costs neither
    delay nor phase: a zero-phase low-pass with the magnitude of the matrix's third-order
    Butterworth, and its exact complement for the mains, so that what the mains give up and
    what they keep sum to what they would carry whole. Over a frame it gathers the whole bass
    of the mains that give some of it up, for an LFE that carries what they gave up. */
class BinCrossover
{
public:
    /** Sizes the tables for `bins` bins `binHz` apart; allocates. */
    void prepare (int bins, double binHz);

    /** The low-pass for a cutoff; the work is done only when it changed. */
    void design (double cutoffHz) noexcept;

    /** Forgets the bass gathered over the last frame. */
    void startFrame() noexcept { std::fill (gathered.begin(), gathered.begin() + bassBins, std::complex<double> {}); }

    /** Takes `reduce` (0 to 1) of the bass out of a speaker's spectrum, first gathering
        `weight` times its whole bass. */
    void split (std::complex<float>* spectrum, double reduce, double weight) noexcept;

    /** Gathers `weight` times the bass of a spectrum that is not reduced here. */
    void gather (const std::complex<float>* spectrum, double weight) noexcept;

    /** Writes the low-pass of `spectrum` to `out`, `bins` bins. */
    void lowPass (const std::complex<float>* spectrum, std::complex<float>* out, int bins) const noexcept;

    /** The LFE's spectrum: the low-pass of (1 - managed) times the mid plus managed times the
        bass gathered, times gain. The mid is (L + R) / sqrt 2 of the frame's input. */
    void writeLfe (std::complex<float>* spectrum, int bins, const double* leftRe, const double* leftIm,
                   const double* rightRe, const double* rightIm, double managed, double gain) const noexcept;

    /** How far down the low-pass must fall before its bins are left alone: far below hearing. */
    static constexpr double kNeglectedGain = 1.0e-6;

private:
    std::vector<double> gains; // the low-pass, per bin
    std::vector<std::complex<double>> gathered;
    double binHz = 1.0, designedCutoff = -1.0;
    int bassBins = 0; // bins past this one have a low-pass below kNeglectedGain
};
} // namespace orvane

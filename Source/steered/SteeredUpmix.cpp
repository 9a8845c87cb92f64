// SPDX-License-Identifier: GPL-3.0-or-later
#include "SteeredUpmix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvane
{
static_assert (DirectionEnergy::kPairs == SteeredUpmix::kNumAmbientPairs);

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kSqrt2 = 1.4142135623730951;

// The transform at 48 kHz: 2048 points, a hop of a quarter of it.
constexpr double kReferenceRate = 48000.0;
constexpr int kReferenceSize = 2048;
constexpr int kHopsPerFrame = 4;

// Statistics: pooled over two ERBs of bins, seven at least, then smoothed over 30 ms.
constexpr BinStatistics::Resolution kStatistics { 2.0, 3, 0.030 };
// Where a partial stands out of its band, finer statistics follow it: a quarter of an ERB, three
// bins at least, over 40 ms. They take over as the partial rises to kTonalRatio times its band's
// power, so a sustained note holds its place in C while the band around it changes.
constexpr BinStatistics::Resolution kFineStatistics { 0.25, 1, 0.040 };
constexpr double kTonalRatio = 2.0;

// The mix's levels glide as the matrix's do.
constexpr double kGlideSeconds = 0.010;

// Direct gains from the eigenvalue ratio q: (1 - kSeparation q)^1.5 for the part that is
// placed, its square root for the part that stays in front L/R; the rest is ambience.
constexpr double kSeparation = 1.5;
constexpr double kPowerFloor = 1.0e-18;

// Onsets: a frame whose input jumps, within one 64th of it, past kOnsetRatio times the mean
// power before it gives C nothing before the jump; the fronts keep that part instead. A mask
// opened by the onset would otherwise carry what came before it into C as a pre-echo.
constexpr double kOnsetRatio = 30.0;
constexpr int kOnsetSteps = 64;

// The widest stage: twice the input's angle, so a half-left source lands on L.
constexpr double kMaxStageWidth = 2.0;

// Glides end on their target, so a setting brought back to its default plays the default's path.
constexpr double kGlideSnap = 1.0e-9;

// Decorrelators: 10 ms of noise with a 3 ms decay, short enough not to smear onsets.
constexpr double kDecorrelatorSeconds = 0.010;
constexpr double kDecorrelatorDecaySeconds = 0.003;

inline int pairOf (int speaker) noexcept
{
    return (speaker - Ls) / 2;
}
inline bool isLeft (int speaker) noexcept
{
    return (speaker - Ls) % 2 == 0;
}

inline bool isHeightPair (int pair) noexcept
{
    return pair == SteeredUpmix::TopFrontPair || pair == SteeredUpmix::TopBackPair;
}

inline bool layoutHasPair (int layout, int pair) noexcept
{
    switch (pair)
    {
        case SteeredUpmix::SidePair: return true;
        case SteeredUpmix::RearPair: return layout != Layout51;
        case SteeredUpmix::TopFrontPair: return layout == Layout714 || layout == Layout712;
        default: return layout == Layout714;
    }
}
} // namespace

int SteeredUpmix::fftSizeFor (double rate) noexcept
{
    const double ratio = (rate > 0.0 ? rate : kReferenceRate) / kReferenceRate;
    const int octaves = (int) std::lround (std::log2 (ratio));
    return kReferenceSize << std::clamp (octaves, 0, 3);
}

void SteeredUpmix::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : kReferenceRate;
    fftSize = fftSizeFor (sampleRate);
    hop = fftSize / kHopsPerFrame;
    bins = fftSize / 2 + 1;
    fft.prepare (fftSize);

    crossover.prepare (bins, sampleRate / fftSize);
    centreBass.assign ((size_t) bins, {});
    window.resize ((size_t) fftSize);
    centreFrame.assign ((size_t) fftSize, 0.0f);
    centreBassFrame.assign ((size_t) fftSize, 0.0f);
    for (int n = 0; n < fftSize; ++n)
        window[(size_t) n] = (float) std::sin (kPi * n / fftSize);
    // Squared sqrt-Hann windows at a quarter hop sum to 2.
    synthesisScale = 1.0f / (2.0f * fft.inverseGain());

    inputLeft.assign ((size_t) fftSize, 0.0f);
    inputRight.assign ((size_t) fftSize, 0.0f);
    for (int k = 0; k < kNumSpeakers; ++k)
    {
        accumulator[k].assign ((size_t) fftSize, 0.0f);
        ready[k].assign ((size_t) hop, 0.0f);
    }

    for (auto* v : { &xLr, &xLi, &xRr, &xRi, &dLr, &dLi, &dRr, &dRi, &pLr, &pLi, &pRr, &pRi, &cRe, &cIm })
        v->assign ((size_t) bins, 0.0);
    for (auto& p : prefix)
        p.assign ((size_t) bins + 1, 0.0);

    const double binHz = sampleRate / fftSize;
    bandStart[1] = std::min (bins, (int) std::ceil (DirectionEnergy::kLowMidHz / binHz));
    bandStart[2] = std::min (bins, (int) std::ceil (DirectionEnergy::kMidHighHz / binHz));
    for (int q = 0; q <= kCellSteps; ++q)
    {
        // Cell 0 is hard left (cos 2t = 1); the cells are even in the stage angle, as the panner's azimuths are.
        const double stage = std::asin (std::clamp (2.0 * q / kCellSteps - 1.0, -1.0, 1.0));
        const int cell = (int) std::floor ((0.5 - stage / kPi) * DirectionEnergy::kCells);
        cellOf[q] = (std::uint8_t) std::clamp (cell, 0, DirectionEnergy::kCells - 1);
    }
    frames = 0;
    tallyDue = false;
    frameEnergy = {};

    statistics.prepare (bins, sampleRate / fftSize, hop / sampleRate, kStatistics);
    fineStatistics.prepare (bins, sampleRate / fftSize, hop / sampleRate, kFineStatistics);
    gainGlide = 1.0 - std::exp (-hop / (sampleRate * kGlideSeconds));

    const int irLength = std::min (fftSize, (int) std::lround (kDecorrelatorSeconds * sampleRate));
    std::uint32_t seed = 0x9e3779b9u;
    for (auto& spectrum : decorrelator)
    {
        float* t = fft.time();
        std::fill (t, t + fftSize, 0.0f);
        for (int n = 0; n < irLength; ++n)
        {
            seed = seed * 1664525u + 1013904223u;
            const double noise = (double) (seed >> 8) / (double) (1u << 23) - 1.0;
            t[n] = (float) (noise * std::exp (-n / (kDecorrelatorDecaySeconds * sampleRate)));
        }
        fft.forward();
        spectrum.resize ((size_t) bins);
        for (int b = 0; b < bins; ++b)
        {
            const auto z = fft.spectrum()[b];
            const float m = std::abs (z);
            spectrum[(size_t) b] = m > 1.0e-9f ? z / m : std::complex<float> (1.0f, 0.0f);
        }
    }

    reset();
}

void SteeredUpmix::reset() noexcept
{
    std::fill (inputLeft.begin(), inputLeft.end(), 0.0f);
    std::fill (inputRight.begin(), inputRight.end(), 0.0f);
    for (int k = 0; k < kNumSpeakers; ++k)
    {
        std::fill (accumulator[k].begin(), accumulator[k].end(), 0.0f);
        std::fill (ready[k].begin(), ready[k].end(), 0.0f);
    }
    statistics.reset();
    fineStatistics.reset();
    filled = 0;
    snapPending = true;
}

void SteeredUpmix::process (const float* left, const float* right, float* const* speakers, int numSamples) noexcept
{
    if (hop == 0) // not prepared
    {
        for (int k = 0; k < kNumSpeakers; ++k)
            std::fill_n (speakers[k], std::max (0, numSamples), 0.0f);
        return;
    }

    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (numSamples - done, hop - filled);
        const size_t at = (size_t) (fftSize - hop + filled);

        if (left != nullptr)
            std::memcpy (inputLeft.data() + at, left + done, sizeof (float) * (size_t) n);
        else
            std::fill_n (inputLeft.data() + at, n, 0.0f);
        if (right != nullptr)
            std::memcpy (inputRight.data() + at, right + done, sizeof (float) * (size_t) n);
        else
            std::fill_n (inputRight.data() + at, n, 0.0f);

        for (int k = 0; k < kNumSpeakers; ++k)
            std::memcpy (speakers[k] + done, ready[k].data() + filled, sizeof (float) * (size_t) n);

        filled += n;
        done += n;
        if (filled == hop)
        {
            processFrame();
            filled = 0;
        }
    }
}

SteeredUpmix::Mix SteeredUpmix::mixFor (const Settings& s) const noexcept
{
    Mix m;
    m.front = std::max (0.0, s.frontGain);
    m.centre = std::clamp (s.centreShare, 0.0, 1.0);
    m.lfe = s.lowEnd == LowEnd::fullNoSub ? 0.0 : std::max (0.0, s.lfeGain);
    m.reduce = s.lowEnd == LowEnd::reducedWithSub ? 1.0 : 0.0;
    m.width = std::clamp (s.stageWidth, 0.0, kMaxStageWidth);

    // The heights' ambience follows the matrix's side law, sqrt 2 sin(a pi/2), unity at the default;
    // below it the direct part fades in as the ambience fades out.
    const double a = std::clamp (s.ambiance, 0.0, 1.0);
    const double heightAmbience = a == 0.5 ? 1.0 : kSqrt2 * std::sin (0.5 * kPi * a);
    const double heightDirect = std::max (0.0, 1.0 - 2.0 * a);

    double power[kNumAmbientPairs] {};
    for (int j = 0; j < kNumAmbientPairs; ++j)
        power[j] = layoutHasPair (s.layout, j) ? s.pairGain[j] * s.pairGain[j] : 0.0;
    if (s.layout == Layout712) // two height speakers: the rear heights' share joins the front ones
        power[TopFrontPair] += s.pairGain[TopBackPair] * s.pairGain[TopBackPair];

    double total = 0.0;
    for (double p : power)
        total += p;

    // Up to unity the weights take ambience out of the fronts; beyond it they share it. The
    // fronts keep the level that makes the fold-down error of the ambience least for the
    // surround power they are given: (1 - a)^2 + R a^2 / 2 is least at a = 2 / (2 + R).
    const double relative = kSurroundShare * std::min (1.0, total);
    m.frontAmbience = s.keepFrontAmbience ? 1.0 : 2.0 / (2.0 + relative);
    for (int j = 0; j < kNumAmbientPairs; ++j)
    {
        m.amplitude[j] = m.frontAmbience * std::sqrt (kSurroundShare * power[j] / std::max (1.0, total));
        if (isHeightPair (j))
        {
            m.direct[j] = heightDirect * m.amplitude[j];
            m.amplitude[j] *= heightAmbience;
        }
        const double phi = (0.5 - std::clamp (s.pairCorrelation[j], 0.0, 1.0)) * 0.5 * kPi;
        m.ownSide[j] = std::cos (phi);
        m.otherSide[j] = std::sin (phi);
    }
    return m;
}

bool SteeredUpmix::speakerActive (int speaker, const Mix& mix) const noexcept
{
    if (speaker == L || speaker == R)
        return mix.front > 0.0;
    if (speaker == C)
        return mix.centre > 0.0;
    if (speaker == LFE)
        return mix.lfe > 0.0;
    const int pair = pairOf (speaker);
    return layoutHasPair (settings.layout, pair) && (mix.amplitude[pair] > 0.0 || mix.direct[pair] > 0.0);
}

void SteeredUpmix::processFrame() noexcept
{
    double energy = 0.0;
    for (int n = fftSize - hop; n < fftSize; ++n)
        energy += (double) inputLeft[(size_t) n] * inputLeft[(size_t) n] +
                  (double) inputRight[(size_t) n] * inputRight[(size_t) n];

    if (!std::isfinite (energy))
    {
        // As the matrix's filters do: one bad sample must not silence the plug-in.
        reset();
        return;
    }

    const Mix target = mixFor (settings);
    if (snapPending)
    {
        current = target;
        snapPending = false;
    }
    else
    {
        const auto glide = [this] (double& c, double t)
        {
            c += (t - c) * gainGlide;
            if (std::abs (t - c) < kGlideSnap)
                c = t;
        };
        glide (current.front, target.front);
        glide (current.centre, target.centre);
        glide (current.frontAmbience, target.frontAmbience);
        glide (current.lfe, target.lfe);
        glide (current.reduce, target.reduce);
        for (int j = 0; j < kNumAmbientPairs; ++j)
        {
            glide (current.amplitude[j], target.amplitude[j]);
            glide (current.ownSide[j], target.ownSide[j]);
            glide (current.otherSide[j], target.otherSide[j]);
        }
        glide (current.width, target.width);
        for (int j = 0; j < kNumAmbientPairs; ++j)
            glide (current.direct[j], target.direct[j]);
    }

    analyse();
    estimate();
    crossover.design (settings.lfeCutoff);
    crossover.startFrame();

    // C first, for the fronts to give up what it took; the LFE last, for the bass the others gave up.
    centreGate = onsetIndex();
    centreInFrame = speakerActive (C, current);
    if (centreInFrame)
        synthesise (C, current);
    for (int k = 0; k < kNumSpeakers; ++k)
        if (k != C && k != LFE && speakerActive (k, current))
            synthesise (k, current);
    if (speakerActive (LFE, current))
        synthesise (LFE, current);

    for (int k = 0; k < kNumSpeakers; ++k)
    {
        // Sample 0 of a frame has zero weight, so a hop is complete one sample early.
        auto& acc = accumulator[k];
        std::memcpy (ready[k].data(), acc.data() + 1, sizeof (float) * (size_t) hop);
        std::memmove (acc.data(), acc.data() + hop, sizeof (float) * (size_t) (fftSize - hop));
        std::fill (acc.end() - hop, acc.end(), 0.0f);
    }

    std::memmove (inputLeft.data(), inputLeft.data() + hop, sizeof (float) * (size_t) (fftSize - hop));
    std::memmove (inputRight.data(), inputRight.data() + hop, sizeof (float) * (size_t) (fftSize - hop));
}

int SteeredUpmix::onsetIndex() const noexcept
{
    const int step = fftSize / kOnsetSteps;
    double before = 0.0;
    for (int j = 0; j < kOnsetSteps; ++j)
    {
        double power = 0.0;
        for (int n = j * step; n < (j + 1) * step; ++n)
            power += (double) inputLeft[(size_t) n] * inputLeft[(size_t) n] +
                     (double) inputRight[(size_t) n] * inputRight[(size_t) n];
        if (j > 0 && power > kOnsetRatio * before / j + kPowerFloor)
            return j * step;
        before += power;
    }
    return 0;
}

void SteeredUpmix::gateCentre (float* frame) const noexcept
{
    // Nothing before an onset, rising over one step to it.
    const int step = fftSize / kOnsetSteps;
    for (int n = 0; n < centreGate; ++n)
        frame[n] *= (float) std::max (0, n - (centreGate - step)) / (float) step;
}

void SteeredUpmix::analyse() noexcept
{
    const auto transform = [this] (const std::vector<float>& input, std::vector<double>& re, std::vector<double>& im)
    {
        float* t = fft.time();
        for (int n = 0; n < fftSize; ++n)
            t[n] = input[(size_t) n] * window[(size_t) n];
        fft.forward();
        const auto* z = fft.spectrum();
        for (int b = 0; b < bins; ++b)
        {
            re[(size_t) b] = z[b].real();
            im[(size_t) b] = z[b].imag();
        }
    };
    transform (inputLeft, xLr, xLi);
    transform (inputRight, xRr, xRi);

    double sums[4] = {};
    for (int b = 0; b < bins; ++b)
    {
        const double lr = xLr[(size_t) b], li = xLi[(size_t) b], rr = xRr[(size_t) b], ri = xRi[(size_t) b];
        sums[0] += lr * lr + li * li;
        sums[1] += rr * rr + ri * ri;
        sums[2] += lr * rr + li * ri; // L times conj(R)
        sums[3] += li * rr - lr * ri;
        for (int q = 0; q < 4; ++q)
            prefix[q][(size_t) b + 1] = sums[q];
    }

    statistics.update (prefix);
    fineStatistics.update (prefix);
}

void SteeredUpmix::estimate() noexcept
{
    const double centre = current.centre, width = current.width;
    stageRemapped = width != 1.0;
    // The editor shows at most 60 frames a second, so every other frame is tallied.
    tallyDue = !tallyDue;
    double direct[DirectionEnergy::kBands][DirectionEnergy::kCells] {};
    double along = 0.0; // sum of stays |D|^2
    for (int b = 0; b < bins; ++b)
    {
        // The two readings, each scaled to its own power, mixed by how far the partial stands out.
        const auto& c = statistics;
        const auto& f = fineStatistics;
        const size_t i = (size_t) b;
        const double perCoarse = 1.0 / std::max (c.ll[i] + c.rr[i], kPowerFloor);
        const double perFine = 1.0 / std::max (f.ll[i] + f.rr[i], kPowerFloor);
        const double tonal = (f.ll[i] + f.rr[i]) * perCoarse;
        const double w = std::clamp ((tonal - 1.0) / (kTonalRatio - 1.0), 0.0, 1.0);
        const double wc = (1.0 - w) * perCoarse, wf = w * perFine;
        const double ll = wc * c.ll[i] + wf * f.ll[i], rr = wc * c.rr[i] + wf * f.rr[i];
        const double re = wc * c.re[i] + wf * f.re[i], im = wc * c.im[i] + wf * f.im[i];
        const double bias = (1.0 - w) * c.coherenceBias[i] + w * f.coherenceBias[i];
        const double raw = re * re + im * im;
        const double r2 = std::max (0.0, raw - ll * rr * bias);
        const double r = std::sqrt (raw);
        const double d = 0.5 * (ll - rr);
        const double h = std::sqrt (d * d + r2);
        const double mean = 0.5 * (ll + rr);
        const double major = mean + h, minor = std::max (0.0, mean - h);

        // The principal direction u = [cos t, sin t e^-jpsi], psi the phase of the cross power.
        const double ratio = major > kPowerFloor ? minor / major : 1.0;
        const double x = std::max (0.0, 1.0 - kSeparation * ratio);
        const double stays = std::sqrt (x), placed = x * stays;
        const double cos2t = h > kPowerFloor ? d / h : 0.0;
        const double ct = std::sqrt (std::max (0.0, 0.5 + 0.5 * cos2t));
        const double st = std::sqrt (std::max (0.0, 0.5 - 0.5 * cos2t));
        const bool phased = r > kPowerFloor;
        const double er = phased ? re / r : 1.0, ei = phased ? im / r : 0.0;

        // D = u^H X, the input along the principal direction.
        const double xlr = xLr[(size_t) b], xli = xLi[(size_t) b], xrr = xRr[(size_t) b], xri = xRi[(size_t) b];
        const double Dr = ct * xlr + st * (er * xrr - ei * xri);
        const double Di = ct * xli + st * (er * xri + ei * xrr);

        dLr[(size_t) b] = stays * ct * Dr;
        dLi[(size_t) b] = stays * ct * Di;
        dRr[(size_t) b] = stays * st * (er * Dr + ei * Di);
        dRi[(size_t) b] = stays * st * (er * Di - ei * Dr);

        // Off the default width the direct part is placed as a source at the scaled angle on the
        // stage would be; the ambience is still what the input's own direction leaves.
        double pct = ct, pst = st, placedCos2t = cos2t;
        if (stageRemapped)
        {
            const double halfPi = 0.5 * kPi;
            const double stage = std::clamp (width * std::asin (std::clamp (cos2t, -1.0, 1.0)), -halfPi, halfPi);
            placedCos2t = std::sin (stage);
            pct = std::sqrt (std::max (0.0, 0.5 + 0.5 * placedCos2t));
            pst = std::sqrt (std::max (0.0, 0.5 - 0.5 * placedCos2t));
            pLr[i] = stays * pct * Dr;
            pLi[i] = stays * pct * Di;
            pRr[i] = stays * pst * (er * Dr + ei * Di);
            pRi[i] = stays * pst * (er * Di - ei * Dr);
        }

        // The common part of L and R goes to C, by how nearly in phase the sides are: all of it in
        // phase, half a quarter turn apart, none in opposite phase, with no edge between, so that
        // a phase that wanders does not switch C on and off. The fronts give up C / sqrt 2 each,
        // so the fold-down returns the direct part exactly, as placed.
        const double sumR = pct + pst * er, sumI = -pst * ei;
        const double sumMag = std::sqrt (sumR * sumR + sumI * sumI);
        const double k =
            centre * kSqrt2 * std::min (pct, pst) * 0.5 * (1.0 + er) * placed / std::max (sumMag, kPowerFloor);
        cRe[(size_t) b] = k * (Dr * sumR - Di * sumI);
        cIm[(size_t) b] = k * (Dr * sumI + Di * sumR);

        if (tallyDue)
        {
            // cos 2t lies in [-1, 1], and a rounding past either end truncates onto the end's step.
            const double stayed = stays * (Dr * Dr + Di * Di);
            const int band = (b >= bandStart[1]) + (b >= bandStart[2]);
            direct[band][cellOf[(int) ((placedCos2t + 1.0) * (0.5 * kCellSteps))]] += stays * stayed;
            along += stayed;
        }
    }
    if (!tallyDue)
        return;

    // |d|^2 = x |D|^2 in front, and the ambience |X - d|^2 = |X|^2 - 2 stays |D|^2 + x |D|^2.
    double directTotal = 0.0;
    for (int band = 0; band < DirectionEnergy::kBands; ++band)
        for (int cell = 0; cell < DirectionEnergy::kCells; ++cell)
        {
            frameEnergy.direct[band][cell] = (float) direct[band][cell];
            directTotal += direct[band][cell];
        }
    const double input = prefix[0][(size_t) bins] + prefix[1][(size_t) bins];
    const double ambient = std::max (0.0, input - 2.0 * along + directTotal);
    for (int j = 0; j < kNumAmbientPairs; ++j)
        frameEnergy.ambientByPair[j] = (float) (ambient * current.amplitude[j] * current.amplitude[j]);
    frameEnergy.directTotal = (float) directTotal;
    frameEnergy.ambientTotal = (float) ambient;
    ++frames;
}

void SteeredUpmix::synthesise (int speaker, const Mix& mix) noexcept
{
    auto* y = fft.spectrum();
    constexpr double halfRoot = 0.70710678118654752;

    if (speaker == C)
    {
        for (int b = 0; b < bins; ++b)
            y[b] = { (float) cRe[(size_t) b], (float) cIm[(size_t) b] };
    }
    else if (speaker == LFE)
    {
        crossover.writeLfe (y, bins, xLr.data(), xLi.data(), xRr.data(), xRi.data(), mix.reduce, mix.lfe);
    }
    else if (speaker == L || speaker == R)
    {
        const bool left = speaker == L;
        const auto& xr = left ? xLr : xRr;
        const auto& xi = left ? xLi : xRi;
        const auto& dr = left ? dLr : dRr;
        const auto& di = left ? dLi : dRi;
        const auto& pr = stageRemapped ? (left ? pLr : pRr) : dr;
        const auto& pi = stageRemapped ? (left ? pLi : pRi) : di;
        const double g = mix.front, ambience = mix.frontAmbience;
        for (int b = 0; b < bins; ++b)
        {
            const size_t i = (size_t) b;
            y[b] = { (float) (g * (pr[i] + ambience * (xr[i] - dr[i]))),
                     (float) (g * (pi[i] + ambience * (xi[i] - di[i]))) };
        }
    }
    else
    {
        const int pair = pairOf (speaker);
        const bool left = isLeft (speaker);
        const double own = mix.amplitude[pair] * mix.ownSide[pair];
        const double other = mix.amplitude[pair] * mix.otherSide[pair];
        const auto& ownR = left ? xLr : xRr;
        const auto& ownI = left ? xLi : xRi;
        const auto& ownDr = left ? dLr : dRr;
        const auto& ownDi = left ? dLi : dRi;
        const auto& othR = left ? xRr : xLr;
        const auto& othI = left ? xRi : xLi;
        const auto& othDr = left ? dRr : dLr;
        const auto& othDi = left ? dRi : dLi;
        const auto* h = decorrelator[speaker - Ls].data();
        for (int b = 0; b < bins; ++b)
        {
            const size_t i = (size_t) b;
            const double ar = own * (ownR[i] - ownDr[i]) + other * (othR[i] - othDr[i]);
            const double ai = own * (ownI[i] - ownDi[i]) + other * (othI[i] - othDi[i]);
            y[b] = { (float) (ar * h[b].real() - ai * h[b].imag()), (float) (ar * h[b].imag() + ai * h[b].real()) };
        }

        // The heights' share of the direct part, as the fronts place it, undecorrelated.
        const double direct = mix.direct[pair];
        if (direct > 0.0)
        {
            const auto& pr = stageRemapped ? (left ? pLr : pRr) : ownDr;
            const auto& pi = stageRemapped ? (left ? pLi : pRi) : ownDi;
            for (int b = 0; b < bins; ++b)
                y[b] += std::complex<float> ((float) (direct * pr[(size_t) b]), (float) (direct * pi[(size_t) b]));
        }
    }

    // The mains give up their bass to the LFE, but for fronts that keep theirs. C's bass reaches
    // the LFE in time, through C's onset gate, which is no bin's gain.
    const bool reducing = mix.reduce > 0.0;
    if (reducing && speaker == C)
    {
        std::copy (y, y + bins, centreBass.begin());
        crossover.split (y, mix.reduce, 0.0);
    }
    else if (reducing && speaker != LFE && !keepsBass (speaker))
    {
        crossover.split (y, mix.reduce, 1.0);
    }

    fft.inverse();
    float* t = fft.time();
    float* acc = accumulator[speaker].data();
    const float scale = synthesisScale;

    if (speaker == C)
    {
        gateCentre (t);
        for (int n = 0; n < fftSize; ++n)
            centreFrame[(size_t) n] = t[n] * window[(size_t) n] * scale;
        for (int n = 0; n < fftSize; ++n)
            acc[n] += centreFrame[(size_t) n];

        if (reducing)
        {
            crossover.lowPass (centreBass.data(), y, bins);
            fft.inverse();
            gateCentre (t);
            for (int n = 0; n < fftSize; ++n)
                centreBassFrame[(size_t) n] = t[n] * window[(size_t) n] * scale;
        }
        return;
    }

    for (int n = 0; n < fftSize; ++n)
        acc[n] += t[n] * window[(size_t) n] * scale;

    const bool centreBassGiven = reducing && centreInFrame;
    if (speaker == LFE && centreBassGiven)
    {
        // What C gave up, less what the fronts that gave up their bass would have given up for it.
        const double fronts = keepsBass (L) ? 0.0 : kSqrt2 * mix.front;
        const auto gain = (float) (mix.lfe * mix.reduce * (1.0 - fronts));
        for (int n = 0; n < fftSize; ++n)
            acc[n] += gain * centreBassFrame[(size_t) n];
    }

    if ((speaker == L || speaker == R) && centreInFrame)
    {
        // The fronts give up what C took, C / sqrt 2 each, so the fold-down returns the input;
        // the fronts that keep their bass give up C's too.
        const float share = (float) (mix.front * halfRoot);
        for (int n = 0; n < fftSize; ++n)
            acc[n] -= share * centreFrame[(size_t) n];
        if (centreBassGiven && keepsBass (speaker))
            for (int n = 0; n < fftSize; ++n)
                acc[n] -= share * (float) mix.reduce * centreBassFrame[(size_t) n];
    }
}

bool SteeredUpmix::keepsBass (int speaker) const noexcept
{
    return (speaker == L || speaker == R) && settings.keepFrontAmbience;
}
} // namespace orvane

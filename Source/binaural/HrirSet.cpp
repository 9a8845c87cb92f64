// SPDX-License-Identifier: GPL-3.0-or-later
#include "binaural/HrirSet.h"

#include "steered/RealFft.h"

#include <mysofa.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace orvane
{
namespace
{
// The equalisation filter's length: enough to resolve third octaves down to 200 Hz.
constexpr double kEqSeconds = 0.012;

// Spectra analysed for the equalisation and the level: 5 Hz bins at 44.1 kHz reach down to 20 Hz.
constexpr int kAnalysisPoints = 8192;

// Scales the filter's length with the rate so that it spans the same time: 48000 Hz gives 576
// taps, 44100 Hz gives 529. The floor of 16 matters at very low rates alone.
int equaliserTaps (double rate)
{
    return std::max (16, (int) std::lround (kEqSeconds * rate));
}

// Doubles from 16, so the result is 16 or more even for a tiny n, and an exact power stays as it
// is: 8192 gives 8192, 8193 gives 16384.
int powerOfTwoAtLeast (int n)
{
    int p = 16;
    while (p < n)
        p *= 2;
    return p;
}

std::string quoted (const std::string& path)
{
    return "'" + path + "'";
}

// Gives the end of the sentence that load() begins with the file's name, so each text has to read
// on from "cannot be read: ".
const char* loadFailure (int err)
{
    switch (err)
    {
        case MYSOFA_READ_ERROR:
        case MYSOFA_INVALID_FORMAT: return "it is truncated or damaged";
        case MYSOFA_UNSUPPORTED_FORMAT: return "its HDF5 layout is not supported";
        case MYSOFA_NO_MEMORY: return "out of memory";
        default: return "its structure is not valid SOFA";
    }
}

// Lets a unique_ptr own what libmysofa allocated, so that each early return in load() frees it
// with the library's own call.
struct SofaDeleter
{
    void operator() (MYSOFA_HRTF* hrtf) const { mysofa_free (hrtf); }
};

/** |FFT(ir)|^2 into `power`, added with `weight`; `fft` is prepared and at least as long as ir. */
void addPower (RealFft& fft, const float* ir, int taps, double weight, std::vector<double>& power)
{
    // The buffer is reused from call to call: without the clearing, samples of an earlier use
    // would remain past `taps` where zero padding belongs.
    std::fill (fft.time(), fft.time() + fft.size(), 0.0f);
    std::copy (ir, ir + taps, fft.time());
    fft.forward();
    for (int k = 0; k < fft.bins(); ++k)
        power[(size_t) k] += weight * (double) std::norm (fft.spectrum()[k]);
}

/** The minimum-phase impulse response, `taps` long, of a magnitude given in dB on fft.bins() bins. */
std::vector<float> minimumPhase (RealFft& fft, const std::vector<double>& magnitudeDb, int taps)
{
    // The transform must be at least `taps` long, since the response is read straight from its
    // time buffer at the end.
    const int n = fft.size();
    // The real cepstrum of the log magnitude, folded onto positive time, is that of the minimum-phase filter.
    for (int k = 0; k < fft.bins(); ++k)
        fft.spectrum()[k] = { (float) (magnitudeDb[(size_t) k] * std::log (10.0) / 20.0), 0.0f };
    fft.inverse();
    auto* c = fft.time();
    for (int i = 0; i < n; ++i)
        c[i] /= (float) n;
    // Folding adds the mirrored negative times to the positive ones. With n = 8, samples 1 to 3
    // are doubled, 0 and 4 are their own mirror images and stay, and 5 to 7 are cleared.
    for (int i = 1; i < n / 2; ++i)
        c[i] *= 2.0f;
    std::fill (c + n / 2 + 1, c + n, 0.0f);
    fft.forward();
    // The folded cepstrum's spectrum holds the log magnitude in its real part and the minimum
    // phase in its imaginary part, so the complex exponential yields the filter itself.
    for (int k = 0; k < fft.bins(); ++k)
        fft.spectrum()[k] = std::exp (fft.spectrum()[k]);
    fft.inverse();

    std::vector<float> response ((size_t) taps);
    // A half-cosine over the last quarter avoids a step where the response is cut. With 576 taps
    // the first 432 pass whole and the other 144 fall from just under 1 to just above 0.
    const int fade = taps / 4;
    for (int i = 0; i < taps; ++i)
    {
        const int intoFade = i - (taps - fade);
        const double window = intoFade < 0 ? 1.0 : 0.5 + 0.5 * std::cos (M_PI * (intoFade + 1) / (fade + 1));
        response[(size_t) i] = (float) ((double) fft.time()[i] / n * window);
    }
    return response;
}
} // namespace

// Empties the set, so a failed load leaves directions() and length() at 0 even if the arrays were
// partly filled. It returns false so that callers can report and leave in one statement.
bool HrirSet::fail (const std::string& why)
{
    message = why;
    irs.clear();
    azimuths.clear();
    elevations.clear();
    taps = 0;
    return false;
}

bool HrirSet::load (const std::string& path, double sampleRate, bool diffuseFieldEq)
{
    message.clear();
    normalisation = 1.0;
    rate = sampleRate;

    // Passing an error code keeps the filesystem queries from throwing; a query that fails counts
    // as a missing file.
    std::error_code ec;
    if (!std::filesystem::exists (path, ec))
        return fail ("cannot read SOFA file " + quoted (path) + ": no such file");
    if (!std::filesystem::is_regular_file (path, ec))
        return fail ("cannot read SOFA file " + quoted (path) + ": not a regular file");
    // Opening the file once beforehand gives a system reason through errno, such as denied
    // permission, that can be told to the user.
    if (auto* probe = std::fopen (path.c_str(), "rb"))
        std::fclose (probe);
    else
        return fail ("cannot read SOFA file " + quoted (path) + ": " + std::strerror (errno));

    int err = MYSOFA_OK;
    std::unique_ptr<MYSOFA_HRTF, SofaDeleter> hrtf (mysofa_load (path.c_str(), &err));
    if (hrtf == nullptr || err != MYSOFA_OK)
        return fail ("SOFA file " + quoted (path) + " cannot be read: " + loadFailure (err));
    // Tested ahead of the general check so that a file with too few receivers gets a message of
    // its own. More than two are refused just below.
    if (hrtf->R < 2)
        return fail ("SOFA file " + quoted (path) + " has " + std::to_string (hrtf->R) +
                     " receiver; a binaural set needs 2, one per ear");
    if (mysofa_check (hrtf.get()) != MYSOFA_OK || hrtf->R != 2)
        return fail ("SOFA file " + quoted (path) +
                     " is not a head-related impulse response set (SimpleFreeFieldHRIR)");
    if (hrtf->N == 0 || hrtf->M == 0 || hrtf->N > (unsigned) kMaxTaps)
        return fail ("SOFA file " + quoted (path) + " has responses of " + std::to_string (hrtf->N) +
                     " taps; an HRIR set has from 1 to " + std::to_string (kMaxTaps));

    const double fileRate = hrtf->DataSamplingRate.elements > 0 ? hrtf->DataSamplingRate.values[0] : 0.0;
    // Written as a negation so that a NaN rate is refused along with zero and negative ones.
    if (!(fileRate > 0.0))
        return fail ("SOFA file " + quoted (path) + " gives no sampling rate");
    // Rates within half a hertz count as equal, which spares a needless resampling for a rate
    // stored with a small rounding error.
    if (std::abs (fileRate - sampleRate) > 0.5 && mysofa_resample (hrtf.get(), (float) sampleRate) != MYSOFA_OK)
        return fail ("SOFA file " + quoted (path) + " cannot be resampled to " + std::to_string ((int) sampleRate) +
                     " Hz");
    // Brings the source positions to azimuth, elevation and radius, the angles in degrees; the
    // copying loop below reads the first two of each three values.
    mysofa_tospherical (hrtf.get());

    // Read after the resampling, which changes the number of samples per response.
    const int m = (int) hrtf->M, n = (int) hrtf->N;
    const auto& delays = hrtf->DataDelay;
    // Delays come either as a pair for each direction or as one pair shared by the whole set; the
    // element count tells which. A missing value counts as 0, a negative one is raised to 0, and
    // the rest round to whole samples, so 3.6 becomes 4.
    const auto delayOf = [&] (int direction, int ear)
    {
        const unsigned index =
            delays.elements >= (unsigned) (2 * m) ? (unsigned) (direction * 2 + ear) : (unsigned) ear;
        return index < delays.elements ? (int) std::lround (std::max (0.0f, delays.values[index])) : 0;
    };
    int longestDelay = 0;
    for (int d = 0; d < m; ++d)
        longestDelay = std::max ({ longestDelay, delayOf (d, 0), delayOf (d, 1) });
    if (longestDelay > kMaxTaps)
        return fail ("SOFA file " + quoted (path) + " has delays longer than " + std::to_string (kMaxTaps) +
                     " samples");

    // One common length has room for the latest response. With n = 512 and a longest delay of 30,
    // each slot is 542 taps, and the response delayed by 30 fills taps 30 to 541. The zeros around
    // a response keep the time difference between the ears.
    taps = n + longestDelay;
    irs.assign ((size_t) m * 2 * (size_t) taps, 0.0f);
    azimuths.resize ((size_t) m);
    elevations.resize ((size_t) m);
    for (int d = 0; d < m; ++d)
    {
        azimuths[(size_t) d] = hrtf->SourcePosition.values[d * 3];
        elevations[(size_t) d] = hrtf->SourcePosition.values[d * 3 + 1];
        for (int ear = 0; ear < 2; ++ear)
        {
            const float* source = hrtf->DataIR.values + ((size_t) d * 2 + (size_t) ear) * (size_t) n;
            // A single NaN or infinity would spread through the averaged power into the
            // correction, and from there into the other responses.
            if (!std::all_of (source, source + n, [] (float x) { return std::isfinite (x); }))
                return fail ("SOFA file " + quoted (path) + " holds samples that are not finite numbers");
            std::copy (source, source + n,
                       irs.begin() + (std::ptrdiff_t) (((size_t) d * 2 + (size_t) ear) * (size_t) taps +
                                                       (size_t) delayOf (d, ear)));
        }
    }

    // The equalisation comes first because it alters both level and length, and the level has to
    // be measured on the responses as they will be played.
    if (diffuseFieldEq)
        equalise();
    normalise();
    return true;
}

// Compares directions as unit vectors, so angles that wrap need no special case: 359 and 1 degrees
// come out 2 degrees apart. On a tie the earlier direction stays. An empty set gives direction -1
// and 180 degrees.
HrirSet::Nearest HrirSet::nearest (double azimuth, double elevation) const
{
    const auto unit = [] (double az, double el)
    {
        const double a = az * M_PI / 180.0, e = el * M_PI / 180.0;
        return std::array<double, 3> { std::cos (e) * std::cos (a), std::cos (e) * std::sin (a), std::sin (e) };
    };
    const auto wanted = unit (azimuth, elevation);
    Nearest best;
    double bestCosine = -2.0;
    for (int d = 0; d < directions(); ++d)
    {
        const auto u = unit (azimuths[(size_t) d], elevations[(size_t) d]);
        const double cosine = u[0] * wanted[0] + u[1] * wanted[1] + u[2] * wanted[2];
        if (cosine > bestCosine)
        {
            bestCosine = cosine;
            best.direction = d;
        }
    }
    // Rounding can push the cosine of two equal directions slightly above 1, where acos would give
    // NaN.
    best.degreesOff = std::acos (std::clamp (bestCosine, -1.0, 1.0)) * 180.0 / M_PI;
    return best;
}

void HrirSet::equalise()
{
    // The diffuse-field response: the power response averaged over every direction and both ears.
    RealFft analysis;
    analysis.prepare (powerOfTwoAtLeast (std::max (kAnalysisPoints, 2 * taps)));
    const int bins = analysis.bins();
    std::vector<double> power ((size_t) bins, 0.0);
    for (int d = 0; d < directions(); ++d)
        for (int ear = 0; ear < 2; ++ear)
            addPower (analysis, response (d, ear), taps, 1.0 / (2.0 * directions()), power);

    // Smoothed to third octaves, inverted about its mean level in the band it must flatten, and limited.
    std::vector<double> sums ((size_t) bins + 1, 0.0);
    // Running sums make each band's average a single subtraction, however wide the band is: bins
    // lo to hi add up to sums[hi + 1] - sums[lo].
    for (int k = 0; k < bins; ++k)
        sums[(size_t) k + 1] = sums[(size_t) k] + power[(size_t) k];
    const double binHz = rate / analysis.size();
    std::vector<double> correctionDb ((size_t) bins);
    double reference = 0.0, referenceWeight = 0.0;
    for (int k = 0; k < bins; ++k)
    {
        // The band reaches a sixth of an octave to either side, rounded outwards. Bin 100 averages
        // bins 89 to 113, while bin 0 averages itself alone.
        const int lo = std::clamp ((int) std::floor (k * std::pow (2.0, -1.0 / 6.0)), 0, bins - 1);
        const int hi = std::clamp ((int) std::ceil (k * std::pow (2.0, 1.0 / 6.0)), lo, bins - 1);
        const double smoothed = (sums[(size_t) hi + 1] - sums[(size_t) lo]) / (hi - lo + 1);
        // The minus sign makes this the inverse of the response. The floor keeps the logarithm
        // finite in a band without any power.
        correctionDb[(size_t) k] = -10.0 * std::log10 (std::max (smoothed, 1.0e-20));
        const double hz = k * binHz;
        if (hz >= 200.0 && hz <= 12000.0)
        {
            reference += correctionDb[(size_t) k] / hz; // evenly over log frequency
            referenceWeight += 1.0 / hz;
        }
    }
    reference /= referenceWeight;
    // Taking off the reference leaves the shape of the correction, not its overall level. With a
    // reference of 3 dB, a bin asking for 20 dB stands at 17 and is held to 12.
    for (auto& db : correctionDb)
        db = std::clamp (db - reference, -kEqLimitDb, kEqLimitDb);

    const int eqTaps = equaliserTaps (rate);
    const auto eq = minimumPhase (analysis, correctionDb, eqTaps);

    // Folded into every response once, here, so playing costs nothing more.
    const int newTaps = taps + eqTaps - 1;
    RealFft fold;
    // A transform at least as long as the full convolution keeps its tail from wrapping onto the
    // start: 542 taps with a 576-tap filter make 1117, so 2048 points are used.
    fold.prepare (powerOfTwoAtLeast (newTaps));
    std::fill (fold.time(), fold.time() + fold.size(), 0.0f);
    std::copy (eq.begin(), eq.end(), fold.time());
    fold.forward();
    // Copied out because the same transform is about to be overwritten by each response in turn.
    const std::vector<std::complex<float>> eqSpectrum (fold.spectrum(), fold.spectrum() + fold.bins());

    std::vector<float> folded ((size_t) directions() * 2 * (size_t) newTaps);
    for (int d = 0; d < directions(); ++d)
        for (int ear = 0; ear < 2; ++ear)
        {
            std::fill (fold.time(), fold.time() + fold.size(), 0.0f);
            std::copy (response (d, ear), response (d, ear) + taps, fold.time());
            fold.forward();
            for (int k = 0; k < fold.bins(); ++k)
                fold.spectrum()[k] *= eqSpectrum[(size_t) k];
            fold.inverse();
            auto* out = folded.data() + ((size_t) d * 2 + (size_t) ear) * (size_t) newTaps;
            for (int i = 0; i < newTaps; ++i)
                out[i] = fold.time()[i] / fold.inverseGain();
        }
    // The responses and their length must change together, since response() finds its place by
    // `taps`; until here it still reads the old layout.
    irs = std::move (folded);
    taps = newTaps;
}

void HrirSet::normalise()
{
    // Pink noise has equal power per octave: each bin counts as 1/f.
    RealFft analysis;
    analysis.prepare (powerOfTwoAtLeast (std::max (kAnalysisPoints, 2 * taps)));
    const double binHz = rate / analysis.size();
    // Needs at least one direction, which load() has ensured by refusing an empty set.
    const int front = nearest (0.0, 0.0).direction;
    double heard = 0.0, sent = 0.0;
    std::vector<double> power ((size_t) analysis.bins(), 0.0);
    // Half weight for each ear gives the mean power of the two.
    for (int ear = 0; ear < 2; ++ear)
        addPower (analysis, response (front, ear), taps, 0.5, power);
    // Starts past bin 0, where the 1/f weight would divide by zero.
    for (int k = 1; k < analysis.bins(); ++k)
    {
        const double hz = k * binHz;
        if (hz >= kLevelBandLowHz && hz <= std::min (kLevelBandHighHz, rate / 2))
        {
            heard += power[(size_t) k] / hz;
            sent += 1.0 / hz;
        }
    }
    // Powers are compared, hence the root: a flat response with a power of 4 gives a gain of 0.5.
    // A front response without power in the band leaves the level alone.
    normalisation = heard > 0.0 ? std::sqrt (sent / heard) : 1.0;
    // One gain for the whole set keeps the level differences between ears and between directions.
    for (auto& x : irs)
        x = (float) (x * normalisation);
}
} // namespace orvane

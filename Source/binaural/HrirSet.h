// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace orvane
{
/** A set of head-related impulse responses read from a SOFA (AES69) file with libmysofa, at the
    rate it is played at, diffuse-field equalised if asked and normalised so that a speaker
    straight ahead reaches each ear at its own level. Loads off the audio thread; read-only after. */
class HrirSet
{
public:
    /** Debian's libmysofa ships the MIT KEMAR set here (Gardner and Martin, MIT Media Lab). */
    static constexpr const char* kDefaultPath = "/usr/share/libmysofa/default.sofa";

    /** Longer responses than this are no HRIRs: a room's response wants another tool. */
    static constexpr int kMaxTaps = 8192;

    /** The equalisation's correction never goes beyond this either way. */
    static constexpr double kEqLimitDb = 12.0;

    /** Pink noise in this band, from 0 degrees, reaches each ear at its own RMS level. */
    static constexpr double kLevelBandLowHz = 20.0, kLevelBandHighHz = 20000.0;

    /** Reads `path` at `sampleRate`; false with a one-line reason in error() that names the file. */
    bool load (const std::string& path, double sampleRate, bool diffuseFieldEq);

    const std::string& error() const { return message; }

    int directions() const { return (int) azimuths.size(); }
    int length() const { return taps; }
    double sampleRate() const { return rate; }
    double azimuth (int direction) const { return azimuths[(size_t) direction]; }
    double elevation (int direction) const { return elevations[(size_t) direction]; }

    /** A direction's response at one ear (0 left, 1 right): length() taps. */
    const float* response (int direction, int ear) const
    {
        return irs.data() + ((size_t) direction * 2 + (size_t) ear) * (size_t) taps;
    }

    /** The measured direction nearest to a position, and how far off it is in degrees. */
    struct Nearest
    {
        int direction = -1;
        double degreesOff = 180.0;
    };
    Nearest nearest (double azimuth, double elevation) const;

    /** The linear gain the level rule applied to every response. */
    double levelGain() const { return normalisation; }

private:
    bool fail (const std::string& why);
    void equalise();
    void normalise();

    std::string message;
    std::vector<float> irs; // direction by direction, left then right
    std::vector<double> azimuths, elevations;
    int taps = 0;
    double rate = 0.0, normalisation = 1.0;
};
} // namespace orvane

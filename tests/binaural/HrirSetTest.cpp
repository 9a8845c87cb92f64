// SPDX-License-Identifier: GPL-3.0-or-later
#include "BinauralFixture.h"
#include "ProgramRunner.h"

#include <fstream>
#include <iterator>

using namespace binauraltest;

namespace
{
// Gives an empty string when the file can't be opened, as the iterator then starts at its end; the
// expectation in edited() is what reports that.
std::string readBytes (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), {} };
}

// The stream is a temporary, so it is flushed and closed when the statement ends, and the caller
// can load the file straight away.
void writeBytes (const juce::File& file, const std::string& bytes)
{
    std::ofstream (file.getFullPathName().toStdString(), std::ios::binary) << bytes;
}

/** The default set with one text in it replaced by another of the same length. */
std::string edited (std::string bytes, const std::string& from, const std::string& to)
{
    // Only the first occurrence is replaced. The equal length matters because it keeps every later
    // byte at its offset, and nothing here checks it. When the text isn't found, the expectation
    // fails and the bytes come back unchanged, since replace() would throw for that position.
    const auto at = bytes.find (from);
    EXPECT_NE (at, std::string::npos) << from;
    return at == std::string::npos ? bytes : bytes.replace (at, from.size(), to);
}
} // namespace

// With the equalisation on, the set's average response over all its directions is flat.
TEST (HrirSet, DiffuseFieldEqualisationFlattensTheAverageResponse)
{
    SKIP_WITHOUT_DEFAULT_SET();
    for (const bool eq : { true, false })
    {
        const auto& set = defaultSet (48000.0, eq);
        // At 48 kHz, 8192 points put the bins 48000 / 8192 = 5.86 Hz apart, so even the band at
        // 200 Hz, some 46 Hz wide, spans several. The half spectrum has 4097 bins, from 0 Hz to 24
        // kHz.
        constexpr int kPoints = 8192;
        std::vector<double> average (kPoints / 2 + 1, 0.0);
        for (int d = 0; d < set.directions(); ++d)
            for (int ear = 0; ear < 2; ++ear)
            {
                // Each direction and each ear adds its power with the same weight, however densely
                // that part of the sphere was measured.
                const auto power = powerSpectrum (set.response (d, ear), (size_t) set.length(), kPoints);
                for (size_t k = 0; k < average.size(); ++k)
                    average[k] += power[k];
            }
        const auto levels = thirdOctaveLevels (average, 48000.0 / kPoints, 200.0, 12000.0);
        // The deviation is taken from the bands' own mean, so an offset common to all bands
        // cancels out and only the shape of the response counts.
        const double mean = std::accumulate (levels.begin(), levels.end(), 0.0) / (double) levels.size();
        double worst = 0.0;
        for (const double level : levels)
            worst = std::max (worst, std::abs (level - mean));
        if (eq)
            EXPECT_LE (worst, 1.0) << "equalised";
        else
            EXPECT_GT (worst, 3.0) << "the raw set has the ear canal's resonance, or the test measures nothing";
    }
}

TEST (HrirSet, SpeakersTakeTheNearestMeasuredDirection)
{
    SKIP_WITHOUT_DEFAULT_SET();
    const auto& set = defaultSet (44100.0, false);
    EXPECT_EQ (set.directions(), 710);
    // KEMAR measures 30 degrees up every 6 degrees: 45 lies 3 degrees from a measured direction.
    for (const auto& [azimuth, elevation, off] :
         { std::tuple { 30.0, 0.0, 0.0 }, { -110.0, 0.0, 0.0 }, { 45.0, 30.0, 2.6 } })
    {
        // degreesOff is an angle on the sphere, not a difference in azimuth: 30 degrees up, 3
        // degrees of azimuth span about 3 x cos 30 = 2.6.
        const auto nearest = set.nearest (azimuth, elevation);
        EXPECT_NEAR (nearest.degreesOff, off, 0.1) << azimuth << ", " << elevation;
    }
}

TEST (HrirSet, SpeakerWithNoDirectionNearByIsRefusedByName)
{
    SKIP_WITHOUT_DEFAULT_SET();
    // KEMAR's lowest ring is 40 degrees down.
    orvane::BinauralFilters filters;
    // Channel 4 is the one the error must call Ls. At -70 degrees it lies at least 30 below the
    // lowest ring, well past the limit of 10.
    auto channels = layoutChannels (orvane::Layout51);
    channels[4].position.elevation = -70.0;
    EXPECT_FALSE (filters.build (defaultSet (44100.0, false), channels, 512, 0.0));
    EXPECT_NE (filters.error().find ("speaker Ls"), std::string::npos) << filters.error();
    EXPECT_NE (filters.error().find ("within 10 degrees"), std::string::npos) << filters.error();
}

// Every bad file gets one line that names it and says why, and leaves the set empty.
TEST (HrirSet, BadFilesAreRefusedWithTheirReason)
{
    SKIP_WITHOUT_DEFAULT_SET();
    const auto folder = programrunner::testFolder ("binaural");
    const auto original = readBytes (orvane::HrirSet::kDefaultPath);
    // Ends in the count that the last case changes from 2 to 1, a single digit, so the file keeps
    // its length.
    const std::string rDimension = "netCDF variable.         2";

    struct Case
    {
        const char* name;
        std::string bytes; // empty: the file is not made
        const char* reason;
    };
    const Case cases[] = {
        { "missing.sofa", {}, "no such file" },
        { "truncated.sofa", original.substr (0, original.size() / 2), "truncated or damaged" },
        { "empty.sofa", std::string(), "" },
        { "text.sofa", "not a SOFA file\n", "cannot be read" },
        { "transfer-functions.sofa", edited (original, "SimpleFreeFieldHRIR", "SimpleFreeFieldHRTF"),
          "is not a head-related impulse response set" },
        { "one-receiver.sofa", edited (original, rDimension, "netCDF variable.         1"), "has 1 receiver" },
    };
    for (const auto& c : cases)
    {
        // Empty bytes stand both for a file that isn't there and for one of no length, so the name
        // decides: empty.sofa is written, missing.sofa is not.
        const auto file = folder.getChildFile (c.name);
        if (!c.bytes.empty() || std::string (c.name) == "empty.sofa")
            writeBytes (file, c.bytes);
        // A new set for each case, so the error and the direction count come from this load alone.
        orvane::HrirSet set;
        EXPECT_FALSE (set.load (file.getFullPathName().toStdString(), 44100.0, true)) << c.name;
        EXPECT_NE (set.error().find (c.name), std::string::npos) << set.error();
        EXPECT_NE (set.error().find (c.reason), std::string::npos) << c.name << ": " << set.error();
        EXPECT_EQ (set.error().find ('\n'), std::string::npos) << set.error();
        EXPECT_EQ (set.directions(), 0) << c.name;
    }

    // The folder exists, so it has to be refused for what it is and not as a missing file.
    orvane::HrirSet set;
    EXPECT_FALSE (set.load (folder.getFullPathName().toStdString(), 44100.0, true));
    EXPECT_NE (set.error().find ("not a regular file"), std::string::npos) << set.error();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "MeterRig.h"

#include <gtest/gtest.h>

using namespace meterrig;

// A meter may have no channels (the input's, when only the output's loudness is wanted): it reads
// nothing, and the others read as they would alone.
TEST (MeterBank, AMeterWithoutChannelsMeasuresNothingAndDisturbsNoOther)
{
    const auto tone = toneSteps (48000.0, { { 5, -23 } });
    for (const auto scope : { MeterBank::Scope::full, MeterBank::Scope::integratedOnly })
    {
        MeterBank bank (48000.0, { {}, { 1.0, 1.0 }, {} }, scope);
        feed (bank, { tone, tone }, 512);
        for (const int empty : { 0, 2 })
        {
            const auto figures = bank.figures (empty);
            EXPECT_FALSE (figures.integratedLufs || figures.truePeakDbtp || figures.maxMomentaryLufs);
        }
        EXPECT_NEAR (*bank.figures (1).integratedLufs, -23.0, 0.05);
        EXPECT_EQ (bank.figures (1).truePeakDbtp.has_value(), scope == MeterBank::Scope::full);
    }
}

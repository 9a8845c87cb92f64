// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace orvane::cli
{
/** The quality-control report as one self-contained web page: loudness over time, true peaks,
    channel levels, the fold-down check, the short-term distribution and the summary's figures,
    in inline SVG and CSS. It reads the report's document, so the page shows what the JSON holds
    and nothing is measured for it. */
class HtmlReport
{
public:
    /** `report`: RenderReport::document(); `version`: the renderer's. */
    HtmlReport (juce::var report, juce::String version);

    juce::String page() const;

    /** Pixel columns of a loudness plot: a longer programme keeps each column's minimum and
        maximum, so the page's size stops growing with the programme's length and no peak is lost. */
    static constexpr int kPlotColumns = 930;

private:
    juce::String header() const;
    juce::String loudnessPanels() const;
    juce::String loudnessPanel (const char* member, const juce::String& title) const;
    juce::String channels() const;
    juce::String foldDown() const;
    juce::String distribution() const;
    juce::String figures() const;

    juce::var report;
    juce::String version;
    double seconds, step;
};
} // namespace orvane::cli

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <PluginProcessor.h>

#include <memory>

/** A processor as the Standalone makes it, prepared as its player prepares it for a 48 kHz device. */
inline std::unique_ptr<orvane::SimpleGainAudioProcessor> preparedStandaloneProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<orvane::SimpleGainAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->prepareToPlay (48000.0, 512);
    return processor;
}

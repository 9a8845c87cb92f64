// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "../ProgramRunner.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

/** Loads the built bundles the way a JUCE-based DAW does, and runs the renderer
    for reference audio. */
namespace hostharness
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

enum class Format
{
    vst3,
    lv2
};

inline const char* formatName (Format f)
{
    return f == Format::vst3 ? "VST3" : "LV2";
}

/** The binaries under test: the build tree's, or those under the install prefix named
    by ORVANE_HOST_TEST_PREFIX (the package test points it into an unpacked package). */
struct Binaries
{
    juce::File vst3Bundle, lv2Folder, upmixTool;

    juce::File lv2Bundle() const { return lv2Folder.getChildFile (juce::File (ORVANE_LV2_BUNDLE).getFileName()); }
};

inline Binaries binaries()
{
    const auto prefix = juce::SystemStats::getEnvironmentVariable ("ORVANE_HOST_TEST_PREFIX", {});
    const juce::File builtVst3 (ORVANE_VST3_BUNDLE), builtLv2 (ORVANE_LV2_BUNDLE);
    if (prefix.isEmpty())
        return { builtVst3, builtLv2.getParentDirectory(), juce::File (ORVANE_UPMIX_TOOL) };

    const juce::File root (prefix);
    return { root.getChildFile ("lib/vst3").getChildFile (builtVst3.getFileName()), root.getChildFile ("lib/lv2"),
             root.getChildFile ("bin/orvane-upmix") };
}

inline std::unique_ptr<juce::AudioPluginInstance> load (Format format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    if (format == Format::vst3)
    {
        juce::VST3PluginFormat vst3;
        vst3.findAllTypesForFile (found, binaries().vst3Bundle.getFullPathName());
        if (!found.isEmpty())
            instance = vst3.createInstanceFromDescription (*found[0], kRate, kBlock, error);
    }
    else
    {
        // The format's own scan at construction finds the bundle in the test home (HostTestMain.cpp).
        // Scanning again would reload every installed bundle, and JUCE's lilv leaks the plug-in
        // classes each reload defines anew.
        juce::LV2PluginFormat lv2;
        lv2.findAllTypesForFile (found, ORVANE_LV2_URI);
        if (!found.isEmpty())
            instance = lv2.createInstanceFromDescription (*found[0], kRate, kBlock, error);
    }

    EXPECT_FALSE (found.isEmpty()) << formatName (format) << " bundle not found";
    EXPECT_NE (instance, nullptr) << formatName (format) << ": " << error;
    return instance;
}

/** The plug-in's own parameters, without the bypass switch a wrapper adds. */
inline juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
{
    juce::Array<juce::AudioProcessorParameter*> result;
    for (auto* p : instance.getParameters())
        if (p != instance.getBypassParameter() && p->getName (100) != "Bypass")
            result.add (p);
    return result;
}

inline juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : ownParameters (instance))
        if (p->getName (100) == name)
            return p;
    return nullptr;
}

/** The built plug-in prepared in upmix mode `mode`, or null if it did not load: the value reaches
    it on a block, and a host prepares again for the latency that comes with it. */
inline std::unique_ptr<juce::AudioPluginInstance> loadInUpmixMode (Format format, float mode, int blockSize)
{
    auto instance = load (format);
    auto* upmixMode = instance != nullptr ? parameterNamed (*instance, "Upmix Mode") : nullptr;
    if (upmixMode == nullptr)
        return nullptr;

    upmixMode->setValueNotifyingHost (mode);
    instance->prepareToPlay (kRate, blockSize);
    juce::AudioBuffer<float> block (
        std::max (instance->getTotalNumOutputChannels(), instance->getTotalNumInputChannels()), blockSize);
    block.clear();
    juce::MidiBuffer midi;
    instance->processBlock (block, midi);
    instance->releaseResources();
    instance->prepareToPlay (kRate, blockSize);
    return instance;
}

using programrunner::findProgram;
using programrunner::Run;
using programrunner::runProgram;

inline juce::File testFolder()
{
    return programrunner::testFolder ("hosting");
}

inline juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;
    if (reader != nullptr)
    {
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    }
    return audio;
}

inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), kRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}
} // namespace hostharness

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "../ProgramRunner.h"
#include "PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <signal.h>

/** Runs orvane-upmix and other programs, writes input files and renders the
    same settings in-process, for the tool's tests. */
namespace toolharness
{
using programrunner::findProgram;
using programrunner::Run;
using programrunner::runProgram;
using programrunner::spawn;
using programrunner::wait;

/** A fresh folder per test under ORVANE_TEST_OUTPUT (or the temp folder). */
inline juce::File testFolder()
{
    return programrunner::testFolder ("tools");
}

inline Run runTool (const juce::StringArray& args, const juce::File& folder)
{
    return runProgram (ORVANE_UPMIX_TOOL, args, folder);
}

inline Run runToolThroughPipe (const juce::StringArray& args, const juce::File& folder)
{
    return programrunner::runProgramThroughPipe (ORVANE_UPMIX_TOOL, args, folder);
}

/** Runs the tool, sends it SIGINT once under way, and waits for it to end. */
inline Run runInterrupted (const juce::StringArray& args, const juce::File& folder)
{
    const auto pid = spawn (ORVANE_UPMIX_TOOL, args, folder);
    if (pid <= 0)
    {
        ADD_FAILURE() << "could not start " << ORVANE_UPMIX_TOOL;
        return {};
    }
    juce::Thread::sleep (400);
    kill (pid, SIGINT);
    return wait (pid, folder);
}

/** A deterministic stereo test signal: two tones plus independent noise. */
inline juce::AudioBuffer<float> testSignal (int numSamples, double rate = 48000.0, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, numSamples);
    juce::Random random (42);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / rate;
        b.setSample (0, i,
                     (float) (0.4 * std::sin (2 * juce::MathConstants<double>::pi * 220.0 * t) +
                              0.1 * (random.nextFloat() - 0.5f)));
        if (channels > 1)
            b.setSample (1, i,
                         (float) (0.3 * std::sin (2 * juce::MathConstants<double>::pi * 70.0 * t) +
                                  0.1 * (random.nextFloat() - 0.5f)));
        for (int ch = 2; ch < channels; ++ch)
            b.setSample (ch, i, 0.1f);
    }
    return b;
}

/** Writes `audio` with JUCE's own writers; the format follows the extension (.wav, .aiff, .flac). */
inline void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate = 48000.0,
                        int bits = 32)
{
    std::unique_ptr<juce::AudioFormat> format;
    if (file.hasFileExtension ("aiff"))
        format = std::make_unique<juce::AiffAudioFormat>();
    else if (file.hasFileExtension ("flac"))
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
};

inline Audio readAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    Audio audio;
    if (reader == nullptr)
        return audio;
    audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    audio.sampleRate = reader->sampleRate;
    audio.bitsPerSample = (int) reader->bitsPerSample;
    audio.isFloat = reader->usesFloatingPointData;
    return audio;
}

/** The dwChannelMask of a WAVE_FORMAT_EXTENSIBLE file, or -1 if it is not one. */
inline juce::int64 channelMask (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    const auto* bytes = static_cast<const uint8_t*> (data.getData());
    const auto u16 = [&] (size_t at)
    {
        return (uint32_t) bytes[at] | (uint32_t) bytes[at + 1] << 8;
    };
    const auto u32 = [&] (size_t at)
    {
        return u16 (at) | u16 (at + 2) << 16;
    };

    for (size_t at = 12; at + 8 <= data.getSize();)
    {
        const auto size = u32 (at + 4);
        if (std::memcmp (bytes + at, "fmt ", 4) == 0)
            return size >= 40 && u16 (at + 8) == 0xfffe ? (juce::int64) u32 (at + 8 + 20) : -1;
        at += 8 + size + (size & 1);
    }
    return -1;
}

/** The processor's own output for `input`, fed the way the tool promises to
    feed it: layout set, preset and parameters applied, then blocks of `blockSize`. */
struct Reference
{
    orvane::SimpleGainAudioProcessor processor;
    juce::AudioBuffer<float> output; // the processor's channel order

    Reference (const juce::AudioBuffer<float>& input, const juce::AudioChannelSet& layout, int blockSize,
               const std::function<void (orvane::SimpleGainAudioProcessor&)>& configure, double rate = 48000.0)
    {
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (juce::AudioChannelSet::stereo());
        buses.outputBuses.add (layout);
        processor.setBusesLayout (buses);
        if (configure)
            configure (processor);
        processor.prepareToPlay (rate, blockSize);

        const int n = input.getNumSamples();
        output.setSize (layout.size(), n);
        juce::AudioBuffer<float> block;
        juce::MidiBuffer midi;
        for (int start = 0; start < n; start += blockSize)
        {
            const int count = std::min (blockSize, n - start);
            block.setSize (layout.size(), count);
            block.clear();
            block.copyFrom (0, 0, input, 0, start, count);
            block.copyFrom (1, 0, input, input.getNumChannels() > 1 ? 1 : 0, start, count);
            processor.processBlock (block, midi);
            for (int ch = 0; ch < layout.size(); ++ch)
                output.copyFrom (ch, start, block, ch, 0, count);
        }
    }

    /** The signal of one speaker (by name, "L" ... "Rtb"). */
    const float* speaker (const juce::String& name) const
    {
        for (int k = 0; k < orvane::kNumSpeakers; ++k)
            if (name == orvane::kSpeakerNames[k] && processor.routing().speakerChannel[k] >= 0)
                return output.getReadPointer (processor.routing().speakerChannel[k]);
        return nullptr;
    }
};

/** WAV channel names and the speaker each must carry, per layout. Written out
    here, apart from the tool, because it is the contract with other programs. */
struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet set;
    juce::int64 mask;
    std::vector<std::pair<const char*, const char*>> channels; // WAV name, speaker
    std::vector<juce::String> ffprobeNames; // what ffmpeg 5 and later call the mask
};

inline std::vector<LayoutCase> layoutCases()
{
    const std::vector<std::pair<const char*, const char*>> sevenOne { { "FL", "L" },   { "FR", "R" },
                                                                      { "FC", "C" },   { "LFE", "LFE" },
                                                                      { "BL", "Lrs" }, { "BR", "Rrs" },
                                                                      { "SL", "Ls" },  { "SR", "Rs" } };
    auto sevenOneTwo = sevenOne, sevenOneFour = sevenOne;
    sevenOneTwo.insert (sevenOneTwo.end(), { { "TFL", "Ltf" }, { "TFR", "Rtf" } });
    sevenOneFour.insert (sevenOneFour.end(),
                         { { "TFL", "Ltf" }, { "TFR", "Rtf" }, { "TBL", "Ltb" }, { "TBR", "Rtb" } });

    return {
        { "7.1.4",
          juce::AudioChannelSet::create7point1point4(),
          0x2d63f,
          sevenOneFour,
          { "7.1.4", "12 channels (FL+FR+FC+LFE+BL+BR+SL+SR+TFL+TFR+TBL+TBR)" } },
        { "7.1.2",
          juce::AudioChannelSet::create7point1point2(),
          0x563f,
          sevenOneTwo,
          { "7.1.2", "10 channels (FL+FR+FC+LFE+BL+BR+SL+SR+TFL+TFR)" } },
        { "7.1", juce::AudioChannelSet::create7point1(), 0x63f, sevenOne, { "7.1" } },
        { "5.1",
          juce::AudioChannelSet::create5point1(),
          0x60f,
          { { "FL", "L" }, { "FR", "R" }, { "FC", "C" }, { "LFE", "LFE" }, { "SL", "Ls" }, { "SR", "Rs" } },
          { "5.1(side)" } },
    };
}

/** Largest absolute difference between a file channel and a reference signal. */
inline float maxDifference (const juce::AudioBuffer<float>& file, int channel, const float* reference)
{
    float largest = 0.0f;
    for (int i = 0; i < file.getNumSamples(); ++i)
        largest = std::max (largest, std::abs (file.getSample (channel, i) - reference[i]));
    return largest;
}

/** Files in `folder` other than the ones named, e.g. a temporary file left behind. */
inline juce::StringArray strayFiles (const juce::File& folder, const juce::StringArray& expected)
{
    juce::StringArray stray;
    for (const auto& f :
         folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        if (!expected.contains (f.getFileName()))
            stray.add (f.getFileName());
    return stray;
}
} // namespace toolharness

#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

inline const char* formatName (Format f) { return f == Format::vst3 ? "VST3" : "LV2"; }

inline std::unique_ptr<juce::AudioPluginInstance> load (Format format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    if (format == Format::vst3)
    {
        juce::VST3PluginFormat vst3;
        vst3.findAllTypesForFile (found, ORVANE_VST3_BUNDLE);
        if (! found.isEmpty())
            instance = vst3.createInstanceFromDescription (*found[0], kRate, kBlock, error);
    }
    else
    {
        juce::LV2PluginFormat lv2;
        lv2.searchPathsForPlugins (juce::FileSearchPath (ORVANE_LV2_FOLDER), false, false);
        lv2.findAllTypesForFile (found, ORVANE_LV2_URI);
        if (! found.isEmpty())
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

struct Run
{
    int exitCode = -1;
    juce::String out, err;
};

inline Run runProgram (const juce::String& program, const juce::StringArray& args, const juce::File& folder)
{
    std::vector<std::string> storage { program.toStdString() };
    for (const auto& a : args)
        storage.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    const auto outFile = folder.getChildFile (".stdout"), errFile = folder.getChildFile (".stderr");
    const auto outPath = outFile.getFullPathName().toStdString(), errPath = errFile.getFullPathName().toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    Run run;
    pid_t pid = -1;
    int status = 0;
    if (posix_spawn (&pid, storage[0].c_str(), &actions, nullptr, argv.data(), environ) == 0
        && waitpid (pid, &status, 0) == pid && WIFEXITED (status))
        run.exitCode = WEXITSTATUS (status);
    posix_spawn_file_actions_destroy (&actions);

    run.out = outFile.loadFileAsString();
    run.err = errFile.loadFileAsString();
    return run;
}

inline juce::String findProgram (const juce::String& name)
{
    for (const auto& dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", ""), ":", ""))
        if (auto f = juce::File (dir).getChildFile (name); dir.isNotEmpty() && f.existsAsFile())
            return f.getFullPathName();
    return {};
}

inline juce::File testFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto base = juce::SystemStats::getEnvironmentVariable ("ORVANE_TEST_OUTPUT",
                                                                 juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
    const auto folder = juce::File (base).getChildFile ("hosting").getChildFile (
        (juce::String (info->test_suite_name()) + "." + info->name()).replaceCharacter ('/', '_'));
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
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
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), kRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}
} // namespace hostharness

// SPDX-License-Identifier: GPL-3.0-or-later
// A small host that keeps the editor open in a real window while an audio
// thread plays a stereo signal through the processor in real time, so the
// meters and the goniometer move. After the given number of seconds it prints
// the CPU time each side used, as a share of one core.
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** The least editor the framework makes: a blank window of the same size, to set ours against. */
struct MinimalEditor : juce::AudioProcessorEditor
{
    explicit MinimalEditor (juce::AudioProcessor& p, juce::Rectangle<int> size) : juce::AudioProcessorEditor (p)
    {
        setSize (size.getWidth(), size.getHeight());
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

bool hasWord (int argc, char** argv, const char* word)
{
    for (int i = 2; i < argc; ++i)
        if (std::strcmp (argv[i], word) == 0)
            return true;
    return false;
}
} // namespace

int main (int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 30;
    // "idle": no audio, so the meters and the goniometer decay and the editor sits still;
    // "spectral": the processor in Spectral mode; "minimal": a blank framework editor instead of ours.
    const bool idle = hasWord (argc, argv, "idle");
    const bool minimal = hasWord (argc, argv, "minimal");
    juce::ScopedJuceInitialiser_GUI juce;

    orvane::SimpleGainAudioProcessor processor;
    if (hasWord (argc, argv, "spectral"))
        processor.setJuceParam ("upmix_mode", 1.0f);
    processor.prepareToPlay (kSampleRate, kBlockSize);

    std::atomic<bool> running { true };
    double audioCpu = 0.0;
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (12, kBlockSize);
            juce::MidiBuffer midi;
            juce::Random random (1);
            const auto blockTime = std::chrono::duration<double> (kBlockSize / kSampleRate);
            auto next = std::chrono::steady_clock::now();
            const double start = threadCpuSeconds();

            for (juce::int64 n = 0; running && !idle; n += kBlockSize)
            {
                for (int i = 0; i < kBlockSize; ++i)
                {
                    const double t = (double) (n + i) / kSampleRate;
                    const float mid = 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t);
                    const float side = 0.1f * (random.nextFloat() - 0.5f);
                    buffer.setSample (0, i, mid + side);
                    buffer.setSample (1, i, mid - side);
                }
                processor.processBlock (buffer, midi);
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
                std::this_thread::sleep_until (next);
            }
            audioCpu = threadCpuSeconds() - start;
        });

    std::unique_ptr<juce::AudioProcessorEditor> editor = std::make_unique<orvane::HalcyraAudioProcessorEditor> (processor);
    if (minimal)
        editor = std::make_unique<MinimalEditor> (processor, editor->getLocalBounds());
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);

    const double messageStart = threadCpuSeconds();
    const double processStart = processCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();

    juce::Timer::callAfterDelay (seconds * 1000, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();

    const double messageCpu = threadCpuSeconds() - messageStart;
    const double processCpu = processCpuSeconds() - processStart;
    const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
    running = false;
    audio.join();
    editor.reset();

    std::printf ("wall %.1f s\n", wall);
    std::printf ("editor (message thread): %.2f %% of one core\n", 100.0 * messageCpu / wall);
    std::printf ("audio thread: %.2f %% of one core\n", 100.0 * audioCpu / wall);
    std::printf ("whole process: %.2f %% of one core\n", 100.0 * processCpu / wall);
    return 0;
}

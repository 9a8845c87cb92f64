// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginEditor.h"
#include "ProcessorRig.h"

#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Drives one processor and its editor from several threads the way hosts do, so that
// ThreadSanitizer (scripts/sanitize.sh thread) sees every shared access.
// In a plain build it still checks that nothing breaks under the load.
namespace
{
using Set = juce::AudioChannelSet;

/** A job that keeps running while the audio thread runs, as a host's other
    threads and the editor's timer do. */
struct Actor
{
    const char* name;
    std::function<void (int iteration)> step;
};

/** Runs the audio thread on a thread of its own while every actor loops on
    its own thread and the message thread's job (the editor's timer) loops on
    the calling thread, until there have been `blocks` blocks and every job
    has run at least `steps` times. */
void runConcurrently (ProcessorRig& rig, int blocks, int steps, const std::vector<Actor>& actors,
                      const Actor& messageThread)
{
    std::atomic<bool> over { false };
    std::vector<std::atomic<int>> done (actors.size() + 1);
    std::vector<std::thread> threads;

    const auto loop = [&over] (const Actor& actor, std::atomic<int>& count)
    {
        for (int i = 0; !over.load(); ++i)
        {
            actor.step (i);
            count.store (i + 1);
        }
    };

    for (size_t a = 0; a < actors.size(); ++a)
        threads.emplace_back (loop, std::cref (actors[a]), std::ref (done[a]));

    threads.emplace_back (
        [&]
        {
            const auto behind = [&]
            {
                return std::any_of (done.begin(), done.end(),
                                    [steps] (const std::atomic<int>& n) { return n.load() < steps; });
            };

            for (int b = 0; b < blocks || behind(); ++b)
                rig.process (256, testSine);
            over.store (true);
        });

    loop (messageThread, done.back());

    for (auto& t : threads)
        t.join();
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

TEST (ThreadStress, AutomationStateEditorAndLayoutChangesAroundTheAudioThread)
{
    const Set layouts[] = { Set::create7point1point4(), Set::create5point1(), Set::create7point1point2(),
                            Set::create7point1() };
    ProcessorRig rig (layouts[0], 48000.0, 256);
    auto& processor = rig.processor;

    juce::MemoryBlock savedState;
    processor.getStateInformation (savedState);

    const std::vector<Actor> actors {
        { "automation",
          [&] (int i)
          {
              // Every parameter, through the path a host's automation takes.
              auto* parameter = processor.getParameters()[i % orvane::kNumParameters];
              parameter->setValueNotifyingHost ((float) ((i * 37) % 101) / 100.0f);
          } },
        { "state",
          [&] (int i)
          {
              if (i % 2 == 0)
              {
                  juce::MemoryBlock state;
                  processor.getStateInformation (state);
              }
              else
              {
                  processor.setStateInformation (savedState.getData(), (int) savedState.getSize());
              }
          } },
    };

    // The editor polls the parameters, the meters and the goniometer ring on the message thread.
    orvane::HalcyraAudioProcessorEditor editor (processor);
    const Actor editorTimer { "editor timer", [&] (int)
                              {
                                  editor.timerCallback();
                              } };

    // Layout changes and prepareToPlay come between runs, never during one.
    for (int round = 0; round < 8; ++round)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (Set::stereo());
        layout.outputBuses.add (layouts[round % 4]);
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (round % 2 == 0 ? 48000.0 : 44100.0, 256);

        runConcurrently (rig, 200, 100, actors, editorTimer);

        EXPECT_EQ (rig.buffer.getNumChannels(), layouts[round % 4].size());
        EXPECT_TRUE (allFinite (rig.buffer)) << "round " << round;
        processor.releaseResources();
    }

    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = static_cast<juce::RangedAudioParameter*> (parameter);
        const float value = ranged->convertFrom0to1 (ranged->getValue());
        EXPECT_TRUE (ranged->getNormalisableRange().getRange().contains (value) ||
                     value == ranged->getNormalisableRange().end)
            << ranged->getParameterID();
    }
}
} // namespace

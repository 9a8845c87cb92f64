// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <PluginProcessor.h>
#include <presets/PresetLibrary.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <utility>

/** The state block of a fresh processor with these parameters set, in their own units. */
inline juce::MemoryBlock stateWith (std::initializer_list<std::pair<const char*, float>> values)
{
    orvane::SimpleGainAudioProcessor p;
    for (auto [id, value] : values)
        p.setJuceParam (id, value);
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** Points HOME at `folder` while it lives, so that the user preset folder (of
    this process and of the programs it starts) lies inside it. */
struct ScopedHome
{
    explicit ScopedHome (const juce::File& folder)
    {
        if (const char* h = std::getenv ("HOME"))
            saved = h;
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome() { setenv ("HOME", saved.toRawUTF8(), 1); }

    juce::String saved;
};

/** Gives a test its own HOME, so the user preset folder lives in a fresh
    temporary folder; the real HOME is put back and the folder removed afterwards. */
class PresetFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Inside the run's own home, which no other test process shares: in the system's temporary
        // folder two processes could both pick the same free name.
        static int made = 0;
        home = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                   .getChildFile ("preset-test-home-" + juce::String (++made));
        home.deleteRecursively();
        ASSERT_TRUE (home.createDirectory());
        scopedHome = std::make_unique<ScopedHome> (home);
        folder = orvane::PresetLibrary::defaultFolder();
        ASSERT_TRUE (folder.isAChildOf (home));
    }

    void TearDown() override
    {
        scopedHome.reset();
        home.deleteRecursively();
    }

    juce::File write (const juce::String& name, const void* data, size_t size) const
    {
        folder.createDirectory();
        // Not getChildFile: it reads a name starting with "~" as a path from the home folder.
        const juce::File f (folder.getFullPathName() + juce::File::getSeparatorString() + name);
        f.replaceWithData (data, size);
        return f;
    }

    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        return write (name, bytes.getData(), bytes.getSize());
    }

    juce::File home, folder;
    std::unique_ptr<ScopedHome> scopedHome;
};

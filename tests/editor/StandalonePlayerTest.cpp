// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInternals.h"
#include "StandaloneProcessor.h"

#include <PluginEditor.h>
#include <PluginProcessor.h>
#include <PresetFolder.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using orvane::EditorInternals;
using orvane::FilePlayer;
using orvane::PresetBar;

// Asks for a newly built menu each time, so the answer holds for the editor's present state.
// Submenus are not searched.
bool menuHas (orvane::HalcyraAudioProcessorEditor& e, int itemId)
{
    const auto menu = EditorInternals::presets (e).makePresetMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == itemId)
            return true;
    return false;
}

/** A second of a quiet tone, as a 16-bit WAV. */
juce::File writeTone (const juce::File& file)
{
    juce::AudioBuffer<float> audio (2, 48000);
    // A step of 0.05 radians a sample at 48000 samples a second is a tone of about 382 Hz. It is
    // written to the left channel and then copied to the right.
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.1f * std::sin ((float) i * 0.05f));
    audio.copyFrom (1, 0, audio, 0, 0, audio.getNumSamples());
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 16, {}, 0));
    // The writer has taken over the stream and deletes it, so the unique_ptr must let go or it
    // would be deleted twice.
    stream.release();
    // The writer is destroyed when the function returns, which completes the WAV header, so the
    // caller gets a finished file.
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}
} // namespace

/** Each test has its own HOME, so the file remembered in one is not read by another. */
using StandalonePlayer = PresetFolderTest;

TEST_F (StandalonePlayer, OnlyTheStandaloneHasOneAndItSaysHowToStart)
{
    orvane::SimpleGainAudioProcessor plugin;
    orvane::HalcyraAudioProcessorEditor pluginEditor (plugin);
    EXPECT_EQ (EditorInternals::playerBar (pluginEditor), nullptr);
    EXPECT_FALSE (menuHas (pluginEditor, PresetBar::kOpenFileMenuId));
    // The plug-in turns down even a file type that the Standalone accepts, as it has no player to
    // give it to.
    EXPECT_FALSE (pluginEditor.isInterestedInFileDrag ({ "/music/song.wav" }));
    EXPECT_EQ (pluginEditor.getHeight(), orvane::HalcyraAudioProcessorEditor::kHeight);

    auto standalone = preparedStandaloneProcessor();
    orvane::HalcyraAudioProcessorEditor editor (*standalone);
    auto* bar = EditorInternals::playerBar (editor);
    ASSERT_NE (bar, nullptr);
    EXPECT_TRUE (menuHas (editor, PresetBar::kOpenFileMenuId));
    EXPECT_TRUE (bar->caption().startsWith ("Drop a WAV, AIFF or FLAC file here")) << bar->caption();
    // With no file loaded there is nothing to play.
    EXPECT_FALSE (bar->playButton.isEnabled());
    // The player's row below the strip, in whole pixels at every size.
    EXPECT_EQ (editor.getHeight(), orvane::HalcyraAudioProcessorEditor::kHeight + 48);
    editor.showAtSize (75);
    // 576 is 75 per cent of 768, the full height with the player's row, so the 48-pixel row takes
    // 36 of it.
    EXPECT_EQ (editor.getHeight(), 576);
}

TEST_F (StandalonePlayer, ADroppedFilePlaysWithTheSpaceBarAndIsRememberedForTheNextStart)
{
    const auto song = writeTone (home.getChildFile ("song.wav"));
    {
        // The block ends the first session, editor before processor, so that the second one below
        // depends on what was stored.
        auto processor = preparedStandaloneProcessor();
        orvane::HalcyraAudioProcessorEditor editor (*processor);
        // One playable file among those dragged is enough; a drag with none is refused.
        EXPECT_TRUE (editor.isInterestedInFileDrag (
            { home.getChildFile ("notes.txt").getFullPathName(), song.getFullPathName() }));
        EXPECT_FALSE (editor.isInterestedInFileDrag ({ home.getChildFile ("notes.txt").getFullPathName() }));

        editor.filesDropped ({ song.getFullPathName() }, 10, 10);
        auto* player = processor->filePlayer();
        // Loading goes on in the background, so the status is not final until this returns.
        player->waitUntilLoaded();
        ASSERT_EQ (player->status(), FilePlayer::Status::ready) << player->error();
        // Refreshed by hand, since this test runs no message loop that could bring the bar up to
        // date.
        EditorInternals::playerBar (editor)->refresh();
        EXPECT_TRUE (EditorInternals::playerBar (editor)->caption().startsWith ("song.wav"))
            << EditorInternals::playerBar (editor)->caption();

        const juce::KeyPress space (juce::KeyPress::spaceKey);
        // The key goes straight to the editor's handler, so no window or focus is needed. The same
        // key starts and pauses, and the button's text must follow without another refresh.
        EXPECT_TRUE (editor.keyPressed (space));
        EXPECT_TRUE (player->isPlaying());
        EXPECT_EQ (EditorInternals::playerBar (editor)->playButton.getButtonText(), "Pause");
        EXPECT_TRUE (editor.keyPressed (space));
        EXPECT_FALSE (player->isPlaying());
    }
    // Read through a new settings object, so the path must really have been written to the file.
    EXPECT_EQ (orvane::EditorSettings (orvane::EditorSettings::defaultFile()).playerFile(), std::optional (song));

    // The next start has it ready, not playing.
    auto processor = preparedStandaloneProcessor();
    orvane::HalcyraAudioProcessorEditor editor (*processor);
    auto* player = processor->filePlayer();
    // Nothing is dropped in this session: the file that gets loaded is the remembered one.
    player->waitUntilLoaded();
    EXPECT_EQ (player->status(), FilePlayer::Status::ready);
    EXPECT_EQ (player->file(), song);
    EXPECT_FALSE (player->isPlaying());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/player/PlayerBar.h"

#include "editor/backdrop/CardRim.h"
#include "editor/keyboard/AccessibleName.h"
#include "lookandfeel/Fonts.h"
#include "lookandfeel/Theme.h"

namespace orvane
{
namespace
{
// Ties a row of controls to a FilePlayer and draws the row. Clicks and drags go straight to the
// player, which keeps the playback state; refresh() reads that state back into the controls
// without notifying, so an update never returns as a seek or a loop change. The text is built by
// caption() but cached in shownCaption, and paint() draws the cached copy, so new text appears
// once refresh() has run.
juce::String timeOf (juce::int64 frames, double rate)
{
    // Part seconds are cut off, and a rate of 0 gives 0:00 instead of a division by zero. At 44100
    // Hz, 3175200 frames are 72 seconds, shown as 1:12. Minutes don't roll over into hours: 3661
    // seconds read 61:01.
    const auto seconds = rate > 0.0 ? (int) ((double) frames / rate) : 0;
    return juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
}
} // namespace

PlayerBar::PlayerBar (FilePlayer& p) : player (p)
{
    // The casts give the braced list one element type, without which the loop would not compile.
    for (juce::Component* c : { (juce::Component*) &openButton, (juce::Component*) &playButton,
                                (juce::Component*) &loopButton, (juce::Component*) &positionBar })
        addAndMakeVisible (c);

    openButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    playButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    openButton.onClick = [this]
    {
        if (onOpen)
            onOpen();
    };
    playButton.onClick = [this]
    {
        togglePlaying();
    };
    // The button flips its own state before onClick runs, so the handler reads the new state.
    loopButton.setClickingTogglesState (true);
    loopButton.onClick = [this]
    {
        player.setLooping (loopButton.getToggleState());
    };

    positionBar.setColour (juce::Slider::trackColourId, Theme::blue);
    positionBar.setColour (juce::Slider::backgroundColourId, Theme::rail);
    // The bar holds a fraction of the track, so its range stays the same whatever file is loaded.
    positionBar.setRange (0.0, 1.0);
    positionBar.setPopupMenuEnabled (false);
    // The bar's value is ignored here: the text is the player's own position, as minutes and
    // seconds.
    positionBar.textFromValueFunction = [this] (double)
    {
        return timeOf (player.position(), player.sampleRate());
    };
    // Only a user's move reaches here: refresh() sets the bar without notifying.
    positionBar.onValueChange = [this]
    {
        // Turns the fraction back into frames: 0.25 of a track of 1000000 frames seeks to frame
        // 250000.
        player.seek ((juce::int64) (positionBar.getValue() * (double) player.length()));
    };

    describeControl (openButton, "Open file", "Opens a WAV, AIFF or FLAC file to play through the upmix.");
    describeControl (playButton, "Play", "Plays or pauses the file. Space does the same.");
    describeControl (loopButton, "Loop", "Plays the file again from its start when it ends.");
    describeControl (positionBar, "Position", "Where the file plays; drag to move.");
    refresh();
}

juce::String PlayerBar::caption() const
{
    const auto name = player.file().getFileName();
    switch (player.status())
    {
        case FilePlayer::Status::empty:
            return juce::String (juce::CharPointer_UTF8 (
                "Drop a WAV, AIFF or FLAC file here, or click Open\xe2\x80\xa6, to hear it upmixed"));
        case FilePlayer::Status::loading:
            return "Loading " + name + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
        case FilePlayer::Status::failed: return player.error();
        case FilePlayer::Status::ready: break;
    }
    return name + "   " + timeOf (player.position(), player.sampleRate()) + " / " +
           timeOf (player.length(), player.sampleRate());
}

void PlayerBar::refresh()
{
    // This also guards the division below, which would otherwise divide by a length of zero.
    const bool hasTrack = player.length() > 0;
    playButton.setEnabled (hasTrack);
    if (positionBar.isVisible() != hasTrack)
    {
        positionBar.setVisible (hasTrack); // until then its place is the caption's
        repaint();
    }
    const auto label = player.isPlaying() ? "Pause" : "Play";
    if (playButton.getButtonText() != label)
        playButton.setButtonText (label);
    loopButton.setToggleState (player.isLooping(), juce::dontSendNotification);
    // While the user holds the bar it keeps the dragged place; setting it here would pull it from
    // under the mouse.
    if (!positionBar.isMouseButtonDown())
        positionBar.setValue (hasTrack ? (double) player.position() / (double) player.length() : 0.0,
                              juce::dontSendNotification);

    // The text changes by whole seconds, so comparing it first saves a repaint on calls that find
    // nothing new.
    if (const auto text = caption(); text != shownCaption)
    {
        shownCaption = text;
        repaint();
    }
}

void PlayerBar::togglePlaying()
{
    player.setPlaying (!player.isPlaying());
    // Updates the button's label at once instead of at the next timer tick.
    refresh();
}

void PlayerBar::paint (juce::Graphics& g)
{
    constexpr float kCorner = 12.0f;
    const auto card = getLocalBounds().toFloat().reduced (6.0f, 2.0f);
    g.setColour (juce::Colour (0x9e26262a));
    g.fillRoundedRectangle (card, kCorner);
    drawCardRim (g, card, kCorner);

    g.setColour (player.status() == FilePlayer::Status::failed ? juce::Colour (0xffe85d75) : darkTheme.muted);
    g.setFont (mulish (11.5f, juce::Font::plain));
    // The text starts 10 pixels right of the last control shown and stops 12 short of the edge,
    // hence the 22. With the bar visible it starts at 490, without it at 242.
    const auto area = positionBar.isVisible()
                          ? juce::Rectangle<int> (positionBar.getRight() + 10, 0,
                                                  getWidth() - positionBar.getRight() - 22, getHeight())
                          : juce::Rectangle<int> (loopButton.getRight() + 10, 0,
                                                  getWidth() - loopButton.getRight() - 22, getHeight());
    g.drawText (shownCaption, area, juce::Justification::centredLeft, true);
}

void PlayerBar::resized()
{
    // At the height of 40 this gives 8, so the buttons span 8 to 32. The thinner bar, 8 lower,
    // spans 16 to 24 about the same centre.
    const int y = (getHeight() - 24) / 2;
    openButton.setBounds (16, y, 64, 24);
    playButton.setBounds (86, y, 56, 24);
    loopButton.setBounds (148, y, 84, 24);
    positionBar.setBounds (240, y + 8, 240, 8);
}
} // namespace orvane

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <MessagePump.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

/** Real X input for tests that run in a real window under Xvfb (see CMakeLists.txt). */
namespace realwindow
{
/** Empty if a display and xdotool are there; otherwise why the test cannot run. */
inline juce::String whyNot()
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return "no display";
    if (std::system ("command -v xdotool >/dev/null 2>&1") != 0)
        return "xdotool is missing";
    return {};
}

/** Runs xdotool with `args`; false if it failed. */
inline bool xdotool (const juce::String& args)
{
    return std::system (("xdotool " + args).toRawUTF8()) == 0;
}

/** The xdotool command that moves the pointer to a screen point. */
inline juce::String moveTo (juce::Point<int> p)
{
    return "mousemove " + juce::String (p.x) + " " + juce::String (p.y);
}

/** The screen position of a point given in a component's own coordinates. */
inline juce::Point<int> screenPoint (const juce::Component& c, juce::Point<float> local)
{
    return c.localPointToGlobal (local).roundToInt();
}

inline juce::Point<int> centreOf (const juce::Component& c)
{
    return screenPoint (c, c.getLocalBounds().getCentre().toFloat());
}

/** Puts a component on the desktop at the top left and lets it appear. */
inline void show (juce::Component& c)
{
    c.setTopLeftPosition (0, 0);
    c.addToDesktop (0);
    c.setVisible (true);
    c.toFront (true);
    pumpMessages (400);

    // A busy window manager gives the window the keyboard late, and until then no control can take it.
    pumpUntil (
        [&c]
        {
            auto* peer = c.getPeer();
            return peer != nullptr && peer->isFocused();
        });
}
} // namespace realwindow

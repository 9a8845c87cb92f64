// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EditorRig.h"
#include "RealWindow.h"

#include <MessagePump.h>

/** An EditorRig whose editor is in a window on the display: the framework
    delivers keys through a window's peer, and builds accessibility handlers
    only for components in a window. */
struct ShownEditorRig : EditorRig
{
    ShownEditorRig() { realwindow::show (*editor); }
    ~ShownEditorRig() override { editor->removeFromDesktop(); }

    /** A key as the window delivers it: to the focused control, then up to the window; then
        the window's posted changes (a combo box reports its arrows so) run. */
    bool press (const juce::KeyPress& key)
    {
        // Keys go to the focused control only while the window has the keyboard, which a loaded
        // display can take away for a moment and hand back late.
        auto* peer = editor->getPeer();
        pumpUntil ([this, peer] { return peer->isFocused() && editor->hasKeyboardFocus (true); });

        const bool used = peer->handleKeyPress (key);
        pumpMessages (30);
        return used;
    }

    /** Gives `c` the keyboard focus, once its window can hand it on; whether it has it. */
    bool focus (juce::Component& c)
    {
        return pumpUntil (
            [&c]
            {
                c.grabKeyboardFocus();
                return c.hasKeyboardFocus (false);
            });
    }

    /** Sets parameters as a host would and lets the editor show them, then forgets the writes. */
    void settle (std::initializer_list<std::pair<const char*, float>> values)
    {
        tick(); // the editor's own last writes are seen first, so that a value set back to what was polled shows
        for (const auto& [id, value] : values)
            automate (id, value);
        tick();
        clearWrites();
    }
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInternals.h"
#include "EditorRig.h"

#include <MessagePump.h>
#include <TestOutput.h>

#include <gtest/gtest.h>

// Opens the shortcuts panel on a live editor and drives it through its own mouse, key and onClose
// entry points, then reads the result from the pointer the editor holds, which is null when no
// panel is open. Closing is asynchronous: onClose queues the work, so a test has to pump messages
// before it can judge whether the panel closed. The tests also cover what may happen between the
// request and its delivery, opening through the environment, and the painted picture.
TEST (ShortcutsPanel, OpensOnceOverTheWholeWindowAboveEverything)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto pannerBounds = orvane::EditorInternals::panner (e).getBounds();

    e.showShortcuts();
    auto* panel = orvane::EditorInternals::shortcutsPanel (e).get();
    ASSERT_NE (panel, nullptr);
    e.showShortcuts();
    EXPECT_EQ (orvane::EditorInternals::shortcutsPanel (e).get(), panel) << "a second open stacks nothing";
    EXPECT_EQ (e.getChildren().getLast(), panel);
    // Bounds are in unscaled design units and the transform enlarges them, so 740 by 600 covers
    // 888 by 720 in the editor.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 740, 600));
    EXPECT_EQ (panel->getTransform(), juce::AffineTransform::scale (1.2f));
    EXPECT_TRUE (panel->backdrop.isValid());

    // A fresh layout pass must keep the open panel at full size without moving the panner beneath
    // it.
    e.resized();
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 740, 600));
    EXPECT_EQ (orvane::EditorInternals::panner (e).getBounds(), pannerBounds) << "the rest of the layout is untouched";
}

TEST (ShortcutsPanel, ClosesOnTheCloseBoxOutsideTheCardOrEscape)
{
    EditorRig rig;
    auto& e = *rig.editor;

    // Returns true if the panel is gone once the queued messages have run. A case that leaves the
    // panel open hands it on to the next, because showShortcuts keeps an open panel; after a
    // closing case the next call opens a new one.
    const auto openThen = [&] (const std::function<void (orvane::ShortcutsPanel&)>& action)
    {
        e.showShortcuts();
        action (*orvane::EditorInternals::shortcutsPanel (e));
        pumpMessages (30);
        return orvane::EditorInternals::shortcutsPanel (e) == nullptr;
    };
    const auto cardCentre = [] (orvane::ShortcutsPanel& p)
    {
        return p.cardBounds().getCentre();
    };

    EXPECT_FALSE (openThen ([&] (orvane::ShortcutsPanel& p) { p.mouseDown (mouseEventAt (p, cardCentre (p))); }))
        << "inside the card";
    // A rectangle's right and bottom edges are exclusive, so the point one unit in from the corner
    // is still on the card, while the corner itself, tried further down, is outside.
    EXPECT_FALSE (
        openThen ([&] (orvane::ShortcutsPanel& p)
                  { p.mouseDown (mouseEventAt (p, p.cardBounds().getBottomRight() - juce::Point<float> (1, 1))); }));
    // Escape counts only without modifiers. Returning false leaves the key unconsumed, so it can
    // travel on to other handlers.
    EXPECT_FALSE (openThen (
        [] (orvane::ShortcutsPanel& p) {
            EXPECT_FALSE (
                p.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
        }));
    EXPECT_FALSE (openThen ([] (orvane::ShortcutsPanel& p) { EXPECT_FALSE (p.keyPressed (juce::KeyPress ('a'))); }));
    EXPECT_TRUE (openThen ([] (orvane::ShortcutsPanel& p)
                           { EXPECT_TRUE (p.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); }));
    EXPECT_TRUE (
        openThen ([&] (orvane::ShortcutsPanel& p) { p.mouseDown (mouseEventAt (p, p.closeBoxBounds().getCentre())); }));
    EXPECT_TRUE (
        openThen ([&] (orvane::ShortcutsPanel& p) { p.mouseDown (mouseEventAt (p, p.cardBounds().getBottomRight())); }))
        << "the far edge is outside";
    EXPECT_TRUE (openThen ([] (orvane::ShortcutsPanel& p) { p.mouseDown (mouseEventAt (p, { 5.0f, 5.0f })); }));
}

TEST (ShortcutsPanel, AQueuedCloseClosesOnlyThePanelThatAskedForIt)
{
    EditorRig rig;
    auto& e = *rig.editor;

    e.showShortcuts();
    // The request is still waiting while its panel is destroyed and a new one opened, so it must
    // not simply close whatever panel is there on delivery.
    orvane::EditorInternals::shortcutsPanel (e)->onClose(); // queued, not yet run
    e.removeChildComponent (orvane::EditorInternals::shortcutsPanel (e).get());
    orvane::EditorInternals::shortcutsPanel (e).reset(); // closed another way meanwhile
    e.showShortcuts(); // and opened again
    auto* reopened = orvane::EditorInternals::shortcutsPanel (e).get();

    pumpMessages (30);
    EXPECT_EQ (orvane::EditorInternals::shortcutsPanel (e).get(), reopened) << "the new panel stays open";
}

TEST (ShortcutsPanel, AQueuedCloseAfterTheEditorIsGoneDoesNothing)
{
    // Held by pointer so that the editor can be destroyed before the messages are pumped.
    auto rig = std::make_unique<EditorRig>();
    rig->editor->showShortcuts();
    orvane::EditorInternals::shortcutsPanel (*rig->editor)->onClose();
    rig.reset();
    pumpMessages (30);
    // Reaching this line is the check: the queued close ran without touching the destroyed editor.
    SUCCEED();
}

TEST (ShortcutsPanel, TheEnvironmentVariableOpensItWhenNotEmpty)
{
    for (auto [value, opens] : { std::pair { "", false }, std::pair { "1", true } })
    {
        // Set before the rig is built, because the panel is expected as soon as the editor exists,
        // with no messages pumped in between.
        setenv ("ORVANE_SNAP_SHORTCUTS", value, 1);
        EditorRig rig;
        EXPECT_EQ (orvane::EditorInternals::shortcutsPanel (*rig.editor) != nullptr, opens) << "'" << value << "'";
    }
    // The environment belongs to the whole process, so a value left behind would open the panel in
    // later tests too.
    unsetenv ("ORVANE_SNAP_SHORTCUTS");
}

TEST (ShortcutsPanel, PaintsTheCardOverADarkenedWindow)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto before = e.createComponentSnapshot (e.getLocalBounds());
    e.showShortcuts();
    const auto after = e.createComponentSnapshot (e.getLocalBounds());

    const auto corner = juce::Point<int> (20, 700);
    EXPECT_LT (after.getPixelAt (corner.x, corner.y).getBrightness(),
               before.getPixelAt (corner.x, corner.y).getBrightness())
        << "outside the card the window is darkened";

    // The title and the eight rows leave light text on the card.
    const auto card = orvane::EditorInternals::shortcutsPanel (e)
                          ->cardBounds()
                          .transformedBy (juce::AffineTransform::scale (1.2f))
                          .toNearestInt();
    // Brightness is the strongest colour channel from 0 to 1, so this counts pixels with a channel
    // above 204 of 255.
    int light = 0;
    for (int y = card.getY(); y < card.getBottom(); ++y)
        for (int x = card.getX(); x < card.getRight(); ++x)
            light += after.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT (light, 400);

    writeTestPicture (after, "shortcuts.png");
}

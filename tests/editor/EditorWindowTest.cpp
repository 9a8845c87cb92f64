// The editor in a real top-level window, driven by real X input through
// xdotool. Needs a display: ctest runs it under xvfb-run (see CMakeLists.txt);
// elsewhere it skips.
#include "EditorRig.h"

#include <TestOutput.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace
{
using namespace std::chrono_literals;

bool haveProgram (const char* name)
{
    return std::system ((juce::String ("command -v ") + name + " >/dev/null 2>&1").toRawUTF8()) == 0;
}

/** Runs `f` on the message thread, which is busy in its dispatch loop, and waits for the result. */
template <typename F>
auto onMessageThread (F f) -> decltype (f())
{
    std::promise<decltype (f())> result;
    juce::MessageManager::callAsync ([&] { result.set_value (f()); });
    return result.get_future().get();
}

void xdotool (const juce::String& args)
{
    ASSERT_EQ (std::system (("xdotool " + args).toRawUTF8()), 0) << args.toStdString();
    std::this_thread::sleep_for (150ms);  // let the window handle the events and the timer tick
}

juce::String at (juce::Point<int> p) { return "mousemove --sync " + juce::String (p.x) + " " + juce::String (p.y); }

/** The screen position of a point given in a component's own coordinates. */
juce::Point<int> screenPoint (const juce::Component& c, juce::Point<float> local)
{
    return c.localPointToGlobal (local).roundToInt();
}

juce::Point<int> centreOf (const juce::Component& c) { return screenPoint (c, c.getLocalBounds().getCentre().toFloat()); }

} // namespace

TEST (EditorWindow, RealMouseAndKeyboard)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    if (! haveProgram ("xdotool"))
        GTEST_SKIP() << "xdotool is missing";

    EditorRig rig;
    auto& editor = *rig.editor;
    editor.setTopLeftPosition (0, 0);
    editor.addToDesktop (0);
    editor.setVisible (true);
    editor.toFront (true);

    std::thread driver ([&]
    {
        for (int i = 0; i < 50 && ! onMessageThread ([&] { return editor.isShowing(); }); ++i)
            std::this_thread::sleep_for (100ms);
        std::this_thread::sleep_for (500ms);

        // A panner source dragged further round towards the rear.
        const auto [from, to] = onMessageThread ([&]
        {
            const auto centre = editor.panner.geometry().getCentre();
            const auto ls = rig.sourcePosition ("Ls");
            return std::pair { screenPoint (editor.panner, ls),
                               screenPoint (editor.panner, centre + (ls - centre).rotatedAboutOrigin (-0.35f)) };
        });
        const float correlBefore = rig.param ("Correl-LsRs");
        xdotool (at (from) + " mousedown 1");
        for (int step = 1; step <= 5; ++step)
            xdotool (at (from + (to - from) * step / 5));
        xdotool ("mouseup 1");
        EXPECT_GT (rig.param ("Correl-LsRs"), correlBefore + 0.05f) << "Ls moved towards the rear";
        const double lsSlider = onMessageThread ([&] { return editor.rowLsRs.correlSlider.getValue(); });
        EXPECT_NEAR (lsSlider, -180.0 * rig.param ("Correl-LsRs"), 0.5);

        // The height slider dragged to the left end.
        const auto [thumb, leftEnd] = onMessageThread ([&]
        {
            auto& s = editor.heightSlider;
            const auto x = (float) s.getPositionOfValue (s.getValue());
            return std::pair { screenPoint (s, { x, s.getHeight() * 0.5f }), screenPoint (s, { 0.0f, s.getHeight() * 0.5f }) };
        });
        xdotool (at (thumb) + " mousedown 1");
        xdotool (at ((thumb + leftEnd) / 2));
        xdotool (at (leftEnd - juce::Point<int> (20, 0)));
        xdotool ("mouseup 1");
        EXPECT_EQ (rig.param ("height_level"), -70.0f);

        // A double-click returns the output gain to its default.
        rig.automate ("out_gain", -12.0f);
        std::this_thread::sleep_for (100ms);
        xdotool (at (onMessageThread ([&] { return centreOf (editor.outGainSlider); })) + " click --repeat 2 --delay 60 1");
        EXPECT_EQ (rig.param ("out_gain"), 0.0f);

        // A value typed into the LFE level's label.
        xdotool (at (onMessageThread ([&] { return centreOf (rig.labelOf (editor.lfeGainSlider)); }))
                 + " click --repeat 2 --delay 60 1");
        xdotool ("type --delay 40 -- -6.5");
        xdotool ("key Return");
        EXPECT_EQ (rig.param ("lfe_gain"), -6.5f);
        std::this_thread::sleep_for (200ms);
        EXPECT_EQ (onMessageThread ([&] { return rig.labelOf (editor.lfeGainSlider).getText(); }),
                   juce::String::charToString ((juce::juce_wchar) 0x2212) + "6.5 dB");

        const auto shot = testOutputFolder().getChildFile ("editor-window.png");
        shot.deleteFile();
        EXPECT_EQ (std::system (("import -window root -crop 888x720+0+0 " + shot.getFullPathName().quoted()).toRawUTF8()), 0);
        EXPECT_TRUE (shot.existsAsFile());

        juce::MessageManager::getInstance()->stopDispatchLoop();
    });

    juce::MessageManager::getInstance()->runDispatchLoop();
    driver.join();
    editor.removeFromDesktop();
}

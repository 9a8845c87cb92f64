// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostHarness.h"
#include "TestsAtHome.h"

#include <dlfcn.h>
#include <unistd.h>

// JUCE's LV2 host loads every bundle under ~/.lv2, /usr/lib/lv2 and /usr/local/lib/lv2 when
// it starts, ignoring LV2_PATH, and keeps the first copy of a plug-in it finds. A home of our
// own whose ~/.lv2 holds only the bundle under test makes that scan find it first, so no
// further scan is needed and no installed copy can stand in for it. Each test process has a
// home of its own: ctest runs them side by side, and one must not remove another's.
//
// The framework opens libX11 with dlopen, and each copy of it (the host's, the plug-in's) closes
// it again when it goes. Once the last one has, libX11's own caches lose their only references
// with the library, and LeakSanitizer reports them from an unknown module. Held open here, libX11
// stays mapped to the end, and those caches stay reachable.
int main (int argc, char** argv)
{
    ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_NODELETE);
    const auto base = juce::SystemStats::getEnvironmentVariable (
        "ORVANE_TEST_OUTPUT", juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
    const auto home = juce::File (base).getChildFile ("host-home-" + juce::String ((int) ::getpid()));
    const auto lv2 = home.getChildFile (".lv2");
    lv2.deleteRecursively();
    lv2.createDirectory();
    const auto bundle = hostharness::binaries().lv2Bundle();
    bundle.createSymbolicLink (lv2.getChildFile (bundle.getFileName()), true);
    return runTestsAtHome (home, argc, argv);
}

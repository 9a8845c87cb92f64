#include "HostHarness.h"

using namespace hostharness;

namespace
{
// lilv's own command-line tool, independent of JUCE, must find and describe the bundle.
TEST (Lv2Bundle, Lv2infoDescribesTheBuiltBundle)
{
    const auto lv2info = findProgram ("lv2info");
    if (lv2info.isEmpty())
        GTEST_SKIP() << "lv2info (lilv-utils) is not installed";

    const auto dir = testFolder();
    ::setenv ("LV2_PATH", binaries().lv2Folder.getFullPathName().toRawUTF8(), 1);
    const auto run = runProgram (lv2info, { ORVANE_LV2_URI }, dir);
    ::unsetenv ("LV2_PATH");

    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("Name:              Orvane Upmix")) << run.out;
    const auto bundle = (binaries().lv2Bundle().getFullPathName() + "/").replace (" ", "%20");
    EXPECT_TRUE (run.out.contains ("Bundle:            file://" + bundle)) << "the copy under test, not another installed one";

    int audioIn = 0, audioOut = 0;
    const auto ports = juce::StringArray::fromTokens (run.out.fromFirstOccurrenceOf ("Port 0:", true, false), "\n", "");
    juce::String block;
    const auto countPort = [&]
    {
        if (block.contains ("AudioPort"))
            (block.contains ("InputPort") ? audioIn : audioOut)++;
        block.clear();
    };
    for (const auto& line : ports)
    {
        if (line.trim().startsWith ("Port "))
            countPort();
        block << line << "\n";
    }
    countPort();
    EXPECT_EQ (audioIn, 2);
    EXPECT_EQ (audioOut, 12);
    for (const char* designation : { "#left", "#right", "#center", "#lowFrequencyEffects", "#sideLeft", "#sideRight",
                                     "#rearLeft", "#rearRight" })
        EXPECT_TRUE (run.out.contains (juce::String ("port-groups") + designation)) << designation;
}
} // namespace

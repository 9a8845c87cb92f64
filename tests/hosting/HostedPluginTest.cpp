// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostHarness.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace hostharness;
using CT = juce::AudioChannelSet::ChannelType;

namespace
{
// One expected row. Minimum, maximum and default are in the units a user reads, not the 0 to 1
// range a host passes, so the test converts before it compares.
struct ExpectedParameter
{
    // The name is also the lookup key for LV2, so renaming a parameter breaks the search as well
    // as the comparison.
    const char* name;
    float minimum, maximum, defaultValue;
    // The unit is compared under VST3 only, and not for the two choice parameters, whose checks
    // end earlier.
    const char* label;
};

// Written out again on purpose: this is what hosts and their saved projects see.
const ExpectedParameter kParameters[] = {
    { "Divergence", -90, 90, 0, "" },
    { "Tilt", -1, 1, 0, "" },
    { "Keep L/R", 0, 1, 1, "" },
    { "L/R Correlation", 0, 1, 0.5f, "" },
    { "L/R Weight", -70, 0, 0, "dB" },
    { "Center Weight", -70, 0, -8, "dB" },
    { "Ls/Rs Correlation", 0, 1, 0.75f, "" },
    { "Ls/Rs Weight", -70, 0, -3, "dB" },
    { "Lrs/Rrs Correlation", 0, 1, 164.0f / 180.0f, "" },
    { "Lrs/Rrs Weight", -70, 0, -70, "dB" },
    { "Height Level", -70, 0, -25, "dB" },
    { "Ambiance", 0, 1, 0.5f, "" },
    { "Ltf/Rtf Correlation", 0, 1, 0.25f, "" },
    { "Ltf/Rtf Weight", -70, 0, -70, "dB" },
    { "Ltb/Rtb Correlation", 0, 1, 0.75f, "" },
    { "Ltb/Rtb Weight", -70, 0, -70, "dB" },
    { "Cutoff", 40, 140, 80, "Hz" },
    { "Gain", -70, 10, -10, "dB" },
    { "Mode", 0, 2, 0, "" },
    { "Output", -24, 6, 0, "dB" },
    { "Upmix Mode", 0, 1, 0, "" },
};

/** Settings away from the defaults whose normalised values are exact in binary,
    so the host's and the renderer's parameter values are bit-identical. */
struct Setting
{
    // The renderer takes a setting by id and the loaded plug-in by name, so both fields of a row
    // must mean the same parameter, or the two outputs are made with different settings.
    const char* id;
    const char* name;
    // The value is in displayed units. Minimum and maximum must repeat the range in kParameters,
    // because they turn the value into the host's 0 to 1.
    float value, minimum, maximum;
};

// Divergence 45 becomes (45 + 90) / 180 = 0.75, Ltf/Rtf Weight -17.5 becomes 52.5 / 70 = 0.75 and
// Output -9 becomes 15 / 30 = 0.5. A new row should also land on such a binary fraction, or
// rounding may differ between host and renderer.
const Setting kSettings[] = {
    { "ui_spread", "Divergence", 45, -90, 90 },
    { "ui_tilt", "Tilt", 0.5f, -1, 1 },
    { "keep_LR", "Keep L/R", 0, 0, 1 },
    { "weight-LrsRrs", "Lrs/Rrs Weight", -35, -70, 0 },
    { "weight-LtfRtf", "Ltf/Rtf Weight", -17.5f, -70, 0 },
    { "weight-LtbRtb", "Ltb/Rtb Weight", -35, -70, 0 },
    { "height_level", "Height Level", -35, -70, 0 },
    { "lfe_mode", "Mode", 2, 0, 2 },
    { "out_gain", "Output", -9, -24, 6 },
};

// Returns void because a fatal assertion needs that. Such a failure leaves only this function: the
// remaining settings stay unapplied and the calling test goes on.
void applySettings (juce::AudioPluginInstance& instance)
{
    for (const auto& s : kSettings)
    {
        auto* p = parameterNamed (instance, s.name);
        ASSERT_NE (p, nullptr) << s.name;
        // A host parameter takes 0 to 1, so the displayed value is scaled by its range: Mode 2 of
        // 0 to 2 is sent as 1.
        p->setValueNotifyingHost ((s.value - s.minimum) / (s.maximum - s.minimum));
    }
}

// Left and right get different tones and different noise, so swapped or merged channels change the
// result. The peaks stay below 0.45 and 0.35.
juce::AudioBuffer<float> testSignal (int numSamples)
{
    juce::AudioBuffer<float> b (2, numSamples);
    // The fixed seed makes each call return the same samples for the same length. Both channels
    // draw from this one generator in turn, left first, so changing the order of the calls changes
    // the signal.
    juce::Random random (7);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / kRate;
        b.setSample (0, i,
                     (float) (0.4 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t) +
                              0.1 * (random.nextFloat() - 0.5f)));
        b.setSample (1, i,
                     (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * 70.0 * t) +
                              0.1 * (random.nextFloat() - 0.5f)));
    }
    return b;
}

/** Plays `input` through a loaded instance in host-sized blocks; the result is in the instance's channel order. */
juce::AudioBuffer<float> play (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input)
{
    const int outputs = instance.getTotalNumOutputChannels();
    // processBlock works in place, so the block must hold the larger of the two channel counts:
    // stereo in and twelve out needs twelve channels.
    const int width = std::max (outputs, instance.getTotalNumInputChannels());
    const int n = input.getNumSamples();

    // The result is not cleared here; the loop below fills each output channel from start to end
    // without gaps.
    juce::AudioBuffer<float> result (outputs, n), block (width, kBlock);
    juce::MidiBuffer midi;
    for (int start = 0; start < n; start += kBlock)
    {
        // The last block is shorter when the input is not a multiple of kBlock, so nothing is
        // padded and the result is as long as the input.
        const int count = std::min (kBlock, n - start);
        // The last argument keeps the memory already allocated when the block shrinks. The
        // contents need not survive, as they are cleared next.
        block.setSize (width, count, false, false, true);
        // After the first round the block still holds the previous output. Without this, the
        // channels above the stereo pair would carry it into the next call.
        block.clear();
        block.copyFrom (0, 0, input, 0, start, count);
        block.copyFrom (1, 0, input, 1, start, count);
        // The output overwrites the input in the same block, so it has to be copied out before the
        // next round. The instance must already be prepared for kBlock samples.
        instance.processBlock (block, midi);
        for (int ch = 0; ch < outputs; ++ch)
            result.copyFrom (ch, start, block, ch, 0, count);
    }
    return result;
}

// Builds a layout with exactly one stereo input bus and one output bus, the form both the support
// query and the real layout change use.
juce::AudioProcessor::BusesLayout stereoTo (const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (output);
    return layout;
}

TEST (HostedPlugin, NameAndParametersWithTheirRanges)
{
    for (auto format : { Format::vst3, Format::lv2 })
    {
        SCOPED_TRACE (formatName (format));
        auto instance = load (format);
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (instance->getName(), "Orvane Upmix");

        // VST3 keeps the plug-in's order; LV2 parameters are an unordered set, found by name.
        const auto parameters = ownParameters (*instance);
        // This must stop the test on a mismatch, since the loop uses the same index for both lists
        // and could run past the end of the table.
        ASSERT_EQ (parameters.size(), (int) std::size (kParameters));
        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto& e = kParameters[i];
            SCOPED_TRACE (e.name);
            // Taking VST3 parameters by index makes the name check below a check of their order
            // too. For LV2 only presence and content are tested.
            auto* p = format == Format::vst3 ? parameters[i] : parameterNamed (*instance, e.name);
            ASSERT_NE (p, nullptr);
            EXPECT_EQ (p->getName (100), e.name);
            if (juce::String (e.name) == "Upmix Mode")
            {
                // A choice: its ends read as their names, and a host may not automate it.
                EXPECT_EQ (p->getText (0.0f, 100), "Matrix");
                EXPECT_EQ (p->getText (1.0f, 100), "Spectral");
                EXPECT_EQ (p->getDefaultValue(), 0.0f);
                if (format == Format::vst3)
                    EXPECT_FALSE (p->isAutomatable());
                continue;
            }
            // Choices leave the loop before the numeric checks: their texts are words, and
            // getDoubleValue would read 0 from "Full + Sub" where the table's maximum is 2.
            if (juce::String (e.name) == "Mode")
            {
                // The LFE mode, a choice a host may automate, its ends named as the editor names them.
                EXPECT_EQ (p->getText (0.0f, 100), "Reduced + Sub");
                EXPECT_EQ (p->getText (1.0f, 100), "Full + Sub");
                EXPECT_EQ (p->getDefaultValue(), 0.0f);
                continue;
            }
            // getDoubleValue reads the number at the start of the text and ignores what follows,
            // so a unit after it does no harm.
            EXPECT_NEAR (p->getText (0.0f, 100).getDoubleValue(), e.minimum, 1e-4);
            EXPECT_NEAR (p->getText (1.0f, 100).getDoubleValue(), e.maximum, 1e-4);
            // The default comes back as 0 to 1 and is scaled up before comparing. For Output, 0.8
            // gives -24 + 0.8 * 30 = 0.
            EXPECT_NEAR (e.minimum + p->getDefaultValue() * (e.maximum - e.minimum), e.defaultValue, 1e-4);
            if (format == Format::vst3)
                EXPECT_EQ (p->getLabel(), e.label);
        }
    }
}

// An LV2 host also scans ~/.lv2 and /usr/lib/lv2, so another installed copy could stand in
// for the one under test; the loaded module's path tells which one runs.
TEST (HostedPlugin, RunsTheBinariesUnderTest)
{
    for (auto format : { Format::vst3, Format::lv2 })
    {
        SCOPED_TRACE (formatName (format));
        auto instance = load (format);
        ASSERT_NE (instance, nullptr);

        const auto bundle = format == Format::vst3 ? binaries().vst3Bundle : binaries().lv2Bundle();
        // The memory map lists resolved paths, so symbolic links in the bundle's path are resolved
        // first. The closing slash stops a folder whose name merely begins the same from matching.
        const auto real = std::filesystem::weakly_canonical (bundle.getFullPathName().toStdString()).string() + "/";
        // Linux lists the files mapped into this process here. It is read while the instance is
        // alive, because its module may be unmapped afterwards.
        std::ifstream maps ("/proc/self/maps");
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string mapped ((std::istreambuf_iterator<char> (maps)), std::istreambuf_iterator<char>());
        EXPECT_NE (mapped.find (real), std::string::npos) << "no module mapped from " << real;
    }
}

TEST (HostedPlugin, Vst3AcceptsStereoToTheFourSurroundLayoutsOnly)
{
    auto instance = load (Format::vst3);
    ASSERT_NE (instance, nullptr);

    const std::pair<const char*, juce::AudioChannelSet> accepted[] = {
        { "7.1.4", juce::AudioChannelSet::create7point1point4() },
        { "7.1.2", juce::AudioChannelSet::create7point1point2() },
        { "7.1", juce::AudioChannelSet::create7point1() },
        { "5.1", juce::AudioChannelSet::create5point1() },
    };
    // Near misses matter here: 5.0 and 7.0 lack only the LFE channel of an accepted layout, and
    // 9.1.6 is larger than the largest one.
    const std::pair<const char*, juce::AudioChannelSet> refused[] = {
        { "stereo", juce::AudioChannelSet::stereo() },
        { "mono", juce::AudioChannelSet::mono() },
        { "quad", juce::AudioChannelSet::quadraphonic() },
        { "5.0", juce::AudioChannelSet::create5point0() },
        { "6.1", juce::AudioChannelSet::create6point1() },
        { "7.0", juce::AudioChannelSet::create7point0() },
        { "9.1.6", juce::AudioChannelSet::create9point1point6() },
    };

    // The query only asks and does not switch the layout, so one instance can answer for all the
    // sets.
    for (const auto& [name, set] : accepted)
        EXPECT_TRUE (instance->checkBusesLayoutSupported (stereoTo (set))) << name;
    for (const auto& [name, set] : refused)
        EXPECT_FALSE (instance->checkBusesLayoutSupported (stereoTo (set))) << name;
}

// LV2 has no port designations for height speakers, so a host sees the four heights
// as plain channels after the eight named ones, in the port order Ltf, Rtf, Ltb, Rtb.
juce::AudioChannelSet lv2Outputs()
{
    // A channel set orders its channels by type value, not by the order of adding. The discrete
    // types lie above the named ones, so the four added below come last, as discreteChannel0 + 6
    // to + 9.
    auto set = juce::AudioChannelSet::create7point1();
    for (int i = 0; i < 4; ++i)
        set.addChannel (static_cast<CT> (CT::discreteChannel0 + 6 + i)); // shown as "7" to "10"
    return set;
}

TEST (HostedPlugin, Lv2OffersStereoInAndTwelvePortsOut)
{
    auto instance = load (Format::lv2);
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    // Sets compare equal only if they hold the same types, so this checks the port count and the
    // designations together.
    EXPECT_EQ (instance->getChannelLayoutOfBus (false, 0), lv2Outputs())
        << instance->getChannelLayoutOfBus (false, 0).getSpeakerArrangementAsString();
}

// Ties each channel of the renderer's file to a channel type in the host, for one output layout.
// The position in the vectors is the file channel number.
struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet set;
    // Per file channel of the renderer's WAV: the speaker's channel type in a JUCE host,
    // and under the VST3 wrapper, which gives Ls/Rs the rear types and Lrs/Rrs the side ones.
    std::vector<std::pair<CT, CT>> types;
    // Left empty for the other layouts, which is how the audio test knows to skip them under LV2.
    std::vector<CT> lv2Types; // 7.1.4 only
};

std::vector<LayoutCase> layoutCases()
{
    // In each pair the first type is the plain JUCE one and the second the one under VST3. File
    // channel 4, Lrs, is leftSurroundRear in the first and leftSurroundSide in the second.
    const std::vector<std::pair<CT, CT>> sevenOne {
        { CT::left, CT::left },
        { CT::right, CT::right },
        { CT::centre, CT::centre },
        { CT::LFE, CT::LFE },
        { CT::leftSurroundRear, CT::leftSurroundSide },
        { CT::rightSurroundRear, CT::rightSurroundSide }, // BL BR: Lrs Rrs
        { CT::leftSurroundSide, CT::leftSurroundRear },
        { CT::rightSurroundSide, CT::rightSurroundRear }, // SL SR: Ls Rs
    };
    auto sevenOneTwo = sevenOne, sevenOneFour = sevenOne;
    sevenOneTwo.insert (sevenOneTwo.end(),
                        { { CT::topSideLeft, CT::topSideLeft }, { CT::topSideRight, CT::topSideRight } });
    sevenOneFour.insert (sevenOneFour.end(), { { CT::topFrontLeft, CT::topFrontLeft },
                                               { CT::topFrontRight, CT::topFrontRight },
                                               { CT::topRearLeft, CT::topRearLeft },
                                               { CT::topRearRight, CT::topRearRight } });
    // The LV2 list takes the eight named types in file order, then the four discrete ones. That
    // makes twelve entries, as many as the 7.1.4 pairs, so one index serves both.
    std::vector<CT> lv2;
    for (const auto& t : sevenOne)
        lv2.push_back (t.first);
    // Only the discrete types are taken from the set, as the named ones are already in the list
    // and the set would give them in its own order.
    for (auto t : lv2Outputs().getChannelTypes())
        if (t >= CT::discreteChannel0)
            lv2.push_back (t);

    return {
        { "7.1.4", juce::AudioChannelSet::create7point1point4(), sevenOneFour, lv2 },
        { "7.1.2", juce::AudioChannelSet::create7point1point2(), sevenOneTwo },
        { "7.1", juce::AudioChannelSet::create7point1(), sevenOne },
        { "5.1",
          juce::AudioChannelSet::create5point1(),
          { { CT::left, CT::left },
            { CT::right, CT::right },
            { CT::centre, CT::centre },
            { CT::LFE, CT::LFE },
            { CT::leftSurround, CT::leftSurround },
            { CT::rightSurround, CT::rightSurround } } },
    };
}

juce::AudioBuffer<float> renderWithTool (const juce::File& dir, const juce::File& in, const char* layout)
{
    // The file is named after the layout, for example 7.1.4.wav.
    const auto out = dir.getChildFile (juce::String (layout) + ".wav");
    // The block size is the one play uses, so both sides split the signal alike. Float output
    // matters because a 16-bit step, about 3e-5, is far above the allowed difference of 1e-6.
    juce::StringArray args { "render", in.getFullPathName(), out.getFullPathName(), "--layout", layout, "--bits",
                             "32f",    "--block-size",       juce::String (kBlock), "--quiet" };
    // The tool gets the displayed value, such as ui_spread=45, where applySettings sends the host
    // 0.75.
    for (const auto& s : kSettings)
        args.addArray ({ "--set", juce::String (s.id) + "=" + juce::String (s.value) });

    const auto run = runProgram (binaries().upmixTool.getFullPathName(), args, dir);
    // This cannot be a fatal assertion, because the function returns a value. A failed run is
    // recorded and the caller's channel count check comes next.
    EXPECT_EQ (run.exitCode, 0) << run.err;
    return readWav (out);
}

TEST (HostedPlugin, AudioThroughTheWrapperEqualsTheRenderer)
{
    const auto dir = testFolder();
    const auto input = testSignal (20000);
    const auto in = dir.getChildFile ("in.wav");
    writeWav (in, input);

    for (auto format : { Format::vst3, Format::lv2 })
    {
        for (const auto& layout : layoutCases())
        {
            if (format == Format::lv2 && layout.lv2Types.empty())
                continue; // an LV2 bundle has fixed ports

            SCOPED_TRACE (juce::String (formatName (format)) + " " + layout.name);
            const auto reference = renderWithTool (dir, in, layout.name);
            // The loop below reads one reference channel per entry in types, so a wrong count has
            // to stop the test first.
            ASSERT_EQ (reference.getNumChannels(), (int) layout.types.size());

            auto instance = load (format);
            ASSERT_NE (instance, nullptr);
            // The layout is set before prepareToPlay, since a processor's buses may not change
            // while it is prepared. LV2 keeps the layout it was loaded with.
            if (format == Format::vst3)
                ASSERT_TRUE (instance->setBusesLayout (stereoTo (layout.set)));
            applySettings (*instance);
            instance->prepareToPlay (kRate, kBlock);
            const auto output = play (*instance, input);
            instance->releaseResources();

            // Host and file order their channels differently, so each file channel is found in the
            // host's output through its type, not its number.
            const auto hostSet = instance->getChannelLayoutOfBus (false, 0);
            for (size_t c = 0; c < layout.types.size(); ++c)
            {
                const auto type = format == Format::vst3 ? layout.types[c].second : layout.lv2Types[c];
                // The index is -1 when the host's layout lacks the type, and must not reach
                // getSample.
                const int channel = hostSet.getChannelIndexForType (type);
                ASSERT_GE (channel, 0) << juce::AudioChannelSet::getAbbreviatedChannelTypeName (type);

                // Keeps the largest difference of the channel, so a mismatch gives one failure
                // instead of one per sample.
                float largest = 0.0f;
                for (int i = 0; i < input.getNumSamples(); ++i)
                    largest =
                        std::max (largest, std::abs (output.getSample (channel, i) - reference.getSample ((int) c, i)));
                EXPECT_LE (largest, 1.0e-6f) << "file channel " << c << " vs host "
                                             << juce::AudioChannelSet::getAbbreviatedChannelTypeName (type);
                // Two silent channels would also be equal. This demands a real signal in each one;
                // kSettings lifts the Lrs/Rrs, Ltf/Rtf and Ltb/Rtb weights off their default of
                // -70 dB.
                EXPECT_GT (reference.getMagnitude ((int) c, 0, input.getNumSamples()), 1.0e-4f) << "file channel " << c;
            }
        }
    }
}

TEST (HostedPlugin, StateSavedThroughTheWrapperRestoresIntoAFreshInstance)
{
    const auto input = testSignal (kBlock);

    for (auto format : { Format::vst3, Format::lv2 })
    {
        SCOPED_TRACE (formatName (format));
        auto original = load (format);
        ASSERT_NE (original, nullptr);
        applySettings (*original);
        original->prepareToPlay (kRate, kBlock);
        play (*original, input); // as a host would, between a change and a save

        juce::MemoryBlock state;
        original->getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);

        // A second instance starts without the settings, so finding them there later shows that
        // they came through the saved state.
        auto restored = load (format);
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (state.getData(), (int) state.getSize());
        restored->prepareToPlay (kRate, kBlock);
        // The restored instance also plays a block before its values are read, so both sides are
        // compared in the same condition.
        play (*restored, input);

        const auto a = ownParameters (*original), b = ownParameters (*restored);
        ASSERT_EQ (b.size(), (int) std::size (kParameters));
        for (int i = 0; i < b.size(); ++i)
            EXPECT_NEAR (b[i]->getValue(), a[i]->getValue(), 1e-6) << kParameters[i].name;
        // Comparing the two instances alone would pass if the settings had reached neither. This
        // loop compares with the table itself.
        for (const auto& s : kSettings)
            EXPECT_NEAR (parameterNamed (*restored, s.name)->getValue(),
                         (s.value - s.minimum) / (s.maximum - s.minimum), 1e-6)
                << s.name;
    }
}
// What the host is told is what the audio does: a hard-left click comes out on L exactly as
// many samples later as the wrapper reports, in the spectral mode and in the matrix (none).
TEST (HostedPlugin, ReportedLatencyIsTheDelayOfTheAudio)
{
    // The click lies 3000 samples in, leaving 4999 after it, so a delay of up to that many samples
    // can still be seen.
    constexpr int at = 3000;
    juce::AudioBuffer<float> click (2, 8000);
    click.clear();
    click.setSample (0, at, 0.8f);

    for (auto format : { Format::vst3, Format::lv2 })
    {
        for (float mode : { 1.0f, 0.0f })
        {
            SCOPED_TRACE (juce::String (formatName (format)) + ", upmix mode " + juce::String (mode));
            auto instance = loadInUpmixMode (format, mode, kBlock);
            ASSERT_NE (instance, nullptr);

            const auto output = play (*instance, click);
            // The position of the left channel is looked up in the instance's own layout, as play
            // returns channels in that order.
            const int left =
                instance->getChannelLayoutOfBus (false, 0).getChannelIndexForType (juce::AudioChannelSet::left);
            ASSERT_GE (left, 0);
            int peak = 0;
            // The comparison is strict, so the earliest of equal peaks wins. Silent output leaves
            // the peak at 0, and the difference of -3000 then fails below.
            for (int i = 0; i < output.getNumSamples(); ++i)
                if (std::abs (output.getSample (left, i)) > std::abs (output.getSample (left, peak)))
                    peak = i;
            EXPECT_EQ (peak - at, instance->getLatencySamples());
            // The spectral mode must report a delay above zero and the matrix mode must not, so an
            // instance stuck in one mode cannot pass both rounds.
            EXPECT_EQ (instance->getLatencySamples() > 0, mode > 0.5f);
        }
    }
}
} // namespace

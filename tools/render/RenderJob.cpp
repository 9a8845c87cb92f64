// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/RenderJob.h"

#include "cli/ProgressBar.h"
#include "input/InputAudio.h"
#include "output/AdmBed.h"
#include "output/ExtensibleWavWriter.h"
#include "output/OutputFile.h"
#include "render/BinauralPreview.h"
#include "render/HtmlReport.h"
#include "render/LoudnessWeights.h"
#include "render/PresetSource.h"
#include "render/RenderReport.h"
#include "render/SignalReport.h"

#include "processor/ParameterAccess.h"
#include "processor/ParameterTable.h"
#include "processor/SpeakerLayout.h"

#include <cerrno>
#include <cstring>
#include <tuple>

namespace orvane::cli
{
namespace
{
// Renders one input through the plug-in's processor and then puts the audio, report, web page and
// binaural preview in place. run() starts a pass, opens the destinations, lets planLoudness() work
// out a gain offset if there is a loudness goal, and writes the audio from a fresh pass in that
// case. startPass() builds the input and processor; runPass() drives them and hands time-aligned
// blocks to a callback, which meters when planning and writes when rendering. Failures leave their
// message through fail().
constexpr const char* kOutGain = "out_gain";

juce::String upmixModeName (juce::AudioProcessor& processor)
{
    auto* mode = orvane::ParameterAccess::find (processor, "upmix_mode");
    return mode != nullptr ? mode->getCurrentValueAsText() : juce::String();
}

// errno is set to 0 before each write, so a nonzero value here is not left over from an earlier
// block; if the failing step left it at 0, the generic text is used.
juce::String systemError()
{
    return errno != 0 ? juce::String (std::strerror (errno)) : juce::String ("write failed");
}
} // namespace

// layout is built from the options member, since o has been moved from by then; this relies on
// options being declared before layout. The cancel flag is held by reference and has to outlive
// the job.
RenderJob::RenderJob (RenderOptions o, const std::atomic<bool>& cancelFlag)
    : options (std::move (o)), layout (OutputLayout::forKind (options.layoutKind)), cancelled (cancelFlag)
{
}

bool RenderJob::fail (const juce::String& why)
{
    message = why;
    return false;
}

// Both objects in pass are replaced, so a second call begins with a newly opened input and a
// processor that carries nothing over from the measuring pass.
bool RenderJob::startPass (Pass& pass, const PresetSource* preset, double outGainOffsetDb)
{
    pass.input = std::make_unique<InputAudio> (
        options.inputIsStdin ? juce::String ("-") : options.input.getFullPathName(), cancelled);
    if (!pass.input->open())
        return fail (pass.input->error());

    pass.processor.reset (createPluginFilter());
    auto& processor = *pass.processor;

    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (juce::AudioChannelSet::stereo());
    buses.outputBuses.add (layout.channelSet());
    if (!processor.setBusesLayout (buses))
        return fail ("the processor refused the " + juce::String (layout.name()) + " layout");

    // The order decides which value wins: assignments override the preset, and the offset comes
    // last because it is added to whatever out_gain they left. With -3 dB from the preset and an
    // offset of -2, out_gain becomes -5.
    if (preset != nullptr)
        preset->applyTo (processor);
    for (const auto& assignment : options.assignments)
        orvane::ParameterAccess::set (processor, assignment.id, assignment.value);
    if (outGainOffsetDb != 0.0)
        orvane::ParameterAccess::set (processor, kOutGain,
                                      (float) (orvane::ParameterAccess::get (processor, kOutGain) + outGainOffsetDb));

    const double sampleRate = pass.input->sampleRate();
    // Preparation comes after the layout and parameters, so prepareToPlay() sees the settings of
    // the render. The blocks that follow hold at most blockSize frames.
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    processor.prepareToPlay (sampleRate, options.blockSize);
    return true;
}

// Each turn reads a block, or makes silence once the input has ended, processes it in place, skips
// what is left of the latency and passes on the matching input and output frames. With a latency
// of 700, full blocks of 512 and 1024 input frames, the callback is not called for the first
// block, then gets 324, 512 and 188 frames: 1024 in all.
bool RenderJob::runPass (Pass& pass, ProgressBar& progress, juce::int64 progressOffset,
                         const std::function<bool (const float* const*, const float* const*, int)>& block)
{
    const int blockSize = options.blockSize;
    const int outputChannels = layout.channelSet().size();
    auto& input = *pass.input;

    // The processor's output lags its input by its latency: the first that many output
    // frames are dropped, and as many frames of silence after the input flush the rest,
    // so the file has the input's length and lines up with it sample for sample.
    const int latency = juce::jmax (0, pass.processor->getLatencySamples());
    int latencyToDrop = latency;
    juce::AudioBuffer<float> inputBlock (2, blockSize);
    // Up to `latency` frames can still be waiting when a block of up to blockSize arrives, so the
    // sum is the largest fill. The buffer is not resized, which keeps the pointers in
    // inputChannels valid.
    juce::AudioBuffer<float> waiting (2, blockSize + latency); // input whose output has not come out yet
    int waitingFrames = 0;
    juce::AudioBuffer<float> buffer (juce::jmax (2, outputChannels), blockSize);
    juce::MidiBuffer midi;

    // Entry c is the processor channel that file channel c is taken from, so the callbacks see
    // file order.
    const auto bufferChannels = layout.bufferChannels();
    std::vector<const float*> fileChannels (bufferChannels.size());
    const float* inputChannels[2] = { waiting.getReadPointer (0), waiting.getReadPointer (1) };

    juce::int64 frames = 0;
    for (bool inputEnded = false;;)
    {
        if (cancelled.load())
            return fail ("interrupted; OUTPUT was not written");

        // read() is not called again after it has returned 0; from then on silence is fed until no
        // input frame is waiting. A negative count is an error.
        int n = inputEnded ? 0 : input.read (inputBlock.getWritePointer (0), inputBlock.getWritePointer (1), blockSize);
        if (n < 0)
            return fail (input.error());
        if (n == 0)
        {
            inputEnded = true;
            if (waitingFrames == 0)
                break;
            // Just enough silence to bring out the waiting frames and finish any dropping still
            // due. For 100 input frames, a latency of 300 and blocks of 512, the first block drops
            // 100, so this gives min(512, 100 + 200) = 300 frames: 200 dropped, 100 delivered.
            n = juce::jmin (blockSize, waitingFrames + latencyToDrop);
            inputBlock.clear();
        }
        else
        {
            waiting.copyFrom (0, waitingFrames, inputBlock, 0, 0, n);
            waiting.copyFrom (1, waitingFrames, inputBlock, 1, 0, n);
            waitingFrames += n;
        }

        // The buffer takes this block's length because processBlock() works on as many frames as
        // the buffer holds. Clearing empties the channels beyond the two inputs.
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        buffer.clear();
        buffer.copyFrom (0, 0, inputBlock, 0, 0, n);
        buffer.copyFrom (1, 0, inputBlock, 1, 0, n);

        pass.processor->processBlock (buffer, midi);

        const int dropped = juce::jmin (latencyToDrop, n);
        latencyToDrop -= dropped;
        // Capped by the waiting frames, so no more output is passed on than there was input.
        const int aligned = juce::jmin (n - dropped, waitingFrames);
        for (size_t c = 0; c < bufferChannels.size(); ++c)
            fileChannels[c] = buffer.getReadPointer (bufferChannels[c]) + dropped;

        if (aligned > 0)
        {
            if (!block (inputChannels, fileChannels.data(), aligned))
                return false;

            waitingFrames -= aligned;
            // The remaining frames move to the front, where inputChannels points; the ranges can
            // overlap, hence memmove.
            for (int c = 0; c < 2; ++c)
                std::memmove (waiting.getWritePointer (c), waiting.getReadPointer (c) + aligned,
                              sizeof (float) * (size_t) waitingFrames);
        }

        // Flush blocks are not counted, so progress ends at the input's length.
        if (inputEnded)
            continue;

        frames += n;
        progress.update (progressOffset + frames);
        if (onProgress)
            onProgress (progressOffset + frames,
                        pass.input->declaredFrames() < 0 ? -1 : pass.input->declaredFrames() * passCount);
    }

    pass.processor->releaseResources();
    return true;
}

// Input and output are metered in the same pass, so both figures cover the same frames. The pass
// is used up by this; run() starts another for the render.
bool RenderJob::planLoudness (Pass& pass, ProgressBar& progress, RenderReport::LoudnessGoal& goal)
{
    // The input is measured only when its loudness is the target.
    constexpr int kInputMeter = 0, kOutputMeter = 1;
    // An empty list leaves the input group without channels, so the output channels come first in
    // the metered array. A mono input has one weight, so only the first of the two input channels
    // is copied.
    const auto inputWeights =
        options.matchLoudness ? LoudnessWeights::forInput (pass.input->channels()) : std::vector<double>();
    const auto outputWeights = LoudnessWeights::forLayout (layout);
    loudness::MeterBank meters (pass.input->sampleRate(), { inputWeights, outputWeights },
                                loudness::MeterBank::Scope::integratedOnly);
    std::vector<const float*> channels (inputWeights.size() + outputWeights.size());
    const bool ran = runPass (pass, progress, 0,
                              [&] (const float* const* in, const float* const* out, int n)
                              {
                                  std::copy (out, out + outputWeights.size(),
                                             std::copy (in, in + inputWeights.size(), channels.begin()));
                                  meters.add (channels.data(), n);
                                  return true;
                              });
    if (!ran)
        return false;

    const auto target = options.matchLoudness ? meters.figures (kInputMeter).integratedLufs : options.targetLufs;
    const auto measured = meters.figures (kOutputMeter).integratedLufs;
    if (const char* reason = meters.figures (kOutputMeter).notMeasurableReason)
        return fail ("the loudness cannot be measured: " + juce::String (reason) + "; OUTPUT was not written");
    if (!target || !measured)
        return fail ("the " + juce::String (target ? "output" : "input") +
                     " is silent or shorter than 0.4 s, so its loudness cannot be measured; OUTPUT was not written");

    // out_gain is the processor's last, plain gain, so the output's loudness moves by exactly its change.
    const auto* range = orvane::findParameterInfo (kOutGain);
    const double current = orvane::ParameterAccess::get (*pass.processor, kOutGain);
    // With out_gain at 0 dB, a target of -23 and a measured -20, wanted is -3. If the parameter
    // went no lower than -2, the offset would be -2 and clamped true, and the render would end 1
    // dB above the target.
    const double wanted = current + *target - *measured;
    const double reachable = juce::jlimit ((double) range->minimum, (double) range->maximum, wanted);

    goal.matchInput = options.matchLoudness;
    goal.targetLufs = *target;
    goal.measuredLufs = *measured;
    goal.outGainOffsetDb = reachable - current;
    goal.clamped = reachable != wanted;
    return true;
}

bool RenderJob::run()
{
    std::unique_ptr<PresetSource> preset;
    if (options.preset.isNotEmpty())
    {
        preset = std::make_unique<PresetSource> (options.preset);
        if (!preset->load())
            return fail (preset->error());
    }

    Pass pass;
    if (!startPass (pass, preset.get(), 0.0))
        return false;

    // Read now because a second startPass() replaces pass.input; the preview, writer and signal
    // report use these values.
    const int inputChannels = pass.input->channels();
    const double sampleRate = pass.input->sampleRate();
    const juce::int64 declaredFrames = pass.input->declaredFrames();

    // Both files are open before any audio is processed, so an unwritable destination fails
    // at once rather than after a long render.
    const auto outputName = options.outputIsStdout ? juce::String ("-") : options.output.getFullPathName();
    auto output = OutputFile::forTarget (OutputTarget::forArgument (outputName));
    if (!output->open())
        return fail (cancelled.load() ? juce::String ("interrupted; OUTPUT was not written") : output->error());

    const bool hasReport = options.reportIsStdout || options.report != juce::File();
    const auto reportName = options.reportIsStdout ? juce::String ("-") : options.report.getFullPathName();
    const bool hasPage = options.page != juce::File();
    const auto pageName = options.page.getFullPathName();
    // These stay null for files not asked for, which the later steps test. The loop stores through
    // their addresses, as a unique_ptr cannot be copied into its list.
    std::unique_ptr<OutputFile> reportFile, pageFile;
    for (const auto& [file, wanted, name] :
         { std::tuple (&reportFile, hasReport, reportName), std::tuple (&pageFile, hasPage, pageName) })
        if (wanted)
        {
            *file = OutputFile::forTarget (OutputTarget::forArgument (name));
            if (!(*file)->open())
                return fail (cancelled.load() ? juce::String ("interrupted; OUTPUT was not written")
                                              : (*file)->error());
        }

    std::unique_ptr<BinauralPreview> preview;
    if (options.binaural.wanted)
    {
        preview = std::make_unique<BinauralPreview> (options.binaural, layout, sampleRate, options.format,
                                                     LoudnessWeights::forInput (inputChannels));
        if (!preview->open (declaredFrames))
            return fail (preview->error());
    }

    // A loudness goal renders twice; the bar covers both passes.
    passCount = options.hasLoudnessGoal() ? 2 : 1;
    const juce::int64 passFrames = juce::jmax ((juce::int64) 0, declaredFrames);
    ProgressBar progress (passFrames * passCount, sampleRate, !options.quiet);

    std::optional<RenderReport::LoudnessGoal> goal;
    if (options.hasLoudnessGoal())
    {
        goal = RenderReport::LoudnessGoal {}; // not emplace(): clang 14 judges the record unconstructible there
        // The second startPass() runs only if planning succeeded. It applies the same preset and
        // assignments, so the offset is added to the gain it was worked out from.
        if (!planLoudness (pass, progress, *goal) || !startPass (pass, preset.get(), goal->outGainOffsetDb))
        {
            progress.finish();
            return false;
        }
    }

    const int outputChannels = layout.channelSet().size();
    ExtensibleWavWriter writer (output->stream(), sampleRate, outputChannels, layout.channelMask(), options.format);
    if (options.adm)
    {
        const AdmBed bed (layout);
        writer.addChunk ("chna", bed.chna());
        writer.addChunk ("axml", bed.axml());
    }
    SignalReport signal (layout, inputChannels, sampleRate);
    // Nobody sees the figures otherwise.
    const bool measuring = !options.quiet || hasReport || hasPage || options.hasLoudnessGoal();
    const auto writeFailed = [&]
    {
        return fail (cancelled.load() ? "interrupted; OUTPUT was not written"
                                      : "cannot write '" + outputName + "': " + systemError());
    };

    errno = 0;
    if (!writer.start (declaredFrames))
    {
        progress.finish();
        return writeFailed();
    }

    juce::int64 totalFrames = 0;
    // One callback serves the figures, the file and the preview, so they see the same aligned
    // frames. The first failure returns false and stops the pass, with the message already set.
    const bool rendered = runPass (pass, progress, passFrames * (passCount - 1),
                                   [&] (const float* const* in, const float* const* out, int n)
                                   {
                                       if (measuring)
                                           signal.add (in[0], in[1], out, n);
                                       totalFrames += n;
                                       errno = 0;
                                       if (!writer.write (out, n))
                                           return writeFailed();
                                       return preview == nullptr || preview->write (out, n, in) ||
                                              fail (preview->error());
                                   });
    progress.finish();
    if (!rendered)
        return false;

    errno = 0;
    if (!writer.finish (output->canSeek()))
        return writeFailed();
    clipped = writer.clippedSamples();
    if (preview != nullptr && !preview->complete (cancelled))
        return fail (preview->error());

    // Taken from the pass that rendered, so the out_gain reported includes any loudness offset.
    const RenderReport report (
        { pass.input->name(), outputName, inputChannels, sampleRate, totalFrames, pass.input->nonFiniteSamples(),
          clipped, options.format, options.blockSize, preset != nullptr ? preset->description() : juce::String(),
          preset != nullptr && preset->layoutKind() ? juce::String (orvane::kLayoutNames[*preset->layoutKind()])
                                                    : juce::String(),
          measuring, orvane::ParameterAccess::get (*pass.processor, kOutGain), options.truePeakMaxDbtp, goal,
          upmixModeName (*pass.processor), juce::jmax (0, pass.processor->getLatencySamples()),
          preview != nullptr ? std::optional (preview->figures()) : std::nullopt },
        layout, signal);
    summaryText = report.summary();
    warningLines = report.warnings();

    // Everything is written and closed before anything is put in place: all files or none.
    juce::var document;
    if (hasReport || hasPage)
        document = report.document (*pass.processor);
    const auto writeReport = [&] (OutputFile& file, const juce::String& name, const juce::String& text)
    {
        // Converted first so that the size compared with fwrite()'s result is in bytes, not
        // characters.
        const auto utf8 = text.toStdString();
        errno = 0;
        if (std::fwrite (utf8.data(), 1, utf8.size(), file.stream()) != utf8.size())
            return fail ("cannot write '" + name + "': " + systemError());
        return file.complete() || fail (file.error());
    };
    if (reportFile != nullptr && !writeReport (*reportFile, reportName, RenderReport::json (document)))
        return false;
    if (pageFile != nullptr &&
        !writeReport (*pageFile, pageName, HtmlReport (document, JucePlugin_VersionString).page()))
        return false;

    // The audio file is completed last, after the reports and the preview, and the publish calls
    // follow, so a failure up to here publishes nothing.
    if (!output->complete())
        return fail (output->error());
    if (!output->publish())
        return fail (output->error());
    for (auto* file : { reportFile.get(), pageFile.get() })
        if (file != nullptr && !file->publish())
            return fail (file->error());
    if (preview != nullptr && !preview->publish())
        return fail (preview->error());

    return true;
}
} // namespace orvane::cli

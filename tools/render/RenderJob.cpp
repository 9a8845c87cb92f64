// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/RenderJob.h"

#include "cli/ProgressBar.h"
#include "input/InputAudio.h"
#include "output/AdmBed.h"
#include "output/ExtensibleWavWriter.h"
#include "output/OutputFile.h"
#include "render/PresetSource.h"
#include "render/RenderReport.h"
#include "render/SignalReport.h"

#include "processor/ParameterAccess.h"

#include <cerrno>
#include <cstring>

namespace orvane::cli
{
namespace
{
juce::String systemError()
{
    return errno != 0 ? juce::String (std::strerror (errno)) : juce::String ("write failed");
}
} // namespace

RenderJob::RenderJob (RenderOptions o, const std::atomic<bool>& cancelFlag)
    : options (std::move (o)), layout (OutputLayout::forKind (options.layoutKind)), cancelled (cancelFlag)
{
}

bool RenderJob::fail (const juce::String& why)
{
    message = why;
    return false;
}

bool RenderJob::run()
{
    InputAudio input (options.inputIsStdin ? juce::String ("-") : options.input.getFullPathName(), cancelled);
    if (!input.open())
        return fail (input.error());

    const int inputChannels = input.channels();
    const double sampleRate = input.sampleRate();
    const juce::int64 declaredFrames = input.declaredFrames();

    std::unique_ptr<PresetSource> preset;
    if (options.preset.isNotEmpty())
    {
        preset = std::make_unique<PresetSource> (options.preset);
        if (!preset->load())
            return fail (preset->error());
    }

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (juce::AudioChannelSet::stereo());
    buses.outputBuses.add (layout.channelSet());
    if (!processor->setBusesLayout (buses))
        return fail ("the processor refused the " + juce::String (layout.name()) + " layout");

    if (preset != nullptr)
        preset->applyTo (*processor);
    for (const auto& assignment : options.assignments)
        orvane::ParameterAccess::set (*processor, assignment.id, assignment.value);

    // Both files are open before any audio is processed, so an unwritable destination fails
    // at once rather than after a long render.
    const auto outputName = options.outputIsStdout ? juce::String ("-") : options.output.getFullPathName();
    auto output = OutputFile::forTarget (OutputTarget::forArgument (outputName));
    if (!output->open())
        return fail (cancelled.load() ? juce::String ("interrupted; OUTPUT was not written") : output->error());

    std::unique_ptr<OutputFile> reportFile;
    if (options.report != juce::File())
    {
        reportFile = OutputFile::forTarget (OutputTarget::forArgument (options.report.getFullPathName()));
        if (!reportFile->open())
            return fail (cancelled.load() ? juce::String ("interrupted; OUTPUT was not written") : reportFile->error());
    }

    const int blockSize = options.blockSize;
    const int outputChannels = layout.channelSet().size();
    processor->setNonRealtime (true);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> inputBlock (2, blockSize);
    juce::AudioBuffer<float> buffer (juce::jmax (2, outputChannels), blockSize);
    juce::MidiBuffer midi;

    const auto bufferChannels = layout.bufferChannels();
    std::vector<const float*> fileChannels (bufferChannels.size());

    ExtensibleWavWriter writer (output->stream(), sampleRate, outputChannels, layout.channelMask(), options.format);
    if (options.adm)
    {
        const AdmBed bed (layout);
        writer.addChunk ("chna", bed.chna());
        writer.addChunk ("axml", bed.axml());
    }
    SignalReport signal (layout, inputChannels);
    const bool measuring = !options.quiet || options.report != juce::File(); // nobody sees the figures otherwise
    ProgressBar progress (juce::jmax ((juce::int64) 0, declaredFrames), sampleRate, !options.quiet);
    const auto writeFailed = [&]
    {
        progress.finish();
        return fail (cancelled.load() ? "interrupted; OUTPUT was not written"
                                      : "cannot write '" + outputName + "': " + systemError());
    };

    errno = 0;
    if (!writer.start (declaredFrames))
        return writeFailed();

    juce::int64 totalFrames = 0;
    for (;;)
    {
        if (cancelled.load())
        {
            progress.finish();
            return fail ("interrupted; OUTPUT was not written");
        }

        const int n = input.read (inputBlock.getWritePointer (0), inputBlock.getWritePointer (1), blockSize);
        if (n < 0)
        {
            progress.finish();
            return fail (input.error());
        }
        if (n == 0)
            break;

        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        buffer.clear();
        buffer.copyFrom (0, 0, inputBlock, 0, 0, n);
        buffer.copyFrom (1, 0, inputBlock, 1, 0, n);

        processor->processBlock (buffer, midi);

        for (size_t c = 0; c < bufferChannels.size(); ++c)
            fileChannels[c] = buffer.getReadPointer (bufferChannels[c]);

        if (measuring)
            signal.add (inputBlock.getReadPointer (0), inputBlock.getReadPointer (1), fileChannels.data(), n);

        errno = 0;
        if (!writer.write (fileChannels.data(), n))
            return writeFailed();

        totalFrames += n;
        progress.update (totalFrames);
        if (onProgress)
            onProgress (totalFrames, declaredFrames);
    }

    processor->releaseResources();
    progress.finish();

    errno = 0;
    if (!writer.finish (output->canSeek()))
        return writeFailed();
    clipped = writer.clippedSamples();

    const RenderReport report ({ input.name(), outputName, inputChannels, sampleRate, totalFrames,
                                 input.nonFiniteSamples(), clipped, options.format, blockSize,
                                 preset != nullptr ? preset->description() : juce::String() },
                               layout, signal);
    summaryText = report.summary();
    warningText = report.inputWarning();

    // Everything is written and closed before anything is put in place: both files or neither.
    if (reportFile != nullptr)
    {
        const auto utf8 = report.json (*processor).toStdString();
        errno = 0;
        if (std::fwrite (utf8.data(), 1, utf8.size(), reportFile->stream()) != utf8.size())
            return fail ("cannot write '" + options.report.getFullPathName() + "': " + systemError());
        if (!reportFile->complete())
            return fail (reportFile->error());
    }

    if (!output->complete())
        return fail (output->error());
    if (!output->publish())
        return fail (output->error());
    if (reportFile != nullptr && !reportFile->publish())
        return fail (reportFile->error());

    return true;
}
} // namespace orvane::cli

/*
 * Renders one audio file through the plug-in's processor into a WAV file and, if asked, a JSON
 * report. run() does it in one pass: it checks the input, loads the preset, configures the
 * processor, opens the outputs under temporary names, then reads, processes, measures and writes
 * block by block. Summary and report are built after the loop, because they need the finished
 * totals. Every failure goes through fail(), which stores the message that error() returns. The
 * cancel flag is shared with the caller and polled once per block.
 */
#include "RenderJob.h"

#include "AtomicOutputFile.h"
#include "ExtensibleWavWriter.h"
#include "ParameterAccess.h"
#include "PresetSource.h"
#include "ProgressBar.h"
#include "ShortReadGuard.h"
#include "SignalReport.h"

#include "processor/ParameterTable.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cerrno>
#include <cstring>

namespace orvane::cli
{
namespace
{
const char* formatName (SampleFormat format)
{
    return format == SampleFormat::int16 ? "16-bit" : format == SampleFormat::int24 ? "24-bit" : "32-bit float";
}

// Meaningful only if errno was cleared before the operation, as run() does before it starts the
// writer; a zero errno means that no system call explained the failure.
juce::String systemError()
{
    return errno != 0 ? juce::String (std::strerror (errno)) : juce::String ("write failed");
}
} // namespace

// options is declared before layout, so it is already filled when layout reads options.layoutKind;
// swapping the two members would read an unset value. The cancel flag is kept by reference and
// must outlive the job.
RenderJob::RenderJob (RenderOptions o, const std::atomic<bool>& cancelFlag)
    : options (std::move (o)), layout (OutputLayout::forKind (options.layoutKind)), cancelled (cancelFlag)
{
}

// Returns false so that run() can record the reason and leave in one statement.
bool RenderJob::fail (const juce::String& why)
{
    message = why;
    return false;
}

bool RenderJob::run()
{
    const auto& input = options.input;
    const auto inputName = "'" + input.getFullPathName() + "'";

    // These checks exist for their messages: without them a missing file, a folder or a protected
    // file would all be reported as an unsupported format.
    if (! input.exists())
        return fail ("INPUT " + inputName + " does not exist");
    if (input.isDirectory())
        return fail ("INPUT " + inputName + " is a folder");
    if (! input.hasReadAccess())
        return fail ("cannot read INPUT " + inputName + ": permission denied");

    juce::AudioFormatManager formats;
    // The manager takes ownership of each format object; the flag marks WAV as the default format.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);

    // Buffered: the readers ask for a few kilobytes per block, one system call each without it.
    constexpr int readBufferBytes = 1 << 20;
    auto file = std::make_unique<juce::FileInputStream> (input);
    std::unique_ptr<juce::AudioFormatReader> reader;
    ShortReadGuard* guard = nullptr;
    if (file->openedOk())
    {
        // Ownership nests: the reader owns the guard, the guard the buffer, and the buffer the
        // file stream. guard is a plain pointer into that chain, so it is valid only while reader
        // lives. If no format accepts the stream, reader stays null and run() leaves before guard
        // is used.
        auto guarded = std::make_unique<ShortReadGuard> (std::make_unique<juce::BufferedInputStream> (file.release(), readBufferBytes, true));
        guard = guarded.get();
        reader.reset (formats.createReaderFor (std::move (guarded)));
    }

    if (reader == nullptr)
        return fail ("cannot read INPUT " + inputName + ": not a WAV, AIFF or FLAC file");

    const int inputChannels = (int) reader->numChannels;
    if (inputChannels < 1 || inputChannels > 2)
        return fail ("INPUT " + inputName + " has " + juce::String (inputChannels)
                     + " channels; only mono and stereo files can be upmixed");

    // FLAC decoding reads to the end of the stream in chunks, so a short read there is normal.
    if (! reader->getFormatName().containsIgnoreCase ("FLAC"))
        guard->arm();

    const double sampleRate = reader->sampleRate;
    const juce::int64 totalFrames = reader->lengthInSamples;
    // Written as a negated comparison so that a NaN rate is refused too. Zero frames are allowed:
    // the loop is skipped and a file without audio is written.
    if (! (sampleRate > 0.0) || totalFrames < 0)
        return fail ("cannot read INPUT " + inputName + ": invalid sample rate or length");

    std::unique_ptr<PresetSource> preset;
    if (options.preset.isNotEmpty())
    {
        // Loaded before the processor is created, so a bad preset ends the job before any output
        // is opened.
        preset = std::make_unique<PresetSource> (options.preset);
        juce::String why;
        if (! preset->load (why))
            return fail (why);
    }

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    juce::AudioProcessor::BusesLayout buses;
    // The input bus is stereo even for a mono file, whose single channel is copied to both sides
    // when it is read.
    buses.inputBuses.add (juce::AudioChannelSet::stereo());
    buses.outputBuses.add (layout.channelSet());
    if (! processor->setBusesLayout (buses))
        return fail ("the processor refused the " + juce::String (layout.name()) + " layout");

    // The preset goes first so that each assignment overrides it; among assignments to the same
    // id, the last one wins.
    if (preset != nullptr)
        preset->applyTo (*processor);
    for (const auto& assignment : options.assignments)
        ParameterAccess::set (*processor, assignment.id, assignment.value);

    // Both files exist under temporary names before any audio is processed, so an unwritable
    // destination fails at once rather than after a long render.
    AtomicOutputFile output (options.output);
    if (! output.open())
        return fail (output.error());

    std::unique_ptr<AtomicOutputFile> reportFile;
    // A default-constructed File means that no report was asked for.
    if (options.report != juce::File())
    {
        reportFile = std::make_unique<AtomicOutputFile> (options.report);
        if (! reportFile->open())
            return fail (reportFile->error());
    }

    const int blockSize = options.blockSize;
    const int outputChannels = layout.channelSet().size();
    processor->setNonRealtime (true);
    // Rate and block size are announced before prepareToPlay(). Blocks passed later are never
    // longer than blockSize, only shorter at the end.
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> inputBlock (2, blockSize);
    // The processor works in place: the buffer carries two input channels in and the whole layout
    // out, so it needs the larger of the two counts.
    juce::AudioBuffer<float> buffer (juce::jmax (2, outputChannels), blockSize);
    juce::MidiBuffer midi;

    // Entry c names the processor channel that becomes channel c of the file. Reordering the
    // pointers is enough; no samples are copied.
    const auto bufferChannels = layout.bufferChannels();
    std::vector<const float*> fileChannels (bufferChannels.size());

    ExtensibleWavWriter writer (output.stream(), sampleRate, outputChannels, layout.channelMask(), options.format);
    SignalReport report (layout, inputChannels);
    const bool measuring = ! options.quiet || options.report != juce::File();   // nobody sees the figures otherwise
    ProgressBar progress (totalFrames, sampleRate, ! options.quiet);

    // Clears leftovers from earlier calls, so that systemError() does not blame an old, unrelated
    // error.
    errno = 0;
    if (! writer.start())
        return fail ("cannot write '" + options.output.getFullPathName() + "': " + systemError());

    for (juce::int64 done = 0; done < totalFrames; done += blockSize)
    {
        // Clearing the progress line first lets the error message start on an empty one.
        if (cancelled.load())
        {
            progress.finish();
            return fail ("interrupted; OUTPUT was not written");
        }

        // The last block holds what remains: 1000 frames at a block size of 512 give blocks of 512
        // and 488.
        const int n = (int) std::min<juce::int64> (blockSize, totalFrames - done);

        // A mono reader fills both channels, so a mono file plays as L = R.
        if (! reader->read (&inputBlock, 0, n, done, true, true))
            return fail ("cannot read INPUT " + inputName + " at frame " + juce::String (done));

        // Tested after each read, because a reader can fill missing frames with silence and still
        // return true.
        if (guard->sawShortRead())
            return fail ("INPUT " + inputName + " is truncated: its header promises " + juce::String (totalFrames)
                         + " frames but the file ends early");

        // Shrinks the buffer to n samples for a short last block, so the processor sees no stale
        // tail; the last argument keeps the existing allocation.
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        // The buffer still holds the previous block's output, which would otherwise reach the
        // processor in the channels beyond the first two.
        buffer.clear();
        buffer.copyFrom (0, 0, inputBlock, 0, 0, n);
        buffer.copyFrom (1, 0, inputBlock, 1, 0, n);

        processor->processBlock (buffer, midi);

        // Fetched anew for each block, since setSize() can move where the channels lie in memory.
        for (size_t c = 0; c < bufferChannels.size(); ++c)
            fileChannels[c] = buffer.getReadPointer (bufferChannels[c]);

        // The input figures come from inputBlock because buffer now holds the processor's output.
        if (measuring)
            report.add (inputBlock.getReadPointer (0), inputBlock.getReadPointer (1), fileChannels.data(), n);

        if (! writer.write (fileChannels.data(), n))
            return fail ("cannot write '" + options.output.getFullPathName() + "': " + systemError());

        progress.update (done + n);
    }

    processor->releaseResources();
    progress.finish();

    if (! writer.finish())
        return fail ("cannot write '" + options.output.getFullPathName() + "': " + systemError());

    // Summary and report.
    auto* json = new juce::DynamicObject();
    // The var holds a reference to the object, so json stays valid until run() returns and is then
    // freed, on early returns as well. The nested objects are owned by the properties that hold
    // them.
    const juce::var jsonHolder (json);

    auto* source = new juce::DynamicObject();
    source->setProperty ("file", input.getFullPathName());
    source->setProperty ("channels", inputChannels);
    source->setProperty ("sampleRate", sampleRate);
    source->setProperty ("frames", totalFrames);
    source->setProperty ("seconds", (double) totalFrames / sampleRate);
    json->setProperty ("input", source);

    auto* target = new juce::DynamicObject();
    target->setProperty ("file", options.output.getFullPathName());
    target->setProperty ("layout", layout.name());
    target->setProperty ("channelMask", "0x" + juce::String::toHexString ((juce::int64) layout.channelMask()));
    target->setProperty ("sampleFormat", formatName (options.format));
    target->setProperty ("blockSize", blockSize);
    target->setProperty ("clippedSamples", (juce::int64) writer.clippedSamples());
    json->setProperty ("output", target);

    auto* settings = new juce::DynamicObject();
    // A render without a preset gets an explicit null here, so the key is present either way.
    settings->setProperty ("preset", preset != nullptr ? juce::var (preset->description()) : juce::var());
    auto* values = new juce::DynamicObject();
    // Read back from the processor, so the report shows the values in effect after preset and
    // assignments, including parameters nobody set.
    for (const auto& info : orvane::kParameters)
        values->setProperty (info.id, ParameterAccess::get (*processor, info.id));
    settings->setProperty ("parameters", values);
    json->setProperty ("settings", settings);

    report.addToJson (*json);

    summaryText << "Rendered " << input.getFileName() << " -> " << options.output.getFileName() << ": "
                << layout.name() << ", " << juce::String (sampleRate, 0) << " Hz, " << formatName (options.format)
                << ", " << juce::String ((double) totalFrames / sampleRate, 1) << " s\n"
                << report.summaryText();
    if (writer.clippedSamples() > 0)
        summaryText << "Warning: " << juce::String (writer.clippedSamples())
                    << " samples clipped; lower out_gain or use --bits 32f\n";

    if (! output.commit())
        return fail (output.error());

    if (reportFile != nullptr)
    {
        const auto text = juce::JSON::toString (jsonHolder) + "\n";
        const auto utf8 = text.toStdString();
        // Cleared again so that a failed report write is not explained by an earlier error.
        errno = 0;
        if (std::fwrite (utf8.data(), 1, utf8.size(), reportFile->stream()) != utf8.size())
            return fail ("cannot write '" + options.report.getFullPathName() + "': " + systemError());
        if (! reportFile->commit())
            return fail (reportFile->error());
    }

    return true;
}
} // namespace orvane::cli

// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/FilePlayer.h"

#include "input/InputAudio.h"
#include "processor/StateFile.h"

#include <samplerate.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

namespace orvane
{
namespace
{
// Loads a whole audio file on a background thread, converts it to the device's rate and hands it
// to the audio thread through two atomic pointers. startLoading() ends any earlier load, then its
// thread runs decode() and publish(), which puts the track in `pending`. process() takes it from
// there at the start of a block and parks the track it replaced in `retired`, for another thread
// to free. While audio runs, `current` and `playPosition` belong to the audio thread; the window
// goes through atomics such as `seekTarget` and `shownPosition`.
constexpr int kChunkFrames = 8192;

// libsamplerate's middle converter: a band-limited sinc, 121 dB of signal to noise over 90 % of
// the band, at about 100 times real time for stereo on one core (a 10-minute file in 6 s); its
// best one takes 3.6 times as long, for a difference below anything a preview lets one hear.
constexpr int kConverter = SRC_SINC_MEDIUM_QUALITY;

/** The renderer's messages name the file as its INPUT; the player names it alone. */
juce::String playerMessage (const juce::String& rendererMessage)
{
    return rendererMessage.replace ("INPUT '", "'").upToFirstOccurrenceOf ("; OUTPUT", false, false);
}

/** Frames of a stereo pair, appended to a track; false where it would pass `limit`. */
bool append (std::vector<float>& left, std::vector<float>& right, const float* l, const float* r, int n,
             std::size_t limit)
{
    // Checked before either insert, so a refused block leaves both channels at the same length.
    if (left.size() + (std::size_t) n > limit)
        return false;
    left.insert (left.end(), l, l + n);
    right.insert (right.end(), r, r + n);
    return true;
}
} // namespace

FilePlayer::~FilePlayer()
{
    // The loader writes `pending` and `retired`, so it must have ended before they are emptied.
    // `current` has no lock, so the audio thread must have stopped too.
    stopLoader();
    delete current;
    delete pending.exchange (nullptr);
    delete retired.exchange (nullptr);
}

void FilePlayer::waitUntilLoaded()
{
    while (state.load() == Status::loading)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
}

void FilePlayer::stopLoader()
{
    cancelled.store (true);
    if (loader.joinable())
        loader.join();
    // Cleared only after the join: any earlier, the old loader could miss the request, and if left
    // set, the next load would stop at once.
    cancelled.store (false);
}

void FilePlayer::prepare (double sampleRate)
{
    const bool newRate = sampleRate != deviceRate.load();
    deviceRate.store (sampleRate);
    // The audio thread is stopped: what it left behind can go.
    delete retired.exchange (nullptr);
    // A failed or unfinished load is started again as well. Until the new track arrives, process()
    // sees that the old one's rate differs and does not play it at the wrong speed.
    if (newRate && state.load() != Status::empty)
        startLoading (file(), sampleRate);
}

void FilePlayer::open (const juce::File& f)
{
    startLoading (f, deviceRate.load());
}

juce::File FilePlayer::file() const
{
    const std::lock_guard<std::mutex> hold (fileLock);
    return openedFile;
}

juce::String FilePlayer::error() const
{
    const std::lock_guard<std::mutex> hold (fileLock);
    return message;
}

void FilePlayer::seek (juce::int64 frame) noexcept
{
    // With 48000 frames, a seek to 50000 becomes 47999; with no track it becomes 0. The result is
    // never negative, which keeps -1 free to mean that no seek is waiting.
    const auto clamped = juce::jlimit<juce::int64> (0, juce::jmax<juce::int64> (0, lengthFrames.load() - 1), frame);
    seekTarget.store (clamped);
    // Shown at once, so the window need not wait for the next audio block.
    shownPosition.store (clamped);
}

void FilePlayer::startLoading (const juce::File& f, double rate)
{
    // Assigning to a std::thread that is still joinable ends the program, so the old one is joined
    // first.
    stopLoader();
    {
        const std::lock_guard<std::mutex> hold (fileLock);
        openedFile = f;
        message.clear();
    }
    state.store (Status::loading);

    loader = std::thread (
        [this, f, rate]
        {
            juce::String why;
            std::unique_ptr<Track> track;
            // An exception that leaves a thread's function also ends the program, so a lack of
            // memory is turned into an ordinary load failure here.
            try
            {
                track = decode (f, rate, why);
            }
            catch (const std::bad_alloc&)
            {
                track.reset();
                why = "'" + f.getFullPathName() + "' does not fit in memory";
            }
            // A cancelled load leaves the state alone: the caller is either about to set it for a
            // new load or is destroying the player.
            if (cancelled.load())
                return;
            if (track == nullptr)
            {
                {
                    const std::lock_guard<std::mutex> hold (fileLock);
                    message = why;
                }
                // Set after the message, so that whoever sees `failed` finds the reason already
                // there.
                state.store (Status::failed);
                return;
            }
            lengthFrames.store ((juce::int64) track->left.size());
            // Set before publish(), which waits for the audio thread: with the device stopped, the
            // status would otherwise stay at `loading`.
            state.store (Status::ready);
            publish (std::move (track));
        });
}

// Returns null with the reason in `why`, or null with `why` untouched when cancelled during
// reading; the loader tests `cancelled` before it looks at the result.
std::unique_ptr<FilePlayer::Track> FilePlayer::decode (const juce::File& f, double rate, juce::String& why) const
{
    const auto quoted = "'" + f.getFullPathName() + "'";
    // A FIFO or a device would keep the loader waiting, or reading, for ever.
    if (f.exists() && !f.isDirectory() && !isRegularFile (f))
    {
        why = quoted + " is not a regular file";
        return {};
    }

    cli::InputAudio input (f.getFullPathName(), cancelled);
    if (!input.open())
    {
        why = playerMessage (input.error());
        return {};
    }

    const double sourceRate = input.sampleRate();
    // Before the first prepare() the rate is 0 and the file keeps its own; prepare() then loads it
    // again at the device's rate.
    const double target = rate > 0.0 ? rate : sourceRate;
    const auto limit = (std::size_t) (kMaxSeconds * target);
    const auto tooLong = [&]
    {
        why = quoted + " is longer than " + juce::String (juce::roundToInt (kMaxSeconds / 60.0)) +
              " minutes, the longest the player holds";
        return std::unique_ptr<Track>();
    };
    // Refuses a long file before decoding it. Files that declare no length, or too short a one,
    // are caught by the limit in append().
    if (input.declaredFrames() > 0 && (double) input.declaredFrames() / sourceRate > kMaxSeconds)
        return tooLong();

    auto track = std::make_unique<Track>();
    track->rate = target;
    track->path = f.getFullPathName();
    if (input.declaredFrames() > 0)
    {
        // 441000 frames at 44.1 kHz reserve 480000 at 48 kHz plus one chunk, so the vectors need
        // not grow, and copy themselves, while a correctly declared file loads.
        const auto frames = (std::size_t) ((double) input.declaredFrames() * target / sourceRate) + kChunkFrames;
        track->left.reserve (frames);
        track->right.reserve (frames);
    }

    const double ratio = target / sourceRate;
    std::vector<float> left (kChunkFrames), right (kChunkFrames);
    std::vector<float> interleaved (2 * kChunkFrames);
    // From 44.1 to 48 kHz, 8192 frames become 8916.5, so this is 8917 + 16 = 8933. Output beyond
    // that is fetched by another turn of the loop in `convert`.
    const auto outFrames = (int) std::ceil (kChunkFrames * ratio) + 16;
    std::vector<float> converted (2 * (std::size_t) outFrames), outLeft ((std::size_t) outFrames),
        outRight ((std::size_t) outFrames);

    int srcError = 0;
    std::unique_ptr<SRC_STATE, decltype (&src_delete)> converter (
        ratio != 1.0 ? src_new (kConverter, 2, &srcError) : nullptr, &src_delete);
    if (ratio != 1.0 && converter == nullptr)
    {
        why = "the resampler cannot start: " + juce::String (src_strerror (srcError));
        return {};
    }

    // Feeds `n` interleaved frames (none with `last`) and appends what comes out.
    const auto convert = [&] (int n, bool last)
    {
        SRC_DATA data {};
        data.data_in = interleaved.data();
        data.input_frames = n;
        data.src_ratio = ratio;
        data.end_of_input = last ? 1 : 0;
        for (;;)
        {
            data.data_out = converted.data();
            data.output_frames = outFrames;
            if (const int failure = src_process (converter.get(), &data); failure != 0)
            {
                why = "the resampler failed: " + juce::String (src_strerror (failure));
                return false;
            }
            const int got = (int) data.output_frames_gen;
            for (int i = 0; i < got; ++i)
            {
                outLeft[(size_t) i] = converted[2 * (size_t) i];
                outRight[(size_t) i] = converted[2 * (size_t) i + 1];
            }
            if (!append (track->left, track->right, outLeft.data(), outRight.data(), got, limit))
            {
                tooLong();
                return false;
            }
            // Two floats per frame, as the input is interleaved.
            data.data_in += 2 * data.input_frames_used;
            data.input_frames -= data.input_frames_used;
            // An ordinary chunk is done once its input is used up. The last call has no input and
            // goes on until nothing more comes out, as the converter still holds the end of the
            // sound.
            if (data.input_frames == 0 && (!last || got == 0))
                return true;
        }
    };

    for (;;)
    {
        const int n = input.read (left.data(), right.data(), kChunkFrames);
        if (cancelled.load())
            return {};
        if (n < 0)
        {
            why = playerMessage (input.error());
            return {};
        }
        if (converter == nullptr)
        {
            if (n == 0)
                break;
            if (!append (track->left, track->right, left.data(), right.data(), n, limit))
                return tooLong();
            continue;
        }
        for (int i = 0; i < n; ++i)
        {
            interleaved[2 * (size_t) i] = left[(size_t) i];
            interleaved[2 * (size_t) i + 1] = right[(size_t) i];
        }
        // The empty read at the end of the file goes through here too, to flush the converter
        // before the loop ends.
        if (!convert (n, n == 0))
            return {};
        if (n == 0)
            break;
    }

    // process() relies on this: with an empty track that loops, its copy loop would never advance.
    if (track->left.empty())
    {
        why = quoted + " holds no audio";
        return {};
    }
    return track;
}

void FilePlayer::publish (std::unique_ptr<Track> track)
{
    delete retired.exchange (nullptr);
    // Each exchange gives a pointer to exactly one thread, so a track still waiting here was never
    // taken and can be freed.
    delete pending.exchange (track.release());

    // The track replaced is freed here once the audio thread has let go of it; a device that is
    // stopped never takes the new one, and the next load or prepare frees it then.
    while (pending.load() != nullptr && !cancelled.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    delete retired.exchange (nullptr);
}

void FilePlayer::adoptPending() noexcept
{
    // `retired` holds one track. Overwriting it would leak, and freeing it here could stall the
    // audio, so the new track waits for a later block.
    if (retired.load (std::memory_order_acquire) != nullptr)
        return;
    auto* next = pending.exchange (nullptr, std::memory_order_acq_rel);
    if (next == nullptr)
        return;

    // The same file at a new rate keeps its place; another file starts at its beginning.
    if (current != nullptr && current->path == next->path && current->rate > 0.0)
        playPosition = (juce::int64) ((double) playPosition * next->rate / current->rate);
    else
        playPosition = 0;
    // From this store on another thread may delete the old track, so everything needed from it is
    // read above.
    retired.store (current, std::memory_order_release);
    current = next;
}

bool FilePlayer::process (float* left, float* right, int frames) noexcept
{
    adoptPending();
    // Taken after the adoption, so a seek overrides the place carried over. The exchange uses it
    // up.
    if (const auto target = seekTarget.exchange (-1); target >= 0)
        playPosition = target;

    if (current == nullptr || current->rate != deviceRate.load (std::memory_order_relaxed) || !playing.load())
    {
        shownPosition.store (playPosition);
        return false;
    }

    const auto n = (juce::int64) current->left.size();
    if (playPosition >= n)
        playPosition = 0;

    // With 1000 frames, position 900 and a block of 256, the first turn copies 100. Looping then
    // copies 156 from the start; otherwise those 156 are silence and playback stops, rewound to 0.
    for (int done = 0; done < frames;)
    {
        const int take = (int) std::min<juce::int64> (frames - done, n - playPosition);
        std::memcpy (left + done, current->left.data() + playPosition, sizeof (float) * (size_t) take);
        std::memcpy (right + done, current->right.data() + playPosition, sizeof (float) * (size_t) take);
        done += take;
        playPosition += take;
        if (playPosition < n)
            continue;

        playPosition = 0;
        if (!looping.load())
        {
            std::memset (left + done, 0, sizeof (float) * (size_t) (frames - done));
            std::memset (right + done, 0, sizeof (float) * (size_t) (frames - done));
            playing.store (false);
            break;
        }
    }
    shownPosition.store (playPosition);
    return true;
}
} // namespace orvane

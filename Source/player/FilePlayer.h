// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane
{
/** The Standalone's file player: a WAV, AIFF or FLAC file read by the renderer's decoders and
    resampled to the device's rate on a thread of its own, into a track that the audio thread only
    reads. While it plays, the track is the processor's input; paused or empty, the live input is. */
class FilePlayer
{
public:
    enum class Status
    {
        empty,
        loading,
        ready,
        failed
    };

    /** Longer files are refused rather than held in memory: 30 minutes at 48 kHz is 660 MiB. */
    static constexpr double kMaxSeconds = 30.0 * 60.0;

    ~FilePlayer();

    /** Off the audio thread, with it stopped: a new rate loads the file again at that rate. */
    void prepare (double sampleRate);

    /** Starts loading `file`; the track playing now plays on until the new one is ready. */
    void open (const juce::File& file);

    /** Waits until a load under way has succeeded or failed; for tests. */
    void waitUntilLoaded();

    Status status() const noexcept { return state.load(); }

    /** The file opened last, and why it could not be played where it failed. */
    juce::File file() const;
    juce::String error() const;

    void setPlaying (bool shouldPlay) noexcept { playing.store (shouldPlay && lengthFrames.load() > 0); }
    bool isPlaying() const noexcept { return playing.load(); }
    void setLooping (bool shouldLoop) noexcept { looping.store (shouldLoop); }
    bool isLooping() const noexcept { return looping.load(); }

    /** Moves the play position, in frames at the device's rate; the audio thread takes it on its next block. */
    void seek (juce::int64 frame) noexcept;

    /** The play position and the track's length, in frames at the device's rate. */
    juce::int64 position() const noexcept { return shownPosition.load(); }
    juce::int64 length() const noexcept { return lengthFrames.load(); }
    double sampleRate() const noexcept { return deviceRate.load(); }

    /** The audio thread's block: while playing, writes the track into left and right and returns true. */
    bool process (float* left, float* right, int frames) noexcept;

private:
    /** A file decoded at one rate, whole. */
    struct Track
    {
        std::vector<float> left, right;
        double rate = 0.0;
        juce::String path;
    };

    void startLoading (const juce::File& file, double rate);
    void stopLoader();
    std::unique_ptr<Track> decode (const juce::File& file, double rate, juce::String& why) const;
    void publish (std::unique_ptr<Track>);
    void adoptPending() noexcept;

    std::thread loader;
    std::atomic<bool> cancelled { false };
    mutable std::mutex fileLock; // the file and the error, between the loader and the window
    juce::File openedFile;
    juce::String message;
    std::atomic<double> deviceRate { 0.0 }; // written with the audio stopped, read by the window too

    std::atomic<Status> state { Status::empty };
    std::atomic<bool> playing { false }, looping { false };
    std::atomic<juce::int64> seekTarget { -1 }, shownPosition { 0 }, lengthFrames { 0 };

    // The audio thread parks the track it replaced in `retired`; it is freed off the audio thread.
    std::atomic<Track*> pending { nullptr }, retired { nullptr };
    Track* current = nullptr;
    juce::int64 playPosition = 0;
};
} // namespace orvane

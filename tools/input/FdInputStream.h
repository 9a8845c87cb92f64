// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

namespace orvane::cli
{
/** A buffered input stream on a file descriptor, for regular files and for
    pipes alike: it seeks where the descriptor can, skips forward by reading
    where it cannot, can look ahead without consuming, and gives up a blocked
    read when the run is cancelled. */
class FdInputStream final : public juce::InputStream
{
public:
    explicit FdInputStream (const std::atomic<bool>& cancelled);
    ~FdInputStream() override;

    /** Opens "-" (standard input) or a path; false with the system's reason in error(). */
    bool open (const juce::String& argument);

    bool isSeekable() const { return seekable; }

    /** A read failed with a system error, other than being interrupted; error() says which. */
    bool hadError() const { return readError != 0; }

    const juce::String& error() const { return message; }

    /** Copies up to n bytes ahead without consuming them; fewer only at the end of the stream. */
    int peek (void* dest, int n);

    int read (void* dest, int n) override;
    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    /** Makes at least `wanted` bytes available unless the stream ends first. */
    int fill (int wanted);

    int fd = -1;
    const std::atomic<bool>& cancelled;
    bool seekable = false, ended = false;
    int readError = 0;
    juce::String message;
    std::vector<char> buffer;
    size_t begin = 0, end = 0; // the unread bytes in `buffer`
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (FdInputStream)
};
} // namespace orvane::cli

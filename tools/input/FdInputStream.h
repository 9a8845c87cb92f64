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
    /** Takes ownership of `fd`. */
    FdInputStream (int fd, const std::atomic<bool>& cancelled);
    ~FdInputStream() override;

    /** Opens "-" (standard input) or a path; nullptr with the system's reason in `error`. */
    static std::unique_ptr<FdInputStream> open (const juce::String& argument, const std::atomic<bool>& cancelled,
                                                juce::String& error);

    bool isSeekable() const { return seekable; }

    /** A read failed with a system error, other than being interrupted. */
    bool hadError() const { return readError != 0; }
    juce::String errorText() const;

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

    int fd;
    const std::atomic<bool>& cancelled;
    bool seekable = false, ended = false;
    int readError = 0;
    std::vector<char> buffer;
    size_t begin = 0, end = 0;   // the unread bytes in `buffer`
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (FdInputStream)
};
} // namespace orvane::cli

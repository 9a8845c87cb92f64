// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/FdInputStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::cli
{
namespace
{
// The readers ask for a few kilobytes at a time; one system call per megabyte instead.
constexpr size_t kBufferBytes = 1 << 20;
} // namespace

// The flag is held by reference, so it must outlive the stream.
FdInputStream::FdInputStream (const std::atomic<bool>& cancelFlag) : cancelled (cancelFlag), buffer (kBufferBytes) {}

FdInputStream::~FdInputStream()
{
    // open duplicates standard input for "-", so closing fd leaves STDIN_FILENO itself open.
    if (fd >= 0)
        ::close (fd);
}

bool FdInputStream::open (const juce::String& argument)
{
    // Opening a FIFO waits for a writer; a signal interrupts the wait.
    fd = argument == "-" ? ::dup (STDIN_FILENO) : ::open (argument.toRawUTF8(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        message = errno == EINTR ? juce::String ("interrupted") : juce::String (std::strerror (errno));
        return false;
    }

    struct stat info
    {
    };
    seekable = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode);
    return true;
}

int FdInputStream::fill (int wanted)
{
    // Moves the unread bytes to the front to make room behind them; otherwise the loop could stop
    // at the end of the buffer with fewer bytes than wanted.
    if (begin > 0 && end - begin < (size_t) wanted)
    {
        std::memmove (buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
    }

    while (!ended && end - begin < (size_t) wanted && end < buffer.size())
    {
        const auto got = ::read (fd, buffer.data() + end, buffer.size() - end);
        if (got > 0)
            end += (size_t) got;
        else if (got < 0 && errno == EINTR && !cancelled.load())
            continue;
        else
        {
            // An interrupted read gets here only when the run is cancelled. It ends the stream
            // without setting readError, so hadError() stays false.
            if (got < 0 && errno != EINTR)
            {
                readError = errno;
                message = std::strerror (readError);
            }
            ended = true; // the end, an error, or a cancelled run: nothing more comes
        }
    }

    return (int) std::min (end - begin, (size_t) wanted);
}

int FdInputStream::peek (void* dest, int n)
{
    // begin stays where it is, so the next read returns the same bytes.
    const int available = fill (n);
    std::memcpy (dest, buffer.data() + begin, (size_t) available);
    return available;
}

int FdInputStream::read (void* dest, int n)
{
    auto* out = static_cast<char*> (dest);
    int done = 0;

    while (done < n)
    {
        // fill can offer one buffer at most, so a larger request goes in pieces: 2500000 bytes
        // take at least three rounds.
        const int available = fill (std::min (n - done, (int) buffer.size()));
        if (available <= 0)
            break;

        std::memcpy (out + done, buffer.data() + begin, (size_t) available);
        begin += (size_t) available;
        done += available;
    }

    position += done;
    return done;
}

juce::int64 FdInputStream::getTotalLength()
{
    struct stat info
    {
    };
    return seekable && ::fstat (fd, &info) == 0 ? (juce::int64) info.st_size : -1;
}

bool FdInputStream::isExhausted()
{
    // May wait for data on a pipe, since the end is known only once a read reports it; the byte
    // fetched stays unread.
    return fill (1) == 0;
}

bool FdInputStream::setPosition (juce::int64 newPosition)
{
    // A target within the unread bytes only moves begin: at position 100 with 50 bytes unread, 100
    // to 150 need no system call, even on a pipe.
    if (newPosition >= position && newPosition - position <= (juce::int64) (end - begin))
    {
        begin += (size_t) (newPosition - position);
        position = newPosition;
        return true;
    }

    if (seekable)
    {
        if (newPosition < 0 || ::lseek (fd, newPosition, SEEK_SET) != newPosition)
            return false;

        // The buffered bytes belong to the old offset and must be dropped, and ended is cleared so
        // that fill reads again after an earlier end.
        begin = end = 0;
        ended = false;
        position = newPosition;
        return true;
    }

    // A pipe only goes forward.
    if (newPosition < position)
        return false;

    // read advances position, which ends the loop; a stream that ends before newPosition gives
    // false.
    char scratch[4096];
    while (position < newPosition)
        if (read (scratch, (int) std::min<juce::int64> ((juce::int64) sizeof (scratch), newPosition - position)) <= 0)
            return false;

    return true;
}
} // namespace orvane::cli

// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/OutputFile.h"

#include "output/AtomicOutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvane::cli
{
namespace
{
constexpr size_t kStreamBufferBytes = 1 << 20;
} // namespace

OutputFile::~OutputFile()
{
    closeStream();
}

std::unique_ptr<OutputFile> OutputFile::forTarget (const OutputTarget& target)
{
    if (target.kind == OutputTarget::Kind::replaced)
        return std::make_unique<AtomicOutputFile> (target.file);
    return std::make_unique<StreamedOutputFile> (target);
}

bool OutputFile::fail (const juce::String& what)
{
    message = "cannot write '" + name + "': " + what;
    return false;
}

bool OutputFile::attach (int fd)
{
    file = ::fdopen (fd, "wb");
    if (file == nullptr)
    {
        const int error = errno;
        ::close (fd);
        return fail (std::strerror (error));
    }

    // glibc sizes a buffer it allocates itself by the block size (4 KiB), whatever size is asked for.
    streamBuffer.resize (kStreamBufferBytes);
    std::setvbuf (file, streamBuffer.data(), _IOFBF, streamBuffer.size());
    return true;
}

void OutputFile::closeStream()
{
    if (file != nullptr)
    {
        std::fclose (file);
        file = nullptr;
    }
}

bool OutputFile::canSeek() const
{
    return file != nullptr && ::lseek (::fileno (file), 0, SEEK_CUR) >= 0;
}

bool OutputFile::complete()
{
    if (file == nullptr)
        return fail ("it was never opened");

    if (std::fflush (file) != 0)
        return fail (std::strerror (errno));

    const int closed = std::fclose (file);
    file = nullptr;
    return closed == 0 || fail (std::strerror (errno));
}

StreamedOutputFile::StreamedOutputFile (const OutputTarget& t)
    : OutputFile (t.kind == OutputTarget::Kind::standardOutput ? juce::String ("-") : t.file.getFullPathName()),
      target (t)
{
}

bool StreamedOutputFile::open()
{
    if (target.kind == OutputTarget::Kind::standardOutput)
        return attach (::dup (STDOUT_FILENO));

    // No O_CREAT and no O_TRUNC: the special file stays what it is. Opening a FIFO
    // waits for a reader; a signal interrupts the wait.
    const int fd = ::open (target.file.getFullPathName().toRawUTF8(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail (errno == EINTR ? juce::String ("interrupted") : juce::String (std::strerror (errno)));

    return attach (fd);
}
} // namespace orvane::cli

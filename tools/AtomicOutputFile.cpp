/*
 * Writes output to a hidden temporary file in the target's folder and renames it onto the target
 * at the end. Callers run open(), write to stream(), then commit(). Failures in either step go
 * through fail(), which keeps the message and calls discard(); file and tempPath record what is
 * still left to clean up.
 */
#include "AtomicOutputFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::cli
{
namespace
{
constexpr size_t kStreamBufferBytes = 1 << 20;

mode_t currentUmask()
{
    // The mask can only be read by setting it, so it is put back at once. mkstemp creates files as
    // 0600; with a mask of 022, open() widens that to 0644.
    const mode_t mask = ::umask (0);
    ::umask (mask);
    return mask;
}
} // namespace

AtomicOutputFile::AtomicOutputFile (const juce::File& target) : targetFile (target) {}

AtomicOutputFile::~AtomicOutputFile()
{
    discard();
}

bool AtomicOutputFile::fail (const juce::String& what)
{
    message = "cannot write '" + targetFile.getFullPathName() + "': " + what;
    discard();
    return false;
}

bool AtomicOutputFile::open()
{
    if (targetFile.isDirectory())
        return fail ("it is a folder");

    // rename() would replace a write-protected file without asking; refuse as cp would.
    if (targetFile.existsAsFile() && ::access (targetFile.getFullPathName().toRawUTF8(), W_OK) != 0)
        return fail ("the file is write-protected");

    // The temporary file shares this folder because rename() cannot cross file systems.
    const auto folder = targetFile.getParentDirectory();
    if (! folder.isDirectory())
        return fail ("the folder does not exist");

    // mkstemp opens with O_EXCL, so nothing planted under the temporary name is followed or reused.
    auto pattern = folder.getChildFile ("." + targetFile.getFileName() + ".XXXXXX").getFullPathName().toStdString();
    const int fd = ::mkstemp (pattern.data());
    if (fd < 0)
        return fail (std::strerror (errno));

    // mkstemp has filled in the Xs; from here on discard() has a name to remove.
    tempPath = juce::String (pattern);
    ::fchmod (fd, (mode_t) 0666 & ~currentUmask());

    file = ::fdopen (fd, "wb");
    if (file == nullptr)
    {
        ::close (fd);
        return fail (std::strerror (errno));
    }

    // glibc sizes a buffer it allocates itself by the block size (4 KiB), whatever size is asked for.
    streamBuffer.resize (kStreamBufferBytes);
    std::setvbuf (file, streamBuffer.data(), _IOFBF, streamBuffer.size());
    return true;
}

bool AtomicOutputFile::commit()
{
    if (file == nullptr)
        return fail ("it was never opened");

    if (std::fflush (file) != 0)
        return fail (std::strerror (errno));

    // fclose() ends the stream even when it fails, so file is cleared before the check, or
    // discard() would close it twice.
    const int closed = std::fclose (file);
    file = nullptr;
    if (closed != 0)
        return fail (std::strerror (errno));

    if (std::rename (tempPath.toRawUTF8(), targetFile.getFullPathName().toRawUTF8()) != 0)
        return fail (std::strerror (errno));

    // An empty path keeps the destructor from unlinking anything after success.
    tempPath.clear();
    return true;
}

void AtomicOutputFile::discard()
{
    if (file != nullptr)
    {
        std::fclose (file);
        file = nullptr;
    }

    if (tempPath.isNotEmpty())
    {
        ::unlink (tempPath.toRawUTF8());
        tempPath.clear();
    }
}
} // namespace orvane::cli

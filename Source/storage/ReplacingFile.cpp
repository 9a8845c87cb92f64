// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/ReplacingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane
{
namespace
{
constexpr mode_t kPermissionBits = 0777;

mode_t currentUmask()
{
    const mode_t mask = ::umask (0);
    ::umask (mask);
    return mask;
}
} // namespace

ReplacingFile::ReplacingFile (juce::File target) : targetFile (std::move (target)) {}

ReplacingFile::~ReplacingFile()
{
    discard();
}

bool ReplacingFile::fail()
{
    message = std::strerror (errno);
    return false;
}

bool ReplacingFile::create()
{
    // mkstemp opens with O_EXCL, so nothing planted under the temporary name is followed or reused.
    const auto folder = targetFile.getParentDirectory();
    auto pattern = folder.getChildFile ("." + targetFile.getFileName() + ".XXXXXX").getFullPathName().toStdString();
    fd = ::mkstemp (pattern.data());
    if (fd < 0)
        return fail();

    temporary = juce::File (juce::String (pattern));

    struct stat existing
    {
    };
    const bool replacing = ::stat (targetFile.getFullPathName().toRawUTF8(), &existing) == 0;
    ::fchmod (fd, replacing ? existing.st_mode & kPermissionBits : (mode_t) 0666 & ~currentUmask());
    return true;
}

bool ReplacingFile::write (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto written = ::write (fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return fail();

        bytes += written;
        size -= (size_t) written;
    }

    return true;
}

int ReplacingFile::releaseDescriptor()
{
    const int released = fd;
    fd = -1;
    return released;
}

bool ReplacingFile::closeDescriptor()
{
    const int closing = releaseDescriptor();
    return closing < 0 || ::close (closing) == 0 || fail();
}

bool ReplacingFile::replaceTarget()
{
    if (!closeDescriptor())
        return false;

    if (std::rename (temporary.getFullPathName().toRawUTF8(), targetFile.getFullPathName().toRawUTF8()) != 0)
        return fail();

    temporary = juce::File();
    return true;
}

void ReplacingFile::discard()
{
    if (fd >= 0)
        ::close (releaseDescriptor());

    if (temporary != juce::File())
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        temporary = juce::File();
    }
}
} // namespace orvane

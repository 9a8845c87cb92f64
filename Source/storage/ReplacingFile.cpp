// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/ReplacingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orvane
{
namespace
{
constexpr mode_t kPermissionBits = 0777;
constexpr int kNameAttempts = 100;

/** Six characters for a temporary name, as mkstemp would pick them. */
std::string randomSuffix()
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator { std::random_device {}() };
    std::uniform_int_distribution<size_t> pick (0, sizeof (kAlphabet) - 2);
    std::string suffix (6, ' ');
    for (auto& c : suffix)
        c = kAlphabet[pick (generator)];
    return suffix;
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
    // O_EXCL: nothing planted under the temporary name is followed or reused. Mode 0666 lets the
    // kernel apply the umask; learning it here would mean changing it under other threads.
    const auto prefix = targetFile.getParentDirectory()
                            .getChildFile ("." + targetFile.getFileName() + ".")
                            .getFullPathName()
                            .toStdString();

    for (int attempt = 0; fd < 0 && attempt < kNameAttempts; ++attempt)
    {
        const auto path = prefix + randomSuffix();
        fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            temporary = juce::File (juce::String::fromUTF8 (path.c_str()));
        else if (errno != EEXIST)
            return fail();
    }

    if (fd < 0)
        return fail();

    struct stat existing
    {
    };
    if (::stat (targetFile.getFullPathName().toRawUTF8(), &existing) == 0)
        ::fchmod (fd, existing.st_mode & kPermissionBits);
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

bool ReplacingFile::complete()
{
    if (fd < 0)
        return true;

    // fsync rather than fdatasync: the mode copied from the replaced file must survive too.
    replacesAFile = targetFile.exists();
    if (replacesAFile && ::fsync (fd) != 0)
        return fail();

    const int closing = std::exchange (fd, -1);
    return ::close (closing) == 0 || fail();
}

bool ReplacingFile::replaceTarget()
{
    if (!complete())
        return false;

    if (std::rename (temporary.getFullPathName().toRawUTF8(), targetFile.getFullPathName().toRawUTF8()) != 0)
        return fail();

    temporary = juce::File();

    // Makes the rename itself durable. It has happened whatever this returns, so a failure is not reported.
    if (replacesAFile)
    {
        const int folder =
            ::open (targetFile.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0)
        {
            ::fsync (folder);
            ::close (folder);
        }
    }

    return true;
}

void ReplacingFile::discard()
{
    if (fd >= 0)
        ::close (std::exchange (fd, -1));

    if (temporary != juce::File())
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        temporary = juce::File();
    }
}
} // namespace orvane

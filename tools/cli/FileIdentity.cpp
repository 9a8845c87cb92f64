// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

namespace orvane::cli
{
namespace
{
// Both lookups end here: the success of the stat call arrives as found, and info is read only when
// that is true, so a failed call gives no identity instead of a zeroed one.
std::optional<FileIdentity> identityIf (bool found, const struct stat& info)
{
    return found ? std::optional (FileIdentity { info.st_dev, info.st_ino }) : std::nullopt;
}
} // namespace

std::optional<FileIdentity> FileIdentity::of (const juce::File& file)
{
    struct stat info
    {
    };
    return identityIf (::stat (file.getFullPathName().toRawUTF8(), &info) == 0, info);
}

std::optional<FileIdentity> FileIdentity::ofStandardOutput()
{
    struct stat info
    {
    };
    return identityIf (::fstat (STDOUT_FILENO, &info) == 0, info);
}
} // namespace orvane::cli

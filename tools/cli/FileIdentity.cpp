// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FileIdentity.h"

#include <sys/stat.h>

namespace orvane::cli
{
std::optional<FileIdentity> FileIdentity::of (const juce::File& file)
{
    struct stat info
    {
    };
    // Any failure of stat counts as having no identity, so a missing file and a dangling link both
    // give nullopt.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;
    return FileIdentity { info.st_dev, info.st_ino };
}
} // namespace orvane::cli

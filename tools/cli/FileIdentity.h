// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

namespace orvane::cli
{
/** A file's identity on disk, its device and inode, so that hard links and
    symbolic links to one file count as that file. */
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;

    /** The identity of an existing file, symbolic links followed; none if it cannot be read. */
    static std::optional<FileIdentity> of (const juce::File& file);

    /** The identity of what standard output is open on; none if it is closed. */
    static std::optional<FileIdentity> ofStandardOutput();

    bool operator== (const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    bool operator<(const FileIdentity& other) const
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};
} // namespace orvane::cli

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace orvane
{
/** A file written under a hidden temporary name beside the file it replaces
    and renamed over it only once complete, so a failed or interrupted write
    never leaves a partial or clobbered file behind. A replaced file keeps its
    permissions; a new one gets what the umask allows. A replacement reaches
    the disk before the rename, so a crash leaves the old file or the new one,
    never an empty one; a new file replaces nothing and is not synced. Unless
    the rename happens, the temporary file is removed. */
class ReplacingFile
{
public:
    explicit ReplacingFile (juce::File target);
    ~ReplacingFile();

    /** Creates the temporary file; false with the system's reason in error(). */
    bool create();

    /** Writes all of `data` to the temporary file; false with the system's reason in error(). */
    bool write (const void* data, size_t size);

    /** The temporary file's descriptor, for a caller writing through a stream of its own on a copy of it. */
    int descriptor() const { return fd; }

    /** Syncs the temporary file if it is to replace an existing file, then closes it; false with the
        system's reason in error(). Completing every file before replacing any keeps a failed sync from
        leaving some replaced and others not. */
    bool complete();

    /** Completes the temporary file if that has not been done, renames it over the target and, if it
        replaced a file, syncs the folder; false with the system's reason in error(). */
    bool replaceTarget();

    /** Removes the temporary file; safe to call more than once. */
    void discard();

    const juce::File& target() const { return targetFile; }

    /** The temporary file; a non-existent File before create() and after the rename. */
    const juce::File& temporaryFile() const { return temporary; }

    const juce::String& error() const { return message; }

private:
    bool fail();

    juce::File targetFile, temporary;
    int fd = -1;
    bool replacesAFile = false;
    juce::String message;

    JUCE_DECLARE_NON_COPYABLE (ReplacingFile)
};
} // namespace orvane

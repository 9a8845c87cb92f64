// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace orvane
{
/** A file written under a hidden temporary name beside the file it replaces
    and renamed over it only once complete, so a failed or interrupted write
    never leaves a partial or clobbered file behind. A replaced file keeps its
    permissions; a new one gets what the umask allows. Unless the rename
    happens, the temporary file is removed. */
class ReplacingFile
{
public:
    explicit ReplacingFile (juce::File target);
    ~ReplacingFile();

    /** Creates the temporary file; false with the system's reason in error(). */
    bool create();

    /** Writes all of `data` to the temporary file; false with the system's reason in error(). */
    bool write (const void* data, size_t size);

    /** Hands the temporary file's descriptor to a caller with its own stream, who then closes it. */
    int releaseDescriptor();

    /** Closes the temporary file if it is still held and renames it over the target;
        false with the system's reason in error(). */
    bool replaceTarget();

    /** Removes the temporary file; safe to call more than once. */
    void discard();

    const juce::File& target() const { return targetFile; }

    /** The temporary file; a non-existent File before create() and after the rename. */
    const juce::File& temporaryFile() const { return temporary; }

    const juce::String& error() const { return message; }

private:
    bool fail();
    bool closeDescriptor();

    juce::File targetFile, temporary;
    int fd = -1;
    juce::String message;

    JUCE_DECLARE_NON_COPYABLE (ReplacingFile)
};
} // namespace orvane

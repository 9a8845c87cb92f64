// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/AtomicOutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvane::cli
{
AtomicOutputFile::AtomicOutputFile (const juce::File& target)
    : OutputFile (target.getFullPathName()), replacing (target)
{
}

// Covers the paths that never reach publish(), such as an early return in the caller.
AtomicOutputFile::~AtomicOutputFile()
{
    discard();
}

// The base class calls fail() virtually, so an error in attach() or in the base complete() also
// removes the temporary file.
bool AtomicOutputFile::fail (const juce::String& what)
{
    discard();
    return OutputFile::fail (what);
}

bool AtomicOutputFile::open()
{
    const auto& targetFile = replacing.target();
    if (targetFile.isDirectory())
        return fail ("it is a folder");

    // rename() would replace a write-protected file without asking; refuse as cp would.
    if (targetFile.existsAsFile() && ::access (targetFile.getFullPathName().toRawUTF8(), W_OK) != 0)
        return fail ("the file is write-protected");

    if (!targetFile.getParentDirectory().isDirectory())
        return fail ("the folder does not exist");

    if (!replacing.create())
        return fail (replacing.error());

    // The stream closes its own copy; the original stays with `replacing` to sync and close.
    const int copy = ::fcntl (replacing.descriptor(), F_DUPFD_CLOEXEC, 0);
    // attach() closes the copy itself if it fails. The errno text is built as an argument, before
    // the cleanup in fail() can change errno.
    return copy >= 0 ? attach (copy) : fail (std::strerror (errno));
}

// The base call comes first because bytes still in the stdio buffer must reach the descriptor
// before `replacing` finishes with it.
bool AtomicOutputFile::complete()
{
    return OutputFile::complete() && (replacing.complete() || fail (replacing.error()));
}

bool AtomicOutputFile::publish()
{
    if (replacing.temporaryFile() == juce::File())
        return fail ("it was never written");

    return replacing.replaceTarget() || fail (replacing.error());
}

// A failed complete() stops here, so the target is not touched.
bool AtomicOutputFile::commit()
{
    return complete() && publish();
}

void AtomicOutputFile::discard()
{
    // closeStream() clears the pointer, so a repeated call finds no stream to close.
    closeStream();
    replacing.discard();
}
} // namespace orvane::cli

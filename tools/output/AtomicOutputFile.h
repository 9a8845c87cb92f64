// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/OutputFile.h"

#include "storage/ReplacingFile.h"

namespace orvane::cli
{
/** A file written under a temporary name beside its target and renamed over
    it only by publish(), so a failed or interrupted run never leaves a partial
    or clobbered target behind. A replaced file keeps its permissions. Without
    publish() the temporary file is removed. */
class AtomicOutputFile final : public OutputFile
{
public:
    explicit AtomicOutputFile (const juce::File& target);
    ~AtomicOutputFile() override;

    /** Creates the temporary file; false with a message in error() if it cannot. */
    bool open() override;

    /** Flushes and closes the stream, then syncs the file if it replaces one. */
    bool complete() override;

    /** Renames the completed temporary file onto the target. */
    bool publish() override;

    /** complete() then publish(). */
    bool commit();

    /** Removes the temporary file; safe to call more than once. */
    void discard();

    const juce::File& target() const { return replacing.target(); }

private:
    bool fail (const juce::String& what) override;

    orvane::ReplacingFile replacing;
};
} // namespace orvane::cli

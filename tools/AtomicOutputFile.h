#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <vector>

namespace orvane::cli
{
/** A file written under a temporary name beside its target and renamed over
    it only by commit(), so a failed or interrupted run never leaves a partial
    or clobbered target behind. Without commit() the temporary file is removed. */
class AtomicOutputFile
{
public:
    explicit AtomicOutputFile (const juce::File& target);
    ~AtomicOutputFile();

    /** Creates the temporary file; false with a message in error() if it cannot. */
    bool open();

    std::FILE* stream() const { return file; }

    /** Flushes, syncs, closes and renames the temporary file onto the target. */
    bool commit();

    /** Removes the temporary file; safe to call more than once. */
    void discard();

    const juce::String& error() const { return message; }
    const juce::File& target() const { return targetFile; }

private:
    bool fail (const juce::String& what);

    juce::File targetFile;
    juce::String tempPath, message;
    std::FILE* file = nullptr;
    std::vector<char> streamBuffer;   // must outlive the stream

    JUCE_DECLARE_NON_COPYABLE (AtomicOutputFile)
};
} // namespace orvane::cli

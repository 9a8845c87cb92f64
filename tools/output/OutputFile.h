// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/OutputTarget.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace orvane::cli
{
/** A file the renderer writes through a buffered stdio stream. complete()
    flushes and closes it; publish() makes it visible at its destination, so
    a caller with several outputs completes them all before publishing any. */
class OutputFile
{
public:
    virtual ~OutputFile();

    /** Opens the stream; false with a message in error() if it cannot. */
    virtual bool open() = 0;

    /** Flushes, syncs and closes. */
    virtual bool complete();

    /** Puts the completed file in place. */
    virtual bool publish() = 0;

    /** Whether the stream can seek back, so a header can be patched at the end. */
    bool canSeek() const;

    std::FILE* stream() const { return file; }
    const juce::String& error() const { return message; }

    /** The writer for a target: replaced atomically, or streamed in place. */
    static std::unique_ptr<OutputFile> forTarget (const OutputTarget& target);

protected:
    explicit OutputFile (juce::String displayName) : name (std::move (displayName)) {}

    /** Wraps an open descriptor in the buffered stream; closes it on failure. */
    bool attach (int fd);
    virtual bool fail (const juce::String& what);
    void closeStream();

    juce::String name, message;
    std::FILE* file = nullptr;

private:
    std::vector<char> streamBuffer; // must outlive the stream

    JUCE_DECLARE_NON_COPYABLE (OutputFile)
};

/** Standard output or a special file (a FIFO, a character device), written in
    place as a stream: there is nothing to rename, and what was written stays. */
class StreamedOutputFile final : public OutputFile
{
public:
    explicit StreamedOutputFile (const OutputTarget& target);

    bool open() override;
    bool publish() override { return true; }

private:
    OutputTarget target;
};
} // namespace orvane::cli

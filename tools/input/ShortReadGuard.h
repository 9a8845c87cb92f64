// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace orvane::cli
{
/** Passes reads through and remembers whether one came back short once armed.
    Uncompressed readers ask only for bytes their header promises, so a short
    read means the file ends early; the readers would pad it with silence. */
class ShortReadGuard : public juce::InputStream
{
public:
    explicit ShortReadGuard (std::unique_ptr<juce::InputStream> sourceStream) : source (std::move (sourceStream)) {}

    /** Starts watching; the header parsing before it may probe past the end legitimately. */
    void arm() { armed = true; }
    bool sawShortRead() const { return shortRead; }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const int got = source->read (destBuffer, maxBytesToRead);
        if (armed && got < maxBytesToRead)
            shortRead = true;
        return got;
    }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }

private:
    std::unique_ptr<juce::InputStream> source;
    bool armed = false, shortRead = false;
};
} // namespace orvane::cli

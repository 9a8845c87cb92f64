// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace orvane
{
/** A state is a few kilobytes; a file far larger is not one and is not read into memory. */
constexpr juce::int64 kMaxStateFileBytes = 1 << 20;

/** Why a file could not be read as a saved state. */
enum class StateFileProblem
{
    none,
    notAFile, // missing, a folder, or a special file such as a pipe
    tooLarge,
    unreadable,
    notAState // readable, but not a state block the processor would restore
};

/** Reads a saved state from a regular file of at most kMaxStateFileBytes and
    checks it the way the processor does before restoring it. `state` holds the
    file's bytes only when the result is `none`. */
StateFileProblem readStateFile (const juce::File&, juce::MemoryBlock& state);

/** True if `file` is a regular file: not a folder, pipe, device or socket. */
bool isRegularFile (const juce::File& file);
} // namespace orvane

// SPDX-License-Identifier: GPL-3.0-or-later
#include "StateFile.h"

#include "SavedState.h"

#include <sys/stat.h>

namespace orvane
{
bool isRegularFile (const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

StateFileProblem readStateFile (const juce::File& file, juce::MemoryBlock& state)
{
    state.reset();

    if (!isRegularFile (file))
        return StateFileProblem::notAFile;

    if (file.getSize() > kMaxStateFileBytes)
        return StateFileProblem::tooLarge;

    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return StateFileProblem::unreadable;

    // Reads one byte past the cap, so a file that grew since its size was taken is still refused.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, kMaxStateFileBytes + 1);
    if ((juce::int64) bytes.getSize() > kMaxStateFileBytes)
        return StateFileProblem::tooLarge;
    if (in.getStatus().failed())
        return StateFileProblem::unreadable;

    if (readSavedState (bytes.getData(), (int) bytes.getSize()) == nullptr)
        return StateFileProblem::notAState;

    state = std::move (bytes);
    return StateFileProblem::none;
}
} // namespace orvane

// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/OutputTarget.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::cli
{
namespace
{
// Bounds followLinks(), so links that point at each other end the walk after this many hops
// instead of looping for good.
constexpr int kMaxLinkHops = 40; // as the kernel allows before ELOOP
} // namespace

// Resolves one link per turn with readlink and keeps the name reached, so a dangling link still
// gives the path that would be created.
juce::File OutputTarget::followLinks (const juce::File& file)
{
    auto current = file;

    for (int hop = 0; hop < kMaxLinkHops; ++hop)
    {
        char target[PATH_MAX];
        // readlink writes no terminating zero, so one byte of the buffer is held back for it.
        const auto length = ::readlink (current.getFullPathName().toRawUTF8(), target, sizeof (target) - 1);
        // A name that is not a link, or does not exist, makes readlink fail; that is the usual way
        // out of the loop.
        if (length < 0)
            break;

        target[length] = 0;
        // A relative link counts from the folder that holds it: /a/b pointing to "../c" leads to
        // /c.
        const auto next = current.getParentDirectory().getChildFile (juce::String::fromUTF8 (target, (int) length));

        // A kernel's link, such as /dev/stdout on a pipe ("pipe:[1234]"), names no path,
        // yet opening the link itself reaches what it stands for.
        struct stat info
        {
        };
        // Both tests are needed: an ordinary dangling link also lacks its target, but then stat on
        // the link fails too and the link is followed.
        if (::lstat (next.getFullPathName().toRawUTF8(), &info) != 0 &&
            ::stat (current.getFullPathName().toRawUTF8(), &info) == 0)
            break;
        current = next;
    }

    return current;
}

OutputTarget OutputTarget::forArgument (const juce::String& argument)
{
    OutputTarget target;

    if (argument == "-")
    {
        target.kind = Kind::standardOutput;
        if (::isatty (STDOUT_FILENO) == 1)
        {
            target.kind = Kind::refused;
            target.refusal = "OUTPUT '-' is a terminal; redirect standard output to a file or a pipe";
        }
        return target;
    }

    target.file = followLinks (juce::File::getCurrentWorkingDirectory().getChildFile (argument));

    struct stat info
    {
    };
    // A path that cannot be examined, such as one not there yet, keeps the default kind,
    // `replaced`.
    if (::stat (target.file.getFullPathName().toRawUTF8(), &info) != 0)
        return target;

    const auto refuse = [&] (const char* what)
    {
        target.kind = Kind::refused;
        target.refusal = "'" + target.file.getFullPathName() + "' is " + what +
                         "; write to a file, a FIFO, a character device or '-'";
        return target;
    };

    if (S_ISFIFO (info.st_mode) || S_ISCHR (info.st_mode))
        target.kind = Kind::inPlace;
    else if (S_ISSOCK (info.st_mode))
        return refuse ("a socket");
    else if (S_ISBLK (info.st_mode))
        return refuse ("a block device");

    return target;
}
} // namespace orvane::cli

#include "output/AtomicOutputFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::cli
{
namespace
{
constexpr mode_t kPermissionBits = 0777;

mode_t currentUmask()
{
    const mode_t mask = ::umask (0);
    ::umask (mask);
    return mask;
}
} // namespace

AtomicOutputFile::AtomicOutputFile (const juce::File& target)
    : OutputFile (target.getFullPathName()), targetFile (target)
{
}

AtomicOutputFile::~AtomicOutputFile()
{
    discard();
}

bool AtomicOutputFile::fail (const juce::String& what)
{
    discard();
    return OutputFile::fail (what);
}

bool AtomicOutputFile::open()
{
    if (targetFile.isDirectory())
        return fail ("it is a folder");

    // rename() would replace a write-protected file without asking; refuse as cp would.
    if (targetFile.existsAsFile() && ::access (targetFile.getFullPathName().toRawUTF8(), W_OK) != 0)
        return fail ("the file is write-protected");

    const auto folder = targetFile.getParentDirectory();
    if (! folder.isDirectory())
        return fail ("the folder does not exist");

    // mkstemp opens with O_EXCL, so nothing planted under the temporary name is followed or reused.
    auto pattern = folder.getChildFile ("." + targetFile.getFileName() + ".XXXXXX").getFullPathName().toStdString();
    const int fd = ::mkstemp (pattern.data());
    if (fd < 0)
        return fail (std::strerror (errno));

    tempPath = juce::String (pattern);

    // A replaced file keeps its mode; a new one gets what the umask allows.
    struct stat existing {};
    const bool replacing = ::stat (targetFile.getFullPathName().toRawUTF8(), &existing) == 0;
    ::fchmod (fd, replacing ? existing.st_mode & kPermissionBits : (mode_t) 0666 & ~currentUmask());

    return attach (fd);
}

bool AtomicOutputFile::publish()
{
    if (tempPath.isEmpty())
        return fail ("it was never written");

    if (std::rename (tempPath.toRawUTF8(), targetFile.getFullPathName().toRawUTF8()) != 0)
        return fail (std::strerror (errno));

    tempPath.clear();
    return true;
}

bool AtomicOutputFile::commit()
{
    return complete() && publish();
}

void AtomicOutputFile::discard()
{
    closeStream();

    if (tempPath.isNotEmpty())
    {
        ::unlink (tempPath.toRawUTF8());
        tempPath.clear();
    }
}
} // namespace orvane::cli

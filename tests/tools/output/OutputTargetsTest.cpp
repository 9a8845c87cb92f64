// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolHarness.h"

#include "output/AtomicOutputFile.h"
#include "storage/ReplacingFile.h"

#include <dlfcn.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

using namespace toolharness;

// Where a render's output goes and how a run ends: special files, standard
// output, links, permissions, all-or-nothing publishing, names and signals.
namespace
{
// Runs the command-line tool as a child process and checks its exit code, its messages and what it
// leaves at its output path. Fixture first renders to a regular file, which other outputs must
// equal byte for byte, while kSentinel marks a file that a failed run must not touch. Two tests
// use the writer classes in this process instead, because they rely on the umask(), fsync() and
// rename() defined below, which stand in for the C library's here but not in the spawned tool.
// Global switches, turned on just around the watched calls, control what those functions do.
const char* kSentinel = "an earlier render that must survive";

/** A folder with an input and the render of it to a regular file, to compare against. */
struct Fixture
{
    juce::File dir = testFolder();
    // Both are built from dir, which must stay declared above them because members are initialised
    // in declaration order.
    juce::File in = dir.getChildFile ("in.wav"), reference = dir.getChildFile ("reference.wav");

    Fixture()
    {
        writeAudio (in, testSignal (4801));
        // A fatal ASSERT cannot be used in a constructor, so a failed reference render marks the
        // test as failed but lets it run on.
        EXPECT_EQ (runTool (args (reference.getFullPathName()), dir).exitCode, 0);
    }

    juce::StringArray args (const juce::String& output) const
    {
        // Tests that build their own command line must also pass --bits 24, or their output cannot
        // equal the reference.
        return { "render", in.getFullPathName(), output, "--quiet", "--bits", "24" };
    }
};

mode_t modeOf (const juce::File& f, bool followLinks = true)
{
    // Starts zeroed, so a failed call gives mode 0, which none of the S_IS checks accepts.
    struct stat info
    {
    };
    (followLinks ? ::stat : ::lstat) (f.getFullPathName().toRawUTF8(), &info);
    // Holds the file type as well as the permissions: callers use the S_IS macros for the one and
    // mask with 0777 for the other.
    return info.st_mode;
}

/** Waits for a spawned program, as a hang guard: nullopt, after killing it, if it runs past the limit. */
std::optional<Run> waitAtMost (pid_t pid, const juce::File& folder, int seconds)
{
    // Twenty polls of 50 ms make a second, so a limit of 10 gives 200 polls.
    for (int i = 0; i < seconds * 20; ++i)
    {
        int status = 0;
        // With WNOHANG the call returns 0 while the child runs and its pid once it has ended. That
        // also reaps the child, so its status can be fetched just once.
        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            Run run;
            // Death by a signal becomes -1, which lets the signal tests tell a tool that caught
            // the signal and exited with 1 from one that the signal killed.
            run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            // Read after the program has ended, so both files are complete. The folder must be the
            // one the program was spawned with.
            run.out = folder.getChildFile (".stdout").loadFileAsString();
            run.err = folder.getChildFile (".stderr").loadFileAsString();
            return run;
        }
        juce::Thread::sleep (50);
    }

    kill (pid, SIGKILL);
    // Reaps the killed child so that no zombie stays behind. It cannot block for long, since
    // SIGKILL cannot be caught or ignored.
    waitpid (pid, nullptr, 0);
    return std::nullopt;
}

// If the child has ended, this call reaps it and uses up its exit status, so waitAtMost can report
// a run only while this still returns true.
bool stillRunning (pid_t pid)
{
    int status = 0;
    return waitpid (pid, &status, WNOHANG) == 0;
}

// Atomic because the worker threads read it inside umask() while the main thread sets and clears
// it.
std::atomic<bool> widenUmaskProbes { false };
} // namespace

// Holds the umask at 0 a while whenever code probes it with umask(0), so writers that probe it
// in parallel reliably interleave and leave it at 0.
extern "C" mode_t umask (mode_t mask) noexcept
{
    // Asks the kernel directly, since a call to umask() here would call this function again.
    const auto previous = (mode_t)::syscall (SYS_umask, mask);
    // The pause comes after the mask is set, so that other threads meet the 0. For example, A
    // probes and gets 027, B probes and gets 0, A restores 027, then B restores 0 and the process
    // stays at 0.
    if (mask == 0 && widenUmaskProbes)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    return previous;
}

// What reaches the disk in which order, as seen by fsync() and rename().
std::mutex diskEventsLock;
// Filled in call order under the lock. The test empties it after each case, so a comparison sees
// the events of one commit.
std::vector<std::string> diskEvents;
// Off except around the commit under test, so that syncs and renames made elsewhere in this
// program stay out of the list.
bool recordingDiskEvents = false;

static void recordDiskEvent (std::string event)
{
    const std::scoped_lock lock (diskEventsLock);
    if (recordingDiskEvents)
        diskEvents.push_back (std::move (event));
}

extern "C" int fsync (int fd)
{
    struct stat info
    {
    };
    ::fstat (fd, &info);
    // A descriptor carries no name, so its file type tells the two kinds of sync apart. If fstat()
    // fails, the zeroed info counts as a file.
    recordDiskEvent (S_ISDIR (info.st_mode) ? "sync folder" : "sync file");
    return (int) ::syscall (SYS_fsync, fd);
}

extern "C" int rename (const char* from, const char* to) noexcept
{
    // Recorded before the real call, so an attempt that fails is listed too.
    recordDiskEvent ("rename");
    // RTLD_NEXT finds the definition after this one in the search order, where a plain lookup
    // could find this function and recurse without end. Being static, it is looked up once.
    static const auto real = reinterpret_cast<int (*) (const char*, const char*)> (::dlsym (RTLD_NEXT, "rename"));
    return real (from, to);
}

namespace
{
// The tool writes while a second thread reads, since a pipe holds little data and the tool would
// block once it was full.
TEST (OutputTargets, FifoIsWrittenInPlaceAsAStream)
{
    Fixture f;
    const auto fifo = f.dir.getChildFile ("fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // A non-blocking read end, drained until the run is over: a tool that never opens the FIFO cannot hang the test.
    const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE (fd, 0);
    std::atomic<bool> runOver { false };
    std::string received;
    // Only this thread touches received until join() returns, so the string needs no lock.
    std::thread reader (
        [&]
        {
            char buffer[65536];
            for (;;)
            {
                const auto n = ::read (fd, buffer, sizeof (buffer));
                // Zero alone does not mean the end: read() also returns it before the tool has
                // opened the FIFO. A negative result means that a writer is there but has sent
                // nothing yet. So the loop stops at a zero seen after the run is over, when the
                // pipe is drained as well.
                if (n > 0)
                    received.append (buffer, (size_t) n);
                else if (n == 0 && runOver.load())
                    break;
                else
                    juce::Thread::sleep (1);
            }
        });

    const auto run = runTool (f.args (fifo.getFullPathName()), f.dir);
    // Set after the tool has exited and before the join, which would otherwise wait forever.
    runOver.store (true);
    reader.join();
    ::close (fd);

    EXPECT_EQ (run.exitCode, 0) << run.err;
    // A tool that wrote a temporary file and renamed it over the path would leave a regular file
    // here.
    EXPECT_TRUE (S_ISFIFO (modeOf (fifo))) << "still a FIFO, not replaced by a file";
    juce::MemoryBlock expected;
    f.reference.loadFileAsData (expected);
    EXPECT_TRUE (received == std::string (static_cast<const char*> (expected.getData()), expected.getSize()))
        << "the stream is the file a regular OUTPUT gets: " << received.size() << " bytes, " << expected.getSize()
        << " expected";
    // A temporary file that the run forgot to remove would be listed here by name.
    EXPECT_EQ (strayFiles (f.dir, { "in.wav", "reference.wav", "fifo" }).joinIntoString (", "), "");
}

TEST (OutputTargets, DashWritesToStandardOutput)
{
    Fixture f;
    const auto viaPipe = f.dir.getChildFile ("pipe.wav"), viaFile = f.dir.getChildFile ("file.wav");

    // Through a pipe the header cannot be patched afterwards; the input's length is known up front.
    const auto piped = runProgram ("/bin/sh",
                                   { "-c", "\"$0\" render \"$1\" - --bits 24 | cat > \"$2\"", ORVANE_UPMIX_TOOL,
                                     f.in.getFullPathName(), viaPipe.getFullPathName() },
                                   f.dir);
    // A pipeline's status in sh is that of its last command, here cat, so a failure of the tool
    // itself shows up in the two checks below.
    EXPECT_EQ (piped.exitCode, 0) << piped.err;
    EXPECT_TRUE (piped.err.contains ("Rendered in.wav -> -")) << "the summary goes to stderr: " << piped.err;
    EXPECT_TRUE (viaPipe.hasIdenticalContentTo (f.reference));

    // After -c and the script, sh takes the next arguments as $0, $1 and $2, so the paths need no
    // quoting. With exec the tool replaces the shell and its exit code is the one returned.
    // Standard output is now a regular file, which unlike a pipe can be seeked.
    const auto redirected = runProgram ("/bin/sh",
                                        { "-c", "exec \"$0\" render \"$1\" - --quiet --bits 24 > \"$2\"",
                                          ORVANE_UPMIX_TOOL, f.in.getFullPathName(), viaFile.getFullPathName() },
                                        f.dir);
    EXPECT_EQ (redirected.exitCode, 0) << redirected.err;
    EXPECT_TRUE (viaFile.hasIdenticalContentTo (f.reference));
}

// /dev/stdout on a pipe links to "pipe:[inode]", which names no file; the pipe is written in place.
TEST (OutputTargets, StandardOutputByItsPathIsWrittenInPlace)
{
    Fixture f;
    const auto out = f.dir.getChildFile ("out.wav");
    const auto run = runToolThroughPipe (
        { "render", f.in.getFullPathName(), out.getFullPathName(), "--report", "/dev/stdout" }, f.dir);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // The path is read out of the JSON that came through the pipe, so the report itself must have
    // arrived there.
    EXPECT_EQ (juce::JSON::parse (run.out)["output"]["file"].toString(), out.getFullPathName()) << run.out;
    EXPECT_TRUE (run.err.contains ("Rendered in.wav -> out.wav")) << "the summary goes to stderr: " << run.err;
}

TEST (OutputTargets, SocketIsRefusedAndLeftAlone)
{
    Fixture f;
    const auto path = f.dir.getChildFile ("sock");
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Strictly less, because strcpy() also writes a terminating zero into this fixed-size array.
    ASSERT_LT (path.getFullPathName().length(), (int) sizeof (address.sun_path));
    std::strcpy (address.sun_path, path.getFullPathName().toRawUTF8());
    ::unlink (address.sun_path); // the framework's folder cleanup leaves sockets behind
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    // bind() is what creates the socket's entry in the folder. Closing the descriptor leaves that
    // entry, so it can be inspected after the run and has to be unlinked by hand.
    ASSERT_EQ (::bind (fd, (const sockaddr*) &address, sizeof (address)), 0);

    const auto run = runTool (f.args (path.getFullPathName()), f.dir);
    ::close (fd);

    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.err.contains ("sock' is a socket")) << run.err;
    EXPECT_TRUE (S_ISSOCK (modeOf (path)));
    ::unlink (address.sun_path);
}

TEST (OutputTargets, SymbolicLinksAreWrittenThroughAndKept)
{
    Fixture f;
    const auto real = f.dir.getChildFile ("real");
    real.createDirectory();
    // The links and their targets sit in different folders, so a leftover temporary file is caught
    // on either side by the two checks at the end.
    const auto target = real.getChildFile ("target.wav"), link = f.dir.getChildFile ("link.wav");
    target.replaceWithText (kSentinel);
    // createSymbolicLink() is called on the target and takes the link to create, the reverse of
    // how it may read.
    ASSERT_TRUE (target.createSymbolicLink (link, false));

    // A dangling link names the file to create.
    const auto dangling = f.dir.getChildFile ("dangling.wav"), created = real.getChildFile ("new.wav");
    ASSERT_TRUE (created.createSymbolicLink (dangling, false));

    for (const auto& [name, written] : { std::pair { link, target }, { dangling, created } })
    {
        SCOPED_TRACE (name.getFileName());
        const auto run = runTool (f.args (name.getFullPathName()), f.dir);
        EXPECT_EQ (run.exitCode, 0) << run.err;
        // Needs lstat(): followed, the link would report the regular file behind it.
        EXPECT_TRUE (S_ISLNK (modeOf (name, false))) << "the link stays a link";
        EXPECT_TRUE (written.hasIdenticalContentTo (f.reference));
    }

    // demo writes its OUTPUT the same way.
    const auto demoLink = f.dir.getChildFile ("demo.wav"), demoTarget = real.getChildFile ("demo.wav");
    ASSERT_TRUE (demoTarget.createSymbolicLink (demoLink, false));
    const auto demo = runTool ({ "demo", demoLink.getFullPathName(), "--seconds", "1" }, f.dir);
    EXPECT_EQ (demo.exitCode, 0) << demo.err;
    EXPECT_TRUE (S_ISLNK (modeOf (demoLink, false)));
    EXPECT_TRUE (demoTarget.existsAsFile());

    EXPECT_EQ (strayFiles (f.dir, { "in.wav", "reference.wav", "real", "link.wav", "dangling.wav", "demo.wav" })
                   .joinIntoString (", "),
               "");
    EXPECT_EQ (strayFiles (real, { "target.wav", "new.wav", "demo.wav" }).joinIntoString (", "), "");
}

TEST (OutputTargets, ReplacedFileKeepsItsMode)
{
    Fixture f;
    const auto out = f.dir.getChildFile ("out.wav");
    // A new file under the common umask 022 gets 0644, which is none of these, so a replacement
    // that forgets to copy the old mode fails.
    for (mode_t mode : { mode_t (0600), mode_t (0640), mode_t (0604) })
    {
        out.replaceWithText (kSentinel);
        ASSERT_EQ (::chmod (out.getFullPathName().toRawUTF8(), mode), 0);
        ASSERT_EQ (runTool (f.args (out.getFullPathName()), f.dir).exitCode, 0);
        EXPECT_EQ (modeOf (out) & 0777, mode);
        EXPECT_TRUE (out.hasIdenticalContentTo (f.reference));
    }
}

TEST (OutputTargets, ParallelWritersLeaveTheUmaskAndNewFileModesAlone)
{
    const auto dir = testFolder();
    constexpr int kWorkers = 8, kFilesEach = 20;
    // New files are asked for with 0666, and 0666 without the bits of 027 is the 0640 expected
    // below. As the mask is not 0, this call does not count as a probe.
    const mode_t saved = ::umask (027);
    widenUmaskProbes = true;

    // As a batch's workers do: all start at once and create files side by side.
    std::atomic<int> waiting { kWorkers };
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back (
            [&dir, &waiting, w]
            {
                --waiting;
                // Spins until the last worker has counted itself off, so that no worker finishes
                // its files before the others begin.
                while (waiting > 0)
                    std::this_thread::yield();
                for (int i = 0; i < kFilesEach; ++i)
                {
                    // Worker and index make the name unique, such as 3-17, so no two threads
                    // replace the same target.
                    orvane::ReplacingFile file (dir.getChildFile (juce::String (w) + "-" + juce::String (i)));
                    EXPECT_TRUE (file.create() && file.write ("x", 1) && file.replaceTarget()) << file.error();
                }
            });
    for (auto& worker : workers)
        worker.join();
    widenUmaskProbes = false;

    // Restores the mask from before the test and returns the one in force, which is 027 only if
    // the workers left it as they found it.
    EXPECT_EQ (::umask (saved), mode_t (027));
    int wrongModes = 0;
    // Counts bad modes first and checks once, instead of reporting up to 160 files one by one.
    for (const auto& file : dir.findChildFiles (juce::File::findFiles, false))
        wrongModes += (modeOf (file) & 0777) != 0640;
    EXPECT_EQ (wrongModes, 0);
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), kWorkers * kFilesEach);
}

// The order is the point. If the rename reached the disk before the data, a crash could leave the
// name on an incomplete file with the old one gone. Syncing the folder afterwards makes the rename
// itself last.
TEST (OutputTargets, AReplacedFileIsOnDiskBeforeTheRename)
{
    const auto dir = testFolder();
    const auto existing = dir.getChildFile ("existing.wav"), fresh = dir.getChildFile ("new.wav");
    existing.replaceWithText (kSentinel);

    // A new file replaces nothing, so nothing is lost if it does not survive a crash.
    const std::pair<juce::File, std::vector<std::string>> cases[] = {
        { existing, { "sync file", "rename", "sync folder" } },
        { fresh, { "rename" } },
    };
    for (const auto& [target, expected] : cases)
    {
        SCOPED_TRACE (target.getFileName());
        orvane::cli::AtomicOutputFile file (target);
        ASSERT_TRUE (file.open()) << file.error();
        std::fputs ("new audio", file.stream());

        // Switched on after open() and the write, so the list holds what commit() does and nothing
        // earlier.
        recordingDiskEvents = true;
        EXPECT_TRUE (file.commit()) << file.error();
        recordingDiskEvents = false;

        // Compares whole lists, so an extra, absent or swapped step fails as well.
        EXPECT_EQ (diskEvents, expected);
        EXPECT_EQ (target.loadFileAsString(), "new audio");
        diskEvents.clear();
    }
}

TEST (OutputTargets, FailedReportLeavesOutputAsItWas)
{
    Fixture f;
    const auto in = f.dir.getChildFile ("short.wav"), out = f.dir.getChildFile ("out.wav");
    // Ten samples keep the rendered file under the size limit that the report has to hit.
    writeAudio (in, testSignal (10));

    for (const auto& [option, name] : { std::pair ("--report", "r.json"), std::pair ("--report-html", "r.html") })
    {
        SCOPED_TRACE (option);
        const auto report = f.dir.getChildFile (name);
        out.replaceWithText (kSentinel);

        // A file size limit of 1 KiB lets the tiny OUTPUT through but not the report.
        const auto run =
            runProgram ("/bin/sh",
                        { "-c",
                          juce::String ("trap '' XFSZ; ulimit -f 2; exec \"$0\" render \"$1\" \"$2\" ") + option +
                              " \"$3\" --quiet",
                          ORVANE_UPMIX_TOOL, in.getFullPathName(), out.getFullPathName(), report.getFullPathName() },
                        f.dir);

        // The empty trap ignores SIGXFSZ, and ignored signals stay ignored across exec. A write
        // past the limit therefore fails with an error that the tool can report, instead of
        // killing it.
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.err.contains (juce::String (name) + "'")) << run.err;
        // The audio fitted under the limit, so the old text surviving shows that OUTPUT is not
        // replaced until the report has been written.
        EXPECT_EQ (out.loadFileAsString(), kSentinel);
        EXPECT_FALSE (report.exists());
        EXPECT_EQ (strayFiles (f.dir, { "in.wav", "reference.wav", "short.wav", "out.wav" }).joinIntoString (", "), "");
    }
}

TEST (OutputTargets, NamesThatAreNotUtf8AreRefusedAtOnce)
{
    Fixture f;
    // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8. printf makes them inside the shell, so
    // they never have to pass through a juce::String.
    const auto run = runProgram (
        "/bin/sh",
        { "-c", "exec \"$0\" render \"$1\" \"$(printf '\\377\\376.wav')\"", ORVANE_UPMIX_TOOL, f.in.getFullPathName() },
        f.dir);
    EXPECT_EQ (run.exitCode, 2);
    // Counting starts at the word render, which makes the name the third argument.
    EXPECT_TRUE (run.err.contains ("argument 3 is not valid UTF-8")) << run.err;
    EXPECT_EQ (strayFiles (f.dir, { "in.wav", "reference.wav" }).joinIntoString (", "), "");
}

TEST (OutputTargets, SignalsStopARunWaitingOnAPipe)
{
    enum class Wait
    {
        forAWriter,
        forData,
        forAReader,
        inABatchWorker // the signal reaches the main thread, not the worker that waits
    };

    for (int signal : { SIGINT, SIGTERM })
        for (auto wait : { Wait::forAWriter, Wait::forData, Wait::forAReader, Wait::inABatchWorker })
        {
            SCOPED_TRACE (juce::String (signal == SIGINT ? "SIGINT" : "SIGTERM") + ", case " +
                          juce::String ((int) wait));
            const auto dir = testFolder();
            const auto fifo = dir.getChildFile ("fifo"), in = dir.getChildFile ("in.wav"),
                       out = dir.getChildFile ("out.wav");
            // mkfifo() fails on a name that exists, so each round needs a folder without one.
            ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
            writeAudio (in, testSignal (480));
            out.replaceWithText (kSentinel);

            // Holding the write end open without writing leaves the tool blocked in read();
            // a FIFO as OUTPUT with nobody reading leaves it blocked in open().
            const int writer =
                wait == Wait::forData ? ::open (fifo.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK) : -1;
            // forAWriter and forData share the last command line and differ only in the descriptor
            // above. Without a writer the tool blocks opening the FIFO; with one it opens it and
            // blocks reading.
            const auto args =
                wait == Wait::forAReader ? juce::StringArray { "render", in.getFullPathName(), fifo.getFullPathName() }
                : wait == Wait::inABatchWorker
                    ? juce::StringArray { "render", fifo.getFullPathName(), "--output-dir", dir.getFullPathName() }
                    : juce::StringArray { "render", fifo.getFullPathName(), out.getFullPathName() };
            const auto pid = spawn (ORVANE_UPMIX_TOOL, args, dir);
            ASSERT_GT (pid, 0);
            // Gives the tool time to start and reach the blocking call before the signal arrives.
            juce::Thread::sleep (300);
            kill (pid, signal);

            const auto run = waitAtMost (pid, dir, 10);
            // Closed only once the run is over, because closing it earlier would end the tool's
            // read() with end of file and the run could stop without the signal.
            if (writer >= 0)
                ::close (writer);
            ASSERT_TRUE (run.has_value()) << "the run did not stop";
            EXPECT_EQ (run->exitCode, 1);
            EXPECT_TRUE (run->err.contains ("interrupted")) << run->err;
            EXPECT_EQ (out.loadFileAsString(), kSentinel);
            EXPECT_TRUE (S_ISFIFO (modeOf (fifo)));
        }
}

TEST (OutputTargets, IgnoredHangupStaysIgnored)
{
    Fixture f;
    const auto in = f.dir.getChildFile ("long.wav"), out = f.dir.getChildFile ("out.wav");
    // A minute at 48 kHz, handled one sample at a time, has to outlast both waits below.
    writeAudio (in, testSignal (48000 * 60));
    out.replaceWithText (kSentinel);

    // As nohup starts it: SIGHUP ignored before exec.
    const auto pid = spawn ("/bin/sh",
                            { "-c", "trap '' HUP; exec \"$0\" render \"$1\" \"$2\" --block-size 1", ORVANE_UPMIX_TOOL,
                              in.getFullPathName(), out.getFullPathName() },
                            f.dir);
    ASSERT_GT (pid, 0);
    // Lets the shell set its trap and exec the tool. exec keeps the pid, so the signals below
    // reach the tool and not a shell around it.
    juce::Thread::sleep (300);
    kill (pid, SIGHUP);
    juce::Thread::sleep (300);
    EXPECT_TRUE (stillRunning (pid)) << "SIGHUP stopped a run started under nohup";

    // The trap covered SIGHUP alone, so SIGINT must still end the run in the usual way.
    kill (pid, SIGINT);
    const auto run = waitAtMost (pid, f.dir, 10);
    ASSERT_TRUE (run.has_value());
    EXPECT_EQ (run->exitCode, 1);
    EXPECT_EQ (out.loadFileAsString(), kSentinel);
}
} // namespace

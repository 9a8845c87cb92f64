// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/BatchRender.h"

#include "cli/CancelSignals.h"
#include "cli/Console.h"
#include "cli/ProgressBar.h"
#include "render/RenderJob.h"

#include "processor/SpeakerLayout.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sched.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace orvane::cli
{
namespace
{
/** The cores this process may run on, which a container or taskset may limit. */
int usableCores()
{
    // The call fails where the machine has more processors than cpu_set_t can hold; the count then
    // comes from hardware_concurrency(), which may be 0 when unknown, hence the floor of 1.
    cpu_set_t set;
    if (::sched_getaffinity (0, sizeof (set), &set) == 0)
        return std::max (1, CPU_COUNT (&set));
    return (int) std::max (1u, std::thread::hardware_concurrency());
}

/** What one render came to; written by its worker, read by the main thread under the lock. */
struct Outcome
{
    // `finished` is set for a failed render too; while it is false, no worker has brought this
    // input to an end, and `ok` means nothing yet.
    bool finished = false, ok = false;
    juce::String error;
    juce::StringArray warnings;
    juce::int64 clipped = 0;
};
} // namespace

// The flag is kept by reference and read by the workers during run(), so it must outlive this
// object.
BatchRender::BatchRender (BatchOptions o, const std::atomic<bool>& cancelFlag)
    : options (std::move (o)), cancelled (cancelFlag)
{
}

juce::File BatchRender::outputFor (const juce::File& input, const juce::File& outputDir, int layoutKind)
{
    return outputDir.getChildFile (input.getFileNameWithoutExtension() + "." + orvane::kLayoutNames[layoutKind] +
                                   ".wav");
}

juce::File BatchRender::previewFor (const juce::File& input, const juce::File& outputDir)
{
    return outputDir.getChildFile (input.getFileNameWithoutExtension() + ".binaural.wav");
}

juce::File BatchRender::reportFor (const juce::File& output, const juce::File& reportDir, const char* extension)
{
    // Starts from the output's name, not the input's, so the layout stays in it: only the last
    // extension goes, and "song.7.1.4.wav" gives "song.7.1.4" plus the new extension.
    return reportDir.getChildFile (output.getFileNameWithoutExtension() + extension);
}

bool BatchRender::checkFolder (const juce::File& folder, const juce::String& option)
{
    const auto name = option + " " + quoted (folder);
    if (!folder.exists())
        failures.add (name + ": the folder does not exist");
    else if (!folder.isDirectory())
        failures.add (name + ": it is not a folder");
    else
    {
        // Root passes every permission check, so only creating a file shows whether the folder takes one.
        auto probe = folder.getChildFile (".orvane-upmix-probe.XXXXXX").getFullPathName().toStdString();
        // mkstemp writes the unique name it chose over the XXXXXX, which is why the path sits in a
        // writable string; the unlink below needs that final name. No existing file can be hit.
        const int fd = ::mkstemp (probe.data());
        if (fd < 0)
            failures.add (name + ": " + juce::String (std::strerror (errno)));
        else
        {
            ::close (fd);
            ::unlink (probe.c_str());
        }
    }

    // Looks at the whole failure list, not just this folder; run() stops at the first folder that
    // fails, so the two agree.
    return failures.isEmpty();
}

// Worker threads each take the next input, render it and store its outcome, while the calling
// thread draws progress, prints finished files and passes on cancellation. Failures and warnings
// are gathered only after all workers are joined.
bool BatchRender::run()
{
    // Both folders are known to take files before the first render starts.
    if (!checkFolder (options.outputDir, "--output-dir"))
        return false;
    if (options.reportDir != juce::File() && !checkFolder (options.reportDir, "--report"))
        return false;

    const int count = (int) options.inputs.size();
    // There are never more workers than inputs: 3 inputs on 8 cores start 3. A job count of 0 or
    // less means one worker per usable core.
    const int jobs = std::min (count, options.jobs > 0 ? options.jobs : usableCores());

    // Sized once before any worker starts and not resized after, so workers can write to their own
    // elements without the vector moving.
    std::vector<Outcome> outcomes ((size_t) count);
    // Atomics cannot be moved, so they live in a plain array; make_unique starts each at zero.
    // They are read and written without relying on the lock.
    const auto fractions = std::make_unique<std::atomic<float>[]> ((size_t) count); // of each file, for the bar
    // Input indices in the order the renders ended, guarded by `lock`; the main thread reads it as
    // a queue.
    std::vector<int> finishedOrder;
    std::atomic<int> next { 0 };
    int working = 0; // workers not yet done
    std::mutex lock;
    std::condition_variable changed;

    const auto work = [&]
    {
        // The atomic increment gives each index to one worker only. An index taken just as
        // cancellation is seen is dropped unrendered and later counts as not started.
        for (int i = next++; i < count && !cancelled.load(); i = next++)
        {
            // Each render changes its own copy of the shared settings, so workers do not disturb
            // one another's paths.
            auto settings = options.settings;
            settings.input = options.inputs[(size_t) i];
            settings.output = outputFor (settings.input, options.outputDir, settings.layoutKind);
            const bool reported = options.reportDir != juce::File();
            settings.report = reported ? reportFor (settings.output, options.reportDir) : juce::File();
            settings.page = reported ? reportFor (settings.output, options.reportDir, kPageExtension) : juce::File();
            if (settings.binaural.wanted)
                settings.binaural.preview = previewFor (settings.input, options.outputDir);
            settings.quiet = true; // this class draws the only bar

            RenderJob job (settings, cancelled);
            job.onProgress = [&fraction = fractions[(size_t) i]] (juce::int64 done, juce::int64 total)
            {
                // A header may promise fewer frames than follow, or none at all.
                fraction.store (total > 0 ? std::min (1.0f, (float) done / (float) total) : 0.0f,
                                std::memory_order_relaxed);
            };
            const bool ok = job.run();

            // Taken only after the render is over, so renders run side by side. The outcome and
            // its place in the order are stored under one lock, so an index in finishedOrder
            // always has its outcome.
            const std::lock_guard<std::mutex> guard (lock);
            outcomes[(size_t) i] = { true, ok, job.error(), job.warnings(), job.clippedSamples() };
            finishedOrder.push_back (i);
            changed.notify_one();
        }

        // The lock taken inside the loop is released at the end of each turn, so taking it again
        // here cannot deadlock. This wakes the main thread even when the worker leaves without
        // having rendered anything.
        const std::lock_guard<std::mutex> guard (lock);
        --working;
        changed.notify_one();
    };

    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j)
    {
        // Held across both the start of the thread and the count, so a worker that ends at once
        // cannot lower `working` before it has been raised.
        const std::lock_guard<std::mutex> guard (lock);
        try
        {
            workers.emplace_back (work);
            ++working;
        }
        catch (const std::system_error& e)
        {
            // Fewer workers than asked for still render every file; none renders nothing.
            if (workers.empty())
            {
                // Returning here is possible because no thread exists yet; with even one started,
                // leaving without a join would end the program.
                failures.add ("cannot start a render: " + juce::String (e.what()));
                return false;
            }
            break;
        }
    }

    // One overall bar on a terminal; otherwise a line per finished file.
    constexpr juce::int64 kBarSteps = 1000;
    size_t reported = 0;
    // The label ignores the bar's own position and shows `reported`, which the loop below
    // advances, so it counts files while the bar moves by fractions of them.
    ProgressBar bar (
        kBarSteps, [&] (juce::int64) { return juce::String (reported) + " / " + juce::String (count) + " files"; },
        !options.settings.quiet);
    const bool listFiles = !options.settings.quiet && !bar.isShown();

    {
        std::unique_lock<std::mutex> guard (lock);
        // The second condition matters when every worker has ended before this thread first gets
        // the lock: `working` is then 0, but the results still have to be reported.
        while (working > 0 || reported < finishedOrder.size())
        {
            // Waiting releases the lock so workers can store results. Progress fractions and the
            // cancel flag notify nobody, so the timeout is what gets them noticed; an early
            // wake-up does no harm, as everything is read afresh.
            changed.wait_for (guard, std::chrono::milliseconds (100));

            // The signal came to this thread; a worker blocked opening or reading a FIFO would never see it.
            if (cancelled.load())
                for (auto& worker : workers)
                    CancelSignals::interrupt (worker);

            for (; reported < finishedOrder.size(); ++reported)
            {
                const int i = finishedOrder[reported];
                const auto& input = options.inputs[(size_t) i];
                if (listFiles)
                    print (
                        "[" + juce::String (reported + 1) + "/" + juce::String (count) + "] " + input.getFileName() +
                        (outcomes[(size_t) i].ok
                             ? " -> " +
                                   outputFor (input, options.outputDir, options.settings.layoutKind).getFullPathName()
                             : juce::String (": failed")) +
                        "\n");
            }

            double done = 0.0;
            // A finished file counts as 1 whatever its last fraction was, failed ones included.
            // With 4 files, one finished and one halfway, `done` is 1.5 and the bar stands at 1000
            // * 1.5 / 4 = 375.
            for (int i = 0; i < count; ++i)
                done += outcomes[(size_t) i].finished ? 1.0
                                                      : (double) fractions[(size_t) i].load (std::memory_order_relaxed);
            bar.update ((juce::int64) (kBarSteps * done / count));
        }
    }

    // The lock has been given up by now. `working` reaches 0 slightly before the threads return,
    // so they must still be joined; after that the outcomes can be read without the lock.
    for (auto& worker : workers)
        worker.join();
    bar.finish();

    int rendered = 0, notStarted = 0;
    juce::String warnings;
    // Goes by input order, not by order of completion, so the messages come out the same way
    // however the workers were scheduled.
    for (int i = 0; i < count; ++i)
    {
        const auto& outcome = outcomes[(size_t) i];
        const auto name = options.inputs[(size_t) i].getFileName();
        for (const auto& warning : outcome.warnings)
            inputWarnings.add (name + ": " + warning);
        // Tested first because an input that was never rendered also has `ok` false, and would
        // otherwise be listed as a failure with an empty error.
        if (!outcome.finished)
            ++notStarted;
        else if (!outcome.ok)
            failures.add (name + ": " + outcome.error);
        else
        {
            ++rendered;
            if (outcome.clipped > 0)
                warnings << "Warning: " << name << ": " << juce::String (outcome.clipped)
                         << " samples clipped; lower out_gain or use --bits 32f\n";
        }
    }
    // One line stands for all the inputs left over, and being a failure it also makes run() return
    // false.
    if (notStarted > 0)
        failures.add ("interrupted; " + juce::String (notStarted) + " of " + juce::String (count) +
                      " INPUTs were not started");

    // Quiet drops the summary and the clipping warnings with it; errors() and warnings() are
    // filled either way.
    if (!options.settings.quiet)
    {
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
        print ("Rendered " + juce::String (rendered) + " of " + juce::String (count) + " files into " +
               quoted (options.outputDir) + " in " + juce::String (seconds.count(), 1) + " s\n" + warnings);
    }

    return failures.isEmpty();
}
} // namespace orvane::cli

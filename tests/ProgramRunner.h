// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

/** Runs other programs from a test and gives each test a folder of its own;
    shared by the renderer's tests and the hosting tests. */
namespace programrunner
{
struct Run
{
    int exitCode = -1;
    juce::String out, err;
};

/** A fresh folder per test under ORVANE_TEST_OUTPUT (or the temp folder) / area. */
inline juce::File testFolder (const juce::String& area)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto base = juce::SystemStats::getEnvironmentVariable (
        "ORVANE_TEST_OUTPUT", juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
    const auto folder = juce::File (base).getChildFile (area).getChildFile (
        (juce::String (info->test_suite_name()) + "." + info->name()).replaceCharacter ('/', '_'));
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

/** The full path of `name` on PATH, or empty. */
inline juce::String findProgram (const juce::String& name)
{
    for (const auto& dir :
         juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", ""), ":", ""))
        if (auto f = juce::File (dir).getChildFile (name); dir.isNotEmpty() && f.existsAsFile())
            return f.getFullPathName();
    return {};
}

/** Starts `program` with stdout and stderr going to files in `folder`, or stdout to `stdoutFd`. */
inline pid_t spawn (const juce::String& program, const juce::StringArray& args, const juce::File& folder,
                    int stdoutFd = -1)
{
    std::vector<std::string> storage { program.toStdString() };
    for (const auto& a : args)
        storage.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    const auto outPath = folder.getChildFile (".stdout").getFullPathName().toStdString();
    const auto errPath = folder.getChildFile (".stderr").getFullPathName().toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2 (&actions, stdoutFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    pid_t pid = -1;
    if (posix_spawn (&pid, storage[0].c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy (&actions);
    return pid;
}

/** Waits for a spawned program and collects its exit code and output. */
inline Run wait (pid_t pid, const juce::File& folder)
{
    Run run;
    int status = 0;
    if (pid > 0 && waitpid (pid, &status, 0) == pid && WIFEXITED (status))
        run.exitCode = WEXITSTATUS (status);

    run.out = folder.getChildFile (".stdout").loadFileAsString();
    run.err = folder.getChildFile (".stderr").loadFileAsString();
    folder.getChildFile (".stdout").deleteFile();
    folder.getChildFile (".stderr").deleteFile();
    return run;
}

inline Run runProgram (const juce::String& program, const juce::StringArray& args, const juce::File& folder)
{
    return wait (spawn (program, args, folder), folder);
}

/** As runProgram, with stdout a pipe that the test reads, as a shell pipeline gives it. */
inline Run runProgramThroughPipe (const juce::String& program, const juce::StringArray& args, const juce::File& folder)
{
    int ends[2];
    if (::pipe2 (ends, O_CLOEXEC) != 0)
    {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const auto pid = spawn (program, args, folder, ends[1]);
    ::close (ends[1]);
    juce::MemoryOutputStream received;
    char chunk[4096];
    for (ssize_t n; (n = ::read (ends[0], chunk, sizeof (chunk))) > 0;)
        received.write (chunk, (size_t) n);
    ::close (ends[0]);

    auto run = wait (pid, folder);
    run.out = received.toString();
    return run;
}
} // namespace programrunner

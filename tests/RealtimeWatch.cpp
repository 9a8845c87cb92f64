// SPDX-License-Identifier: GPL-3.0-or-later
#include "RealtimeWatch.h"

#include <atomic>
#include <thread>

#include <dlfcn.h>
#include <pthread.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_UNDER_ASAN 1
#endif

#if defined(__x86_64__) && defined(__linux__) && !defined(ORVANE_UNDER_ASAN)
#define ORVANE_CAN_TRAP_SYSTEM_CALLS 1
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#endif

namespace
{
// Gates both counters. It is true only while the work runs, so the calls that set up the trap or
// end the thread are forwarded but not counted.
std::atomic<bool> watching { false };
std::atomic<int> systemCalls { 0 }, locks { 0 };
// -1 stands for none, as 0 is itself a valid system call number on x86-64.
std::atomic<long> firstSystemCall { -1 };
pthread_t watched {};

#if ORVANE_CAN_TRAP_SYSTEM_CALLS
// The filter lets through the calls made from here: the handler makes the trapped call itself,
// so the watched code runs on as it would unwatched.
extern "C" long orvaneForwardSystemCall (long number, long, long, long, long, long, long);
// A label, not a function: the address just after the syscall instruction, which is the
// instruction pointer that seccomp sees for a forwarded call.
extern "C" char orvaneAfterForwardedCall[];
// Moves C arguments to where the kernel wants them. The fourth goes in r10 because syscall
// overwrites rcx, and the seventh C argument lies on the stack just above the return address.
asm(".text\n"
    ".globl orvaneForwardSystemCall\n"
    "orvaneForwardSystemCall:\n"
    "  mov %rdi, %rax\n"
    "  mov %rsi, %rdi\n"
    "  mov %rdx, %rsi\n"
    "  mov %rcx, %rdx\n"
    "  mov %r8, %r10\n"
    "  mov %r9, %r8\n"
    "  mov 8(%rsp), %r9\n"
    "  syscall\n"
    ".globl orvaneAfterForwardedCall\n"
    "orvaneAfterForwardedCall:\n"
    "  ret\n");

void onSystemCall (int, siginfo_t* info, void* context)
{
    if (watching.load() && systemCalls++ == 0)
        firstSystemCall = info->si_syscall;

    // These saved registers are restored when the handler returns, so the result written to RAX
    // looks to the interrupted code like its own call's.
    auto* r = static_cast<ucontext_t*> (context)->uc_mcontext.gregs;
    r[REG_RAX] = orvaneForwardSystemCall (info->si_syscall, r[REG_RDI], r[REG_RSI], r[REG_RDX], r[REG_R10], r[REG_R8],
                                          r[REG_R9]);
}

bool trapSystemCalls()
{
    struct sigaction action
    {
    };
    action.sa_sigaction = onSystemCall;
    action.sa_flags = SA_SIGINFO;
    sigemptyset (&action.sa_mask);
    // The handler must be in place before the filter: a trapped call without one would end the
    // process.
    if (sigaction (SIGSYS, &action, nullptr) != 0)
        return false;

    const auto after = reinterpret_cast<std::uintptr_t> (orvaneAfterForwardedCall);
    const auto low = (std::uint32_t) after, high = (std::uint32_t) (after >> 32);
    constexpr auto ip = offsetof (seccomp_data, instruction_pointer);
    // Jump counts are instructions to skip: rt_sigreturn skips 4 to reach ALLOW, as the handler
    // needs it to return. A mismatch in either half of the address lands on TRAP. The address is
    // compared in halves because the filter loads 32-bit words.
    sock_filter filter[] = {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_rt_sigreturn, 4, 0),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, ip),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, low, 0, 3),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, ip + 4),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, high, 0, 1),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_TRAP),
    };
    sock_fprog program { (unsigned short) std::size (filter), filter };
    // Without no_new_privs an unprivileged process may not install a filter. The filter cannot be
    // removed, but it binds only the calling thread, which ends with the run.
    return prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl (PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
#else
bool trapSystemCalls()
{
    return false;
}
#endif
} // namespace

// Being defined in the executable, this takes the place of the library's function, which RTLD_NEXT
// then finds.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static Lock real = nullptr;
    if (real == nullptr)
        real = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (watching.load (std::memory_order_relaxed) && pthread_equal (pthread_self(), watched))
        ++locks;
    return real (mutex);
}

namespace orvane::testing
{
RealtimeWatch::Report RealtimeWatch::run (const std::function<void()>& work)
{
    Report report;
    // The counters are shared by the whole process, so two runs must not overlap.
    systemCalls = 0;
    locks = 0;
    firstSystemCall = -1;

    std::thread thread (
        [&]
        {
            watched = pthread_self();
            // The work is not run at all here, and the report keeps supported at false.
            if (!trapSystemCalls())
                return;
            report.supported = true;
            watching = true;
            work();
            watching = false;
        });
    thread.join();

    report.systemCalls = systemCalls;
    report.firstSystemCall = firstSystemCall;
    report.locks = locks;
    return report;
}
} // namespace orvane::testing

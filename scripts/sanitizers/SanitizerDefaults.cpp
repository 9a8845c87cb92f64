// SPDX-License-Identifier: GPL-3.0-or-later
// Every executable of a sanitized tree carries its sanitizers' options, so a test, the
// renderer a test starts, or a binary run by hand stops at the first report and reads this
// folder's suppressions. Options in the environment still override these.

#ifndef ORVANE_SANITIZER_FOLDER
#error "define the folder of the suppression files"
#endif

#define ORVANE_EXPORT extern "C" __attribute__ ((visibility ("default"), used))

ORVANE_EXPORT const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1";
}

ORVANE_EXPORT const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

ORVANE_EXPORT const char* __lsan_default_options()
{
    return "print_suppressions=0:suppressions=" ORVANE_SANITIZER_FOLDER "/lsan.supp";
}

ORVANE_EXPORT const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:suppressions=" ORVANE_SANITIZER_FOLDER "/tsan.supp";
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** The fixed speaker vocabulary of the upmix: twelve speaker indices and the
    four surround layouts the plug-in can feed. A speaker index is not a host
    channel; the processor maps one onto the other when it routes. */
namespace orvane
{
enum Speaker : int
{
    L = 0,
    R,
    C,
    LFE,
    Ls,
    Rs,
    Lrs,
    Rrs,
    Ltf,
    Rtf,
    Ltb,
    Rtb
};

constexpr int kNumSpeakers = 12;

constexpr const char* kSpeakerNames[kNumSpeakers] = { "L",   "R",   "C",   "LFE", "Ls",  "Rs",
                                                      "Lrs", "Rrs", "Ltf", "Rtf", "Ltb", "Rtb" };

enum LayoutKind : int
{
    Layout714 = 0,
    Layout712 = 1,
    Layout71 = 2,
    Layout51 = 3
};

constexpr int kNumLayoutKinds = 4;

constexpr const char* kLayoutNames[kNumLayoutKinds] = { "7.1.4", "7.1.2", "7.1", "5.1" };
constexpr int kLayoutChannels[kNumLayoutKinds] = { 12, 10, 8, 6 };
} // namespace orvane

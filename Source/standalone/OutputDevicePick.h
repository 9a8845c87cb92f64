// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace orvane
{
/** The Standalone's first start: the framework opens the first device type's default device,
    which on Linux is ALSA's even where only JACK (or PipeWire's JACK) can play. This finds a
    device that opens with outputs, trying every type in the framework's order. */
class OutputDevicePick
{
public:
    /** Leaves a device with outputs open if one is open already or any can be opened; false if none. */
    static bool ensureOutputs (juce::AudioDeviceManager&);
};
} // namespace orvane

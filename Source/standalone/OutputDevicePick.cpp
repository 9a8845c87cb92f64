// SPDX-License-Identifier: GPL-3.0-or-later
#include "standalone/OutputDevicePick.h"

namespace orvane
{
namespace
{
bool hasOutputs (const juce::AudioDeviceManager& manager)
{
    // An open device is not enough: one opened for input alone has no active output channels.
    const auto* device = manager.getCurrentAudioDevice();
    return device != nullptr && device->getActiveOutputChannels().countNumberOfSetBits() > 0;
}
} // namespace

bool OutputDevicePick::ensureOutputs (juce::AudioDeviceManager& manager)
{
    if (hasOutputs (manager))
        return true;

    for (auto* type : manager.getAvailableDeviceTypes())
    {
        // JUCE needs a scan before a type can list its device names.
        type->scanForDevices();
        const auto outputs = type->getDeviceNames (false);
        if (outputs.isEmpty())
            continue;

        // The type is switched before the setup is read, so the setup edited below belongs to this
        // type.
        manager.setCurrentAudioDeviceType (type->getTypeName(), true);
        auto setup = manager.getAudioDeviceSetup();
        const int preferred = type->getDefaultDeviceIndex (false);
        const auto inputs = type->getDeviceNames (true);
        // A default index of -1 is raised to 0, and with no inputs at all JUCE's string array
        // returns an empty name.
        const auto defaultInput = inputs[juce::jmax (0, type->getDefaultDeviceIndex (true))];
        // With four outputs and a default of 2, the order tried is 2, 0, 1, 3; with no default
        // (-1) it is 0, 1, 2, 3.
        for (int i = 0; i < outputs.size(); ++i)
        {
            // The type's default first, then the others in its order.
            const int index = i == 0 ? juce::jmax (0, preferred) : (i <= preferred ? i - 1 : i);
            setup.outputDeviceName = outputs[index];
            setup.useDefaultOutputChannels = true;
            setup.useDefaultInputChannels = true;
            // With the type's input where it opens, as the framework would; without it where it does not.
            for (const auto& input : { defaultInput, juce::String() })
            {
                setup.inputDeviceName = input;
                if (manager.setAudioDeviceSetup (setup, true).isEmpty() && hasOutputs (manager))
                    return true;
            }
        }
    }
    return false;
}
} // namespace orvane

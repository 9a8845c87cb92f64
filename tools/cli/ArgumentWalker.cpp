// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ArgumentWalker.h"

namespace orvane::cli
{
// Keeps a reference, so the array must outlive the walker.
ArgumentWalker::ArgumentWalker (const juce::StringArray& a) : args (a) {}

juce::StringArray ArgumentWalker::walk (const std::function<void (ArgumentWalker&)>& onOption)
{
    juce::StringArray positional;

    while (message.isEmpty() && next())
    {
        if (name.isNotEmpty())
            onOption (*this);
        else
            positional.add (args[index]);
    }

    return positional;
}

bool ArgumentWalker::next()
{
    // index starts at 0, so the first call moves past the command to args[1].
    if (++index >= args.size())
        return false;

    const auto& arg = args[index];
    name = {};
    inlineValue.reset();

    if (!optionsEnded && arg == "--")
    {
        optionsEnded = true;
        // The "--" is dropped, and name stays empty from here on, so later arguments are
        // positional even with a leading dash.
        return next();
    }

    // A lone "-" is not an option; it stays positional.
    if (!optionsEnded && arg.startsWith ("-") && arg.length() > 1)
    {
        const int equals = arg.indexOfChar ('=');
        name = equals > 0 ? arg.substring (0, equals) : arg;
        if (equals > 0)
            inlineValue = arg.substring (equals + 1);
    }

    return true;
}

bool ArgumentWalker::value (juce::String& result)
{
    if (inlineValue.has_value())
    {
        result = *inlineValue;
        return true;
    }

    if (index + 1 >= args.size())
        return fail (name + " needs a value");

    // Moving index consumes the value, which may itself start with a dash, as in "--target-lufs
    // -14".
    result = args[++index];
    return true;
}

bool ArgumentWalker::singleValue (juce::String& result)
{
    // Keyed by the bare name, so "--bits=16 --bits 24" is caught.
    if (!seen.insert (name).second)
        return fail (name + " given more than once");
    return value (result);
}

bool ArgumentWalker::fail (const juce::String& why)
{
    message = why;
    return false;
}
} // namespace orvane::cli

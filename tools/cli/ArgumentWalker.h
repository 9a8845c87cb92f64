// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <set>

namespace orvane::cli
{
/** Walks the arguments after a command: options in any order, as "--name value"
    or "--name=value", "--" ending them, and everything else positional. It
    knows no option; the walk stops at the first error it or its caller records. */
class ArgumentWalker
{
public:
    explicit ArgumentWalker (const juce::StringArray& args);

    /** Hands every option to `onOption` until the end or an error; returns the positional arguments. */
    juce::StringArray walk (const std::function<void (ArgumentWalker&)>& onOption);

    const juce::String& optionName() const { return name; }
    bool hasInlineValue() const { return inlineValue.has_value(); }

    /** The option's value, inline or the next argument; false with an error if there is none. */
    bool value (juce::String& result);

    /** value() for an option that may be given only once. */
    bool singleValue (juce::String& result);

    /** Records why the arguments are wrong; the walk ends here. */
    bool fail (const juce::String& why);

    const juce::String& error() const { return message; }

private:
    bool next();

    const juce::StringArray& args;
    int index = 0; // args[0] is the command
    juce::String name, message;
    std::optional<juce::String> inlineValue;
    bool optionsEnded = false;
    std::set<juce::String> seen;
};
} // namespace orvane::cli

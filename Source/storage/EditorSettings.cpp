// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/EditorSettings.h"

#include "presets/PresetLibrary.h"
#include "processor/SpeakerLayout.h"
#include "processor/StateFile.h"
#include "storage/ReplacingFile.h"

#include <algorithm>

namespace orvane
{
namespace
{
// Keeps each user choice as one attribute on the root element of a small XML file. No parsed copy
// is held between calls: a getter parses the file through read() and checks the text it finds, so
// it sees the latest state on disk. Setters pass their value to write(), which parses again,
// changes one attribute and swaps in the whole new file.
constexpr const char* kRootTag = "OrvaneUpmixSettings";
constexpr const char* kSizeAttribute = "editorSize";
constexpr const char* kHeadphonesAttribute = "standaloneHeadphones";
constexpr const char* kLayoutAttribute = "standaloneLayout";
constexpr const char* kPlayerFileAttribute = "standalonePlayerFile";

// A settings file is a few hundred bytes; anything far larger is not one and is not read.
constexpr juce::int64 kMaxFileBytes = 64 * 1024;
} // namespace

EditorSettings::EditorSettings (juce::File f) : file (std::move (f)) {}

juce::File EditorSettings::defaultFile()
{
    return PresetLibrary::defaultFolder().getSiblingFile ("Settings.xml");
}

bool EditorSettings::isSize (int percent)
{
    return std::find (kSizes.begin(), kSizes.end(), percent) != kSizes.end();
}

std::unique_ptr<juce::XmlElement> EditorSettings::read() const
{
    // A pipe or device at the path would block the read, and the window with it.
    if (!isRegularFile (file) || file.getSize() > kMaxFileBytes)
        return {};

    auto xml = juce::parseXML (file);
    // XML with another root counts as no settings, so write() starts a fresh root instead of
    // adding to it.
    if (xml == nullptr || !xml->hasTagName (kRootTag))
        return {};

    return xml;
}

int EditorSettings::size() const
{
    const auto xml = read();
    if (xml == nullptr)
        return kDefaultSize;

    // Only a listed size written plainly: "150.0", "0150" or " 150" are not sizes.
    const auto text = xml->getStringAttribute (kSizeAttribute);
    const int percent = text.getIntValue();
    // The round trip through int rejects trailing text: "150abc" parses as 150, but "150" differs
    // from it. "130" survives that test and fails isSize(), so it also gives 100.
    return juce::String (percent) == text && isSize (percent) ? percent : kDefaultSize;
}

juce::Result EditorSettings::setSize (int percent) const
{
    if (!isSize (percent))
        return juce::Result::fail ("There is no window size of " + juce::String (percent) + " %.");
    return write (kSizeAttribute, percent);
}

std::optional<bool> EditorSettings::headphones() const
{
    const auto xml = read();
    const auto text = xml != nullptr ? xml->getStringAttribute (kHeadphonesAttribute) : juce::String();
    // The match is exact, so "On" gives nullopt, which callers can tell apart from a saved "off".
    if (text == "on" || text == "off")
        return text == "on";
    return std::nullopt;
}

juce::Result EditorSettings::setHeadphones (bool on) const
{
    return write (kHeadphonesAttribute, on ? "on" : "off");
}

std::optional<int> EditorSettings::layout() const
{
    // Saved by name, so a reordering of the kinds keeps what the user chose.
    const auto xml = read();
    const auto text = xml != nullptr ? xml->getStringAttribute (kLayoutAttribute) : juce::String();
    // The index of the matching name is the kind itself. Renaming an entry in kLayoutNames makes
    // choices saved under the old name read as none.
    for (int kind = 0; kind < kNumLayoutKinds; ++kind)
        if (text == kLayoutNames[kind])
            return kind;
    return std::nullopt;
}

juce::Result EditorSettings::setLayout (int layoutKind) const
{
    // Keeps the index into kLayoutNames within 0 to kNumLayoutKinds - 1.
    if (!juce::isPositiveAndBelow (layoutKind, kNumLayoutKinds))
        return juce::Result::fail ("There is no such layout.");
    return write (kLayoutAttribute, kLayoutNames[layoutKind]);
}

std::optional<juce::File> EditorSettings::playerFile() const
{
    const auto xml = read();
    const auto path = xml != nullptr ? xml->getStringAttribute (kPlayerFileAttribute) : juce::String();
    // A missing attribute reads as an empty string, which is not absolute either. Whether the file
    // still exists is not checked.
    if (!juce::File::isAbsolutePath (path))
        return std::nullopt;
    return juce::File (path);
}

juce::Result EditorSettings::setPlayerFile (const juce::File& played) const
{
    return write (kPlayerFileAttribute, played.getFullPathName());
}

juce::Result EditorSettings::write (const char* attribute, const juce::var& value) const
{
    auto xml = read();
    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> (kRootTag);
    xml->setAttribute (attribute, value.toString());

    // Must come before the write, because ReplacingFile creates its temporary file in this folder;
    // a folder that already exists counts as success.
    if (!file.getParentDirectory().createDirectory())
        return juce::Result::fail ("The settings folder cannot be created.");

    // A rename would replace a symbolic link itself, not the file it points to. A path where
    // nothing exists passes, which allows the first save.
    if (file.isDirectory() || file.isSymbolicLink() || (file.exists() && !isRegularFile (file)))
        return juce::Result::fail ("\"" + file.getFullPathName() + "\" cannot be replaced.");

    const auto text = xml->toString();
    // On an early return its destructor removes the temporary file, leaving the old settings in
    // place.
    ReplacingFile replacing (file);
    if (!replacing.create() || !replacing.write (text.toRawUTF8(), text.getNumBytesAsUTF8()) ||
        !replacing.replaceTarget())
        return juce::Result::fail ("The settings could not be written. " + replacing.error());

    return juce::Result::ok();
}
} // namespace orvane

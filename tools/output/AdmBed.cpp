// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/AdmBed.h"

#include <cstdio>
#include <cstring>

namespace orvane::cli
{
namespace
{
// The common packs whose BS.2051 systems match our layouts: B (0+5+0), I (0+7+0) and J (4+7+0).
struct CommonPack
{
    const char* layout;
    const char* id;
};

const CommonPack kCommonPacks[] = {
    { "5.1", "AP_00010003" },
    { "7.1", "AP_0001000f" },
    { "7.1.4", "AP_00010017" },
};

// 7.1.2 has no BS.2051 system: its own pack, in the custom ID range, of common channel formats.
constexpr const char* kCustomPack = "AP_00011001";

// Bytes per row: a 2-byte track index, a 12-byte UID, a 14-byte track format ID, an 11-byte pack
// ID and 1 byte of padding, 2 + 12 + 14 + 11 + 1 = 40.
constexpr size_t kChnaRowSize = 40;

// The longest ID built here has 14 characters, well inside the buffer. A longer pattern would be
// cut short by snprintf rather than overrun it.
std::string formatId (const char* pattern, unsigned value)
{
    char text[32];
    std::snprintf (text, sizeof (text), pattern, value);
    return text;
}
} // namespace

// Starts from the custom pack and swaps in a common one when the layout's name matches the table
// exactly. A layout without a match keeps commonPack false, which makes axml() define the pack
// itself.
AdmBed::AdmBed (const OutputLayout& l) : layout (l), pack (kCustomPack)
{
    for (const auto& common : kCommonPacks)
        if (std::strcmp (common.layout, layout.name()) == 0)
        {
            pack = common.id;
            commonPack = true;
        }
}

// UIDs count from 1, so track 0 becomes ATU_00000001. chna() and axml() both take them from here,
// which keeps the two chunks in step.
std::string AdmBed::trackUid (size_t track) const
{
    return formatId ("ATU_%08x", (unsigned) track + 1);
}

std::string AdmBed::channelFormat (size_t track) const
{
    return formatId ("AC_000100%02x", layout.channels()[track].admChannel);
}

// Two hex digits keep the ID at the 14 characters that chna() copies: the LFE channel, 0x04, gives
// AT_00010004_01.
std::string AdmBed::trackFormat (size_t track) const
{
    return formatId ("AT_000100%02x_01", layout.channels()[track].admChannel);
}

// The size is fixed by the layout: 12 tracks of 7.1.4 give 4 + 12 * 40 = 484 bytes. The zero fill
// supplies the padding and the high bytes of both counts.
std::vector<std::uint8_t> AdmBed::chna() const
{
    const auto tracks = layout.channels().size();
    std::vector<std::uint8_t> body (4 + tracks * kChnaRowSize, 0);
    body[0] = body[2] = (std::uint8_t) tracks; // tracks and UIDs: one UID per track, at most 12
    for (size_t t = 0; t < tracks; ++t)
    {
        // The 4 bytes skipped are the two 16-bit counts at the head of the body.
        auto* row = body.data() + 4 + t * kChnaRowSize;
        const auto index = (unsigned) t + 1;
        row[0] = (std::uint8_t) index;
        row[1] = (std::uint8_t) (index >> 8);
        // The copy lengths equal the ID lengths, so no terminator goes into the row. A change to
        // an ID pattern must change these lengths and the offsets after them.
        std::memcpy (row + 2, trackUid (t).data(), 12);
        std::memcpy (row + 14, trackFormat (t).data(), 14);
        std::memcpy (row + 28, pack.data(), 11); // then one zero byte of padding
    }
    return body;
}

// Links the elements by ID from programme to content to object, and from there to the pack and the
// track UIDs. Text goes in unescaped, so the layout name must hold no XML special characters.
std::vector<std::uint8_t> AdmBed::axml() const
{
    const std::string name = layout.name();
    const auto tracks = layout.channels().size();
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<ebuCoreMain xmlns=\"urn:ebu:metadata-schema:ebuCore_2014\">\n"
                      "<coreMetadata>\n<format>\n<audioFormatExtended>\n";

    xml += "<audioProgramme audioProgrammeID=\"APR_1001\" audioProgrammeName=\"Orvane Upmix " + name +
           "\">\n"
           "<audioContentIDRef>ACO_1001</audioContentIDRef>\n</audioProgramme>\n";
    xml += "<audioContent audioContentID=\"ACO_1001\" audioContentName=\"Upmix " + name +
           "\">\n"
           "<audioObjectIDRef>AO_1001</audioObjectIDRef>\n</audioContent>\n";

    xml += "<audioObject audioObjectID=\"AO_1001\" audioObjectName=\"Bed " + name +
           "\">\n"
           "<audioPackFormatIDRef>" +
           pack + "</audioPackFormatIDRef>\n";
    for (size_t t = 0; t < tracks; ++t)
        xml += "<audioTrackUIDRef>" + trackUid (t) + "</audioTrackUIDRef>\n";
    xml += "</audioObject>\n";

    // A common pack is referred to by ID alone; the custom one has to be spelled out here, with
    // its channel formats in file order.
    if (!commonPack)
    {
        xml += "<audioPackFormat audioPackFormatID=\"" + pack + "\" audioPackFormatName=\"" + name +
               "\" typeLabel=\"0001\" typeDefinition=\"DirectSpeakers\">\n";
        for (size_t t = 0; t < tracks; ++t)
            xml += "<audioChannelFormatIDRef>" + channelFormat (t) + "</audioChannelFormatIDRef>\n";
        xml += "</audioPackFormat>\n";
    }

    // Repeats for each track the UID, track format and pack that its chna row holds; the two
    // chunks must agree.
    for (size_t t = 0; t < tracks; ++t)
        xml += "<audioTrackUID UID=\"" + trackUid (t) + "\">\n<audioTrackFormatIDRef>" + trackFormat (t) +
               "</audioTrackFormatIDRef>\n<audioPackFormatIDRef>" + pack +
               "</audioPackFormatIDRef>\n</audioTrackUID>\n";

    xml += "</audioFormatExtended>\n</format>\n</coreMetadata>\n</ebuCoreMain>\n";
    return { xml.begin(), xml.end() };
}
} // namespace orvane::cli

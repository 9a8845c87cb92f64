// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/OutputLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::cli
{
/** The ADM metadata that describes an output file as one DirectSpeakers bed:
    the chna and axml chunk bodies, built on the ITU-R BS.2094 common definitions. */
class AdmBed
{
public:
    explicit AdmBed (const OutputLayout& layout);

    /** The chna body: one row per file channel, in file order. */
    std::vector<std::uint8_t> chna() const;

    /** The axml body: the programme, content, object and track UIDs, and the
        pack itself where no common pack fits the layout. */
    std::vector<std::uint8_t> axml() const;

private:
    std::string trackUid (size_t track) const;
    std::string channelFormat (size_t track) const;
    std::string trackFormat (size_t track) const;

    OutputLayout layout;
    std::string pack;
    bool commonPack = false;
};
} // namespace orvane::cli

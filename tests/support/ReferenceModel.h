#pragma once

#include "ConfigListing.h"

#include <string>
#include <string_view>
#include <vector>

// The line and content rules written out byte by byte, as plainly as they
// can be, for checking the real reader and listing against.
namespace ReferenceModel {

inline std::vector<std::string> Lines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::size_t i = 0;
    auto more = [&] { return i < bytes.size() && bytes[i] != '\x1a'; };
    while (more()) {
        std::string line;
        while (more() && bytes[i] != '\r')
            line += bytes[i++];
        if (more()) {
            ++i; // the CR
            if (more() && bytes[i] == '\n')
                ++i;
        }
        lines.push_back(line);
    }
    return lines;
}

struct TLists {
    std::vector<std::string> Raw;
    std::vector<std::string> Address;
    std::vector<std::string> Data;

    bool operator==(const TLists&) const = default;
};

inline void AddLine(TLists& lists, const std::string& line)
{
    if (line == EndMarker)
        return;
    lists.Raw.push_back(line);
    std::string address;
    std::size_t i = 0;
    while (i < line.size() && line[i] != ' ')
        address += line[i++];
    const bool hasSpace = i < line.size();
    const std::string data = hasSpace ? line.substr(i + 1) : line;
    if (!hasSpace)
        address = line;
    if (address.empty())
        return;
    lists.Address.push_back(std::string(AddressPrefix) + address);
    lists.Data.push_back(std::string(DataPrefix) + data);
}

inline TLists Listing(const std::vector<std::string>& lines)
{
    TLists lists;
    for (const auto& line : lines)
        AddLine(lists, line);
    return lists;
}

} // namespace ReferenceModel

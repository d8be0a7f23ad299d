#pragma once

#include "ConfigDiff.h"
#include "ConfigListing.h"

#include <algorithm>
#include <map>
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

// The comparison by address with no cleverness: each file's entries
// gathered by address, each address's k-th occurrences paired, written as
// --diff writes them, each line followed by the lines the difference is at
// ("OLD/NEW").
inline std::string Compared(std::string_view oldText, std::string_view newText)
{
    struct TOccurrence {
        std::string Data;
        std::size_t Line;
    };
    using TEntries = std::map<std::string, std::vector<TOccurrence>>;
    const auto entries = [](std::string_view text) {
        TEntries gathered;
        const std::vector<std::string> lines = Lines(text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            TLists one;
            AddLine(one, lines[i]);
            if (!one.Address.empty())
                gathered[one.Address[0].substr(AddressPrefix.size())].push_back(
                    {one.Data[0].substr(DataPrefix.size()), i + 1});
        }
        return gathered;
    };
    const TEntries before = entries(oldText);
    const TEntries after = entries(newText);
    std::map<std::string, int> addresses;
    for (const TEntries* side : {&before, &after}) {
        for (const auto& [address, occurrences] : *side)
            addresses[address];
    }
    std::string out;
    const auto add = [&out](const TConfigDifference& difference) {
        AppendDifferenceLine(out, difference);
        out += std::to_string(difference.OldLine) + "/" + std::to_string(difference.NewLine) + "\n";
    };
    const std::vector<TOccurrence> none;
    for (const auto& [address, unused] : addresses) {
        const auto oldFound = before.find(address);
        const auto& old = oldFound == before.end() ? none : oldFound->second;
        const auto newFound = after.find(address);
        const auto& now = newFound == after.end() ? none : newFound->second;
        for (std::size_t k = 0; k < std::max(old.size(), now.size()); ++k) {
            if (k < old.size() && k < now.size()) {
                if (old[k].Data != now[k].Data)
                    add({TConfigDifference::Changed, address, old[k].Data, now[k].Data, old[k].Line,
                        now[k].Line});
            } else if (k < old.size()) {
                add({TConfigDifference::Removed, address, old[k].Data, {}, old[k].Line, 0});
            } else {
                add({TConfigDifference::Added, address, {}, now[k].Data, 0, now[k].Line});
            }
        }
    }
    return out;
}

// The comparison's differences written as the model writes them.
inline std::string Described(const TConfigDifferences& differences)
{
    std::string out;
    for (const TConfigDifference& difference : differences) {
        AppendDifferenceLine(out, difference);
        out += std::to_string(difference.OldLine) + "/" + std::to_string(difference.NewLine) + "\n";
    }
    return out;
}

} // namespace ReferenceModel

#pragma once

#include "ConfigComparison.h"
#include "ConfigListing.h"
#include "Escaping.h"
#include "RowOrder.h"
#include "RowWriters.h"

#include <algorithm>
#include <deque>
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
// gathered by address, each address's k-th occurrences put in one row, the
// rows by address, then by occurrence; those on which the files do not all
// agree, or all of them.
struct TRows {
    std::deque<std::string> Bytes; // what the rows' views show
    std::vector<TConfigRow> Rows;

    auto begin() const { return Rows.begin(); }
    auto end() const { return Rows.end(); }
};

inline TRows Rows(const std::vector<std::string>& texts, bool all = false)
{
    using TEntries = std::map<std::string, std::vector<TConfigCell>>;
    std::vector<TEntries> files;
    TRows rows;
    std::deque<std::string>& kept = rows.Bytes;
    std::map<std::string, std::size_t> addresses;
    for (const std::string& text : texts) {
        TEntries gathered;
        const std::vector<std::string> lines = Lines(text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            TLists one;
            AddLine(one, lines[i]);
            if (one.Address.empty())
                continue;
            const std::string address = one.Address[0].substr(AddressPrefix.size());
            kept.push_back(one.Data[0].substr(DataPrefix.size()));
            gathered[address].push_back({kept.back(), i + 1});
            addresses[address] = std::max(addresses[address], gathered[address].size());
        }
        files.push_back(std::move(gathered));
    }
    for (const auto& [address, occurrences] : addresses) {
        kept.push_back(address);
        for (std::size_t k = 0; k < occurrences; ++k) {
            TConfigRow row {kept.back(), {}};
            for (const TEntries& file : files) {
                const auto found = file.find(address);
                row.Cells.push_back(
                    found != file.end() && k < found->second.size() ? found->second[k] : TConfigCell {});
            }
            if (all || !row.Agrees())
                rows.Rows.push_back(row);
        }
    }
    return rows;
}

// Rows written as --diff writes them (two files) or as --table does, each
// followed by its cells' lines ("OLD/NEW") unless `lines` is false.
template<typename TRowsOf> std::string Described(const TRowsOf& rows, bool asTable = false, bool lines = true)
{
    // Through the writers that --diff and --table write with.
    const TTableWriter table({});
    const TDifferenceWriter differences;
    const TRowWriter& writer = asTable ? static_cast<const TRowWriter&>(table) : differences;
    std::string out;
    for (const TConfigRow& row : rows) {
        writer.AppendRow(out, row);
        if (!lines)
            continue;
        for (std::size_t file = 0; file < row.Cells.size(); ++file) {
            if (file > 0)
                out += '/';
            out += std::to_string(row.Cells[file].Line);
        }
        out += '\n';
    }
    return out;
}

// Two files compared, written as --diff writes them.
inline std::string Compared(std::string_view oldText, std::string_view newText)
{
    return Described(Rows({std::string(oldText), std::string(newText)}));
}

} // namespace ReferenceModel

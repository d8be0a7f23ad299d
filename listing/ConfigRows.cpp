#include "ConfigRows.h"

#include "ShortBytes.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

bool AllAgree(std::span<const TConfigCell> cells)
{
    for (const TConfigCell& cell : cells) {
        if (!cell.Present() || !ShortBytes::Same(cell.Data, cells.front().Data))
            return false;
    }
    return true;
}

namespace {
constexpr std::size_t SizeBytes(std::size_t size)
{
    std::size_t bytes = 1;
    for (; size >= 0x80; size >>= 7)
        ++bytes;
    return bytes;
}

char* PutSize(char* at, std::size_t size)
{
    for (; size >= 0x80; size >>= 7)
        *at++ = static_cast<char>(0x80 | (size & 0x7F));
    *at++ = static_cast<char>(size);
    return at;
}

std::size_t GetSize(const char*& at)
{
    std::size_t size = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        size |= std::size_t {byte & 0x7Fu} << shift;
        if (byte < 0x80)
            return size;
    }
}

// A line's distance from another, a number that is small when it is small
// either way: twice it, or twice it less one when the line is before.
std::size_t Distance(std::size_t line, std::size_t from)
{
    return line >= from ? 2 * (line - from) : 2 * (from - line) - 1;
}

std::size_t AtDistance(std::size_t from, std::size_t distance)
{
    return distance % 2 == 0 ? from + distance / 2 : from - (distance + 1) / 2;
}

// The next part of a record: its size, then its bytes.
std::string_view GetPart(const char*& at)
{
    const std::size_t size = GetSize(at);
    const std::string_view part(at, size);
    at += size;
    return part;
}
} // namespace

namespace {
// The earlier file whose entry has the same data, if any: files that agree,
// as all but the one edited mostly do, have their data kept once.
[[gnu::always_inline]] inline std::optional<std::size_t> SameAsEarlier(
    std::span<const TConfigCell> cells, std::size_t file)
{
    for (std::size_t earlier = 0; earlier < file; ++earlier) {
        if (cells[earlier].Present() && ShortBytes::Same(cells[earlier].Data, cells[file].Data))
            return earlier;
    }
    return std::nullopt;
}
} // namespace

void TConfigRows::Add(TKeptBytes& kept, std::string_view address, std::span<const TConfigCell> cells)
{
    std::size_t first = 0;
    while (!cells[first].Present())
        ++first;
    const bool last = cells.back().Present();
    // A line that the key holds is not recorded again.
    const auto recorded = [&](std::size_t file) {
        return lines_ && cells[file].Present() && file + 1 != cells.size() && (last || file != first);
    };
    // What says each file's entry: 0 when absent, one more than an earlier
    // file whose data it has, else its data's size plus one more than the
    // number of files, then the data.
    std::array<std::size_t, 8> few {};
    std::vector<std::size_t> many(cells.size() > few.size() ? cells.size() : 0);
    const std::span<std::size_t> said =
        many.empty() ? std::span<std::size_t>(few).first(cells.size()) : std::span<std::size_t>(many);
    const std::uint64_t key =
        last ? cells.back().Line : Elsewhere | std::uint64_t {first} << 48 | cells[first].Line;
    // The other lines, as their distances from the key's: versions of one
    // file keep an entry's lines near one another.
    const std::size_t base = last ? cells.back().Line : cells[first].Line;
    std::size_t size = (lines_ ? SizeBytes(key) : 0) + SizeBytes(address.size()) + address.size();
    // How many files from this one on lack the entry.
    const bool runs = cells.size() > RunsFrom;
    const auto absent = [&](std::size_t file) {
        std::size_t end = file;
        while (end < cells.size() && !cells[end].Present())
            ++end;
        return end - file;
    };
    for (std::size_t file = 0; file < cells.size(); ++file) {
        const TConfigCell& cell = cells[file];
        if (runs && !cell.Present()) {
            const std::size_t run = absent(file);
            size += SizeBytes(0) + SizeBytes(run - 1);
            file += run - 1;
            continue;
        }
        const std::optional<std::size_t> same = cell.Present() ? SameAsEarlier(cells, file) : std::nullopt;
        said[file] = !cell.Present() ? 0 : same ? *same + 1 : cell.Data.size() + 1 + cells.size();
        size += SizeBytes(said[file]) + (said[file] > cells.size() ? cell.Data.size() : 0);
        size += recorded(file) ? SizeBytes(Distance(cell.Line, base)) : 0;
    }
    char* record = kept.Take(size);
    char* at = lines_ ? PutSize(record, key) : record;
    at = PutSize(at, address.size());
    std::memcpy(at, address.data(), address.size());
    at += address.size();
    for (std::size_t file = 0; file < cells.size(); ++file) {
        const TConfigCell& cell = cells[file];
        if (runs && !cell.Present()) {
            const std::size_t run = absent(file);
            at = PutSize(PutSize(at, 0), run - 1);
            file += run - 1;
            continue;
        }
        at = PutSize(at, said[file]);
        if (said[file] > cells.size()) {
            if (!cell.Data.empty())
                std::memcpy(at, cell.Data.data(), cell.Data.size());
            at += cell.Data.size();
        }
        if (recorded(file))
            at = PutSize(at, Distance(cell.Line, base));
    }
    stored_.push_back({record});
}

std::uint64_t TConfigRows::KeyOf(const TStored& stored)
{
    const char* at = stored.Record;
    return GetSize(at);
}

std::string_view TConfigRows::AddressOf(const TStored& stored) const
{
    const char* at = stored.Record;
    if (lines_)
        GetSize(at);
    return GetPart(at);
}

void TConfigRows::Read(const TStored& stored, TConfigRow& row) const
{
    const char* at = stored.Record;
    const std::uint64_t key = lines_ ? GetSize(at) : 0;
    row.Address = GetPart(at);
    row.Cells.resize(files_);
    const bool last = (key & Elsewhere) == 0;
    const std::size_t first = last ? files_ : static_cast<std::size_t>((key & ~Elsewhere) >> 48);
    const auto base = static_cast<std::size_t>(last ? key : key & ((std::uint64_t {1} << 48) - 1));
    for (std::size_t file = 0; file < files_; ++file) {
        TConfigCell& cell = row.Cells[file];
        const std::size_t said = GetSize(at);
        if (said == 0) {
            cell = {};
            if (files_ > RunsFrom) {
                for (std::size_t more = GetSize(at); more > 0; --more)
                    row.Cells[++file] = {};
            }
            continue;
        }
        if (said <= files_) {
            cell.Data = row.Cells[said - 1].Data;
        } else {
            cell.Data = std::string_view(at, said - 1 - files_);
            at += cell.Data.size();
        }
        if (!lines_)
            cell.Line = TConfigCell::UnknownLine;
        else if (file + 1 == files_ || file == first)
            cell.Line = base;
        else
            cell.Line = AtDistance(base, GetSize(at));
    }
}

TConfigRow TConfigRows::operator[](std::size_t index) const
{
    TConfigRow row;
    Read(index, row);
    return row;
}

#pragma once

#include "ByteSource.h"
#include "ConfigListing.h"
#include "LineReader.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// One file's part of a row: the data of its entry and the entry's line, or
// nothing when the file has no such occurrence of the address.
struct TConfigCell {
    // The line of an entry that is there but whose line was not kept.
    static constexpr std::size_t UnknownLine = SIZE_MAX;

    std::string_view Data;
    std::size_t Line = 0; // from 1; 0 when absent

    bool Present() const { return Line != 0; }
    bool operator==(const TConfigCell&) const = default;
};

// An address's k-th occurrence in each of several files, which is how files
// are compared: the k-th occurrence of an address in one file goes with its
// k-th occurrence in every other. A cell a file, in the order the files
// were given; views into the bytes that the rows keep.
struct TConfigRow {
    std::string_view Address;
    std::vector<TConfigCell> Cells;

    // Every file has the entry, with the same data.
    bool Agrees() const;
};

// Copies of bytes whose text goes, in pieces that never move.
class TKeptBytes {
public:
    std::string_view Keep(std::string_view bytes);
    // Room for `size` bytes, which the caller fills.
    char* Take(std::size_t size);
    // Keeps what another kept, as long as this is kept.
    void Adopt(TKeptBytes&& other);

private:
    std::vector<std::unique_ptr<char[]>> pieces_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
};

// Rows as they are gathered, in pieces that never move as they grow. Two
// versions of a huge file may differ in millions, so each is kept as where
// its record is (in a TKeptBytes that outlives it), 8 bytes, and is read as
// a TConfigRow.
class TConfigRows {
public:
    // Set in the key of a row that the last file lacks.
    static constexpr std::uint64_t Elsewhere = std::uint64_t {1} << 63;

    struct TStored {
        // With lines kept, the row's key; then the address; then for each
        // file what says its entry (0 when absent, one more than an earlier
        // file whose data it has, else its data's size plus one more than
        // the number of files, then the data; among more than RunsFrom
        // files, a 0 is followed by how many more files after it lack the
        // entry too, since rows of many files lack it in most) and, with lines kept and
        // unless it is in the key, the entry's line as its distance from
        // the key's; numbers seven bits a byte. The key is the row's line in the last
        // file, or for a row that the last file lacks, Elsewhere, the first
        // file that has it (from bit 48) and its line there: of two rows of
        // an address, the earlier occurrence's key is less, since every
        // file that has an occurrence has those before it.
        const char* Record;
    };

    class TIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TConfigRow;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TConfigRow;

        TIterator() = default;
        TIterator(const TConfigRows& owner, std::size_t at) : owner_(&owner), at_(at) { }
        TConfigRow operator*() const { return (*owner_)[at_]; }
        TIterator& operator++()
        {
            ++at_;
            return *this;
        }
        TIterator operator++(int)
        {
            TIterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const TIterator& other) const { return at_ == other.at_; }

    private:
        const TConfigRows* owner_ = nullptr;
        std::size_t at_ = 0;
    };

    // `lines`: whether each file's line is kept, with the key that orders
    // rows by them; without, as --diff and --table write rows, a row is its
    // address and data alone, every line reads as UnknownLine, and an
    // address's rows are in the order of their occurrences as they were
    // added.
    explicit TConfigRows(std::size_t files = 0, bool lines = true) : files_(files), lines_(lines) { }
    static constexpr std::size_t RunsFrom = 16;

    std::size_t Files() const { return files_; }
    bool Lines() const { return lines_; }
    std::size_t size() const { return stored_.size(); }
    bool empty() const { return stored_.empty(); }
    TConfigRow operator[](std::size_t index) const;
    // Into a row whose cells are reused: no allocation once they are there.
    // Rows read one after another have their records fetched ahead: in
    // address order they are all over memory.
    void Read(std::size_t index, TConfigRow& row) const
    {
        if (index + Ahead < stored_.size())
            __builtin_prefetch(stored_[index + Ahead].Record);
        Read(stored_[index], row);
    }
    void Read(const TStored& stored, TConfigRow& row) const;
    TIterator begin() const { return {*this, 0}; }
    TIterator end() const { return {*this, stored_.size()}; }

    // Keeps a row's bytes in `kept` and adds it at the end.
    void Add(TKeptBytes& kept, std::string_view address, std::span<const TConfigCell> cells);
    std::string_view AddressOf(const TStored& stored) const;
    // With lines kept: the row's key, and its line in the last file, 0 when
    // that file lacks it.
    static std::uint64_t KeyOf(const TStored& stored);
    static std::size_t LastLineOf(std::uint64_t key)
    {
        return (key & Elsewhere) != 0 ? 0 : static_cast<std::size_t>(key);
    }
    std::size_t LastLine(std::size_t index) const { return LastLineOf(KeyOf(stored_[index])); }
    std::deque<TStored>& Stored() { return stored_; }
    const std::deque<TStored>& Stored() const { return stored_; }

private:
    static constexpr std::size_t Ahead = 16;

    std::size_t files_;
    bool lines_;
    std::deque<TStored> stored_;
};

// Puts rows in --diff's and --table's order: by address (byte order), then
// by occurrence. Without lines, an address's rows must come in the order of
// its occurrences, as a comparison makes them. They are split by their
// addresses' bytes, a byte at a time, until a part has at most `whole` rows,
// which are then sorted together; tests make it small.
void OrderByAddress(TConfigRows& rows, std::size_t whole = std::size_t {1} << 18);

// Puts rows in the order a reader of the last file meets them: those with a
// place in it by their line there, then the others by their line in the
// first file that has them. Returns how many have a place. Rows with lines
// only; split and sorted as OrderByAddress does.
std::size_t OrderByLastFile(TConfigRows& rows, std::size_t whole = std::size_t {1} << 18);

// Bytes made readable in a terminal: backslash, TAB and LF as \\, \t and
// \n; other bytes below 0x20, and 0x7F, as \xHH; bytes from 0x80 as the
// Windows-1252 character in UTF-8, its five undefined bytes as \xHH.
void AppendEscaped(std::string& out, std::string_view bytes);

// A file's name, text in UTF-8, made readable as AppendEscaped makes bytes,
// save that its characters stay as they are: only bytes that are not UTF-8
// show as \xHH.
void AppendEscapedName(std::string& out, std::string_view utf8);

// A row of two files as --diff writes it, fields separated by TAB, ended by
// LF:  ~ ADDRESS OLD NEW,  - ADDRESS OLD,  + ADDRESS NEW.
void AppendDifferenceLine(std::string& out, const TConfigRow& row);

// A row as --table writes it: the address, then each file's data, fields
// separated by TAB, ended by LF; \N for a file that has no such entry, which
// no escaped bytes can be.
void AppendTableLine(std::string& out, const TConfigRow& row);

// How a comparison is made; each field's default is the window's.
struct TComparisonOptions {
    enum class TOrder {
        // As a window shows them: those with a place in the last (shown)
        // file first, by line, then the others (OrderByLastFile).
        ByLastFile,
        ByAddress, // OrderByAddress's, as --diff and --table write them
    };
    enum class TRows {
        Differing, // those on which the files do not all agree
        All,
    };
    // Sized to stay in a core's cache between its reading and its parsing.
    static constexpr std::size_t DefaultBlock = std::size_t {1} << 20;

    TOrder Order = TOrder::ByLastFile;
    TRows Rows = TRows::Differing;
    // Whether every cell's line is kept (see TConfigRows), which the
    // window's order needs and has whatever is asked.
    bool Lines = true;
    // More than two files are read each on a thread of its own and walked
    // in this many parts of their addresses, each on a thread of its own: 0
    // for as many as the machine's cores make worth it (TEntryBatches::Apart
    // and Parts); tests ask for some.
    std::size_t Parts = 0;
    // The bytes a file is read by at a time.
    std::size_t Block = DefaultBlock;
};

// The rows on which several files' entries differ, or all their rows. The
// files are walked side by side: entries that line up as they come (the
// usual case of versions of one configuration) are compared at once, and
// only those still waiting for the others' are kept aside. The files are
// read as they are compared, a block at a time, and only the rows' bytes
// are kept: a comparison never holds a whole file. A read that fails throws
// TConfigReadError. `more`, when given, is asked now and then and may stop
// the work: what is found is then a part only.
class TConfigComparison {
public:
    using TOrder = TComparisonOptions::TOrder;
    using TRows = TComparisonOptions::TRows;
    static constexpr std::size_t DefaultBlock = TComparisonOptions::DefaultBlock;
    // The most files whose rows keep their lines: a row's key holds the
    // first file that has its entry in 15 bits. More throw std::length_error.
    static constexpr std::size_t MostWithLines = std::size_t {1} << 15;

    // One file or more, read as they are compared.
    explicit TConfigComparison(std::span<TByteSource* const> sources, const TComparisonOptions& options = {},
        const std::function<bool()>& more = {});
    // An old file and a new one: a reference and the shown file.
    TConfigComparison(TByteSource& oldSource, TByteSource& newSource, const TComparisonOptions& options = {},
        const std::function<bool()>& more = {});

    const TConfigRows& Rows() const { return rows_; }
    std::size_t Files() const { return rows_.Files(); }
    // In the window's order (TOrder::ByLastFile): how many of the rows, from
    // the first, have a place in the last file; the row at a line of the
    // last file, none when it has none; the index of the first placed row
    // after (`down`) or before a line of the last file, none past the last
    // or the first.
    std::size_t Placed() const { return placed_; }
    std::optional<TConfigRow> At(std::size_t line) const;
    std::optional<std::size_t> Next(std::size_t line, bool down) const;

private:
    TKeptBytes bytes_; // what the rows' views show
    TConfigRows rows_;
    std::size_t placed_ = 0;
};

// Opens a file as the listing would read it (a regular file only); null,
// with the reason in `reason`, when it cannot. Unlike the listing, which
// shows a file it cannot open as empty, says so: a comparison must never
// take a file it could not read for one without entries.
std::unique_ptr<TByteSource> OpenConfigFile(const std::filesystem::path& fileName, std::string& reason);

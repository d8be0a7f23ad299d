#pragma once

#include "ConfigRows.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A comparison's rows written in one format: what comes before them, then a
// line a row, appended to text that the caller writes out as it likes (a
// mebibyte at a time to standard output, whole to the clipboard). Adding a
// format is adding a writer.
class TRowWriter {
public:
    virtual ~TRowWriter() = default;
    // Nothing unless the format names its columns.
    virtual void AppendHeader(std::string& out) const { (void)out; }
    virtual void AppendRow(std::string& out, const TConfigRow& row) const = 0;
};

// --diff's, of two files: no header; a row as AppendDifferenceLine writes it,
// or with `colour` as git colours a difference on a terminal: a removed
// line red, an added one green, a changed one's old data red and its new
// data green.
class TDifferenceWriter final : public TRowWriter {
public:
    explicit TDifferenceWriter(bool colour = false) : colour_(colour) { }
    void AppendRow(std::string& out, const TConfigRow& row) const override;

private:
    bool colour_;
};

// --text's, of one file: no header; an entry a line, ADDRESS TAB DATA,
// escaped as --diff's.
class TTextWriter final : public TRowWriter {
public:
    void AppendRow(std::string& out, const TConfigRow& row) const override;
};

// JSON Lines, for scripts, of --diff, --table and --text alike: UTF-8, a
// JSON value a line. The first names the format, its version, what was
// asked and the files:
//   {"format":"cfgview","version":1,"output":"diff","files":["old.cfg","new.cfg"]}
// then an object a row, with bytes as AppendJsonBytes writes them and null
// for a file that has no such entry:
//   diff:  {"change":"changed","address":"12","old":"3F","new":"40"}
//          ("removed": "new" is null; "added": "old" is null)
//   table: {"address":"12","data":["3F",null,"40"]}
//   text:  {"address":"12","data":"3F"}
class TJsonLinesWriter final : public TRowWriter {
public:
    enum class TOutput { Diff, Table, Text };
    static constexpr int Version = 1;

    // The files' names as the system gave them, UTF-8 where they are text.
    TJsonLinesWriter(TOutput output, std::vector<std::string> names)
        : output_(output), names_(std::move(names))
    {
    }
    void AppendHeader(std::string& out) const override;
    void AppendRow(std::string& out, const TConfigRow& row) const override;

private:
    TOutput output_;
    std::vector<std::string> names_;
};

// --table's, of any number of files: a header line, "adresse" then each
// file's name (AppendEscapedName), then a row as AppendTableLine writes it.
class TTableWriter final : public TRowWriter {
public:
    // The files' names as the system gave them, UTF-8 where they are text.
    explicit TTableWriter(std::vector<std::string> names) : names_(std::move(names)) { }
    void AppendHeader(std::string& out) const override;
    void AppendRow(std::string& out, const TConfigRow& row) const override;

private:
    std::vector<std::string> names_;
};

// The comparison window's copy of rows (Ctrl+C), tab-separated text in
// UTF-8 that spreadsheets and CSV readers take: the header's titles, then
// for each row the line in the shown (last) file, empty where it has none,
// the address, the shown file's data and each reference's. Bytes become
// text through `shown`, as the window shows them. A file's cell without the
// entry is the word absente unquoted; a value that holds a TAB, a line end
// or a quote, or that reads absente, goes between quotes, its quotes
// doubled, so that a reader told NULL 'absente' tells the two apart.
class TCopyWriter final : public TRowWriter {
public:
    using TShown = std::function<void(std::string& out, std::string_view bytes)>;
    // The word of an absent entry.
    static constexpr std::string_view Absent = "absente";

    TCopyWriter(std::vector<std::string> titles, TShown shown)
        : titles_(std::move(titles)), shown_(std::move(shown))
    {
    }
    void AppendHeader(std::string& out) const override;
    void AppendRow(std::string& out, const TConfigRow& row) const override;

private:
    void AppendField(std::string& out, std::string_view text, bool absentQuoted) const;

    std::vector<std::string> titles_;
    TShown shown_;
    mutable std::string text_; // a cell's shown text, reused
};

// A row of two files as --diff writes it, fields separated by TAB, ended by
// LF:  ~ ADDRESS OLD NEW,  - ADDRESS OLD,  + ADDRESS NEW.
void AppendDifferenceLine(std::string& out, const TConfigRow& row);

// A row as --table writes it: the address, then each file's data, fields
// separated by TAB, ended by LF; \N for a file that has no such entry, which
// no escaped bytes can be.
void AppendTableLine(std::string& out, const TConfigRow& row);

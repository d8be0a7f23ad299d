/*
 * Turns comparison rows into text lines for a difference, a table, a plain listing, JSON Lines and
 * a tab-separated copy. The writers append to the caller's string and leave what it already holds;
 * a header, where the format has one, must be appended before the rows. The plain difference,
 * table and text lines compute an upper bound on their length first, then fill the space through a
 * raw pointer. The others append piece by piece.
 */
#include "RowWriters.h"

#include "Escaping.h"

#include <string>

// Needs two cells, old then new. An absent side loses its tab as well as its data, so a removed
// entry 12 with data 3F gives three fields: -, 12, 3F.
void AppendDifferenceLine(std::string& out, const TConfigRow& row)
{
    const TConfigCell& before = row.Cells[0];
    const TConfigCell& after = row.Cells[1];
    // The 5 covers the sign, three tabs and the LF of a changed row. It must grow with any byte
    // added below, since the lambda writes without checking for room.
    const std::size_t most = (row.Address.size() + before.Data.size() + after.Data.size()) * MostEscaped + 5;
    AppendPut(out, most, [&](char* at) {
        *at++ = !before.Present() ? '+' : !after.Present() ? '-' : '~';
        *at++ = '\t';
        at = PutEscaped(at, row.Address);
        for (const TConfigCell* cell : {&before, &after}) {
            if (cell->Present()) {
                *at++ = '\t';
                at = PutEscaped(at, cell->Data);
            }
        }
        *at++ = '\n';
        return at;
    });
}

void AppendTableLine(std::string& out, const TConfigRow& row)
{
    // A tab and \N at most for each cell that has no data.
    std::size_t most = row.Address.size() * MostEscaped + 1;
    for (const TConfigCell& cell : row.Cells)
        most += 3 + cell.Data.size() * MostEscaped;
    AppendPut(out, most, [&](char* at) {
        at = PutEscaped(at, row.Address);
        for (const TConfigCell& cell : row.Cells) {
            *at++ = '\t';
            if (cell.Present()) {
                at = PutEscaped(at, cell.Data);
            } else {
                *at++ = '\\';
                *at++ = 'N';
            }
        }
        *at++ = '\n';
        return at;
    });
}

void TDifferenceWriter::AppendRow(std::string& out, const TConfigRow& row) const
{
    if (!colour_) {
        AppendDifferenceLine(out, row);
        return;
    }
    // git's colours: old red, new green, each ended where it ends.
    constexpr std::string_view Red = "\x1b[31m";
    constexpr std::string_view Green = "\x1b[32m";
    constexpr std::string_view Plain = "\x1b[m";
    const TConfigCell& before = row.Cells[0];
    const TConfigCell& after = row.Cells[1];
    if (!before.Present() || !after.Present()) {
        // The whole line, its LF after the colour's end.
        out += before.Present() ? Red : Green;
        AppendDifferenceLine(out, row);
        // AppendDifferenceLine ends its line with LF, so this removes exactly that byte.
        out.pop_back();
        out += Plain;
        out += '\n';
        return;
    }
    // Repeats the field order of AppendDifferenceLine by hand, with colour around the data only; a
    // change to one layout must be made in both.
    out += "~\t";
    AppendEscaped(out, row.Address);
    out += '\t';
    out += Red;
    AppendEscaped(out, before.Data);
    out += Plain;
    out += '\t';
    out += Green;
    AppendEscaped(out, after.Data);
    out += Plain;
    out += '\n';
}

void TTextWriter::AppendRow(std::string& out, const TConfigRow& row) const
{
    const TConfigCell& cell = row.Cells.front();
    // The 2 is for the tab and the LF.
    AppendPut(out, (row.Address.size() + cell.Data.size()) * MostEscaped + 2, [&](char* at) {
        at = PutEscaped(at, row.Address);
        *at++ = '\t';
        at = PutEscaped(at, cell.Data);
        *at++ = '\n';
        return at;
    });
}

void TJsonLinesWriter::AppendHeader(std::string& out) const
{
    out += "{\"format\":\"cfgview\",\"version\":";
    out += std::to_string(Version);
    out += ",\"output\":\"";
    out += output_ == TOutput::Diff ? "diff" : output_ == TOutput::Table ? "table" : "text";
    out += "\",\"files\":[";
    for (std::size_t file = 0; file < names_.size(); ++file) {
        if (file > 0)
            out += ',';
        AppendJsonName(out, names_[file]);
    }
    out += "]}\n";
}

void TJsonLinesWriter::AppendRow(std::string& out, const TConfigRow& row) const
{
    const auto data = [&](const TConfigCell& cell) {
        if (cell.Present())
            AppendJsonBytes(out, cell.Data);
        else
            out += "null";
    };
    // A difference names its two cells and closes its own object, hence the early return.
    if (output_ == TOutput::Diff) {
        const TConfigCell& before = row.Cells[0];
        const TConfigCell& after = row.Cells[1];
        out += "{\"change\":\"";
        out += !before.Present() ? "added" : !after.Present() ? "removed" : "changed";
        out += "\",\"address\":";
        AppendJsonBytes(out, row.Address);
        out += ",\"old\":";
        data(before);
        out += ",\"new\":";
        data(after);
        out += "}\n";
        return;
    }
    out += "{\"address\":";
    AppendJsonBytes(out, row.Address);
    out += ",\"data\":";
    if (output_ == TOutput::Text) {
        data(row.Cells.front());
    } else {
        // An array even when there is one file, its positions matching the names in the header.
        out += '[';
        for (std::size_t file = 0; file < row.Cells.size(); ++file) {
            if (file > 0)
                out += ',';
            data(row.Cells[file]);
        }
        out += ']';
    }
    out += "}\n";
}

void TTableWriter::AppendHeader(std::string& out) const
{
    out += "adresse";
    for (const std::string& name : names_) {
        out += '\t';
        AppendEscapedName(out, name);
    }
    out += '\n';
}

void TTableWriter::AppendRow(std::string& out, const TConfigRow& row) const
{
    AppendTableLine(out, row);
}

void TCopyWriter::AppendField(std::string& out, std::string_view text, bool absentQuoted) const
{
    // A value a"b becomes "a""b". The absent word is quoted only on request: titles pass false, as
    // no title stands for a missing entry.
    if (text.find_first_of("\t\n\r\"") == std::string_view::npos && !(absentQuoted && text == Absent)) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void TCopyWriter::AppendHeader(std::string& out) const
{
    for (std::size_t column = 0; column < titles_.size(); ++column) {
        if (column > 0)
            out += '\t';
        AppendField(out, titles_[column], false);
    }
    out += '\n';
}

void TCopyWriter::AppendRow(std::string& out, const TConfigRow& row) const
{
    const TConfigCell& here = row.Cells.back();
    // Without a line the column stays empty, but the tab that value() puts first still follows, so
    // later columns keep their places.
    if (here.Present())
        out += std::to_string(here.Line);
    // Shares text_ between calls, so one writer must not serve two threads at once.
    const auto value = [&](std::string_view bytes) {
        text_.clear();
        shown_(text_, bytes);
        out += '\t';
        AppendField(out, text_, true);
    };
    const auto cell = [&](const TConfigCell& file) {
        if (file.Present()) {
            value(file.Data);
        } else {
            // Bypasses AppendField, which would quote the word.
            out += '\t';
            out += Absent;
        }
    };
    value(row.Address);
    cell(here);
    // The last file is already written: three files come out as 2, 0, 1, an order the titles must
    // match.
    for (std::size_t file = 0; file + 1 < row.Cells.size(); ++file)
        cell(row.Cells[file]);
    out += '\n';
}

#include "RowWriters.h"

#include "Escaping.h"

#include <string>

void AppendDifferenceLine(std::string& out, const TConfigRow& row)
{
    const TConfigCell& before = row.Cells[0];
    const TConfigCell& after = row.Cells[1];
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
    AppendDifferenceLine(out, row);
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
    if (here.Present())
        out += std::to_string(here.Line);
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
            out += '\t';
            out += Absent;
        }
    };
    value(row.Address);
    cell(here);
    for (std::size_t file = 0; file + 1 < row.Cells.size(); ++file)
        cell(row.Cells[file]);
    out += '\n';
}

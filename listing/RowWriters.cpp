#include "RowWriters.h"

#include "Escaping.h"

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

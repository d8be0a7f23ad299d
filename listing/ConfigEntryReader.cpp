/*
 * Splits and numbers lines one at a time, and finds entries by stepping over the rest.
 */
#include "ConfigEntryReader.h"

#include "LineReader.h"

bool TConfigEntryReader::NextLine(TConfigLine& line)
{
    if (lines_.AtEnd())
        return false;
    const std::string_view text = lines_.NextLineView();
    const auto [address, data] = SplitEntry(text);
    // Counted before any line is skipped: an entry right after an empty first line gets number 2.
    line = {text, address, data, ++number_, text == EndMarker};
    return true;
}

bool TConfigEntryReader::NextEntry(TConfigEntry& entry)
{
    TConfigLine line;
    while (NextLine(line)) {
        if (line.IsEntry()) {
            entry = {line.Address, line.Data, line.Number};
            return true;
        }
    }
    return false;
}

#include "ConfigListing.h"

#include "LineReader.h"

#include <string>

namespace {
constexpr char Separator = ' ';

// Past this the buffer is let go, so one huge line does not pin its memory
// for the rest of the program.
constexpr std::size_t KeptEntryCapacity = 64 * 1024;

// One buffer per thread, reused, so that a prefixed entry costs no
// allocation per line.
void AddPrefixed(TLineList& list, std::string_view prefix, std::string_view text)
{
    thread_local std::string entry;
    entry.assign(prefix).append(text);
    list.Add(entry);
    if (entry.capacity() > KeptEntryCapacity)
        std::string().swap(entry);
}
} // namespace

void TConfigListing::AddLine(std::string_view line)
{
    // The marker does not stop the pass: lines after it are listed.
    if (line == EndMarker)
        return;
    RawLines.Add(line);

    std::string_view address = line;
    std::string_view data = line;
    if (const auto space = line.find(Separator); space != std::string_view::npos) {
        address = line.substr(0, space);
        data = line.substr(space + 1);
    }
    if (address.empty())
        return;
    AddPrefixed(AddressLines, AddressPrefix, address);
    AddPrefixed(DataLines, DataPrefix, data);
}

void TConfigListing::ListFile(const std::filesystem::path& fileName)
{
    TLineReader reader;
    reader.OpenRead(fileName);
    ListLines(reader);
    reader.CloseRead();
}

void TConfigListing::ListLines(TLineReader& reader)
{
    std::string line;
    while (!reader.AtEnd()) {
        reader.NextLine(line);
        AddLine(line);
    }
}

#include "ConfigListing.h"

#include "LineReader.h"
#include "ListingLinks.h"

#include <cstring>
#include <string>

namespace {
// A prefix followed by one line's part. Reused from line to line, so that a
// prefixed entry costs neither an allocation nor a copy of the prefix.
class TPrefixedEntry {
public:
    explicit TPrefixedEntry(std::string_view prefix) : text_(prefix), prefixSize_(prefix.size()) { }

    std::string_view With(std::string_view part)
    {
        // The buffer only grows; what lies past this entry is left over from
        // a longer one and is not part of the view.
        const std::size_t size = prefixSize_ + part.size();
        if (text_.size() < size)
            text_.resize(size);
        std::memcpy(text_.data() + prefixSize_, part.data(), part.size());
        return {text_.data(), size};
    }

private:
    std::string text_;
    std::size_t prefixSize_;
};

struct TEntries {
    TPrefixedEntry Address {AddressPrefix};
    TPrefixedEntry Data {DataPrefix};
};

void AddLineTo(TConfigListing& listing, const TConfigLine& line, TEntries& entries)
{
    // The marker does not stop the pass: lines after it are listed.
    if (line.Marker) {
        if (listing.Links != nullptr)
            listing.Links->AddMarker();
        return;
    }
    listing.RawLines.Add(line.Text);
    if (listing.Links != nullptr)
        listing.Links->AddLine(line.Text, line.Address, line.Data);
    if (!line.IsEntry())
        return;
    listing.AddressLines.Add(entries.Address.With(line.Address));
    listing.DataLines.Add(entries.Data.With(line.Data));
}
} // namespace

void TConfigListing::AddLine(std::string_view line)
{
    TEntries entries;
    const auto [address, data] = SplitEntry(line);
    AddLineTo(*this, {line, address, data, 0, line == EndMarker}, entries);
}

void TConfigListing::ListFile(const std::filesystem::path& fileName, TReadProgress* progress)
{
    TLineReader reader;
    reader.SetProgress(progress);
    reader.OpenRead(fileName);
    ListLines(reader);
    reader.CloseRead();
}

void TConfigListing::ListLines(TLineReader& reader)
{
    TEntries entries;
    TConfigEntryReader lines(reader);
    TConfigLine line;
    while (lines.NextLine(line))
        AddLineTo(*this, line, entries);
}

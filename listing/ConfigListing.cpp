#include "ConfigListing.h"

#include "LineReader.h"
#include "ListingLinks.h"

#include <cstring>
#include <string>

namespace {
constexpr char Separator = ' ';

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

void AddLineTo(TConfigListing& listing, std::string_view line, TEntries& entries)
{
    // The marker does not stop the pass: lines after it are listed.
    if (line == EndMarker) {
        if (listing.Links != nullptr)
            listing.Links->AddMarker();
        return;
    }
    listing.RawLines.Add(line);

    std::string_view address = line;
    std::string_view data = line;
    if (const auto space = line.find(Separator); space != std::string_view::npos) {
        address = line.substr(0, space);
        data = line.substr(space + 1);
    }
    if (listing.Links != nullptr)
        listing.Links->AddLine(line, address, data);
    if (address.empty())
        return;
    listing.AddressLines.Add(entries.Address.With(address));
    listing.DataLines.Add(entries.Data.With(data));
}
} // namespace

void TConfigListing::AddLine(std::string_view line)
{
    TEntries entries;
    AddLineTo(*this, line, entries);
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
    while (!reader.AtEnd())
        AddLineTo(*this, reader.NextLineView(), entries);
}

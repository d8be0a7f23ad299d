#pragma once

#include "ConfigListing.h"
#include "LineReader.h"
#include "ListingLinks.h"
#include "ReferenceModel.h"

#include <filesystem>
#include <string>
#include <vector>

class TVectorList final : public TLineList {
public:
    void Add(std::string_view line) override { Lines.emplace_back(line); }
    std::vector<std::string> Lines;
};

// Three vector lists and the listing that fills them. The listing refers to
// the lists, so this cannot be copied.
struct TVectorListing {
    TVectorListing() = default;
    TVectorListing(const TVectorListing&) = delete;
    TVectorListing& operator=(const TVectorListing&) = delete;

    TVectorList Raw;
    TVectorList Address;
    TVectorList Data;
    TListingLinks Links;
    TConfigListing Listing {Raw, Address, Data, &Links};

    ReferenceModel::TLists Lists() const { return {Raw.Lines, Address.Lines, Data.Lines}; }
};

// Reads the way the listing does: NextLine while not AtEnd.
inline std::vector<std::string> ReadAll(TLineReader& reader)
{
    std::vector<std::string> lines;
    while (!reader.AtEnd())
        lines.push_back(reader.NextLine());
    return lines;
}

// Every line of a file, read the same way.
inline std::vector<std::string> ReadFileLines(const std::filesystem::path& file)
{
    TLineReader reader;
    reader.OpenRead(file);
    auto lines = ReadAll(reader);
    reader.CloseRead();
    return lines;
}

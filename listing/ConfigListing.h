#pragma once

#include "ConfigEntryReader.h"
#include "LineList.h"

#include <filesystem>
#include <string_view>

class TLineReader;
class TListingLinks;
class TReadProgress;

inline constexpr std::string_view AddressPrefix = "adresse = ";
inline constexpr std::string_view DataPrefix = "data = ";

// Splits each line of a configuration file at its first space into an
// address and a data part. AddressLines and DataLines always grow together;
// RawLines gets every line but the end marker, empty lines included.
struct TConfigListing {
    TLineList& RawLines;
    TLineList& AddressLines;
    TLineList& DataLines;
    // When given, learns how the lists' entries line up.
    TListingLinks* Links = nullptr;

    void AddLine(std::string_view line);
    // One pass over the file. The lists are not emptied first, and a file
    // that cannot be read adds only what was read before the failure.
    // `progress`, when given, hears how far the reading is and may stop it,
    // which ends the listing as a failure at that point would.
    void ListFile(const std::filesystem::path& fileName, TReadProgress* progress = nullptr);
    // The same pass over a reader the caller has opened; it is left at its end.
    void ListLines(TLineReader& reader);
};

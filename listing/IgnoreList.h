#pragma once

#include <string>
#include <string_view>
#include <vector>

// Addresses that a comparison leaves out, as --ignore names them: addresses
// and ranges FROM-TO separated by commas, all hexadecimal. An address is
// left out when it is one of those named, its hex digits without regard to
// case, or when it reads as a hexadecimal number within a range, both ends
// included (0-FF holds 7, 07, 00FF and ff).
class TIgnoreList {
public:
    // Adds a list; false, saying what is wrong with it in `error`, when it
    // is not one, and then nothing of it is added.
    bool Add(std::string_view list, std::string& error);
    bool empty() const { return named_.empty() && ranges_.empty(); }
    bool Ignores(std::string_view address) const;
    // The lists as they were given, comma-separated.
    const std::string& Text() const { return text_; }

private:
    struct TRange {
        std::string From; // upper case, without leading zeros
        std::string To;
    };
    std::vector<std::string> named_; // upper case
    std::vector<TRange> ranges_;
    std::string text_;
};

#include "IgnoreList.h"

#include <algorithm>

namespace {
bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool AllHex(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), IsHex);
}

// 'ITEM' followed by `said`; built a piece at a time, where GCC 12 sees a
// false overlap in a sum of strings.
std::string Quoted(std::string_view item, std::string_view said)
{
    std::string text = "'";
    text += item;
    text += "'";
    text += said;
    return text;
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// A hexadecimal number as digits that compare as the numbers do: upper
// case, no leading zeros (0 as "0").
std::string Number(std::string_view hex)
{
    const std::size_t first = std::min(hex.find_first_not_of('0'), hex.size() - 1);
    return Upper(hex.substr(first));
}

// a < b, both as Number makes them.
bool Less(const std::string& a, const std::string& b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}
} // namespace

bool TIgnoreList::Add(std::string_view list, std::string& error)
{
    std::vector<std::string> named;
    std::vector<TRange> ranges;
    for (std::size_t at = 0;;) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string_view item = list.substr(at, comma - at);
        const std::size_t dash = item.find('-');
        if (dash == std::string_view::npos) {
            if (!AllHex(item)) {
                error = item.empty() ? "an empty address" : Quoted(item, " is not a hexadecimal address");
                return false;
            }
            named.push_back(Upper(item));
        } else {
            const std::string_view from = item.substr(0, dash);
            const std::string_view to = item.substr(dash + 1);
            if (!AllHex(from) || !AllHex(to)) {
                error = Quoted(item, " is not a range FROM-TO of hexadecimal addresses");
                return false;
            }
            TRange range {Number(from), Number(to)};
            if (Less(range.To, range.From)) {
                error = "the range " + Quoted(item, " ends before it starts");
                return false;
            }
            ranges.push_back(std::move(range));
        }
        if (comma == list.size())
            break;
        at = comma + 1;
    }
    named_.insert(named_.end(), named.begin(), named.end());
    ranges_.insert(ranges_.end(), ranges.begin(), ranges.end());
    if (!text_.empty())
        text_ += ',';
    text_ += list;
    return true;
}

bool TIgnoreList::Ignores(std::string_view address) const
{
    // Asked of every row that a comparison keeps: compared in place.
    if (!AllHex(address))
        return false;
    const auto upper = [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; };
    const auto same = [&](std::string_view a, const std::string& b) {
        return a.size() == b.size() &&
            std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == y; });
    };
    // -1, 0 or 1 as the number of `a` (leading zeros gone) is less than,
    // equal to or more than `b`'s.
    const auto compare = [&](std::string_view a, const std::string& b) {
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (upper(a[i]) != b[i])
                return upper(a[i]) < b[i] ? -1 : 1;
        }
        return 0;
    };
    if (std::any_of(
            named_.begin(), named_.end(), [&](const std::string& name) { return same(address, name); }))
        return true;
    const std::string_view number =
        address.substr(std::min(address.find_first_not_of('0'), address.size() - 1));
    return std::any_of(ranges_.begin(), ranges_.end(), [&](const TRange& range) {
        return compare(number, range.From) >= 0 && compare(number, range.To) <= 0;
    });
}

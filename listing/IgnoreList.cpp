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

char UpperDigit(char c)
{
    return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), UpperDigit);
    return upper;
}

// A hexadecimal number's digits without its leading zeros (0 as "0"), which
// then compare as the numbers do.
std::string_view WithoutLeadingZeros(std::string_view hex)
{
    return hex.substr(std::min(hex.find_first_not_of('0'), hex.size() - 1));
}

// -1, 0 or 1 as the number `a` is less than, equal to or more than `b`, both
// without leading zeros, their digits of either case; compared in place,
// since every row a comparison keeps is asked.
int CompareNumbers(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = UpperDigit(a[i]);
        const char y = UpperDigit(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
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
            TRange range {Upper(WithoutLeadingZeros(from)), Upper(WithoutLeadingZeros(to))};
            if (CompareNumbers(range.To, range.From) < 0) {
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
    if (!AllHex(address))
        return false;
    const auto named = [&](const std::string& name) {
        return address.size() == name.size() && CompareNumbers(address, name) == 0;
    };
    if (std::any_of(named_.begin(), named_.end(), named))
        return true;
    const std::string_view number = WithoutLeadingZeros(address);
    return std::any_of(ranges_.begin(), ranges_.end(), [&](const TRange& range) {
        return CompareNumbers(number, range.From) >= 0 && CompareNumbers(number, range.To) <= 0;
    });
}

#include "MemoLines.h"

#include "Memo.h"

namespace {
// Past this much gathered text an update hands it to the box, which bounds
// the copy a load holds when nobody hands it over sooner.
constexpr std::size_t FlushSize = 4 * 1024 * 1024;
} // namespace

void TMemoLines::Clear()
{
    pending_.clear();
    pending_.shrink_to_fit();
    memo_.ClearAll();
    if (updates_ == 0)
        memo_.AnnounceText();
}

void TMemoLines::Add(std::string_view line)
{
    // Gathered as they are: the code page and the widths are dealt with a
    // chunk at a time, which costs far less than a line at a time.
    pending_.append(line);
    pending_.push_back('\n');
    if (updates_ == 0) {
        Flush();
        pending_.shrink_to_fit();
        memo_.AnnounceText();
    } else if (pending_.size() >= FlushSize) {
        Flush();
    }
}

void TMemoLines::BeginUpdate()
{
    ++updates_;
}

void TMemoLines::EndUpdate()
{
    if (updates_ == 0 || --updates_ > 0)
        return;
    Flush();
    pending_.shrink_to_fit();
    memo_.AnnounceText();
}

void TMemoLines::Flush(double share)
{
    if (pending_.empty())
        return;
    memo_.AppendLines(pending_, share);
    pending_.clear();
}

#include "MemoLines.h"

#include "AnsiCodec.h"
#include "Memo.h"

#include <algorithm>

namespace {
// Past this much pending text a load hands a chunk to the box, which bounds
// the extra copy a load holds.
constexpr std::size_t FlushSize = 32 * 1024 * 1024;
} // namespace

void TMemoLines::Clear()
{
    pending_.clear();
    pending_.shrink_to_fit();
    pendingWidest_ = 0;
    memo_.ClearAll();
}

void TMemoLines::Add(std::string_view line)
{
    TAnsiCodec::Instance().AppendUtf8(pending_, line);
    pending_.push_back('\n');
    pendingWidest_ = std::max(pendingWidest_, memo_.LineWidth(line));
    if (updates_ == 0 || pending_.size() >= FlushSize)
        Flush();
}

void TMemoLines::BeginUpdate()
{
    ++updates_;
}

void TMemoLines::EndUpdate()
{
    if (updates_ > 0 && --updates_ == 0)
        Flush();
}

void TMemoLines::Flush()
{
    if (pending_.empty())
        return;
    memo_.AppendUtf8(pending_, pendingWidest_);
    pending_.clear();
    pendingWidest_ = 0;
    if (updates_ == 0)
        pending_.shrink_to_fit();
}

#include "tasks/SearchTask.h"

#include <algorithm>

namespace {
// A search goes through the box in pieces of this size, so that a long one
// can show its progress and be stopped.
constexpr std::intptr_t Piece = 4 * 1024 * 1024;

// The UTF-8 bytes that UTF-16 text takes.
std::size_t Utf8Length(QStringView text)
{
    std::size_t bytes = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        if (QChar::isHighSurrogate(unit) && at + 1 < text.size() &&
            QChar::isLowSurrogate(text[at + 1].unicode())) {
            bytes += 4;
            ++at;
        } else {
            bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        }
    }
    return bytes;
}
} // namespace

TSearchTask::TSearchTask(QWidget& window, TLongTaskTiming timing, TMemo& memo, const TSearch& search)
    : TLongTask(window, std::move(timing)),
      memo_(memo),
      search_(search),
      from_(static_cast<std::intptr_t>(search.Down ? memo.SelectionEnd() : memo.SelectionStart())),
      next_(from_)
{
}

TLongTask::TStep TSearchTask::Step(TClock::time_point until)
{
    if (Stopped() || search_.Text.isEmpty())
        return TStep::Done;
    while (!SearchPiece()) {
        if (Now() >= until)
            return TStep::More;
    }
    return TStep::Done;
}

bool TSearchTask::SearchPiece()
{
    const Qt::CaseSensitivity sensitivity = search_.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString& text = search_.Text;
    // Nothing may change the box during a search, but should it have, the
    // search goes on within the text the box holds now.
    const auto length = static_cast<std::intptr_t>(memo_.Length());
    const std::intptr_t from = std::min(from_, length);
    next_ = std::min(next_, length);
    // Pieces overlap by more than the bytes of any match: a character takes
    // at most four of them for each UTF-16 unit of the text.
    const auto overlap = static_cast<std::intptr_t>(4 * text.size());
    // The editor (Scintilla 3.x in QScintilla 2.13) folds the case of ASCII
    // letters only; Qt folds all of them, so the search is made in the piece
    // as UTF-16.
    const auto searchIn = [&](std::intptr_t start, std::intptr_t end) -> std::optional<TMemo::TFound> {
        const std::string_view bytes =
            memo_.Range(static_cast<std::size_t>(start), static_cast<std::size_t>(end));
        const QString piece = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        const qsizetype at =
            search_.Down ? piece.indexOf(text, 0, sensitivity) : piece.lastIndexOf(text, -1, sensitivity);
        if (at < 0)
            return std::nullopt;
        const std::size_t first = static_cast<std::size_t>(start) + Utf8Length(QStringView(piece).left(at));
        return TMemo::TFound {first, first + Utf8Length(QStringView(piece).mid(at, text.size()))};
    };
    bool ended = false;
    std::intptr_t next = 0;
    if (search_.Down) {
        const std::intptr_t start = next_;
        next = memo_.CharacterStart(std::min(length, start + Piece));
        if (start < length)
            found_ = searchIn(start, memo_.CharacterStart(std::min(length, next + overlap)));
        ended = found_ || next <= start;
    } else {
        const std::intptr_t end = next_;
        next = memo_.CharacterStart(std::max<std::intptr_t>(0, end - Piece));
        if (end > 0)
            found_ = searchIn(next, memo_.CharacterStart(std::min(from, end + overlap)));
        ended = found_ || next >= end;
    }
    next_ = next;
    return ended;
}

double TSearchTask::DoneShare() const
{
    const auto length = static_cast<double>(memo_.Length());
    const auto from = static_cast<double>(from_);
    const auto next = static_cast<double>(next_);
    if (search_.Down)
        return length > from ? std::clamp((next - from) / (length - from), 0.0, 1.0) : 1.0;
    return from > 0 ? std::clamp((from - next) / from, 0.0, 1.0) : 1.0;
}

QString TSearchTask::Label() const
{
    return QStringLiteral("Recherche de « %1 »").arg(search_.Text);
}

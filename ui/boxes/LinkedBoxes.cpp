#include "boxes/LinkedBoxes.h"

#include "ConfigListing.h"
#include "boxes/Memo.h"
#include "platform/Application.h"

#include <QByteArray>

#include <algorithm>
#include <string_view>

namespace {
TListingLinks::TList ListOf(std::size_t index)
{
    // A box's index doubles as its list's number, so the constructor's array must follow the order
    // of TListingLinks::TList.
    return static_cast<TListingLinks::TList>(index);
}
} // namespace

TLinkedBoxes::TLinkedBoxes(QObject* parent, const std::array<TMemo*, 3>& boxes)
    : QObject(parent), boxes_(boxes)
{
    for (TMemo* box : boxes_) {
        connect(box, &TMemo::CaretMoved, this, [this, box] { Guarded([&] { Follow(box); }); });
        connect(box, &TMemo::FocusEntered, this, [this, box] { Guarded([&] { Follow(box); }); });
        connect(box, &TMemo::TextTyped, this, [this, box] { Guarded([&] { StopLinking(box); }); });
    }
}

void TLinkedBoxes::BeginLoad()
{
    // While this is set, Follow and StopLinking return at once, so caret and typing signals sent
    // as the boxes fill have no effect.
    loading_ = true;
    links_.Clear();
    linked_.fill(false);
    typed_ = false;
    for (TMemo* box : boxes_)
        box->ClearMark();
}

void TLinkedBoxes::EndLoad()
{
    loading_ = false;
    linked_.fill(true);
}

std::optional<std::size_t> TLinkedBoxes::IndexOf(const TMemo* box) const
{
    const auto found = std::find(boxes_.begin(), boxes_.end(), box);
    if (found == boxes_.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - boxes_.begin());
}

bool TLinkedBoxes::Linked(const TMemo* box) const
{
    const auto index = IndexOf(box);
    return index && linked_[*index];
}

void TLinkedBoxes::Follow(TMemo* box, bool move)
{
    const auto from = IndexOf(box);
    if (loading_ || !from)
        return;
    std::optional<std::size_t> entry;
    // Without an entry, as after typing in this box, the loop below clears the marks in all the
    // boxes.
    if (linked_[*from])
        entry = EntryUnderCaret(ListOf(*from), *box);
    for (std::size_t to = 0; to < boxes_.size(); ++to) {
        const auto partner =
            entry && linked_[to] ? links_.Partner(ListOf(*from), *entry, ListOf(to)) : std::nullopt;
        if (!partner) {
            boxes_[to]->ClearMark();
            continue;
        }
        const auto rows = links_.RowsOf(ListOf(to), *partner);
        boxes_[to]->MarkRows(rows.First, rows.Count);
        // A box left where it was shows a mark that it shows in part whole:
        // after a reload, the rows above may take another number of lines.
        if (!move)
            boxes_[to]->ShowRows(rows.First, rows.Count, true);
        // The box with the caret shows it already, and the user may have
        // scrolled it on purpose.
        if (to == *from || !move)
            continue;
        // Tab or a click into the box, and a screen reader, then find the
        // same entry there. A caret already in it keeps its place.
        const std::size_t caretRow = boxes_[to]->CaretRow();
        // With First 7 and Count 3, a caret on rows 7 to 9 stays and one on row 10 goes to row 7.
        if (caretRow < rows.First || caretRow >= rows.First + rows.Count)
            boxes_[to]->PutCaret(rows.First, rows.Count, 0);
        boxes_[to]->ShowRows(rows.First, rows.Count);
    }
}

std::optional<std::size_t> TLinkedBoxes::EntryUnderCaret(TListingLinks::TList list, const TMemo& box) const
{
    const std::size_t row = box.CaretRow();
    // The empty row after the last entry, where Ctrl+End or a click below
    // the text puts the caret, stands for that entry.
    const std::size_t entries = links_.Entries(list);
    // With 10 entries on 12 rows, a caret on row 12 gives entry 9.
    if (row >= links_.Rows(list) && entries > 0)
        return entries - 1;
    return links_.EntryAt(list, row);
}

void TLinkedBoxes::StopLinking(TMemo* box)
{
    const auto index = IndexOf(box);
    if (loading_ || !index)
        return;
    // Stays set for the boxes as a whole until BeginLoad, while linked_ drops this box alone.
    typed_ = true;
    if (!linked_[*index])
        return;
    linked_[*index] = false;
    box->ClearMark();
}

std::optional<std::size_t> TLinkedBoxes::FileLineAt(TMemo* box, std::size_t row) const
{
    const auto index = IndexOf(box);
    if (!index || !linked_[*index])
        return std::nullopt;
    const auto entry = links_.EntryAt(ListOf(*index), row);
    if (!entry)
        return std::nullopt;
    const auto raw = links_.Partner(ListOf(*index), *entry, TListingLinks::Raw);
    if (!raw)
        return std::nullopt;
    return links_.FileLineOf(*raw);
}

std::optional<TLinkedBoxes::TPlace> TLinkedBoxes::PlaceOf(TMemo* box) const
{
    const auto index = IndexOf(box);
    if (!index || !linked_[*index])
        return std::nullopt;
    const auto list = ListOf(*index);
    const std::size_t entries = links_.Entries(list);
    // The empty row after the last entry stands for the end.
    const auto entryAt = [&](std::size_t row) -> std::optional<std::size_t> {
        if (row >= links_.Rows(list))
            return entries > 0 ? std::optional<std::size_t>(entries - 1) : std::nullopt;
        return links_.EntryAt(list, row);
    };
    const auto top = entryAt(box->FirstShownRow());
    if (box->CaretRow() >= links_.Rows(list))
        return TPlace {entries, 0, top.value_or(0), true};
    const auto caret = links_.EntryAt(list, box->CaretRow());
    if (!caret || !top)
        return std::nullopt;
    const std::size_t start = box->RowStart(links_.RowsOf(list, *caret).First);
    return TPlace {*caret, box->CharactersBetween(start, box->CaretPosition()), *top};
}

void TLinkedBoxes::Restore(TMemo* box, const TPlace& place)
{
    const auto index = IndexOf(box);
    if (!index)
        return;
    const auto list = ListOf(*index);
    if (place.TopEntry < links_.Entries(list))
        box->ShowFromRow(links_.RowsOf(list, place.TopEntry).First);
    if (place.AtEnd) {
        // Scrolled as little as shows the end: the rows a file grew by.
        const std::size_t end = links_.Rows(list);
        box->PutCaret(end, 1, 0);
        box->ShowRows(end, 1);
        return;
    }
    if (place.CaretEntry < links_.Entries(list)) {
        const auto rows = links_.RowsOf(list, place.CaretEntry);
        box->PutCaret(rows.First, rows.Count, place.CaretColumn);
    }
}

// Returns the raw entry of the next match after the caret's entry in `from`, wrapping round once.
// Without a linked box or an entry there, the search starts at the top.
std::optional<std::size_t> TLinkedBoxes::FindAddress(const QString& address, TMemo* from) const
{
    using L = TListingLinks;
    if (!linked_[L::Address])
        throw TNotice(
            QStringLiteral("Les adresses ont été modifiées : rechargez le fichier (F5) pour y chercher."));
    const std::size_t entries = links_.Entries(L::Address);
    // An empty list must leave here, as the number of entries is a divisor below.
    if (entries == 0 || address.isEmpty())
        return std::nullopt;
    // Each address entry is the prefix and the address, which has no
    // space: the prefix is found only where an entry starts, and what
    // follows must end the entry.
    const QByteArray wanted =
        (QString::fromLatin1(AddressPrefix.data(), AddressPrefix.size()) + address + u'\n').toUtf8();
    const std::string_view needle(wanted.constData(), static_cast<std::size_t>(wanted.size()));
    const auto rowsOfAddress = static_cast<std::size_t>(address.count(u'\n')) + 1;
    const TMemo& box = *boxes_[L::Address];
    const std::string_view text = box.Text();

    std::size_t after = 0; // the first address entry to look at
    if (const auto index = IndexOf(from); index && linked_[*index]) {
        const auto list = ListOf(*index);
        if (const auto entry = EntryUnderCaret(list, *from)) {
            // When no address entry follows, the count equals entries, and 5 % 5 sends the search
            // back to entry 0.
            if (const auto raw = links_.Partner(list, *entry, L::Raw))
                after = links_.EntriesBefore(L::Address, *raw + 1) % entries;
        }
    }
    const std::size_t start = box.RowStart(links_.RowsOf(L::Address, after).First);
    const auto look = [&](std::size_t from, std::size_t to) -> std::optional<std::size_t> {
        for (std::size_t at = text.find(needle, from); at != std::string_view::npos && at < to;
             at = text.find(needle, at + 1)) {
            const auto entry = links_.EntryAt(L::Address, box.RowOf(at));
            // The needle's line break may match one inside a longer address: a search for A also
            // hits an entry holding A, a line break and B, but its two rows are not the one
            // wanted.
            if (entry && links_.RowsOf(L::Address, *entry).Count == rowsOfAddress)
                return links_.Partner(L::Address, *entry, L::Raw);
        }
        return std::nullopt;
    };
    if (auto found = look(start, text.size()))
        return found;
    // Takes only hits that begin before start, so with start at 0 it finds nothing.
    return look(0, start);
}

// Falls back to the raw box when `box` is not one of the three, was typed into or has no partner
// for the entry. The box returned is the one where the caret was put.
TMemo* TLinkedBoxes::GoTo(TMemo* box, std::size_t rawEntry)
{
    using L = TListingLinks;
    std::size_t index = IndexOf(box).value_or(L::Raw);
    std::optional<std::size_t> entry = links_.Partner(L::Raw, rawEntry, ListOf(index));
    if (!linked_[index] || !entry) {
        index = L::Raw;
        entry = rawEntry;
    }
    TMemo* target = boxes_[index];
    const auto rows = links_.RowsOf(ListOf(index), *entry);
    target->PutCaret(rows.First, rows.Count, 0);
    target->ShowRows(rows.First, rows.Count);
    // Follow reads the caret's row, so the caret has to be in place first.
    Follow(target);
    return target;
}

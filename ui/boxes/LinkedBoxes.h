#pragma once

#include "ListingLinks.h"

#include <QObject>

#include <array>
#include <cstddef>
#include <optional>

class TMemo;

// Links the three boxes: the entry that the caret is on in one box is
// marked there and in the other two, which scroll to show it and put their
// carets on it. A box the user has typed into no longer matches the file
// and drops out of the link until the next load.
class TLinkedBoxes : public QObject {
    Q_OBJECT

public:
    // The boxes of the raw, address and data lists, in that order.
    TLinkedBoxes(QObject* parent, const std::array<TMemo*, 3>& boxes);

    // A load fills these in; no box is linked while it runs.
    TListingLinks& Links() { return links_; }
    void BeginLoad();
    void EndLoad();

    // Whether the user has typed into a box since the load.
    bool Typed() const { return typed_; }
    // Whether a box is in the link: not once typed into.
    bool Linked(const TMemo* box) const;
    // Marks the entry under a box's caret, and its partners, and puts the
    // other boxes' carets on them and scrolls to show them, unless told to
    // leave those boxes where they are.
    void Follow(TMemo* box, bool move = true);

    // The line of the file, from 1, that a row of a box shows, while that
    // box is linked.
    std::optional<std::size_t> FileLineAt(TMemo* box, std::size_t row) const;

    // The raw entry of the next line, after the one under the box's caret,
    // whose address is exactly `address`, from the start again after the
    // last; none when no line has it. Throws when the addresses' box has
    // been typed into.
    std::optional<std::size_t> FindAddress(const QString& address, TMemo* from) const;
    // Puts a box's caret on the entry of a raw entry's line, or Memo1's when
    // the box has none or is out of the link, shows it and links the other
    // boxes to it. Returns the box the caret went to.
    TMemo* GoTo(TMemo* box, std::size_t rawEntry);

    // Where a box's caret and first shown row are, as entries, so that they
    // can be put back after the file is listed again.
    struct TPlace {
        std::size_t CaretEntry = 0;
        std::size_t CaretColumn = 0; // characters into the entry
        std::size_t TopEntry = 0;
        // The caret past the last entry (Ctrl+End), where it goes again,
        // past the last entry then, as one watching a file's tail wants.
        bool AtEnd = false;
    };
    std::optional<TPlace> PlaceOf(TMemo* box) const;
    // Puts a place back when its entries exist; otherwise leaves the box.
    void Restore(TMemo* box, const TPlace& place);

private:
    std::optional<std::size_t> IndexOf(const TMemo* box) const;
    std::optional<std::size_t> EntryUnderCaret(TListingLinks::TList list, const TMemo& box) const;
    void StopLinking(TMemo* box);

    std::array<TMemo*, 3> boxes_;
    TListingLinks links_;
    std::array<bool, 3> linked_ {};
    bool loading_ = false;
    bool typed_ = false;
};

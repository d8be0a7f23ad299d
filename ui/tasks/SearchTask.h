#pragma once

#include "boxes/Memo.h"
#include "door/Request.h"
#include "tasks/LongTask.h"

#include <cstdint>
#include <optional>

// A search for a text as a box shows it, from the selection towards the
// end of the box (down) or its start, a piece of the text at each step.
class TSearchTask final : public TLongTask {
    Q_OBJECT

public:
    TSearchTask(QWidget& window, TLongTaskTiming timing, TMemo& memo, const TSearch& search);

    // Once Ended: the match, if the search found one before it ended.
    std::optional<TMemo::TFound> Found() const { return found_; }

protected:
    TStep Step(TClock::time_point until) override;
    double DoneShare() const override;
    QString Label() const override;

private:
    // Looks in one piece; true when the search has ended.
    bool SearchPiece();

    TMemo& memo_;
    TSearch search_;
    std::intptr_t from_ = 0; // where it started
    std::intptr_t next_ = 0; // where the next piece starts (down) or ends (up)
    std::optional<TMemo::TFound> found_;
};

#pragma once

#include "boxes/Memo.h"
#include "tasks/LongTask.h"

#include <optional>

// A search through one box, a piece of its text at each step.
class TSearchTask final : public TLongTask {
    Q_OBJECT

public:
    TSearchTask(
        QWidget& window, TLongTaskTiming timing, TMemo& memo, const QString& text, bool matchCase, bool down);

    // Once Ended: the match, if the search found one before it ended.
    std::optional<TMemo::TFound> Found() const { return search_.Found; }

protected:
    TStep Step(TClock::time_point until) override;
    double Share() const override;
    QString Label() const override;

private:
    TMemo& memo_;
    TMemo::TSearch search_;
};

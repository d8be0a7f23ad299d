#pragma once

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class TMemo;

// The rows of a box that differ from a reference, with marks of their own
// beside the link's: a changed row underlined, an added one in a box, so
// that the two tell apart without their colours. Only the rows on the
// screen are marked, as they come into view: a comparison may hold
// millions. A child of its box, found there with TDifferenceMarks::Of.
class TDifferenceMarks : public QObject {
    Q_OBJECT

public:
    enum class TDifference : std::uint8_t { None, Changed, Added };
    using TDifferenceAt = std::function<TDifference(std::size_t row)>;

    explicit TDifferenceMarks(TMemo& box);
    static TDifferenceMarks* Of(const TMemo& box);

    // `differenceAt` is asked about the rows on the screen; an empty one
    // marks nothing.
    void Show(TDifferenceAt differenceAt);
    // Looks again at the rows on the screen, after what they show changed.
    void Update();
    // The rows marked, in order, from the editor's own record, for checks.
    std::vector<std::pair<std::size_t, TDifference>> Marked() const;

private:
    TMemo& box_;
    TDifferenceAt differenceAt_;
    // The rows on the screen and what they were marked as, when last looked at.
    std::vector<std::pair<std::size_t, TDifference>> shown_;
};

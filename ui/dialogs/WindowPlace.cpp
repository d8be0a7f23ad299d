#include "dialogs/WindowPlace.h"

#include <QWidget>

#include <algorithm>
#include <array>

namespace {
// Between the first window's frame and the second's.
constexpr int Gap = 8;

// A side too narrow or too low for this share of the window shows too little
// of it to be of use.
constexpr int LeastShare = 3;

struct TSide {
    QRect Room; // the free part of the screen on that side
    bool Beside; // right or left: the window lines up with the first's top
};

// The frame at most `wanted` big, within `side`, nearest the first window.
QRect FitInto(const TSide& side, const QRect& first, const QSize& wanted, bool before)
{
    const QSize size = wanted.boundedTo(side.Room.size());
    QRect placed({}, size);
    if (side.Beside) {
        placed.moveLeft(before ? side.Room.right() + 1 - size.width() : side.Room.left());
        placed.moveTop(std::clamp(first.top(), side.Room.top(), side.Room.bottom() + 1 - size.height()));
    } else {
        placed.moveTop(before ? side.Room.bottom() + 1 - size.height() : side.Room.top());
        placed.moveLeft(std::clamp(first.left(), side.Room.left(), side.Room.right() + 1 - size.width()));
    }
    return placed;
}
} // namespace

QMargins FrameBorders(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect inside = window.geometry();
    return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
        frame.bottom() - inside.bottom()};
}

QRect PlaceClearOf(const QRect& line, const QRect& frame, const QRect& room)
{
    if (!frame.intersects(line))
        return frame;
    QRect placed = frame;
    if (line.bottom() + 1 + Gap + frame.height() <= room.bottom() + 1)
        placed.moveTop(line.bottom() + 1 + Gap);
    else if (line.top() - Gap - frame.height() >= room.top())
        placed.moveBottom(line.top() - 1 - Gap);
    else
        // No room above nor below: beside the line's start, as far right as
        // the screen lets it.
        placed.moveRight(room.right());
    return placed;
}

QRect PlaceBeside(const QRect& first, const QSize& wanted, const QMargins& frame, const QRect& room)
{
    const QSize framed = wanted.grownBy(frame);
    const std::array<TSide, 4> sides {{
        {QRect(QPoint(first.right() + 1 + Gap, room.top()), room.bottomRight()), true},
        {QRect(room.topLeft(), QPoint(first.left() - 1 - Gap, room.bottom())), true},
        {QRect(QPoint(room.left(), first.bottom() + 1 + Gap), room.bottomRight()), false},
        {QRect(room.topLeft(), QPoint(room.right(), first.top() - 1 - Gap)), false},
    }};
    // Left and above: the window ends next to the first.
    constexpr std::array<bool, 4> before {false, true, false, true};
    QRect best;
    for (std::size_t side = 0; side < sides.size(); ++side) {
        if (sides[side].Room.width() <= 0 || sides[side].Room.height() <= 0)
            continue;
        const QRect placed = FitInto(sides[side], first, framed, before[side]);
        // Beside and whole: nothing could be better.
        if (placed.size() == framed && sides[side].Beside)
            return placed.marginsRemoved(frame);
        const auto area = [](const QRect& rect) { return qint64 {rect.width()} * rect.height(); };
        if (placed.width() * LeastShare >= framed.width() &&
            placed.height() * LeastShare >= framed.height() && area(placed) > area(best))
            best = placed;
    }
    if (best.isEmpty()) {
        // Over the first window, whole where the screen lets it, on the screen.
        best = QRect(first.topLeft(), framed.boundedTo(room.size()));
        best.moveLeft(std::clamp(best.left(), room.left(), room.right() + 1 - best.width()));
        best.moveTop(std::clamp(best.top(), room.top(), room.bottom() + 1 - best.height()));
    }
    return best.marginsRemoved(frame);
}

#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// The borders and title bar that the window manager draws around a
// window: none until it has told them.
QMargins FrameBorders(const QWidget& window);

// Where a second window goes so that it and the first can both be read
// without moving either: beside the first, right or else left of it, at
// the size it wants; where neither side has that room, on the side (right,
// left, below, above) that shows the most of it, sized to the room there.
// Only when no side has room for a useful part of it does it go over the
// first window, whole, on the screen.
//
// `first` is the first window's frame; `wanted` the second's size inside
// its frame, whose borders and title the window manager adds as `frame`;
// `room` the part of the screen windows may take. Returns the second's
// geometry inside its frame.
QRect PlaceBeside(const QRect& first, const QSize& wanted, const QMargins& frame, const QRect& room);

// Where a small window that stays up over the first one while the user
// reads there (find, go to) goes so that it does not cover `line`: where it
// is, when it does not; else just below the line, or else just above it,
// within `room`. `frame` and the result are the small window's frames.
QRect PlaceClearOf(const QRect& line, const QRect& frame, const QRect& room);

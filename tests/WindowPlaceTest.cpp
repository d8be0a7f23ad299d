// Where the comparison's window goes beside the main one, with no window.
#include "dialogs/WindowPlace.h"

#include <gtest/gtest.h>

namespace {

// A title bar and thin borders, as a window manager adds them.
const QMargins Frame(1, 23, 1, 1);
const QSize Wanted(500, 360);

struct TPlaceCase {
    const char* Name;
    QRect Room;
    QRect First;
    QRect Expected; // inside the frame
    bool Covers = false; // no side has room: over the main window
};

class PlaceBesideTest : public testing::TestWithParam<TPlaceCase> { };

TEST_P(PlaceBesideTest, LeavesBothWindowsReadable)
{
    const TPlaceCase& place = GetParam();
    const QRect placed = PlaceBeside(place.First, Wanted, Frame, place.Room);
    EXPECT_EQ(placed, place.Expected);
    const QRect framed = placed.marginsAdded(Frame);
    EXPECT_TRUE(place.Room.contains(framed));
    EXPECT_EQ(framed.intersects(place.First), place.Covers);
}

INSTANTIATE_TEST_SUITE_P(Screens, PlaceBesideTest,
    testing::Values(
        // The main window where it opens, on a wide screen: right of it, whole.
        TPlaceCase {
            "WideScreenRight", QRect(0, 0, 1920, 1080), QRect(202, 108, 435, 300), QRect(646, 131, 500, 360)},
        // Near the screen's right edge: left of it, whole, ending beside it.
        TPlaceCase {
            "WideScreenLeft", QRect(0, 0, 1920, 1080), QRect(1400, 108, 435, 300), QRect(891, 131, 500, 360)},
        // 1024 x 768: no side has room for all of it; below shows the most.
        TPlaceCase {
            "SmallScreenBelow", QRect(0, 0, 1024, 768), QRect(202, 108, 435, 300), QRect(203, 439, 500, 328)},
        // The same under a panel that takes the top of the screen.
        TPlaceCase {"SmallScreenUnderAPanel", QRect(0, 30, 1024, 738), QRect(202, 108, 435, 300),
            QRect(203, 439, 500, 328)},
        // A main window moved low: above it.
        TPlaceCase {
            "SmallScreenAbove", QRect(0, 0, 1024, 768), QRect(202, 460, 435, 300), QRect(203, 91, 500, 360)},
        // Filling the screen: over it, whole, since no side is left.
        TPlaceCase {"MainWindowFillsTheScreen", QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768),
            QRect(1, 23, 500, 360), true}),
    [](const testing::TestParamInfo<TPlaceCase>& info) { return std::string(info.param.Name); });

} // namespace

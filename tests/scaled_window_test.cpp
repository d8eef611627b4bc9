// Tests of the arithmetic of points and device pixels that sizes the program's window on a scaled
// desktop: each function against a table of cases, the fewest points against every size and
// scale a user can reach, and on Windows the rounding against Windows' own MulDiv. The filter
// and the systems' parts run in the whole program, under Wine and a Wayland compositor.

#include "scaled_window.hpp"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <ostream>
#include <vector>

namespace scaledwindow {

std::ostream& operator<<(std::ostream& out, Scale scale)
{
    return out << scale.pixels << "/" << scale.points;
}

} // namespace scaledwindow

namespace {

using scaledwindow::Scale;

// Windows at 100, 125, 150 and 200 %, and Wayland at 1.25, 1.5, 2 and below 1.
const Scale dpi96{96, 96};
const Scale dpi120{120, 96};
const Scale dpi144{144, 96};
const Scale dpi192{192, 96};
const Scale quarter{5, 4};
const Scale half{3, 2};
const Scale twice{2, 1};
const Scale belowOne{1, 2};

struct Case {
    int given;
    Scale scale;
    int expected;
};

void expectTable(const char* what, int (*function)(int, Scale), const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, function(c.given, c.scale)) << what << "(" << c.given << ", "
                                                           << c.scale << ")";
}

TEST(scaled_window, pointsBecomeTheNearestPixelsHalvesAwayFromZero)
{
    expectTable("toPixels", scaledwindow::toPixels,
                {{1280, dpi96, 1280}, {1280, dpi120, 1600}, {1280, dpi192, 2560},
                 {1, dpi144, 2}, {3, dpi144, 5}, {-1, dpi144, -2}, {-3, dpi144, -5},
                 {853, half, 1280}, {1280, half, 1920}, {1, quarter, 1}, {2, quarter, 3},
                 {5, belowOne, 3}, {4, belowOne, 2}, {0, dpi120, 0}});
}

TEST(scaled_window, pixelsBecomeTheNearestPointsHalvesAwayFromZero)
{
    expectTable("toPoints", scaledwindow::toPoints,
                {{1727, dpi120, 1382}, {1728, dpi120, 1382}, {1729, dpi120, 1383},
                 {3, dpi192, 2}, {-3, dpi192, -2}, {1, dpi144, 1}, {285, dpi192, 143},
                 {1920, half, 1280}, {5, half, 3}, {2560, twice, 1280}, {3, belowOne, 6}});
}

// A point that SDL rounded down from a finer position stands for the device pixels from its own
// to the next point's: the one in their middle, rounded down.
TEST(scaled_window, aPointRoundedDownBecomesThePixelInItsMiddle)
{
    expectTable("middlePixel", scaledwindow::middlePixel,
                {{0, twice, 1}, {142, twice, 285}, {-1, twice, -1}, {0, half, 0}, {1, half, 2},
                 {2, half, 3}, {3, half, 5}, {-1, half, -1}, {7, dpi96, 7}, {4, quarter, 5},
                 {2, belowOne, 1}, {3, belowOne, 1}});
}

TEST(scaled_window, theFewestPointsForAMinimumInPixels)
{
    // 768 x 432 device pixels: the smallest window of 192 x 108 cells of 4 pixels.
    expectTable("fewestPointsFor", scaledwindow::fewestPointsFor,
                {{768, dpi96, 768}, {432, dpi96, 432}, {768, dpi120, 614}, {432, dpi120, 346},
                 {768, dpi144, 512}, {432, dpi144, 288}, {768, dpi192, 384}, {432, dpi192, 216},
                 {768, half, 512}, {577, half, 385}, {1, twice, 1}, {3, twice, 2},
                 {3, belowOne, 5}, {4, belowOne, 7}, {1, belowOne, 1}});
}

// Every minimum up to 5,999 device pixels at every scale from 96 to 480 dots per inch, and at
// Wayland's usual fractions and some below 1: the points found make enough pixels, and one point
// fewer would not.
TEST(scaled_window, theFewestPointsAtEveryScaleAndSize)
{
    std::vector<Scale> scales;
    for (int dpi = 96; dpi <= 480; ++dpi)
        scales.push_back({dpi, 96});
    for (const Scale scale : {Scale{7, 4}, Scale{9, 4}, Scale{3, 1}, Scale{3, 4}, Scale{2, 3},
                              belowOne})
        scales.push_back(scale);
    for (const Scale scale : scales) {
        for (int pixels = 1; pixels < 6000; ++pixels) {
            const int points = scaledwindow::fewestPointsFor(pixels, scale);
            const bool enough = scaledwindow::toPixels(points, scale) >= pixels;
            const bool fewest = points == 1 || scaledwindow::toPixels(points - 1, scale) < pixels;
            if (!enough || !fewest) {
                ADD_FAILURE() << "fewestPointsFor(" << pixels << ", " << scale << ") = " << points
                              << ", which makes " << scaledwindow::toPixels(points, scale)
                              << " pixels; one point fewer makes "
                              << scaledwindow::toPixels(points - 1, scale);
                return;
            }
        }
    }
}

// A point is as many device pixels as the scale has to a point: 2 at 192 dpi, 1.5 at 144.
TEST(scaled_window, sizesWithinAPoint)
{
    struct Sizes {
        int pixels;
        int other;
        Scale scale;
        bool within;
    };
    const Sizes cases[] = {
        {1600, 1600, dpi120, true}, {1600, 1601, dpi120, true},  {1600, 1602, dpi120, false},
        {1600, 1602, dpi192, true}, {1602, 1600, dpi192, true},  {1600, 1603, dpi192, false},
        {100, 101, dpi96, true},    {100, 102, dpi96, false},    {100, 101, dpi144, true},
        {100, 102, dpi144, false},  {1920, 1922, twice, true},   {1920, 1923, twice, false},
    };
    for (const Sizes& c : cases)
        EXPECT_EQ(c.within, scaledwindow::withinAPoint(c.pixels, c.other, c.scale))
            << c.pixels << " and " << c.other << " pixels at " << c.scale;
}

// Scales are equal when their ratios are.
TEST(scaled_window, theScaleOfAWindowsSizes)
{
    struct Sizes {
        int pointWidth;
        int pointHeight;
        int pixelWidth;
        int pixelHeight;
        Scale expected;
    };
    const Sizes cases[] = {
        {1280, 720, 1280, 720, {1, 1}},   {1280, 720, 2560, 1440, {2, 1}},
        {1280, 720, 1920, 1080, {3, 2}},  {385, 217, 578, 326, {3, 2}},
        {1280, 720, 1600, 900, {5, 4}},   {7, 5, 10, 7, {7, 5}},
        {384, 216, 768, 432, {2, 1}},     {0, 0, 0, 0, {1, 1}},
        {1280, 720, 0, 0, {1, 1}},        {1, 1, 3, 3, {3, 1}},
    };
    for (const Sizes& c : cases) {
        const Scale scale = scaledwindow::scaleOfSizes(c.pointWidth, c.pointHeight, c.pixelWidth,
                                                       c.pixelHeight);
        EXPECT_EQ(c.expected, scale) << c.pointWidth << " x " << c.pointHeight << " points, "
                                     << c.pixelWidth << " x " << c.pixelHeight << " pixels";
        EXPECT_EQ(c.expected.points, scale.points) << "the simplest ratio";
    }
}

#if defined(_WIN32)
// SDL reckons a window's points on Windows with MulDiv: so do the functions, at every scale.
TEST(scaled_window, roundsAsWindowsMulDiv)
{
    for (int dpi = 96; dpi <= 480; dpi += 3) {
        for (int number = -3000; number <= 3000; ++number) {
            ASSERT_EQ(MulDiv(number, dpi, 96), scaledwindow::toPixels(number, {dpi, 96}))
                << number << " points at " << dpi << " dpi";
            ASSERT_EQ(MulDiv(number, 96, dpi), scaledwindow::toPoints(number, {dpi, 96}))
                << number << " pixels at " << dpi << " dpi";
        }
    }
}
#endif

} // namespace

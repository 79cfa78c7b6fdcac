// The Windows stand-ins of controls/WinHelpers.h.
#include "controls/WinHelpers.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kavo::controls;

// MulDiv(a, b, c) is expected to give a*b/c rounded to the nearest integer, with halves going away
// from zero. For example 50*201 = 10050, and 10050/100 = 100.5, which rounds to 101. A zero
// divisor gives -1. The product is kept in 64 bits, so 2147483647*2/2 comes back whole. A quotient
// beyond int range, such as 4294967294, gives -1.
TEST(WinHelpers, MulDivRoundsToNearestHalvesAwayFromZero)
{
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {50, 200, 100, 100},   // exact
        {50, 201, 100, 101},   // 100.5 -> 101 (truncation would give 100)
        {50, 199, 100, 100},   // 99.5 -> 100
        {30, 194, 100, 58},    // 58.2 -> 58
        {199, 100, 201, 99},   // 99.0049... -> 99
        {2, 100, 201, 1},      // 0.995 -> 1
        {-50, 201, 100, -101}, // halves away from zero on the negative side too
        {50, -199, 100, -100},
        {50, 201, -100, -101},
        {7, 3, 0, -1},         // division by zero
        {0, 0, 5, 0},
        {2147483647, 2, 2, 2147483647},  // 64-bit intermediate
        {2147483647, 2, 1, -1},          // does not fit
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "MulDiv(" << c.a << ", " << c.b << ", " << c.c << ")");
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected);
    }
}

// Ties go to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Any other value
// goes to the nearest integer. 1e9 + 0.5 is an exact tie, and it lands on the even 1000000000.
TEST(WinHelpers, RoundHalfEven)
{
    struct Case {
        double value;
        long long expected;
    } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {0.49, 0}, {0.51, 1}, {2.0, 2}, {-2.51, -3}, {1e9 + 0.5, 1000000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundHalfEven(c.value), c.expected);
    }
}

TEST(WinHelpers, RectanglesHaveExclusiveRightAndBottom)
{
    // The fields are left, top, right, bottom. Right and bottom are exclusive, so the width is 30
    // - 10 = 20 and x = 30 already lies outside.
    TRect r{10, 20, 30, 40};
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 20);
    EXPECT_TRUE(r.Contains(QPoint(10, 20)));
    EXPECT_TRUE(r.Contains(QPoint(29, 39)));
    EXPECT_FALSE(r.Contains(QPoint(30, 39)));
    EXPECT_FALSE(r.Contains(QPoint(29, 40)));
    EXPECT_EQ(r.toQRect(), QRect(10, 20, 20, 20));
    EXPECT_EQ(TRect::fromQRect(QRect(10, 20, 20, 20)), r);
    EXPECT_EQ(TRect::Intersect(r, TRect{25, 0, 100, 25}), (TRect{25, 20, 30, 25}));
    // Rectangles that only share an edge intersect to the all-default TRect, not to a zero-width
    // strip.
    EXPECT_EQ(TRect::Intersect(r, TRect{30, 20, 40, 40}), TRect{});  // touching only: empty
}

TEST(WinHelpers, DitherBitmapIsACheckerboardOnTheTrackColour)
{
    struct Case {
        QColor base;
        QRgb dot;
    } cases[] = {
        {QColor(0xFF, 0xFF, 0xFF), qRgb(0xC0, 0xC0, 0xC0)},
        {QColor(0x00, 0x00, 0x80), qRgb(0xC0, 0xC0, 0xC0)},
        {QColor(0xC0, 0xC0, 0xC0), qRgb(0x80, 0x80, 0x80)},  // silver track: grey dots
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base.name().toStdString());
        QImage d = MakeDitherBitmap(c.base);
        ASSERT_EQ(d.size(), QSize(8, 8));
        // Pixels where x + y is odd take the dot colour, and even ones take the base. The dots are
        // silver unless the base is silver already; then they are grey. Masking with 0xFFFFFF
        // ignores alpha.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(d.pixel(x, y) & 0xFFFFFF, (((x + y) % 2) ? c.dot : c.base.rgb()) & 0xFFFFFF) << x << "," << y;
    }
}

TEST(WinHelpers, Frame3DDrawsTopLeftAndBottomRightRings)
{
    QImage img(6, 5, QImage::Format_RGB32);
    img.fill(Qt::white);
    TRect r{0, 0, 6, 5};
    {
        // The inner scope ends the painter, so the drawing is flushed before any pixel is read.
        QPainter p(&img);
        Frame3D(p, r, Qt::red, Qt::blue, 1);
    }
    // Frame3D shrinks r by the frame width on every side: {0,0,6,5} becomes {1,1,5,4}.
    EXPECT_EQ(r, (TRect{1, 1, 5, 4}));
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    EXPECT_EQ(img.pixel(0, 0), red);
    EXPECT_EQ(img.pixel(4, 0), red);
    // The top and left edges take the first colour, except the top-right and bottom-left corner
    // pixels, which go to the second colour with the bottom and right edges.
    EXPECT_EQ(img.pixel(5, 0), blue);   // top right corner belongs to the bottom colour
    EXPECT_EQ(img.pixel(0, 3), red);
    EXPECT_EQ(img.pixel(0, 4), blue);   // bottom left corner too
    EXPECT_EQ(img.pixel(5, 4), blue);
    EXPECT_EQ(img.pixel(2, 2), white);
}

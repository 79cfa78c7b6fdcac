#pragma once
// Small stand-ins for the Windows drawing and arithmetic functions that the
// custom controls use: MulDiv, rectangles with exclusive
// right and bottom edges, PtInRect/IntersectRect, the framework's Frame3D,
// DrawEdge(EDGE_SUNKEN), DrawFocusRect, the system button colours and the
// 8 by 8 pattern ("dither") brush.
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPoint>
#include <QRect>

class QPainter;

namespace kavo::controls {

// A rectangle as Windows has it: Right and Bottom lie just outside.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // PtInRect: Left <= x < Right and Top <= y < Bottom.
    bool Contains(QPoint p) const { return p.x() >= Left && p.x() < Right && p.y() >= Top && p.y() < Bottom; }
    QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect fromQRect(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    // IntersectRect: the common part, or (0, 0, 0, 0) when there is none.
    static TRect Intersect(const TRect &a, const TRect &b);
    bool operator==(const TRect &) const = default;
};

// MulDiv: a * b / c computed in 64 bits and rounded to the nearest integer
// (halves away from zero); -1 when c is 0 or the result does not fit.
int MulDiv(int a, int b, int c);

// Rounds to the nearest integer, a half to the even neighbour (banker's rounding).
long long RoundHalfEven(double value);

// The system colours the Parts name, taken from the widget's palette.
struct TSysColors {
    QColor BtnFace;       // clBtnFace
    QColor BtnHighlight;  // clBtnHighlight
    QColor BtnShadow;     // clBtnShadow
    QColor BtnText;       // clBtnText
    static TSysColors fromPalette(const QPalette &palette, QPalette::ColorGroup group = QPalette::Active);
};

// Frame3D: Width rings of one-pixel lines, top and left in TopColor, bottom and
// right in BottomColor, each ring one pixel inside the previous; Rect shrinks
// by Width on every side.
void Frame3D(QPainter &painter, TRect &rect, const QColor &topColor, const QColor &bottomColor, int width);

// DrawEdge(EDGE_SUNKEN, BF_RECT) as designed: a two-pixel frame
// inside rect, outer line shadow on the top and left and highlight on the
// bottom and right, inner line button text on the top and left and button
// face on the bottom and right.
void DrawSunkenEdge(QPainter &painter, const TRect &rect, const TSysColors &colors);

// DrawFocusRect: every other pixel of the rectangle's outline inverted.
void DrawFocusRect(QImage &image, const TRect &rect);

// The 8 by 8 dither bitmap: filled with base, and every pixel whose
// row plus column is odd set to silver (0xC0C0C0), or to grey (0x808080) when
// base itself is silver.
QImage MakeDitherBitmap(const QColor &base);

// The colour the pattern brush made from dither puts at (x, y) of a surface
// whose brush origin is (0, 0).
inline QRgb DitherPixel(const QImage &dither, int x, int y)
{
    return dither.pixel(((x % 8) + 8) % 8, ((y % 8) + 8) % 8);
}

} // namespace kavo::controls

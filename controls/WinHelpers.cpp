#include "controls/WinHelpers.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

namespace kavo::controls {

TRect TRect::Intersect(const TRect &a, const TRect &b)
{
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    if (r.IsEmpty())
        return TRect{};
    return r;
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    long long n = a, d = c;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    long long product = n * b;
    long long result = product >= 0 ? (product + d / 2) / d : (product - d / 2) / d;
    if (result > INT_MAX || result < -INT_MAX)
        return -1;
    return static_cast<int>(result);
}

long long RoundHalfEven(double value)
{
    double floor = std::floor(value);
    double diff = value - floor;
    long long base = static_cast<long long>(floor);
    if (diff > 0.5)
        return base + 1;
    if (diff < 0.5)
        return base;
    return (base % 2 == 0) ? base : base + 1;
}

TSysColors TSysColors::fromPalette(const QPalette &palette, QPalette::ColorGroup group)
{
    TSysColors c;
    c.BtnFace = palette.color(group, QPalette::Button);
    c.BtnHighlight = palette.color(group, QPalette::Light);
    c.BtnShadow = palette.color(group, QPalette::Dark);
    c.BtnText = palette.color(group, QPalette::ButtonText);
    return c;
}

namespace {
// A one-pixel line from (x1, y1) to (x2, y2) inclusive, horizontal or vertical.
void line(QPainter &p, int x1, int y1, int x2, int y2, const QColor &color)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    p.fillRect(QRect(x1, y1, x2 - x1 + 1, y2 - y1 + 1), color);
}
} // namespace

void Frame3D(QPainter &painter, TRect &rect, const QColor &topColor, const QColor &bottomColor, int width)
{
    // The framework's Frame3D: with Right and Bottom one less, each ring draws
    // the polylines BottomLeft-TopLeft-TopRight in the top colour and
    // TopRight-BottomRight-(BottomLeft - 1) in the bottom colour (a polyline
    // leaves out its last point), then shrinks by one. So the top colour covers
    // the left column without its bottom pixel and the top row without its
    // right pixel; the bottom colour the right column and the bottom row.
    rect.Right -= 1;
    rect.Bottom -= 1;
    while (width > 0) {
        --width;
        if (rect.Right >= rect.Left && rect.Bottom >= rect.Top) {
            if (rect.Bottom > rect.Top)
                line(painter, rect.Left, rect.Top, rect.Left, rect.Bottom - 1, topColor);
            if (rect.Right > rect.Left)
                line(painter, rect.Left, rect.Top, rect.Right - 1, rect.Top, topColor);
            line(painter, rect.Right, rect.Top, rect.Right, rect.Bottom, bottomColor);
            line(painter, rect.Left, rect.Bottom, rect.Right, rect.Bottom, bottomColor);
        }
        rect.Left += 1;
        rect.Top += 1;
        rect.Right -= 1;
        rect.Bottom -= 1;
    }
    rect.Right += 1;
    rect.Bottom += 1;
}

void DrawSunkenEdge(QPainter &painter, const TRect &rect, const TSysColors &colors)
{
    TRect r = rect;
    Frame3D(painter, r, colors.BtnShadow, colors.BtnHighlight, 1);
    Frame3D(painter, r, colors.BtnText, colors.BtnFace, 1);
}

void DrawFocusRect(QImage &image, const TRect &rect)
{
    if (rect.IsEmpty())
        return;
    // The focus rectangle's brush is a one-pixel checkerboard: every outline
    // pixel whose x + y is even is inverted.
    auto invert = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height() || (x + y) % 2 != 0)
            return;
        QRgb p = image.pixel(x, y);
        image.setPixel(x, y, qRgb(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p)));
    };
    const int right = rect.Right - 1, bottom = rect.Bottom - 1;
    for (int x = rect.Left; x <= right; ++x) {
        invert(x, rect.Top);
        if (bottom != rect.Top)
            invert(x, bottom);
    }
    for (int y = rect.Top + 1; y < bottom; ++y) {
        invert(rect.Left, y);
        if (right != rect.Left)
            invert(right, y);
    }
}

QImage MakeDitherBitmap(const QColor &base)
{
    QImage dither(8, 8, QImage::Format_RGB32);
    const QRgb fill = base.rgb();
    const QRgb silver = qRgb(0xC0, 0xC0, 0xC0);
    const QRgb dot = (fill & 0xFFFFFF) == (silver & 0xFFFFFF) ? qRgb(0x80, 0x80, 0x80) : silver;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            dither.setPixel(x, y, ((x + y) % 2) ? dot : fill);
    return dither;
}

} // namespace kavo::controls

/*
 * Implements a slider widget that draws its own track, ticks and bitmap thumb. The thumb pictures
 * are loaded from Qt resources by size, orientation and style, and the dither picture is built
 * from the track colour. The setters refresh whichever of these pictures they affect before asking
 * for a repaint. paintEvent composes the whole control into the m_saved buffer and copies it to
 * the screen in one step. Geometry comes from the thumb picture's size and the widget's size. Key
 * and mouse input moves the thumb through setPositionClamped, which is the one place that clamps
 * Position and fires OnChange.
 */
#include "controls/BitmapTrackBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <mutex>

using kavo::controls::DitherPixel;
using kavo::controls::DrawFocusRect;
using kavo::controls::DrawSunkenEdge;
using kavo::controls::MakeDitherBitmap;
using kavo::controls::RoundHalfEven;
using kavo::controls::TSysColors;

// The thumb bitmaps live in a static library: register its resources once.
static void initControlsResources()
{
    // This must run before any ":/BitmapTrackBar/" path is read, or the images load as null.
    Q_INIT_RESOURCE(controls);
}

namespace {
// Thumb pixels exactly equal to this value count as face and are dithered when the control is
// disabled.
constexpr QRgb kFace = 0xFFC0C0C0;  // the face colour of the thumb pictures
}

TBitmapTrackBar::TBitmapTrackBar(QWidget *parent)
    : QWidget(parent)
{
    static std::once_flag once;
    // The once_flag registers the resources once per process, however many track bars exist, and
    // always before loadThumbBitmaps below.
    std::call_once(once, initControlsResources);
    // paintEvent draws the whole buffer over every pixel, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    resize(200, 50);
    loadThumbBitmaps();
    buildDither();
}

TBitmapTrackBar::~TBitmapTrackBar() = default;

QString TBitmapTrackBar::ResourcePath(const QString &name)
{
    return QStringLiteral(":/BitmapTrackBar/") + name;
}

// ---- properties -------------------------------------------------------------

void TBitmapTrackBar::SetMin(int value)
{
    if (value == m_min)
        return;
    m_min = value;
    // If Min is now above Max, SetPosition's clamp moves Position on to Max. For example, with Max
    // 10, SetMin(15) leaves Position at 10.
    if (m_position < m_min)
        SetPosition(m_min);
    update();
}

void TBitmapTrackBar::SetMax(int value)
{
    if (value == m_max)
        return;
    m_max = value;
    if (m_position > m_max)
        SetPosition(m_max);
    update();
}

void TBitmapTrackBar::SetPosition(int value)
{
    setPositionClamped(value);
}

// The parameter is long long so callers can add PageSize to Position without int overflow. INT_MAX
// + 65535 fits and is then clamped to Max.
void TBitmapTrackBar::setPositionClamped(long long value)
{
    // clamp to Min..Max (up to Min first, then down to Max).
    if (value < m_min)
        value = m_min;
    if (value > m_max)
        value = m_max;
    // After clamping, value equals Min, Max or an int between them, so the narrowing cannot lose
    // anything.
    const int position = static_cast<int>(value);
    if (position == m_position)
        return;
    if (m_designing) {
        m_position = position;
        update();
        return;
    }
    // The old rectangle is taken before m_position changes. Only the union of the old and new
    // thumb areas is marked dirty on screen.
    const QRect oldThumb = ThumbRect().toQRect();
    m_position = position;
    update(oldThumb.united(ThumbRect().toQRect()));
    if (OnChange)
        OnChange(this);
}

void TBitmapTrackBar::SetPageSize(int value)
{
    m_pageSize = std::clamp(value, 0, 65535);
}

void TBitmapTrackBar::SetOrientation(TTrackOrientation value)
{
    if (value == m_orientation)
        return;
    m_orientation = value;
    loadThumbBitmaps();
    update();
}

void TBitmapTrackBar::SetShowTicks(bool value)
{
    if (value == m_showTicks)
        return;
    m_showTicks = value;
    update();
}

void TBitmapTrackBar::SetTickStyle(TTickStyle value)
{
    if (value == m_tickStyle)
        return;
    m_tickStyle = value;
    update();
}

void TBitmapTrackBar::SetThumbSize(TThumbSize value)
{
    if (value == m_thumbSize)
        return;
    m_thumbSize = value;
    loadThumbBitmaps();
    update();
}

void TBitmapTrackBar::SetThumbStyle(TThumbStyle value)
{
    if (value == m_thumbStyle)
        return;
    m_thumbStyle = value;
    loadThumbBitmaps();
    update();
}

void TBitmapTrackBar::SetTrackColor(const QColor &value)
{
    if (value == m_trackColor)
        return;
    m_trackColor = value;
    buildDither();
    update();
}

void TBitmapTrackBar::SetTrackWidth(int value)
{
    value = std::clamp(value, 6, 65535);
    if (value == m_trackWidth)
        return;
    m_trackWidth = value;
    update();
}

void TBitmapTrackBar::SetColor(const QColor &value)
{
    if (value == m_color)
        return;
    m_color = value;
    update();
}

// ---- bitmaps ----------------------------------------------------------------

void TBitmapTrackBar::loadThumbBitmaps()
{
    // The array is indexed by the TThumbSize value. For example, medium, horizontal and pointer
    // give "MedHorzThumb" and "MedHorzThumbMask", while small, vertical and box give "SmVertBox".
    static const char *const sizes[] = {"Sm", "Med", "Lg"};
    const QString base = QLatin1String(sizes[m_thumbSize])
                         + QLatin1String(m_orientation == toHorizontal ? "Horz" : "Vert");
    if (m_thumbStyle == tsPointer) {
        m_thumbName = base + QStringLiteral("Thumb");
        // RGB32 makes pixel() return opaque 0xFFRRGGBB values, which paintEvent compares with
        // kFace and combines bitwise.
        m_thumb = QImage(ResourcePath(m_thumbName)).convertToFormat(QImage::Format_RGB32);
        m_mask = QImage(ResourcePath(base + QStringLiteral("ThumbMask"))).convertToFormat(QImage::Format_RGB32);
    } else {
        m_thumbName = base + QStringLiteral("Box");
        m_thumb = QImage(ResourcePath(m_thumbName)).convertToFormat(QImage::Format_RGB32);
        // A null mask marks box style, and paintEvent tests for that.
        m_mask = QImage();
    }
}

void TBitmapTrackBar::buildDither()
{
    m_dither = MakeDitherBitmap(m_trackColor);
}

// ---- geometry ---------------------------------------------------------------

int TBitmapTrackBar::ThumbLength() const
{
    return m_orientation == toHorizontal ? m_thumb.width() : m_thumb.height();
}

int TBitmapTrackBar::ThumbBreadth() const
{
    return m_orientation == toHorizontal ? m_thumb.height() : m_thumb.width();
}

int TBitmapTrackBar::UsableLength() const
{
    const int extent = m_orientation == toHorizontal ? width() : height();
    // For example, a width of 200 and a thumb 11 long give 200 - 11 - 8 = 181. On a narrow control
    // the result can be negative.
    return extent - ThumbLength() - 2 * Margin;
}

TBitmapTrackBar::TRect TBitmapTrackBar::TrackRect() const
{
    const int h = ThumbLength() / 2;
    if (m_orientation == toHorizontal) {
        const int top = (height() - m_trackWidth) / 2;
        // The ends are inset by half the thumb plus Margin, so they sit under the thumb's centre
        // at Min and Max. With a height of 50 and TrackWidth 8, the track spans y 21 to 29.
        return TRect{h + Margin, top, width() - Margin - h, top + m_trackWidth};
    }
    const int left = (width() - m_trackWidth) / 2;
    return TRect{left, h + Margin, left + m_trackWidth, height() - Margin - h};
}

TBitmapTrackBar::TRect TBitmapTrackBar::ThumbRectAt(int position) const
{
    const int t = ThumbLength(), breadth = ThumbBreadth();
    // U * (Position - Min) div (Max - Min); at the start when Max == Min.
    const long long r = range();
    // The product is formed in long long to avoid overflow on wide ranges, and the division
    // truncates. With U 181, Min 0, Max 10 and position 5, along is 905 / 10 = 90 and the offset
    // is 94.
    const long long along = r == 0 ? 0 : static_cast<long long>(UsableLength()) * (static_cast<long long>(position) - m_min) / r;
    const int offset = static_cast<int>(Margin + along);
    if (m_orientation == toHorizontal) {
        const int top = (height() - breadth) / 2;
        return TRect{offset, top, offset + t, top + breadth};
    }
    // Vertical offsets are measured up from the bottom, so Min is at the bottom and Max at the
    // top.
    const int bottom = height() - offset;
    const int left = (width() - breadth) / 2;
    return TRect{left, bottom - t, left + breadth, bottom};
}

int TBitmapTrackBar::TickCentre(int value) const
{
    const long long r = range();
    const double step = r == 0 ? 0.0 : static_cast<double>(UsableLength()) / static_cast<double>(r);
    // The step is floating-point and the product is truncated. With U 181 and range 10, the step
    // is 18.1, and v = 5 gives 90 + Margin, plus half the thumb.
    const long long offset = static_cast<long long>(step * static_cast<double>(static_cast<long long>(value) - m_min)) + Margin;
    return static_cast<int>(offset + ThumbLength() / 2);
}

// ---- painting ---------------------------------------------------------------

void TBitmapTrackBar::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    const TSysColors colors = TSysColors::fromPalette(palette(), QPalette::Active);
    // The buffer persists between paints and is reallocated only when the widget size changes.
    QImage &buffer = m_saved;
    if (buffer.size() != size())
        buffer = QImage(size(), QImage::Format_RGB32);
    buffer.fill(m_color.isValid() ? m_color : palette().color(QPalette::Active, backgroundRole()));

    // A focus rectangle around the client area.
    if (hasFocus())
        DrawFocusRect(buffer, TRect{0, 0, width(), height()});

    {
        QPainter painter(&buffer);
        // The track: TrackColor, or the dither brush when disabled; then the
        // two-pixel sunken frame.
        const TRect track = TrackRect();
        if (!track.IsEmpty()) {
            if (isEnabled()) {
                painter.fillRect(track.toQRect(), m_trackColor);
            } else {
                QBrush dither(m_dither);
                // Anchoring the brush at the buffer's corner ties the pattern to control
                // coordinates, the same coordinates the thumb loop passes to DitherPixel.
                painter.setBrushOrigin(0, 0);
                painter.fillRect(track.toQRect(), dither);
            }
            DrawSunkenEdge(painter, track, colors);
        }

        // The ticks.
        if (m_showTicks && m_max >= m_min) {
            painter.setPen(QPen(Qt::black, 1));
            const int h = ThumbLength() / 2;
            const bool horizontal = m_orientation == toHorizontal;
            auto standardTick = [&](int centre) {
                // LineTo leaves out the end point.
                auto lineTo = [&](int a, int b) {
                    // The fill covers a up to b - 1, one pixel thick. For example, lineTo(4, 10)
                    // covers 6 pixels, and nothing is drawn when b <= a.
                    if (b > a) {
                        if (horizontal)
                            painter.fillRect(QRect(centre, a, 1, b - a), Qt::black);
                        else
                            painter.fillRect(QRect(a, centre, b - a, 1), Qt::black);
                    }
                };
                lineTo(Margin, 10);
                // Box thumbs also get a tick on the far side, from size - 10 to size - Margin.
                if (m_thumbStyle == tsBox)
                    lineTo((horizontal ? height() : width()) - 10, (horizontal ? height() : width()) - Margin);
            };
            if (m_tickStyle == tkOwnerDraw) {
                // v is long long so that ++v past INT_MAX cannot wrap when Max is INT_MAX.
                for (long long v = m_min; v <= m_max; ++v) {
                    const int centre = TickCentre(static_cast<int>(v));
                    if (OnDrawTick)
                        OnDrawTick(this, painter, horizontal ? QPoint(centre, 0) : QPoint(0, centre), static_cast<int>(v));
                }
            } else if (range() > std::max(UsableLength(), 0)) {
                // More values than pixels: every pixel of the track gets its tick.
                for (int offset = 0; offset <= std::max(UsableLength(), 0); ++offset)
                    standardTick(offset + Margin + h);
            } else {
                // With Min 0, Max 1000000 and U 181, the branch above draws 182 ticks instead of
                // this loop's million.
                for (long long v = m_min; v <= m_max; ++v)
                    standardTick(TickCentre(static_cast<int>(v)));
            }
        }
    }

    // The thumb, composed on the background under it: the mask ANDed and the
    // thumb ORed for a pointer, the box copied; a disabled thumb has its face
    // filled with the dither brush.
    const TRect thumb = ThumbRect();
    // A pointer style whose mask failed to load is drawn like a box.
    const bool pointer = m_thumbStyle == tsPointer && !m_mask.isNull();
    for (int y = 0; y < m_thumb.height(); ++y) {
        const int by = thumb.Top + y;
        if (by < 0 || by >= buffer.height())
            continue;
        for (int x = 0; x < m_thumb.width(); ++x) {
            const int bx = thumb.Left + x;
            if (bx < 0 || bx >= buffer.width())
                continue;
            const QRgb picture = m_thumb.pixel(x, y);
            QRgb result;
            bool inside = true;
            if (pointer) {
                const QRgb mask = m_mask.pixel(x, y);
                // Black mask pixels are inside the thumb: the AND clears the background there so
                // the picture shows. Elsewhere the background is kept, ORed with the picture, with
                // alpha forced opaque.
                inside = (mask & 0xFFFFFF) == 0;
                result = (buffer.pixel(bx, by) & mask) | picture | 0xFF000000;
            } else {
                result = picture;
            }
            // This uses the same bx and by as the buffer, so the face's dither lines up with the
            // disabled track's pattern.
            if (!isEnabled() && inside && picture == kFace)
                result = DitherPixel(m_dither, bx, by);
            buffer.setPixel(bx, by, result);
        }
    }

    QPainter screen(this);
    screen.drawImage(0, 0, buffer);
}

// ---- behaviour --------------------------------------------------------------

void TBitmapTrackBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A square control counts as horizontal. SetOrientation reloads bitmaps only when the
    // orientation actually changes.
    SetOrientation(width() < height() ? toVertical : toHorizontal);
    update();
}

void TBitmapTrackBar::keyPressEvent(QKeyEvent *event)
{
    // Widened so that pos plus or minus PageSize cannot overflow before clamping.
    const long long pos = m_position;
    const bool vertical = m_orientation == toVertical;
    switch (event->key()) {
    case Qt::Key_PageUp:
        setPositionClamped(pos + m_pageSize);
        break;
    case Qt::Key_PageDown:
        setPositionClamped(pos - m_pageSize);
        break;
    case Qt::Key_Home:
        // On a vertical bar Max is at the top, so Home goes to Max and End to Min.
        setPositionClamped(vertical ? m_max : m_min);
        break;
    case Qt::Key_End:
        setPositionClamped(vertical ? m_min : m_max);
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        // At the bounds the key does nothing, and setPositionClamped would ignore the value as
        // unchanged anyway.
        if (m_position != m_min)
            setPositionClamped(pos - 1);
        break;
    case Qt::Key_Up:
    case Qt::Key_Right:
        if (m_position != m_max)
            setPositionClamped(pos + 1);
        break;
    // Unhandled keys go to the base class unaccepted, so parents can still see them.
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TBitmapTrackBar::mousePressEvent(QMouseEvent *event)
{
    // Any mouse button takes focus, but only the left one acts.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pt = event->position().toPoint();
    const TRect thumb = ThumbRect();
    if (thumb.Contains(pt)) {
        m_dragging = true;
    } else if (m_orientation == toHorizontal) {
        // A click left of the thumb lowers Position by PageSize, and a click right of it raises
        // Position.
        setPositionClamped(pt.x() < thumb.Left ? static_cast<long long>(m_position) - m_pageSize
                                               : static_cast<long long>(m_position) + m_pageSize);
    } else {
        // Vertical is inverted: a click above the thumb raises Position, because Max is at the
        // top.
        setPositionClamped(pt.y() < thumb.Top ? static_cast<long long>(m_position) + m_pageSize
                                              : static_cast<long long>(m_position) - m_pageSize);
    }
    updateCursor(pt);
    event->accept();
}

void TBitmapTrackBar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    if (m_dragging) {
        // round((x - h) / (Width - h) * (Max - Min) + Min), halves to even.
        const int h = ThumbLength() / 2;
        const bool horizontal = m_orientation == toHorizontal;
        // For example, a width of 200 and h 5 give 195. x = 100 with range 10 gives 95 * 10 / 195
        // ≈ 4.87, which rounds to 5.
        const long long denominator = (horizontal ? width() : height()) - h;
        if (denominator > 0) {
            // Vertical distance is measured upward from height - h.
            const long long numerator = horizontal ? pt.x() - h : (height() - h) - pt.y();
            const double value = static_cast<double>(numerator) * static_cast<double>(range())
                                 / static_cast<double>(denominator) + static_cast<double>(m_min);
            // Bounding to int keeps RoundHalfEven's result representable, and setPositionClamped
            // then clamps to Min..Max.
            const double bounded = std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
            setPositionClamped(RoundHalfEven(bounded));
        }
    }
    updateCursor(pt);
    QWidget::mouseMoveEvent(event);
}

void TBitmapTrackBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release ends a drag.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void TBitmapTrackBar::updateCursor(QPoint pt)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    // A resize cursor shows whenever the pointer is over the thumb, dragging or not.
    if (ThumbRect().Contains(pt))
        shape = m_orientation == toHorizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    // The cursor is set only on change, since this runs on every mouse move.
    if (cursor().shape() != shape)
        setCursor(shape);
}

void TBitmapTrackBar::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The focus rectangle depends on hasFocus at paint time, so gaining or losing focus needs a
    // repaint.
    update();
}

void TBitmapTrackBar::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void TBitmapTrackBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The enabled state switches the track fill and thumb dither, and palette changes alter the
    // background and edge colours.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
}

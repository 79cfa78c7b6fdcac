/*
 * A framed panel that splits its inner area between two child panes with a draggable bar, the
 * bar's place being a percentage of the inner extent. The setters clamp their values and call
 * LayoutPanes, which recomputes the inner rectangle from the frame widths and sets the panes'
 * geometry around BarRect. Child events keep m_children in order of insertion, and Pane reads the
 * first two live children from it. A left press on the bar starts a drag: moves update
 * m_barPosition and the inverting overlay, and the release hides the overlay, lays the panes out
 * and fires OnBarPosition.
 */
#include "controls/TwoWaySplitter.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

using kavo::controls::Frame3D;
using kavo::controls::MulDiv;
using kavo::controls::TSysColors;

namespace {

// The drag bar: a widget above the panes that inverts what lies beneath it,
// as the design's destination-invert on the screen does. It takes no mouse
// events, so the splitter keeps receiving the drag.
class TSplitterDragBar : public QWidget {
public:
    explicit TSplitterDragBar(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAutoFillBackground(false);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Whatever the panel and the panes painted under this rectangle is
        // already in the backing store: invert it.
        QPainter painter(this);
        // RasterOp_NotDestination ignores the source colour, so the black fill only selects the
        // rectangle whose existing pixels are inverted.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.fillRect(rect(), Qt::black);
    }
};

} // namespace

TTwoWaySplitter::TTwoWaySplitter(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    // paintEvent fills the whole widget with frame rings and the inner fill, so Qt need not clear
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // While the flag is set, childEvent does not record the overlay in m_children, so it can never
    // be taken as a pane.
    m_addingInternal = true;
    m_dragBar = new TSplitterDragBar(this);
    m_addingInternal = false;
    resize(100, 100);
    // The starting shape, restored whenever the pointer leaves the bar or a drag ends.
    m_savedCursor = cursor().shape();
    updateInnerRect();
}

TTwoWaySplitter::~TTwoWaySplitter() = default;

// ---- properties -------------------------------------------------------------

void TTwoWaySplitter::SetSplitDirection(TSplitDirection value)
{
    if (value == m_splitDirection)
        return;
    m_splitDirection = value;
    // A vertical split has an upright bar dragged sideways, which fits SplitHCursor. Only the two
    // standard split cursors are swapped; any other DragCursor is kept.
    if (value == sdVertical && m_dragCursor == Qt::SplitVCursor)
        m_dragCursor = Qt::SplitHCursor;
    else if (value == sdHorizontal && m_dragCursor == Qt::SplitHCursor)
        m_dragCursor = Qt::SplitVCursor;
    LayoutPanes();
}

void TTwoWaySplitter::SetBarPosition(int value)
{
    // Out-of-range values are clamped before the comparison, so 150 on a bar already at 100
    // changes nothing and lays nothing out.
    value = std::clamp(value, 0, 100);
    if (value == m_barPosition)
        return;
    m_barPosition = value;
    LayoutPanes();
}

void TTwoWaySplitter::SetBarWidth(int value)
{
    value = std::max(value, 1);
    if (value == m_barWidth)
        return;
    m_barWidth = value;
    LayoutPanes();
}

void TTwoWaySplitter::SetBarColor(const QColor &value)
{
    if (value == m_barColor)
        return;
    m_barColor = value;
    update();
}

void TTwoWaySplitter::SetColor(const QColor &value)
{
    if (value == m_color)
        return;
    m_color = value;
    update();
}

void TTwoWaySplitter::SetDragCursor(Qt::CursorShape value)
{
    m_dragCursor = value;
}

void TTwoWaySplitter::SetBevelInner(TPanelBevel value)
{
    if (value == m_bevelInner)
        return;
    m_bevelInner = value;
    LayoutPanes();
    update();
}

void TTwoWaySplitter::SetBevelOuter(TPanelBevel value)
{
    if (value == m_bevelOuter)
        return;
    m_bevelOuter = value;
    LayoutPanes();
    update();
}

void TTwoWaySplitter::SetBevelWidth(int value)
{
    value = std::max(value, 1);
    if (value == m_bevelWidth)
        return;
    m_bevelWidth = value;
    LayoutPanes();
    update();
}

void TTwoWaySplitter::SetBorderStyle(TBorderStyle value)
{
    if (value == m_borderStyle)
        return;
    m_borderStyle = value;
    LayoutPanes();
    update();
}

void TTwoWaySplitter::SetBorderWidth(int value)
{
    value = std::max(value, 0);
    if (value == m_borderWidth)
        return;
    m_borderWidth = value;
    LayoutPanes();
    update();
}

void TTwoWaySplitter::SetDesigning(bool value)
{
    m_designing = value;
    update();
}

QColor TTwoWaySplitter::panelColor() const
{
    // An invalid colour is resolved from the palette at each call, so a palette change takes
    // effect on the next paint.
    return m_color.isValid() ? m_color : TSysColors::fromPalette(palette()).BtnFace;
}

QColor TTwoWaySplitter::barColor() const
{
    return m_barColor.isValid() ? m_barColor : TSysColors::fromPalette(palette()).BtnFace;
}

// ---- panes ------------------------------------------------------------------

QWidget *TTwoWaySplitter::Pane(int index) const
{
    int found = 0;
    for (const QPointer<QWidget> &child : m_children) {
        // Skips entries whose widget is gone, widgets reparented elsewhere and top-level windows.
        // These do not count towards the two panes.
        if (!child || child->parentWidget() != this || child->isWindow())
            continue;
        if (found == index)
            return child;
        // Only the first two qualifying children are examined, so any index above 1 yields
        // nullptr.
        if (++found >= 2)
            break;
    }
    return nullptr;
}

int TTwoWaySplitter::PaneCount() const
{
    return Pane(0) ? (Pane(1) ? 2 : 1) : 0;
}

void TTwoWaySplitter::SetPanes(QWidget *first, QWidget *second)
{
    // setParent hides a widget, and the ChildAdded it raises appends it to m_children, which the
    // reordering below relies on.
    for (QWidget *w : {first, second})
        if (w && w->parentWidget() != this)
            w->setParent(this);  // ChildAdded appends it to m_children
    // Put the two in front, keeping the order of the others.
    std::vector<QPointer<QWidget>> ordered;
    for (QWidget *w : {first, second})
        if (w)
            ordered.emplace_back(w);
    for (const QPointer<QWidget> &child : m_children)
        if (child && child != first && child != second)
            ordered.push_back(child);
    m_children = std::move(ordered);
    for (QWidget *w : {first, second})
        if (w && !isHidden())
            w->show();
    LayoutPanes();
}

void TTwoWaySplitter::childEvent(QChildEvent *event)
{
    QFrame::childEvent(event);
    QObject *child = event->child();
    if (event->type() == QEvent::ChildAdded) {
        // Called from inside the child's constructor: only the QWidget part
        // is guaranteed to exist; remember it by address.
        if (!m_addingInternal && child->isWidgetType()) {
            // The cast is sound because isWidgetType was checked. Only the pointer is stored,
            // since the subclass is still being constructed.
            QWidget *w = static_cast<QWidget *>(child);
            auto it = std::find(m_children.begin(), m_children.end(), w);
            if (it == m_children.end())
                m_children.emplace_back(w);
        }
    } else if (event->type() == QEvent::ChildPolished) {
        // The child is complete now (a Designer form has created it): lay out.
        if (child != m_dragBar && child->isWidgetType())
            LayoutPanes();
    } else if (event->type() == QEvent::ChildRemoved) {
        // Dead entries are purged in the same pass as the removed child.
        m_children.erase(std::remove_if(m_children.begin(), m_children.end(),
                                        [child](const QPointer<QWidget> &w) { return !w || w == child; }),
                         m_children.end());
        LayoutPanes();
    }
}

// ---- geometry ---------------------------------------------------------------

int TTwoWaySplitter::frameWidth3D() const
{
    // Counts the same rings paintEvent draws, in the same order. Example: bsSingle, BorderWidth 2,
    // both bevels at width 1 gives 1 + 2 + 1 + 1 = 5.
    int frame = m_borderWidth;
    if (m_borderStyle == bsSingle)
        frame += 1;
    if (m_bevelInner != bvNone)
        frame += m_bevelWidth;
    if (m_bevelOuter != bvNone)
        frame += m_bevelWidth;
    return frame;
}

void TTwoWaySplitter::updateInnerRect()
{
    const int f = frameWidth3D();
    m_innerRect = TRect{f, f, width() - f, height() - f};
    // A widget narrower than twice the frame would give Right below Left; collapsing to zero width
    // keeps the width and height non-negative.
    if (m_innerRect.Right < m_innerRect.Left)
        m_innerRect.Right = m_innerRect.Left;
    if (m_innerRect.Bottom < m_innerRect.Top)
        m_innerRect.Bottom = m_innerRect.Top;
}

TTwoWaySplitter::TRect TTwoWaySplitter::BarRect(int position) const
{
    TRect bar;
    if (m_splitDirection == sdVertical) {
        // The bar is centred on the percentage point. Example: position 50, inner Left 2, width
        // 200, BarWidth 5 gives x = 100 + 2 - 2 = 100, so the bar spans 100..105.
        const int x = MulDiv(position, InnerWidth(), 100) + m_innerRect.Left - m_barWidth / 2;
        bar = TRect{x, m_innerRect.Top, x + m_barWidth, m_innerRect.Bottom};
    } else {
        const int y = MulDiv(position, InnerHeight(), 100) + m_innerRect.Top - m_barWidth / 2;
        bar = TRect{m_innerRect.Left, y, m_innerRect.Right, y + m_barWidth};
    }
    // Intersecting with the inner area clips a bar near 0 or 100 and can return an empty
    // rectangle, which callers treat as no bar.
    return TRect::Intersect(bar, m_innerRect);
}

void TTwoWaySplitter::LayoutPanes()
{
    QWidget *first = Pane(0);
    // Without a first pane there is nothing to place, but the bar still has to be repainted.
    if (!first) {
        update();
        return;
    }
    updateInnerRect();
    const TRect inner = m_innerRect;
    const TRect bar = BarRect(m_barPosition);
    QWidget *second = Pane(1);
    auto place = [](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
    };
    if (m_splitDirection == sdVertical) {
        // Example: inner 0..200 and bar 98..103 give the first pane width 98 and the second pane x
        // 103 and width 97. The bar's pixels belong to neither pane.
        place(first, inner.Left, inner.Top, bar.Left - inner.Left, InnerHeight());
        if (second)
            place(second, bar.Right, inner.Top, inner.Right - bar.Right, InnerHeight());
    } else {
        place(first, inner.Left, inner.Top, InnerWidth(), bar.Top - inner.Top);
        if (second)
            place(second, inner.Left, bar.Bottom, InnerWidth(), inner.Bottom - bar.Bottom);
    }
    update();
}

void TTwoWaySplitter::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updateInnerRect();
    LayoutPanes();
}

void TTwoWaySplitter::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    updateInnerRect();
    LayoutPanes();
}

// ---- painting ---------------------------------------------------------------

void TTwoWaySplitter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const TSysColors colors = TSysColors::fromPalette(palette());
    const QColor color = panelColor();

    // The panel: single border, outer bevel, border width, inner bevel.
    TRect r{0, 0, width(), height()};
    if (m_borderStyle == bsSingle)
        Frame3D(painter, r, colors.BtnText, colors.BtnText, 1);
    auto bevelColors = [&](TPanelBevel bevel, QColor &top, QColor &bottom) {
        top = bevel == bvLowered ? colors.BtnShadow : colors.BtnHighlight;
        bottom = bevel == bvLowered ? colors.BtnHighlight : colors.BtnShadow;
    };
    QColor top, bottom;
    if (m_bevelOuter != bvNone) {
        bevelColors(m_bevelOuter, top, bottom);
        Frame3D(painter, r, top, bottom, m_bevelWidth);
    }
    Frame3D(painter, r, color, color, m_borderWidth);
    if (m_bevelInner != bvNone) {
        bevelColors(m_bevelInner, top, bottom);
        Frame3D(painter, r, top, bottom, m_bevelWidth);
    }

    // The inner area in the panel colour.
    painter.fillRect(m_innerRect.toQRect(), color);

    // The bar at BarPosition.
    const TRect bar = BarRect(m_barPosition);
    if (bar.IsEmpty())
        return;
    const QColor barFill = barColor();
    if (m_bevelInner == bvNone) {
        painter.fillRect(bar.toQRect(), barFill);
        // At design time a bar drawn in the panel colour would be invisible, so it gets a dotted
        // outline while fewer than two panes cover it.
        if (m_designing && barFill == color && PaneCount() < 2) {
            QPen pen(Qt::black, 1, Qt::DotLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(bar.toQRect().adjusted(0, 0, -1, -1));
        }
        return;
    }
    // Halves the bevel when the bar is too narrow for two full bevels. Example: BarWidth 3 and
    // BevelWidth 2 give b = 1, leaving one fill column.
    const int b = m_barWidth < 2 * m_bevelWidth ? m_barWidth / 2 : m_bevelWidth;
    // With a lowered inner bevel, the bar's leading edge is light and its trailing edge dark, so
    // the bar looks raised against the sunken panel.
    const QColor leading = m_bevelInner == bvLowered ? colors.BtnHighlight : colors.BtnShadow;
    const QColor trailing = m_bevelInner == bvLowered ? colors.BtnShadow : colors.BtnHighlight;
    if (m_splitDirection == sdVertical) {
        for (int i = 0; i < b; ++i)
            painter.fillRect(QRect(bar.Left + i, bar.Top, 1, bar.Height()), leading);
        if (m_barWidth - 2 * b > 0)
            painter.fillRect(TRect{bar.Left + b, bar.Top, bar.Right - b, bar.Bottom}.toQRect(), barFill);
        for (int i = 0; i < b; ++i)
            painter.fillRect(QRect(bar.Right - 1 - i, bar.Top, 1, bar.Height()), trailing);
    } else {
        for (int i = 0; i < b; ++i)
            painter.fillRect(QRect(bar.Left, bar.Top + i, bar.Width(), 1), leading);
        if (m_barWidth - 2 * b > 0)
            painter.fillRect(TRect{bar.Left, bar.Top + b, bar.Right, bar.Bottom - b}.toQRect(), barFill);
        for (int i = 0; i < b; ++i)
            painter.fillRect(QRect(bar.Left, bar.Bottom - 1 - i, bar.Width(), 1), trailing);
    }
}

// ---- dragging ---------------------------------------------------------------

TTwoWaySplitter::TRect TTwoWaySplitter::DragBarRect() const
{
    // isVisibleTo(this) reports the overlay's own state even while the splitter itself is hidden.
    if (!m_dragBar->isVisibleTo(const_cast<TTwoWaySplitter *>(this)))
        return TRect{};
    return TRect::fromQRect(m_dragBar->geometry());
}

void TTwoWaySplitter::showDragBar(int position)
{
    const TRect bar = BarRect(position);
    m_dragBar->setGeometry(bar.toQRect());
    // raise keeps the overlay above panes that were added or raised after it.
    m_dragBar->raise();
    // An empty bar rectangle hides the overlay instead of showing a zero-size widget.
    m_dragBar->setVisible(!bar.IsEmpty());
    m_dragBar->update();
}

void TTwoWaySplitter::hideDragBar()
{
    m_dragBar->hide();
}

void TTwoWaySplitter::switchCursor(Qt::CursorShape shape)
{
    setCursor(QCursor(shape));
}

void TTwoWaySplitter::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    // The m_dragging check ignores a second left press while a drag is already running.
    if (event->button() != Qt::LeftButton || m_dragging)
        return;
    if (!BarRect(m_barPosition).Contains(event->position().toPoint()))
        return;
    m_dragging = true;
    // The current shape is saved only when it differs, so a repeated press does not store the drag
    // cursor as the one to restore.
    if (cursor().shape() != m_dragCursor) {
        m_savedCursor = cursor().shape();
        switchCursor(m_dragCursor);
    }
    // The mouse stays captured by Qt's implicit grab while the button is down.
    showDragBar(m_barPosition);
}

void TTwoWaySplitter::mouseMoveEvent(QMouseEvent *event)
{
    QFrame::mouseMoveEvent(event);
    const QPoint pt = event->position().toPoint();
    if (!m_dragging) {
        // Hovering over the bar only changes the cursor; nothing moves until a press starts a
        // drag.
        if (BarRect(m_barPosition).Contains(pt)) {
            if (cursor().shape() != m_dragCursor) {
                m_savedCursor = cursor().shape();
                switchCursor(m_dragCursor);
            }
        } else if (cursor().shape() != m_savedCursor) {
            switchCursor(m_savedCursor);
        }
        return;
    }
    int value, lo, hi;
    if (m_splitDirection == sdVertical) {
        value = pt.x();
        lo = m_innerRect.Left;
        hi = m_innerRect.Right;
    } else {
        value = pt.y();
        lo = m_innerRect.Top;
        hi = m_innerRect.Bottom;
    }
    const int h = m_barWidth / 2;
    // Clamps the pointer so that the half-bar stays inside the inner area. Example: Left 0, Right
    // 200, BarWidth 5 gives h = 2 and a value range of 1..198.
    if (value < lo + h - 1)
        value = lo + h - 1;
    else if (value > hi - h)
        value = hi - h;
    // A bar wider than the inner area could still push the result out of range.
    const int position = std::clamp(MulDiv(value - lo + 1, 100, hi - lo + 1), 0, 100);
    // OnSplitMove fires only when the whole-number percentage changes, not on every mouse move.
    if (position == m_barPosition)
        return;
    m_barPosition = position;  // the panes follow only when the drag ends
    showDragBar(position);
    if (OnSplitMove)
        OnSplitMove(this, position);
}

void TTwoWaySplitter::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // The cursor is restored on any release, even one that ends no drag.
    if (cursor().shape() != m_savedCursor)
        switchCursor(m_savedCursor);
    if (!m_dragging)
        return;
    hideDragBar();
    // The panes take the position reached by the last move; BarRect now uses the new
    // m_barPosition.
    LayoutPanes();
    // The drag ends after the event, even when the handler throws.
    struct EndDrag {
        bool &dragging;
        ~EndDrag() { dragging = false; }
    } endDrag{m_dragging};
    // Dragging() still reads true inside the handler, because endDrag clears it only when this
    // function returns.
    if (OnBarPosition)
        OnBarPosition(this);
}

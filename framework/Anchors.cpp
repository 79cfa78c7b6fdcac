/*
 * Keeps the direct child widgets of a container tied to its right and bottom edges as it resizes.
 * The constructor guesses, for each child near those edges, whether it stretches or moves; Follow
 * sets that per control; and an event filter on the container runs place on every resize. Each
 * record keeps the control's distances to the right and bottom edges and the geometry last set,
 * which place uses to notice that the program moved a control itself.
 */
#include "framework/Anchors.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace {
// A control this close to an edge counts as reaching it (the designs leave
// margins of 8 to 12 pixels).
constexpr int kReach = 16;
} // namespace

TAnchors::TAnchors(QWidget *container) : QObject(container), m_container(container), m_size(container->size())
{
    const QSize size = m_size;
    for (QObject *child : container->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        if (!control || control->isWindow())
            continue;
        const QRect r = control->geometry();
        Anchored anchored;
        anchored.control = control;
        // Reaching the right edge: a control starting in the left half stretches, one in the right
        // half moves; in a 400-wide container, x 10..391 stretches and x 300..391 moves.
        if (r.right() + 1 >= size.width() - kReach) {
            anchored.stretchX = r.left() < size.width() / 2;
            anchored.moveX = !anchored.stretchX;
        }
        if (r.bottom() + 1 >= size.height() - kReach) {
            anchored.stretchY = r.top() < size.height() / 2;
            anchored.moveY = !anchored.stretchY;
        }
        // Controls near neither edge are not tracked.
        if (!anchored.stretchX && !anchored.moveX && !anchored.stretchY && !anchored.moveY)
            continue;
        capture(anchored, size);
        m_controls.append(anchored);
    }
    container->installEventFilter(this);
}

// The object is a child of the container, so Qt deletes it with the container.
TAnchors *TAnchors::FollowEdges(QWidget *container) { return new TAnchors(container); }

TAnchors::Anchored *TAnchors::find(QWidget *control)
{
    for (Anchored &a : m_controls)
        if (a.control == control)
            return &a;
    return nullptr;
}

TAnchors *TAnchors::Follow(QWidget *control, Qt::Edges edges)
{
    Anchored *a = find(control);
    if (!a) {
        m_controls.append(Anchored{});
        a = &m_controls.last();
        a->control = control;
        capture(*a, m_container->size());
    }
    // Left and right both: stretch; right only: move; left only or no edges: stays put. Vertical
    // works the same way.
    a->stretchX = edges.testFlags(Qt::LeftEdge | Qt::RightEdge);
    a->moveX = !a->stretchX && edges.testFlag(Qt::RightEdge);
    a->stretchY = edges.testFlags(Qt::TopEdge | Qt::BottomEdge);
    a->moveY = !a->stretchY && edges.testFlag(Qt::BottomEdge);
    return this;
}

void TAnchors::capture(Anchored &anchored, QSize containerSize) const
{
    const QRect r = anchored.control->geometry();
    // right() is inclusive, hence the +1: a control ending at x 391 in a 400-wide container has a
    // distance of 8.
    anchored.right = containerSize.width() - (r.right() + 1);
    anchored.bottom = containerSize.height() - (r.bottom() + 1);
    anchored.placed = r;
}

void TAnchors::place()
{
    const int width = m_container->width(), height = m_container->height();
    for (Anchored &a : m_controls) {
        if (!a.control)
            continue;
        // Moved or sized by the program since: it follows from its new place.
        if (a.control->geometry() != a.placed)
            capture(a, m_size);
        QRect r = a.control->geometry();
        if (a.stretchX)
            r.setRight(width - a.right - 1);
        else if (a.moveX)
            r.moveRight(width - a.right - 1);
        if (a.stretchY)
            r.setBottom(height - a.bottom - 1);
        else if (a.moveY)
            r.moveBottom(height - a.bottom - 1);
        // Never smaller than nothing, should the window be made smaller than its design.
        r.setWidth(std::max(r.width(), 0));
        r.setHeight(std::max(r.height(), 0));
        a.control->setGeometry(r);
        a.placed = r;
    }
    // Stored for the recapture on the next resize.
    m_size = m_container->size();
}

bool TAnchors::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_container && event->type() == QEvent::Resize)
        place();
    // Returning false lets the resize reach the container as usual.
    return false;
}

#pragma once
// Lets a window laid out at one fixed size grow. Each control of a container
// that reaches to the container's right or bottom edge follows that edge: it
// stretches when it starts in the container's first half (lists, boxes,
// headings), else it moves with the edge (buttons in a corner). Controls
// moved by the program keep their new place and follow from there.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <Qt>

class QWidget;

class TAnchors : public QObject {
public:
    // Anchors the container's direct children by where they stand now.
    static TAnchors *FollowEdges(QWidget *container);
    // Says for one child which edges of the container it keeps its distance
    // to: both of a pair stretch it, one of them moves it with that edge.
    // Left and top alone pin it where it is.
    TAnchors *Follow(QWidget *control, Qt::Edges edges);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Anchored {
        QPointer<QWidget> control;
        bool stretchX = false, moveX = false, stretchY = false, moveY = false;
        int right = 0, bottom = 0;  // distances to the container's right and bottom edges
        QRect placed;               // where it was put last; anything else is the program's doing
    };

    explicit TAnchors(QWidget *container);
    void capture(Anchored &anchored, QSize containerSize) const;
    Anchored *find(QWidget *control);
    void place();

    QWidget *m_container;
    QSize m_size;  // the container's size when the controls were last placed
    QList<Anchored> m_controls;
};

#pragma once
// TTwoWaySplitter: a panel holding two child widgets side by side
// (or one above the other) with a bar between them that the user drags. The
// bar position is a percentage of the panel's inner extent.
//
// Children: the first and second pane are the panel's first two child widgets
// in their order of insertion, so panes created with the splitter as parent
// (as a Designer form does) are taken up by themselves; SetPanes() reparents
// two widgets and makes them the first and second pane. Further children are
// left where they are (Qt cannot refuse a child).
//
// Events are std::function members named as in the design (the convention of
// all three controls): OnSplitMove(Sender, Position) while dragging,
// OnBarPosition(Sender) when a drag ends. Changes made by code fire nothing.
//
// The drag bar: the design inverts the bar on the screen; under a compositing
// desktop that cannot be done, so the bar being dragged is an overlay widget
// above the panes that inverts what lies under it (it appears and disappears
// exactly where the design inverts). The mouse capture is Qt's implicit grab
// of the widget that got the press.
//
// BorderStyle bsSingle: Qt has no non-client area, so the single border is a
// one-pixel line along the panel's edge, inside the widget; the design's frame
// formula counts it with its "+ 1".
#include "controls/WinHelpers.h"

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <vector>

// TSplitPosition (Sender): the user finished dragging the bar.
using TSplitPosition = std::function<void(QObject *Sender)>;
// TSplitMove (Sender, Position): the bar moved to Position while being dragged.
using TSplitMove = std::function<void(QObject *Sender, int Position)>;

class TTwoWaySplitter : public QFrame {
    Q_OBJECT
    Q_PROPERTY(TSplitDirection SplitDirection READ SplitDirection WRITE SetSplitDirection)
    Q_PROPERTY(int BarPosition READ BarPosition WRITE SetBarPosition)
    Q_PROPERTY(int BarWidth READ BarWidth WRITE SetBarWidth)
    Q_PROPERTY(QColor BarColor READ BarColor WRITE SetBarColor)
    Q_PROPERTY(TPanelBevel BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(TPanelBevel BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(Qt::CursorShape DragCursor READ DragCursor WRITE SetDragCursor)

public:
    enum TSplitDirection : std::uint8_t { sdHorizontal, sdVertical };
    Q_ENUM(TSplitDirection)
    enum TPanelBevel : std::uint8_t { bvNone, bvLowered, bvRaised };
    Q_ENUM(TPanelBevel)
    enum TBorderStyle : std::uint8_t { bsNone, bsSingle };
    Q_ENUM(TBorderStyle)
    using TRect = kavo::controls::TRect;

    explicit TTwoWaySplitter(QWidget *parent = nullptr);
    ~TTwoWaySplitter() override;

    // Published properties.
    TSplitDirection SplitDirection() const { return m_splitDirection; }
    void SetSplitDirection(TSplitDirection value);
    int BarPosition() const { return m_barPosition; }
    void SetBarPosition(int value);          // kept within 0..100
    int BarWidth() const { return m_barWidth; }
    void SetBarWidth(int value);             // at least 1
    // BarColor and Color: an invalid colour (the default) means clBtnFace,
    // the palette's button colour at the time of painting.
    QColor BarColor() const { return m_barColor; }
    void SetBarColor(const QColor &value);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &value);
    Qt::CursorShape DragCursor() const { return m_dragCursor; }
    void SetDragCursor(Qt::CursorShape value);

    // The panel's bevel and border properties (defaults as the framework panel:
    // BevelOuter raised, BevelInner none, BevelWidth 1, BorderWidth 0, no border).
    TPanelBevel BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TPanelBevel value);
    TPanelBevel BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TPanelBevel value);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int value);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle value);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int value);

    // Design time: only the dotted outline of an invisible bar depends on it.
    // Off in the program.
    bool Designing() const { return m_designing; }
    void SetDesigning(bool value);

    // Events.
    TSplitPosition OnBarPosition;
    TSplitMove OnSplitMove;

    // The panes: the first two child widgets in their order of insertion.
    QWidget *Pane(int index) const;
    int PaneCount() const;
    // Makes first (and second, when given) the panel's children and its first
    // and second pane, then lays them out.
    void SetPanes(QWidget *first, QWidget *second = nullptr);

    // Internal state and routines of the Part, public for the form and tests.
    TRect InnerRect() const { return m_innerRect; }
    int InnerWidth() const { return m_innerRect.Width(); }
    int InnerHeight() const { return m_innerRect.Height(); }
    bool Dragging() const { return m_dragging; }
    Qt::CursorShape SavedCursor() const { return m_savedCursor; }
    TRect BarRect(int position) const;
    void LayoutPanes();
    // Where the drag bar overlay stands, or an empty rectangle when none is shown.
    TRect DragBarRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void childEvent(QChildEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateInnerRect();
    int frameWidth3D() const;
    QColor panelColor() const;
    QColor barColor() const;
    void showDragBar(int position);
    void hideDragBar();
    void switchCursor(Qt::CursorShape shape);

    TSplitDirection m_splitDirection = sdVertical;
    int m_barPosition = 50;
    int m_barWidth = 5;
    QColor m_barColor;
    QColor m_color;
    Qt::CursorShape m_dragCursor = Qt::SplitHCursor;
    TPanelBevel m_bevelInner = bvNone;
    TPanelBevel m_bevelOuter = bvRaised;
    int m_bevelWidth = 1;
    TBorderStyle m_borderStyle = bsNone;
    int m_borderWidth = 0;
    bool m_designing = false;

    TRect m_innerRect;
    bool m_dragging = false;
    Qt::CursorShape m_savedCursor = Qt::ArrowCursor;

    std::vector<QPointer<QWidget>> m_children;  // child widgets in order of insertion
    QWidget *m_dragBar = nullptr;               // the overlay, not a pane
    bool m_addingInternal = false;
};

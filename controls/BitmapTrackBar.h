#pragma once
// TBitmapTrackBar: a slider with a sunken track, tick marks and a
// bitmap thumb, drawn entirely by the control.
//
// Events are std::function members named as in the design (the convention of
// all three controls): OnChange(Sender) after every run-time change of
// Position, OnDrawTick(TrackBar, Canvas, Location, Index) for owner-drawn
// ticks, where Canvas is the QPainter the control is painting with.
//
// Decisions the design leaves open, or that Qt changes:
// - Max == Min: the thumb stands at the start of the track (where Min is) and
//   one tick is drawn there; dragging sets Position to Min. Nothing divides
//   by Max - Min then. Min > Max is accepted as given: Position is clamped
//   first up to Min, then down to Max (so it ends at Max), the thumb stands at
//   the end of the track and no tick is drawn.
// - OnChange fires when the clamped value differs from the old Position: a
//   Page Up at Max neither changes nor announces anything.
// - Moving the thumb repaints the old and the new thumb rectangle from a
//   buffer in which the whole control is composed (Qt gives no access to the
//   screen under the thumb, so the saved-background bitmap is that buffer).
// - A click elsewhere than on the thumb pages towards the click anywhere in
//   the control, not only inside the track rectangle.
// - The drag formula is evaluated as (x - h) * (Max - Min) / (Width - h) so
//   that exact halves stay exact before rounding them to even; a control
//   narrower than h ignores the drag.
// - When the range has more values than the track has pixels, standard ticks
//   are drawn one per pixel (the same picture, without looping over millions
//   of values); owner-drawn ticks are still asked for every value.
// - Vertical ticks follow the design to the letter: tick v is drawn at
//   offset(v) + h from the top (the set of ticks is the same as from the
//   bottom), and OnDrawTick gets that v as Index.
#include "controls/WinHelpers.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>

class QPainter;
class TBitmapTrackBar;

// TDrawTickEvent (TrackBar, Canvas, Location, Index): draws one owner-draw tick.
using TDrawTickEvent = std::function<void(TBitmapTrackBar *TrackBar, QPainter &Canvas, QPoint Location, int Index)>;

class TBitmapTrackBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Min READ Min WRITE SetMin)
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)
    Q_PROPERTY(int PageSize READ PageSize WRITE SetPageSize)
    Q_PROPERTY(TTrackOrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(bool ShowTicks READ ShowTicks WRITE SetShowTicks)
    Q_PROPERTY(TTickStyle TickStyle READ TickStyle WRITE SetTickStyle)
    Q_PROPERTY(TThumbSize ThumbSize READ ThumbSize WRITE SetThumbSize)
    Q_PROPERTY(TThumbStyle ThumbStyle READ ThumbStyle WRITE SetThumbStyle)
    Q_PROPERTY(QColor TrackColor READ TrackColor WRITE SetTrackColor)
    Q_PROPERTY(int TrackWidth READ TrackWidth WRITE SetTrackWidth)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    enum TTrackOrientation : std::uint8_t { toHorizontal, toVertical };
    Q_ENUM(TTrackOrientation)
    enum TTickStyle : std::uint8_t { tkStandard, tkOwnerDraw };
    Q_ENUM(TTickStyle)
    enum TThumbSize : std::uint8_t { tsSmall, tsMedium, tsLarge };
    Q_ENUM(TThumbSize)
    enum TThumbStyle : std::uint8_t { tsBox, tsPointer };
    Q_ENUM(TThumbStyle)
    using TRect = kavo::controls::TRect;
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    explicit TBitmapTrackBar(QWidget *parent = nullptr);
    ~TBitmapTrackBar() override;

    // Published properties.
    int Min() const { return m_min; }
    void SetMin(int value);
    int Max() const { return m_max; }
    void SetMax(int value);
    int Position() const { return m_position; }
    void SetPosition(int value);
    int PageSize() const { return m_pageSize; }
    void SetPageSize(int value);             // a Word: kept within 0..65535
    TTrackOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TTrackOrientation value);
    bool ShowTicks() const { return m_showTicks; }
    void SetShowTicks(bool value);
    TTickStyle TickStyle() const { return m_tickStyle; }
    void SetTickStyle(TTickStyle value);
    TThumbSize ThumbSize() const { return m_thumbSize; }
    void SetThumbSize(TThumbSize value);
    TThumbStyle ThumbStyle() const { return m_thumbStyle; }
    void SetThumbStyle(TThumbStyle value);
    QColor TrackColor() const { return m_trackColor; }
    void SetTrackColor(const QColor &value);
    int TrackWidth() const { return m_trackWidth; }
    void SetTrackWidth(int value);           // below 6 becomes 6, a Word above
    // Color: the control's background; invalid (the default) means the
    // palette's background colour, as the parent's.
    QColor Color() const { return m_color; }
    void SetColor(const QColor &value);

    // Design time: Position changes only repaint and fire nothing. Off in the program.
    bool Designing() const { return m_designing; }
    void SetDesigning(bool value) { m_designing = value; }

    // Events.
    TNotifyEvent OnChange;
    TDrawTickEvent OnDrawTick;

    // Geometry and state, public for the form and the tests.
    static constexpr int Margin = 4;  // m
    int ThumbLength() const;          // t
    int ThumbBreadth() const;
    int UsableLength() const;         // U
    TRect TrackRect() const;
    TRect ThumbRect() const { return ThumbRectAt(m_position); }
    TRect ThumbRectAt(int position) const;
    // Centre of tick v along the track.
    int TickCentre(int value) const;
    bool Dragging() const { return m_dragging; }
    // The loaded pictures: thumb (or box), mask (null for a box), dither.
    const QImage &ThumbBitmap() const { return m_thumb; }
    const QImage &MaskBitmap() const { return m_mask; }
    const QImage &DitherBitmap() const { return m_dither; }
    QString ThumbResourceName() const { return m_thumbName; }
    // The Qt resource path of a bitmap named as in the design ("MedHorzThumb").
    static QString ResourcePath(const QString &name);

    QSize sizeHint() const override { return QSize(200, 50); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void loadThumbBitmaps();
    void buildDither();
    void setPositionClamped(long long value);
    void updateCursor(QPoint pt);
    long long range() const { return static_cast<long long>(m_max) - m_min; }

    int m_min = 0;
    int m_max = 10;
    int m_position = 0;
    int m_pageSize = 1;
    TTrackOrientation m_orientation = toHorizontal;
    bool m_showTicks = true;
    TTickStyle m_tickStyle = tkStandard;
    TThumbSize m_thumbSize = tsMedium;
    TThumbStyle m_thumbStyle = tsPointer;
    QColor m_trackColor = QColor(0xFF, 0xFF, 0xFF);
    int m_trackWidth = 8;
    QColor m_color;
    bool m_designing = false;
    bool m_dragging = false;

    QImage m_thumb;   // the thumb bitmap (the box for tsBox)
    QImage m_mask;    // the mask bitmap (tsPointer only)
    QImage m_saved;   // the composed control: the background under the thumb
    QImage m_dither;  // 8 by 8
    QString m_thumbName;
};

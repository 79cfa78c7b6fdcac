// TTwoWaySplitter.
#include "controls/TwoWaySplitter.h"

#include "tests/controls/EventHelpers.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

using kavo::test::move;
using kavo::test::press;
using kavo::test::release;
using TRect = kavo::controls::TRect;

namespace {

// A splitter with no frame, so InnerRect is the whole client area, and two
// panes added as ordinary children, the way a Designer form adds them.
struct Fixture {
    // Checks TTwoWaySplitter's defaults, frame arithmetic, bar placement with rounding and
    // clipping, pane layout, proportional resize, dragging with clamping and callback counts,
    // cursors, the drag overlay and painting. Fixture builds a frameless splitter with up to two
    // child panes, counts OnSplitMove and OnBarPosition calls and checks each comes from the
    // splitter. Most expected numbers follow the bar's left edge MulDiv(position, inner extent,
    // 100) + frame - barWidth / 2: position 50 of 200 with a 5-wide bar gives 100 - 2 = 98, bar
    // 98..103. The splitter is owned here and its panes are its children.
    std::unique_ptr<TTwoWaySplitter> splitter = std::make_unique<TTwoWaySplitter>();
    // Stay null when fewer children are asked for.
    QWidget *left = nullptr;
    QWidget *right = nullptr;
    int splitMoves = 0;
    // -1 until the first OnSplitMove call.
    int lastMove = -1;
    int barPositions = 0;

    explicit Fixture(int width = 200, int height = 100, int children = 2)
    {
        // bvNone drops the default one-pixel raised bevel, so the inner area is the whole client
        // area.
        splitter->SetBevelOuter(TTwoWaySplitter::bvNone);
        splitter->resize(width, height);
        if (children > 0)
            left = new QWidget(splitter.get());
        if (children > 1)
            right = new QWidget(splitter.get());
        // Both callbacks capture this, so the counters belong to this Fixture object.
        splitter->OnSplitMove = [this](QObject *sender, int position) {
            EXPECT_EQ(sender, splitter.get());
            ++splitMoves;
            lastMove = position;
        };
        splitter->OnBarPosition = [this](QObject *sender) {
            EXPECT_EQ(sender, splitter.get());
            ++barPositions;
        };
        splitter->show();
        // Lets the show and first layout finish before a test reads geometry.
        QApplication::processEvents();
    }
    // The splitter as a QWidget for the event helpers.
    QWidget *w() { return splitter.get(); }
};

} // namespace

// A fresh splitter is 100x100, and its default raised bevel of width 1 insets the inner area by
// one pixel on each side.
TEST(TwoWaySplitter, Defaults)
{
    TTwoWaySplitter s;
    EXPECT_EQ(s.SplitDirection(), TTwoWaySplitter::sdVertical);
    EXPECT_EQ(s.BarPosition(), 50);
    EXPECT_EQ(s.BarWidth(), 5);
    EXPECT_FALSE(s.BarColor().isValid());  // clBtnFace
    EXPECT_FALSE(s.Color().isValid());     // clBtnFace
    EXPECT_EQ(s.DragCursor(), Qt::SplitHCursor);
    EXPECT_EQ(s.BevelOuter(), TTwoWaySplitter::bvRaised);
    EXPECT_EQ(s.BevelInner(), TTwoWaySplitter::bvNone);
    EXPECT_EQ(s.BevelWidth(), 1);
    EXPECT_EQ(s.BorderWidth(), 0);
    EXPECT_EQ(s.BorderStyle(), TTwoWaySplitter::bsNone);
    EXPECT_EQ(s.size(), QSize(100, 100));
    EXPECT_EQ(s.InnerRect(), (TRect{1, 1, 99, 99}));
    EXPECT_FALSE(s.Dragging());
    EXPECT_EQ(s.PaneCount(), 0);
}

TEST(TwoWaySplitter, InnerRectTable)
{
    // frame is the inset on each side; "everything" is outer bevel 2 + border 4 + inner bevel 2 +
    // 1 for bsSingle = 9, and two bevels of 3 give 6.
    struct Case {
        const char *what;
        TTwoWaySplitter::TPanelBevel outer, inner;
        int bevelWidth, borderWidth;
        TTwoWaySplitter::TBorderStyle border;
        int frame;
    } cases[] = {
        {"no frame", TTwoWaySplitter::bvNone, TTwoWaySplitter::bvNone, 1, 0, TTwoWaySplitter::bsNone, 0},
        {"wizard: border width 2", TTwoWaySplitter::bvNone, TTwoWaySplitter::bvNone, 1, 2, TTwoWaySplitter::bsNone, 2},
        {"raised outer", TTwoWaySplitter::bvRaised, TTwoWaySplitter::bvNone, 1, 0, TTwoWaySplitter::bsNone, 1},
        {"both bevels of 3", TTwoWaySplitter::bvRaised, TTwoWaySplitter::bvLowered, 3, 0, TTwoWaySplitter::bsNone, 6},
        {"everything", TTwoWaySplitter::bvLowered, TTwoWaySplitter::bvRaised, 2, 4, TTwoWaySplitter::bsSingle, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TTwoWaySplitter s;
        s.resize(300, 150);
        s.SetBevelOuter(c.outer);
        s.SetBevelInner(c.inner);
        s.SetBevelWidth(c.bevelWidth);
        s.SetBorderWidth(c.borderWidth);
        s.SetBorderStyle(c.border);
        // One child, and the widget shown and settled, before the inner area is read.
        new QWidget(&s);
        s.show();
        QApplication::processEvents();
        EXPECT_EQ(s.InnerRect(), (TRect{c.frame, c.frame, 300 - c.frame, 150 - c.frame}));
        EXPECT_EQ(s.InnerWidth(), 300 - 2 * c.frame);
        EXPECT_EQ(s.InnerHeight(), 150 - 2 * c.frame);
    }
}

TEST(TwoWaySplitter, BarRectRoundsWithMulDivAndClips)
{
    // Worked values: 201 wide gives 100.5 rounded to 101, minus 2 = 99; 199 gives 99.5 rounded to
    // 100, so 98. The wizard's inner 413 gives MulDiv(30, 413, 100) = 124, plus frame 2 minus 0 =
    // 126. Position 0 gives -2, clipped to 0; position 100 gives 198..203, clipped to 200.
    // Horizontal with frame: inner 194, 48.5 rounds to 49, plus 3 minus 3 = 49..55.
    struct Case {
        const char *what;
        int width, height, frame, barWidth, position;
        TTwoWaySplitter::TSplitDirection direction;
        TRect expected;
    } cases[] = {
        {"middle", 200, 100, 0, 5, 50, TTwoWaySplitter::sdVertical, {98, 0, 103, 100}},
        {"100.5 rounds up", 201, 100, 0, 5, 50, TTwoWaySplitter::sdVertical, {99, 0, 104, 100}},
        {"99.5 rounds up", 199, 100, 0, 5, 50, TTwoWaySplitter::sdVertical, {98, 0, 103, 100}},
        {"wizard: 30% of 413", 417, 201, 2, 1, 30, TTwoWaySplitter::sdVertical, {126, 2, 127, 199}},
        {"at 0, clipped on the left", 200, 100, 0, 5, 0, TTwoWaySplitter::sdVertical, {0, 0, 3, 100}},
        {"at 100, clipped on the right", 200, 100, 0, 5, 100, TTwoWaySplitter::sdVertical, {198, 0, 200, 100}},
        {"wider than the panel", 50, 100, 0, 500, 50, TTwoWaySplitter::sdVertical, {0, 0, 50, 100}},
        {"horizontal middle", 100, 201, 0, 4, 50, TTwoWaySplitter::sdHorizontal, {0, 99, 100, 103}},
        {"horizontal with frame", 100, 200, 3, 6, 25, TTwoWaySplitter::sdHorizontal, {3, 49, 97, 55}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TTwoWaySplitter s;
        s.SetBevelOuter(TTwoWaySplitter::bvNone);
        s.SetBorderWidth(c.frame);
        s.SetSplitDirection(c.direction);
        s.SetBarWidth(c.barWidth);
        s.resize(c.width, c.height);
        s.SetBarPosition(c.position);
        new QWidget(&s);
        s.show();
        QApplication::processEvents();
        EXPECT_EQ(s.BarRect(c.position), c.expected);
    }
}

TEST(TwoWaySplitter, LayoutPanesBesideTheBar)
{
    // Position 30 of 400 gives 120 - 2 = 118; the left pane ends where the bar begins and the
    // right starts where it ends.
    Fixture f(400, 100);
    f.splitter->SetBarPosition(30);  // bar 118..123
    EXPECT_EQ(f.left->geometry(), QRect(0, 0, 118, 100));
    EXPECT_EQ(f.right->geometry(), QRect(123, 0, 277, 100));
    f.splitter->SetSplitDirection(TTwoWaySplitter::sdHorizontal);  // bar rows 28..33
    EXPECT_EQ(f.left->geometry(), QRect(0, 0, 400, 28));
    EXPECT_EQ(f.right->geometry(), QRect(0, 33, 400, 67));
    // A 1-wide bar has half-width 0, so it is exactly row 30.
    f.splitter->SetBarWidth(1);  // row 30
    EXPECT_EQ(f.left->geometry(), QRect(0, 0, 400, 30));
    EXPECT_EQ(f.right->geometry(), QRect(0, 31, 400, 69));
}

TEST(TwoWaySplitter, ProportionalResize)
{
    // Resizing keeps the percentage, not the pixel position: at 800 wide, 240 - 2 = 238.
    Fixture f(400, 100);
    f.splitter->SetBarPosition(30);
    struct Case {
        int width, height;
        QRect left, right;
    } cases[] = {
        {400, 100, {0, 0, 118, 100}, {123, 0, 277, 100}},
        {800, 100, {0, 0, 238, 100}, {243, 0, 557, 100}},
        {201, 60, {0, 0, 58, 60}, {63, 0, 138, 60}},  // MulDiv(30, 201, 100) = 60
        {400, 300, {0, 0, 118, 300}, {123, 0, 277, 300}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        f.splitter->resize(c.width, c.height);
        EXPECT_EQ(f.left->geometry(), c.left);
        EXPECT_EQ(f.right->geometry(), c.right);
        EXPECT_EQ(f.splitter->BarPosition(), 30);
    }
    // Resizing fires neither callback.
    EXPECT_EQ(f.splitMoves + f.barPositions, 0);
}

TEST(TwoWaySplitter, SettingBarPositionFromCodeMovesPanesAtOnceWithoutEvents)
{
    Fixture f;
    struct Case {
        int set, stored, leftWidth;
    } cases[] = {{20, 20, 38}, {50, 50, 98}, {100, 100, 198}, {0, 0, 0}, {-5, 0, 0}, {250, 100, 198}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        f.splitter->SetBarPosition(c.set);
        EXPECT_EQ(f.splitter->BarPosition(), c.stored);
        EXPECT_EQ(f.left->width(), c.leftWidth);
    }
    EXPECT_EQ(f.splitMoves, 0);
    EXPECT_EQ(f.barPositions, 0);
}

TEST(TwoWaySplitter, DragClampsToTheInnerArea)
{
    // 200 pixels, no frame: lo 0, hi 200; position = MulDiv(v + 1, 100, 201)
    // with v clamped to lo + h - 1 .. hi - h.
    struct Case {
        int barWidth, moveTo, expected;
    } cases[] = {
        {5, -50, 1},     // clamped to 1
        {5, 0, 1},
        {5, 1, 1},
        {5, 150, 75},
        {5, 500, 99},    // clamped to 198: MulDiv(199, 100, 201) = 99
        {5, 199, 99},
        {1, -50, 0},     // h = 0: clamped to -1, MulDiv(0, ...) = 0
        {1, 500, 100},   // clamped to 200: MulDiv(201, 100, 201) = 100
        {41, -50, 10},   // h = 20: clamped to 19
        {41, 500, 90},   // clamped to 180: MulDiv(181, 100, 201) = 90
        {400, 500, 0},   // a bar wider than the panel: h = 200, 500 > hi - h = 0
        {400, -50, 100}, // -50 < lo + h - 1 = 199: MulDiv(200, 100, 201) = 100
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "bar " << c.barWidth << " to " << c.moveTo);
        Fixture f;
        f.splitter->SetBarWidth(c.barWidth);
        // The press lands on the bar's left edge at position 50, which always starts a drag.
        const TRect bar = f.splitter->BarRect(50);
        const QRect leftBefore = f.left->geometry();
        press(f.w(), QPoint(bar.Left, 50));
        ASSERT_TRUE(f.splitter->Dragging());
        move(f.w(), QPoint(c.moveTo, 50));
        EXPECT_EQ(f.splitter->BarPosition(), c.expected);
        // OnSplitMove fires only when a move changes the position, so once here or not at all.
        EXPECT_EQ(f.splitMoves, c.expected == 50 ? 0 : 1);
        if (c.expected != 50) {
            EXPECT_EQ(f.lastMove, c.expected);
        }
        EXPECT_EQ(f.left->geometry(), leftBefore);  // panes follow only at the end
        EXPECT_EQ(f.splitter->DragBarRect(), f.splitter->BarRect(c.expected));
        release(f.w(), QPoint(c.moveTo, 50));
        EXPECT_FALSE(f.splitter->Dragging());
        EXPECT_EQ(f.barPositions, 1);
        EXPECT_TRUE(f.splitter->DragBarRect().IsEmpty());
        // After the release the left pane ends at the bar's left edge, never below 0.
        EXPECT_EQ(f.left->width(), std::max(f.splitter->BarRect(c.expected).Left, 0));
    }
}

// OnBarPosition fires once on each release that ends a drag, while OnSplitMove fires once for each
// move that changes the position.
TEST(TwoWaySplitter, DragThatEndsWhereItBegan)
{
    {
        SCOPED_TRACE("press and release on the bar");
        Fixture f;
        press(f.w(), QPoint(100, 50));
        EXPECT_TRUE(f.splitter->Dragging());
        EXPECT_EQ(f.splitter->DragBarRect(), f.splitter->BarRect(50));  // drawn at once
        release(f.w(), QPoint(100, 50));
        EXPECT_EQ(f.splitMoves, 0);
        EXPECT_EQ(f.barPositions, 1);
        EXPECT_EQ(f.splitter->BarPosition(), 50);
    }
    {
        SCOPED_TRACE("moved within the same position");
        Fixture f;
        press(f.w(), QPoint(100, 50));
        move(f.w(), QPoint(99, 80));   // MulDiv(100, 100, 201) = 50
        move(f.w(), QPoint(100, 10));  // MulDiv(101, 100, 201) = 50
        release(f.w(), QPoint(100, 10));
        EXPECT_EQ(f.splitMoves, 0);
        EXPECT_EQ(f.barPositions, 1);
    }
    {
        SCOPED_TRACE("away and back");
        Fixture f;
        press(f.w(), QPoint(100, 50));
        move(f.w(), QPoint(150, 50));
        move(f.w(), QPoint(100, 50));
        release(f.w(), QPoint(100, 50));
        // Out to 75 and back to 50 are two changes, even though the drag ends where it began.
        EXPECT_EQ(f.splitMoves, 2);
        EXPECT_EQ(f.barPositions, 1);
        EXPECT_EQ(f.splitter->BarPosition(), 50);
        EXPECT_EQ(f.left->geometry(), QRect(0, 0, 98, 100));
    }
}

TEST(TwoWaySplitter, OnlyTheLeftButtonOnTheBarStartsADrag)
{
    Fixture f;
    f.splitter->SetBarWidth(1);  // the bar is column 100 only
    struct Case {
        int x;
        Qt::MouseButton button;
        bool drags;
    } cases[] = {
        {99, Qt::LeftButton, false}, {100, Qt::LeftButton, true}, {101, Qt::LeftButton, false},
        {100, Qt::RightButton, false}, {100, Qt::MiddleButton, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " button " << int(c.button));
        press(f.w(), QPoint(c.x, 50), c.button);
        EXPECT_EQ(f.splitter->Dragging(), c.drags);
        release(f.w(), QPoint(c.x, 50), c.button);
        EXPECT_FALSE(f.splitter->Dragging());
    }
    // Only the press at column 100 with the left button started a drag, so only its release
    // counts.
    EXPECT_EQ(f.barPositions, 1);
}

TEST(TwoWaySplitter, HorizontalDrag)
{
    // Height 200: position 50 puts the bar on rows 98..103, so the press at y 100 hits it.
    Fixture f(100, 200);
    f.splitter->SetSplitDirection(TTwoWaySplitter::sdHorizontal);
    press(f.w(), QPoint(50, 100));
    move(f.w(), QPoint(50, 50));  // MulDiv(51, 100, 201) = 25
    EXPECT_EQ(f.splitter->BarPosition(), 25);
    release(f.w(), QPoint(50, 50));
    // Position 25 of 200 gives 50 - 2 = 48, bar 48..53.
    EXPECT_EQ(f.left->geometry(), QRect(0, 0, 100, 48));
    EXPECT_EQ(f.right->geometry(), QRect(0, 53, 100, 147));
}

TEST(TwoWaySplitter, OneChildLeavesThePanelColourAfterTheBar)
{
    // With one child the area after the bar is left to the panel colour.
    Fixture f(200, 100, 1);
    f.splitter->SetColor(QColor(0x20, 0x80, 0x20));
    f.splitter->SetBarColor(QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(f.splitter->PaneCount(), 1);
    EXPECT_EQ(f.left->geometry(), QRect(0, 0, 98, 100));
    const QImage img = f.splitter->grab().toImage();
    EXPECT_EQ(img.pixel(150, 50) & 0xFFFFFF, 0x208020u);  // after the bar: panel colour
    EXPECT_EQ(img.pixel(100, 50) & 0xFFFFFF, 0x0000FFu);  // the bar
    // Dragging works with one child too.
    press(f.w(), QPoint(100, 50));
    move(f.w(), QPoint(150, 50));
    release(f.w(), QPoint(150, 50));
    // MulDiv(151, 100, 201) = 75; the bar's left edge is 150 - 2 = 148, the left pane's width.
    EXPECT_EQ(f.splitter->BarPosition(), 75);
    EXPECT_EQ(f.left->width(), 148);
}

TEST(TwoWaySplitter, NoChildLaysNothingOut)
{
    // With no panes, layout and a full drag must still work; the press at 18 hits the bar at
    // position 10 (20 - 2).
    Fixture f(200, 100, 0);
    EXPECT_EQ(f.splitter->PaneCount(), 0);
    f.splitter->SetBarPosition(10);
    f.splitter->LayoutPanes();
    press(f.w(), QPoint(18, 50));
    move(f.w(), QPoint(60, 50));
    release(f.w(), QPoint(60, 50));
    // The release still fires OnBarPosition.
    EXPECT_EQ(f.barPositions, 1);
}

TEST(TwoWaySplitter, PanesFromChildrenOrFromTheSetter)
{
    {
        // The panes are the first two children in order; a third child keeps its own geometry
        // until it moves up into a pane slot.
        SCOPED_TRACE("a third child is left alone");
        Fixture f;
        QWidget *third = new QWidget(f.w());
        third->setGeometry(5, 5, 7, 7);
        QApplication::processEvents();
        f.splitter->LayoutPanes();
        EXPECT_EQ(f.splitter->Pane(0), f.left);
        EXPECT_EQ(f.splitter->Pane(1), f.right);
        EXPECT_EQ(third->geometry(), QRect(5, 5, 7, 7));
        // The first pane goes: the remaining children move up.
        delete f.left;
        f.left = nullptr;
        EXPECT_EQ(f.splitter->Pane(0), f.right);
        EXPECT_EQ(f.splitter->Pane(1), third);
        // Now the second pane, laid out right of the bar at 103..200.
        EXPECT_EQ(third->geometry(), QRect(103, 0, 97, 100));
    }
    {
        // Geometry set before show is replaced by the first layout.
        SCOPED_TRACE("geometry from a form is replaced when laid out");
        TTwoWaySplitter s;
        s.SetBevelOuter(TTwoWaySplitter::bvNone);
        s.setGeometry(0, 0, 200, 100);
        QWidget *tree = new QWidget(&s);
        tree->setGeometry(10, 10, 20, 20);  // as a .ui file would place it
        QWidget *list = new QWidget(&s);
        list->setGeometry(40, 10, 20, 20);
        s.show();
        QApplication::processEvents();
        EXPECT_EQ(tree->geometry(), QRect(0, 0, 98, 100));
        EXPECT_EQ(list->geometry(), QRect(103, 0, 97, 100));
    }
    {
        SCOPED_TRACE("through the setter");
        TTwoWaySplitter s;
        s.SetBevelOuter(TTwoWaySplitter::bvNone);
        s.resize(200, 100);
        s.show();
        auto a = std::make_unique<QWidget>();
        auto b = std::make_unique<QWidget>();
        // SetPanes makes both widgets children of the splitter, lays them out at once and shows
        // them.
        s.SetPanes(a.get(), b.get());
        EXPECT_EQ(a->parentWidget(), &s);
        EXPECT_EQ(s.Pane(0), a.get());
        EXPECT_EQ(s.Pane(1), b.get());
        EXPECT_EQ(a->geometry(), QRect(0, 0, 98, 100));
        EXPECT_EQ(b->geometry(), QRect(103, 0, 97, 100));
        EXPECT_TRUE(b->isVisible());
        // Swapping the two existing children.
        s.SetPanes(b.get(), a.get());
        EXPECT_EQ(b->geometry(), QRect(0, 0, 98, 100));
        EXPECT_EQ(a->geometry(), QRect(103, 0, 97, 100));
        a.release();  // owned by the splitter now
        b.release();
    }
}

TEST(TwoWaySplitter, CursorSwitching)
{
    // Hover moves with drag false press no button; the bar at position 50 covers columns 98..102.
    Fixture f;
    EXPECT_EQ(f.w()->cursor().shape(), Qt::ArrowCursor);
    struct Step {
        const char *what;
        int x;
        bool drag;
        Qt::CursorShape expected;
    } steps[] = {
        {"over a pane's gap? no: over the bar", 100, false, Qt::SplitHCursor},
        {"still over the bar", 99, false, Qt::SplitHCursor},
        {"off the bar", 50, false, Qt::ArrowCursor},
        {"back on the bar", 102, false, Qt::SplitHCursor},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        move(f.w(), QPoint(s.x, 50), s.drag);
        EXPECT_EQ(f.w()->cursor().shape(), s.expected);
    }
    // While dragging the drag cursor stays, also off the bar; the button's
    // release restores the saved cursor.
    press(f.w(), QPoint(100, 50));
    move(f.w(), QPoint(20, 50));
    EXPECT_EQ(f.w()->cursor().shape(), Qt::SplitHCursor);
    release(f.w(), QPoint(20, 50));
    EXPECT_EQ(f.w()->cursor().shape(), Qt::ArrowCursor);
    // SavedCursor holds the cursor from before the drag began, restored on release.
    EXPECT_EQ(f.splitter->SavedCursor(), Qt::ArrowCursor);
}

// Changing the direction swaps SplitHCursor and SplitVCursor only; any other drag cursor stays as
// set.
TEST(TwoWaySplitter, SplitDirectionSwapsTheSplitCursorsOnly)
{
    TTwoWaySplitter s;
    s.SetSplitDirection(TTwoWaySplitter::sdHorizontal);
    EXPECT_EQ(s.DragCursor(), Qt::SplitVCursor);
    s.SetSplitDirection(TTwoWaySplitter::sdVertical);
    EXPECT_EQ(s.DragCursor(), Qt::SplitHCursor);
    s.SetDragCursor(Qt::PointingHandCursor);
    s.SetSplitDirection(TTwoWaySplitter::sdHorizontal);
    EXPECT_EQ(s.DragCursor(), Qt::PointingHandCursor);
    s.SetSplitDirection(TTwoWaySplitter::sdVertical);
    EXPECT_EQ(s.DragCursor(), Qt::PointingHandCursor);
    s.SetDragCursor(Qt::SplitVCursor);
    s.SetSplitDirection(TTwoWaySplitter::sdVertical);  // unchanged direction: nothing happens
    EXPECT_EQ(s.DragCursor(), Qt::SplitVCursor);
}

TEST(TwoWaySplitter, DragBarIsAnOverlayAboveThePanesThatInverts)
{
    Fixture f;
    f.splitter->SetColor(QColor(0x20, 0x80, 0x20));
    f.splitter->SetBarColor(QColor(0x00, 0x00, 0xFF));
    f.left->setAutoFillBackground(true);
    QPalette pal = f.left->palette();
    pal.setColor(QPalette::Window, QColor(0x10, 0x20, 0x30));
    f.left->setPalette(pal);
    press(f.w(), QPoint(100, 50));
    // The overlay is drawn over the left pane while the panes stay where the drag began.
    move(f.w(), QPoint(40, 50));  // MulDiv(41, 100, 201) = 20: bar 38..43, over the left pane
    ASSERT_EQ(f.splitter->BarPosition(), 20);
    EXPECT_EQ(f.splitter->DragBarRect(), (TRect{38, 0, 43, 100}));
    const QImage img = f.splitter->grab().toImage();
    // Inverting 0x102030 gives 0xFF - each byte: 0xEFDFCF.
    EXPECT_EQ(img.pixel(40, 50) & 0xFFFFFF, 0xEFDFCFu);  // the pane's colour inverted
    EXPECT_EQ(img.pixel(30, 50) & 0xFFFFFF, 0x102030u);  // the pane elsewhere
    release(f.w(), QPoint(40, 50));
    const QImage after = f.splitter->grab().toImage();
    // After the release the panes are laid out around position 20, so column 40 is the real bar.
    EXPECT_EQ(after.pixel(40, 50) & 0xFFFFFF, 0x0000FFu);  // now the bar between the panes
    EXPECT_EQ(after.pixel(30, 50) & 0xFFFFFF, 0x102030u);
    EXPECT_TRUE(f.splitter->DragBarRect().IsEmpty());
}

// From the outside in: column 0 is the outer bevel, column 1 the border in the panel colour,
// column 2 the inner bevel, and the inner area begins at 3.
TEST(TwoWaySplitter, PaintsBevelsAndBar)
{
    // Bevels with the palette's colours: outer raised, inner lowered, bar with
    // its own bevel lines (BevelInner lowered: highlight leading, shadow trailing).
    TTwoWaySplitter s;
    s.resize(100, 60);
    s.SetBevelOuter(TTwoWaySplitter::bvRaised);
    s.SetBevelInner(TTwoWaySplitter::bvLowered);
    s.SetBevelWidth(1);
    s.SetBorderWidth(1);
    s.SetBarWidth(6);
    s.SetColor(QColor(0x40, 0x40, 0x40));
    s.SetBarColor(QColor(0xFF, 0x00, 0x00));
    // The expected bevel colours are taken from the splitter's own palette, so the test holds
    // under any style.
    const kavo::controls::TSysColors colors = kavo::controls::TSysColors::fromPalette(s.palette());
    const QImage img = s.grab().toImage();
    auto rgb = [&](int x, int y) { return img.pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(0, 10), colors.BtnHighlight.rgb() & 0xFFFFFF);  // outer raised: light top-left
    EXPECT_EQ(rgb(99, 10), colors.BtnShadow.rgb() & 0xFFFFFF);    // dark bottom-right
    EXPECT_EQ(rgb(1, 10), 0x404040u);                             // border width in the panel colour
    EXPECT_EQ(rgb(2, 10), colors.BtnShadow.rgb() & 0xFFFFFF);     // inner lowered: dark top-left
    EXPECT_EQ(rgb(97, 10), colors.BtnHighlight.rgb() & 0xFFFFFF);
    // Inner rect 3..97 (94 wide): bar x = MulDiv(50, 94, 100) + 3 - 3 = 47, 47..53.
    EXPECT_EQ(s.BarRect(50), (TRect{47, 3, 53, 57}));
    // The bar's leading column 47 is highlight and its trailing column 52 shadow, with the bar
    // colour between.
    EXPECT_EQ(rgb(47, 30), colors.BtnHighlight.rgb() & 0xFFFFFF);
    EXPECT_EQ(rgb(48, 30), 0xFF0000u);
    EXPECT_EQ(rgb(51, 30), 0xFF0000u);
    EXPECT_EQ(rgb(52, 30), colors.BtnShadow.rgb() & 0xFFFFFF);
    EXPECT_EQ(rgb(20, 30), 0x404040u);
}

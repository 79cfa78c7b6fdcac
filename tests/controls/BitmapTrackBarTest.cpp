// TBitmapTrackBar.
#include "controls/BitmapTrackBar.h"

#include "tests/controls/EventHelpers.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using kavo::test::key;
using kavo::test::move;
using kavo::test::press;
using kavo::test::release;
using TRect = kavo::controls::TRect;
using TB = TBitmapTrackBar;

namespace {

// Builds a shown bar with the given range; Position is set after both bounds so the start is
// clamped against the case's range rather than the default 0..10, and processEvents lets any
// posted events run before the caller measures anything.
std::unique_ptr<TB> makeBar(int width, int height, int min, int max, int position)
{
    auto bar = std::make_unique<TB>();
    bar->SetMax(max);
    bar->SetMin(min);
    bar->SetPosition(position);
    bar->resize(width, height);
    bar->show();  // the resize event (and with it the orientation) comes with showing
    QApplication::processEvents();
    return bar;
}

// Drops the alpha byte so a pixel compares equal to the 24-bit colour constants and to palette
// colours masked the same way.
QRgb rgb(const QImage &img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFF;
}

// The colours the painting tests expect for white, the silver thumb face and track, and black
// edges and ticks.
constexpr QRgb kWhite = 0xFFFFFF, kSilver = 0xC0C0C0, kBlack = 0x000000;

} // namespace

// Checks the starting value of every published property, including the medium pointer thumb's
// resource name and an 8x8 dither bitmap, before any setter runs.
TEST(BitmapTrackBar, Defaults)
{
    TB bar;
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 10);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.PageSize(), 1);
    EXPECT_EQ(bar.Orientation(), TB::toHorizontal);
    EXPECT_TRUE(bar.ShowTicks());
    EXPECT_EQ(bar.TickStyle(), TB::tkStandard);
    EXPECT_EQ(bar.ThumbSize(), TB::tsMedium);
    EXPECT_EQ(bar.ThumbStyle(), TB::tsPointer);
    EXPECT_EQ(bar.TrackColor(), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(bar.TrackWidth(), 8);
    // The default 200x50 size is the one the geometry rows labelled default size rely on.
    EXPECT_EQ(bar.size(), QSize(200, 50));
    EXPECT_EQ(bar.focusPolicy(), Qt::StrongFocus);  // TabStop True
    EXPECT_EQ(bar.ThumbResourceName(), QStringLiteral("MedHorzThumb"));
    EXPECT_FALSE(bar.MaskBitmap().isNull());
    EXPECT_EQ(bar.DitherBitmap().size(), QSize(8, 8));
    EXPECT_FALSE(bar.Dragging());
    // Designer forms set properties by name.
    EXPECT_TRUE(bar.setProperty("Max", 9));
    EXPECT_TRUE(bar.setProperty("Position", 6));
    EXPECT_EQ(bar.Position(), 6);
}

TEST(BitmapTrackBar, PositionIsClamped)
{
    // Each case builds a bar with its own range and start, applies one change and checks both the
    // resulting position and how often OnChange fired: once when the value moved, never when it
    // stayed.
    struct Case {
        const char *what;
        int min, max, start;
        std::function<void(TB &)> change;
        int position, changes;
    } cases[] = {
        {"below Min", 0, 9, 4, [](TB &b) { b.SetPosition(-5); }, 0, 1},
        {"above Max", 0, 9, 4, [](TB &b) { b.SetPosition(12); }, 9, 1},
        {"inside", 0, 9, 4, [](TB &b) { b.SetPosition(7); }, 7, 1},
        {"the same", 0, 9, 4, [](TB &b) { b.SetPosition(4); }, 4, 0},
        {"above Max while at Max: no change", 0, 9, 9, [](TB &b) { b.SetPosition(100); }, 9, 0},
        {"extreme values", 0, 9, 4, [](TB &b) { b.SetPosition(INT_MIN); }, 0, 1},
        {"Min raised above Position", 0, 9, 3, [](TB &b) { b.SetMin(5); }, 5, 1},
        {"Min raised below Position", 0, 9, 7, [](TB &b) { b.SetMin(5); }, 7, 0},
        {"Max lowered below Position", 0, 9, 5, [](TB &b) { b.SetMax(2); }, 2, 1},
        {"negative range", -10, -2, -5, [](TB &b) { b.SetPosition(0); }, -2, 1},
        {"Max == Min", 5, 5, 5, [](TB &b) { b.SetPosition(9); }, 5, 0},
        {"Min above Max ends at Max", 0, 9, 4, [](TB &b) { b.SetMin(20); }, 9, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto bar = makeBar(200, 50, c.min, c.max, c.start);
        // The start must survive makeBar's clamping, otherwise the case would test a different
        // transition.
        ASSERT_EQ(bar->Position(), c.start);
        int changes = 0;
        // OnChange is attached after makeBar, so setting the start while building is not counted;
        // the sender must be the bar itself.
        bar->OnChange = [&](QObject *sender) {
            EXPECT_EQ(sender, bar.get());
            ++changes;
        };
        // Example, Min raised above Position: range 0..9 at 3, Min becomes 5, so Position is
        // pulled up to 5 and one change is reported; starting at 7 it stays and none is.
        c.change(*bar);
        EXPECT_EQ(bar->Position(), c.position);
        EXPECT_EQ(changes, c.changes);
    }
}

TEST(BitmapTrackBar, TrackWidthAndPageSizeBounds)
{
    // Track width is kept between 6 and 65535: 3, 0 and -4 all read back as 6, and 70000 as 65535.
    struct Case {
        int set, trackWidth;
    } cases[] = {{3, 6}, {0, 6}, {-4, 6}, {5, 6}, {6, 6}, {7, 7}, {20, 20}, {70000, 65535}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        TB bar;
        bar.SetTrackWidth(c.set);
        EXPECT_EQ(bar.TrackWidth(), c.trackWidth);
    }
    // PageSize shares the upper bound of 65535 but its lower bound is 0, not 6.
    TB bar;
    bar.SetPageSize(70000);
    EXPECT_EQ(bar.PageSize(), 65535);
    bar.SetPageSize(-1);
    EXPECT_EQ(bar.PageSize(), 0);
}

TEST(BitmapTrackBar, Keyboard)
{
    // Each key case starts at its own position on a 0..9 bar; the expected change count follows
    // from whether the position moved.
    struct Case {
        const char *what;
        bool vertical;
        int pageSize, start, key, expected;
    } cases[] = {
        {"Page Up at Max stays", false, 1, 9, Qt::Key_PageUp, 9},
        {"Page Up", false, 1, 6, Qt::Key_PageUp, 7},
        {"Page Up by 4 clamps", false, 4, 7, Qt::Key_PageUp, 9},
        {"Page Down", false, 1, 6, Qt::Key_PageDown, 5},
        {"Page Down at Min stays", false, 1, 0, Qt::Key_PageDown, 0},
        {"Page Down by 4 clamps", false, 4, 2, Qt::Key_PageDown, 0},
        {"Home", false, 1, 6, Qt::Key_Home, 0},
        {"End", false, 1, 6, Qt::Key_End, 9},
        {"Left", false, 1, 5, Qt::Key_Left, 4},
        {"Left at Min", false, 1, 0, Qt::Key_Left, 0},
        {"Down", false, 1, 5, Qt::Key_Down, 4},
        {"Right", false, 1, 5, Qt::Key_Right, 6},
        {"Right at Max", false, 1, 9, Qt::Key_Right, 9},
        {"Up", false, 1, 5, Qt::Key_Up, 6},
        {"vertical Home goes to Max", true, 1, 6, Qt::Key_Home, 9},
        {"vertical End goes to Min", true, 1, 6, Qt::Key_End, 0},
        {"vertical Page Up", true, 1, 6, Qt::Key_PageUp, 7},
        {"vertical Up", true, 1, 6, Qt::Key_Up, 7},
        {"vertical Down", true, 1, 6, Qt::Key_Down, 5},
        {"Page Up with PageSize 0", false, 0, 6, Qt::Key_PageUp, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // 265x33 is wider than tall and gives a horizontal bar, 40x200 a vertical one, where Home
        // and End swap ends. Up and Right both increase, Down and Left both decrease, in either
        // orientation.
        auto bar = c.vertical ? makeBar(40, 200, 0, 9, c.start) : makeBar(265, 33, 0, 9, c.start);
        ASSERT_EQ(bar->Orientation(), c.vertical ? TB::toVertical : TB::toHorizontal);
        // PageSize 4 from 7 would reach 11 and is clamped to 9; PageSize 0 makes Page Up a no-op
        // and so reports no change.
        bar->SetPageSize(c.pageSize);
        int changes = 0;
        bar->OnChange = [&](QObject *) { ++changes; };
        key(bar.get(), c.key);
        EXPECT_EQ(bar->Position(), c.expected);
        EXPECT_EQ(changes, c.expected == c.start ? 0 : 1);
    }
}

TEST(BitmapTrackBar, GeometryTable)
{
    // Rects read as left, top, right, bottom. The track is inset by half the thumb width plus 4.
    // The thumb's left edge is the track's left minus half the thumb width plus the track length
    // times (Position - Min) / (Max - Min).
    struct Case {
        const char *what;
        int width, height, min, max, position;
        TB::TThumbSize size;
        int trackWidth;
        TRect track, thumb;
    } cases[] = {
        {"wizard, 6 of 9", 265, 33, 0, 9, 6, TB::tsMedium, 8, {10, 12, 255, 20}, {167, 7, 179, 25}},
        {"wizard, 0", 265, 33, 0, 9, 0, TB::tsMedium, 8, {10, 12, 255, 20}, {4, 7, 16, 25}},
        {"wizard, 9", 265, 33, 0, 9, 9, TB::tsMedium, 8, {10, 12, 255, 20}, {249, 7, 261, 25}},
        {"default size, middle", 200, 50, 0, 10, 5, TB::tsMedium, 8, {10, 21, 190, 29}, {94, 16, 106, 34}},
        {"small thumb", 200, 50, 0, 10, 5, TB::tsSmall, 8, {8, 21, 192, 29}, {96, 19, 104, 31}},
        {"large thumb", 200, 50, 0, 10, 5, TB::tsLarge, 8, {12, 21, 188, 29}, {92, 13, 108, 37}},
        {"wide track", 200, 50, 0, 10, 5, TB::tsMedium, 20, {10, 15, 190, 35}, {94, 16, 106, 34}},
        {"Max == Min: at the start", 200, 50, 5, 5, 5, TB::tsMedium, 8, {10, 21, 190, 29}, {4, 16, 16, 34}},
        {"negative range", 200, 50, -10, 10, 0, TB::tsMedium, 8, {10, 21, 190, 29}, {94, 16, 106, 34}},
        {"vertical, middle", 50, 200, 0, 10, 5, TB::tsMedium, 8, {21, 10, 29, 190}, {16, 94, 34, 106}},
        {"vertical, Min at the bottom", 50, 200, 0, 10, 0, TB::tsMedium, 8, {21, 10, 29, 190}, {16, 184, 34, 196}},
        {"vertical, Max at the top", 50, 200, 0, 10, 10, TB::tsMedium, 8, {21, 10, 29, 190}, {16, 4, 34, 16}},
        {"vertical, Max == Min", 50, 200, 3, 3, 3, TB::tsMedium, 8, {21, 10, 29, 190}, {16, 184, 34, 196}},
    };
    // Example, wizard 6 of 9: the track runs 10..255, 245 long; 4 + 245 * 6 / 9 = 167.3, so the
    // 12-wide medium thumb spans 167..179, and it is 18 tall around the track's centre, 7..25.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto bar = makeBar(c.width, c.height, c.min, c.max, c.position);
        // Size and width are set after makeBar; a wider track grows about the same centre line
        // (21..29 becomes 15..35) while the thumb stays where it was.
        bar->SetThumbSize(c.size);
        bar->SetTrackWidth(c.trackWidth);
        // Vertical bars put Min at the bottom: the thumb's top is 190 - 6 = 184 for Min and 10 - 6
        // = 4 for Max, and Max == Min keeps it at the Min end.
        EXPECT_EQ(bar->TrackRect(), c.track);
        EXPECT_EQ(bar->ThumbRect(), c.thumb);
        // Painting never divides by zero, whatever the range.
        EXPECT_EQ(bar->grab().size(), QSize(c.width, c.height));
    }
}

TEST(BitmapTrackBar, TurnsVerticalWhenTallerThanWide)
{
    // One bar is resized through a sequence of shapes; orientation follows the aspect ratio on
    // each resize, a square counting as horizontal, and the medium bitmap turns from 12x18 to
    // 18x12 with it.
    auto bar = makeBar(200, 50, 0, 10, 3);
    EXPECT_EQ(bar->Orientation(), TB::toHorizontal);
    struct Step {
        int width, height;
        TB::TThumbStyle style;
        TB::TTrackOrientation orientation;
        const char *resource;
        QSize bitmap;
    } steps[] = {
        {40, 200, TB::tsPointer, TB::toVertical, "MedVertThumb", {18, 12}},
        {40, 200, TB::tsBox, TB::toVertical, "MedVertBox", {18, 12}},
        {200, 40, TB::tsBox, TB::toHorizontal, "MedHorzBox", {12, 18}},
        {100, 100, TB::tsPointer, TB::toHorizontal, "MedHorzThumb", {12, 18}},  // square: horizontal
        {99, 100, TB::tsPointer, TB::toVertical, "MedVertThumb", {18, 12}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        bar->SetThumbStyle(s.style);
        bar->resize(s.width, s.height);
        EXPECT_EQ(bar->Orientation(), s.orientation);
        EXPECT_EQ(bar->ThumbResourceName(), QString::fromLatin1(s.resource));
        EXPECT_EQ(bar->ThumbBitmap().size(), s.bitmap);
        // Only the pointer style loads a mask bitmap; the box is drawn without one.
        EXPECT_EQ(bar->MaskBitmap().isNull(), s.style == TB::tsBox);
    }
}

// Every combination of size prefix, orientation and kind must load from its resource path as a
// palette image of at most 16 colours; vertical ones are the horizontal size transposed, so Med is
// 12x18 and 18x12.
TEST(BitmapTrackBar, ThumbResourcesAreSixteenColourBitmapsOfTheSpecSizes)
{
    struct Case {
        const char *prefix;
        QSize horizontal;
    } cases[] = {{"Sm", {8, 12}}, {"Med", {12, 18}}, {"Lg", {16, 24}}};
    for (const Case &c : cases) {
        for (const char *orientation : {"Horz", "Vert"}) {
            for (const char *kind : {"Thumb", "ThumbMask", "Box"}) {
                const QString name = QString::fromLatin1(c.prefix) + QLatin1String(orientation) + QLatin1String(kind);
                SCOPED_TRACE(name.toStdString());
                QImage img(TB::ResourcePath(name));
                ASSERT_FALSE(img.isNull());
                EXPECT_EQ(img.size(), QLatin1String(orientation) == QLatin1String("Horz") ? c.horizontal : c.horizontal.transposed());
                EXPECT_LE(img.colorCount(), 16);
                EXPECT_GT(img.colorCount(), 0);  // a palette picture
            }
        }
    }
    // Each size, orientation and style is loaded under its name.
    TB bar;
    for (TB::TThumbSize size : {TB::tsSmall, TB::tsMedium, TB::tsLarge})
        for (TB::TThumbStyle style : {TB::tsBox, TB::tsPointer})
            for (TB::TTrackOrientation o : {TB::toHorizontal, TB::toVertical}) {
                bar.SetThumbSize(size);
                bar.SetThumbStyle(style);
                bar.SetOrientation(o);
                // prefixes is indexed by the size value, so this relies on tsSmall, tsMedium and
                // tsLarge being 0, 1 and 2.
                static const char *const prefixes[] = {"Sm", "Med", "Lg"};
                const QString expected = QLatin1String(prefixes[size]) + QLatin1String(o == TB::toHorizontal ? "Horz" : "Vert")
                                         + QLatin1String(style == TB::tsBox ? "Box" : "Thumb");
                EXPECT_EQ(bar.ThumbResourceName(), expected);
                // The loaded thumb bitmap must be the resource of that name, checked by its size.
                EXPECT_EQ(bar.ThumbBitmap().size(), QImage(TB::ResourcePath(expected)).size());
            }
}

TEST(BitmapTrackBar, MouseClicksPageTowardsTheClick)
{
    // Each click is made on a fresh 0..10 bar at 5 with PageSize 2, so a page lands on 3 or 7.
    struct Case {
        const char *what;
        bool vertical;
        QPoint at;
        Qt::MouseButton button;
        int expected;
        bool drags;
    } cases[] = {
        // horizontal 200x50, Max 10, Position 5, PageSize 2: thumb 94..106 x 16..34
        {"left of the thumb", false, {50, 25}, Qt::LeftButton, 3, false},
        {"right of the thumb", false, {150, 25}, Qt::LeftButton, 7, false},
        {"above the thumb counts as not left of it", false, {100, 5}, Qt::LeftButton, 7, false},
        {"on the thumb starts dragging", false, {100, 25}, Qt::LeftButton, 5, true},
        {"right button only focuses", false, {50, 25}, Qt::RightButton, 5, false},
        // vertical 50x200: thumb 16..34 x 94..106
        {"above the thumb: towards Max", true, {25, 20}, Qt::LeftButton, 7, false},
        {"below the thumb: towards Min", true, {25, 180}, Qt::LeftButton, 3, false},
        {"on the vertical thumb", true, {25, 100}, Qt::LeftButton, 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto bar = c.vertical ? makeBar(50, 200, 0, 10, 5) : makeBar(200, 50, 0, 10, 5);
        bar->SetPageSize(2);
        // A left click off the thumb pages once towards the click: left of it pages down, anything
        // else up, and in vertical bars above means towards Max. A press on the thumb only starts
        // a drag.
        press(bar.get(), c.at, c.button);
        EXPECT_EQ(bar->Position(), c.expected);
        EXPECT_EQ(bar->Dragging(), c.drags);
        EXPECT_EQ(bar->window()->focusWidget(), bar.get());  // any button focuses
        // The release must end dragging whatever the press started.
        release(bar.get(), c.at, c.button);
        EXPECT_FALSE(bar->Dragging());
    }
}

TEST(BitmapTrackBar, DraggingRoundsHalvesToEven)
{
    // Width 206 and h 6: Position = round((x - 6) * (Max - Min) / 200 + Min).
    struct Case {
        int x, expected;
    } horizontal[] = {
        {16, 0},   // 0.5 -> 0
        {26, 1},   // 1.0
        {36, 2},   // 1.5 -> 2
        {56, 2},   // 2.5 -> 2
        {76, 4},   // 3.5 -> 4
        {96, 4},   // 4.5 -> 4
        {97, 5},   // 4.55
        {206, 10},
        {500, 10},  // clamped
        {-100, 0},  // clamped
    };
    {
        // Each move sets the position from x alone, so the cases share one bar; the release far
        // left leaves Position where the last move put it.
        auto bar = makeBar(206, 50, 0, 10, 0);
        press(bar.get(), QPoint(10, 25));  // on the thumb at 4..16
        ASSERT_TRUE(bar->Dragging());
        for (const Case &c : horizontal) {
            SCOPED_TRACE(c.x);
            move(bar.get(), QPoint(c.x, 25));
            EXPECT_EQ(bar->Position(), c.expected);
        }
        release(bar.get(), QPoint(0, 25));
        EXPECT_FALSE(bar->Dragging());
        move(bar.get(), QPoint(206, 25), false);  // no longer dragging
        EXPECT_EQ(bar->Position(), 0);
    }
    {
        // Vertical, height 206: Position = round(((206 - 6) - y) * (Max - Min) / 200 + Min), Min -5.
        const Case vertical[] = {
            {190, -4},  // 0.5 - 5 = -4.5 -> -4
            {180, -4},  // 1.0 - 5
            {170, -4},  // 1.5 - 5 = -3.5 -> -4
            {150, -2},  // 2.5 - 5 = -2.5 -> -2
            {130, -2},  // 3.5 - 5 = -1.5 -> -2
            {-50, 5},   // 7.5 -> 8, clamped
            {400, -5},  // -15, clamped
        };
        // Range -5..5 starting at Min, so the thumb sits at the bottom and y = 200 maps to Min, y
        // = 0 to Max.
        auto bar = makeBar(50, 206, -5, 5, -5);
        ASSERT_EQ(bar->Orientation(), TB::toVertical);
        press(bar.get(), QPoint(25, 195));  // on the thumb at 190..202
        ASSERT_TRUE(bar->Dragging());
        for (const Case &c : vertical) {
            SCOPED_TRACE(c.x);
            move(bar.get(), QPoint(25, c.x));
            EXPECT_EQ(bar->Position(), c.expected);
        }
        release(bar.get(), QPoint(25, 0));
    }
    {
        // Max == Min: dragging keeps Min and divides by nothing.
        auto bar = makeBar(206, 50, 3, 3, 3);
        press(bar.get(), QPoint(10, 25));
        ASSERT_TRUE(bar->Dragging());
        move(bar.get(), QPoint(150, 25));
        EXPECT_EQ(bar->Position(), 3);
        release(bar.get(), QPoint(150, 25));
    }
}

TEST(BitmapTrackBar, CursorOverTheThumb)
{
    // The cursor turns into a sizing arrow only while the pointer is over the thumb, matching the
    // bar's orientation; the thumb spans 94..106 by 16..34, and x 106 already counts as outside,
    // so its right edge is exclusive.
    struct Case {
        bool vertical;
        QPoint at;
        Qt::CursorShape expected;
    } cases[] = {
        {false, {100, 25}, Qt::SizeHorCursor},
        {false, {50, 25}, Qt::ArrowCursor},
        {false, {105, 33}, Qt::SizeHorCursor},
        {false, {106, 25}, Qt::ArrowCursor},
        {true, {25, 100}, Qt::SizeVerCursor},
        {true, {25, 50}, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        auto bar = c.vertical ? makeBar(50, 200, 0, 10, 5) : makeBar(200, 50, 0, 10, 5);
        // No button is held, so only hovering is tested.
        move(bar.get(), c.at, false);
        EXPECT_EQ(bar->cursor().shape(), c.expected);
    }
}

TEST(BitmapTrackBar, PaintsTrackTicksAndThumb)
{
    // Position 0 on the wizard-sized 0..9 bar puts the pointer thumb at the left end, leaving the
    // other ticks clear of it.
    auto bar = makeBar(265, 33, 0, 9, 0);
    bar->SetColor(QColor(0x33, 0x66, 0x99));
    const QImage img = bar->grab().toImage();
    // Sunken track 10..255 x 12..20: shadow and button text top-left, white inside.
    const auto colors = kavo::controls::TSysColors::fromPalette(bar->palette());
    EXPECT_EQ(rgb(img, 100, 12), colors.BtnShadow.rgb() & 0xFFFFFF);
    EXPECT_EQ(rgb(img, 100, 13), colors.BtnText.rgb() & 0xFFFFFF);
    EXPECT_EQ(rgb(img, 100, 19), colors.BtnHighlight.rgb() & 0xFFFFFF);
    EXPECT_EQ(rgb(img, 100, 18), colors.BtnFace.rgb() & 0xFFFFFF);
    EXPECT_EQ(rgb(img, 100, 16), kWhite);
    // A tick per value from y 4 to 9, at trunc(245 / 9 * v) + 4 + 6.
    for (int v = 0; v <= 9; ++v) {
        SCOPED_TRACE(v);
        // Example: v = 9 gives 245.0 / 9 * 9 + 10 = 255, the track's right end; y 3 above each
        // tick shows the bar's colour.
        const int x = bar->TickCentre(v);
        EXPECT_EQ(x, static_cast<int>(245.0 / 9 * v) + 10);
        EXPECT_EQ(rgb(img, x, 4), kBlack);
        EXPECT_EQ(rgb(img, x, 6), kBlack);
        EXPECT_EQ(rgb(img, x, 3), 0x336699u);
        // The v = 0 tick is not checked at y 9 or 10 because the thumb, starting at y 7, covers it
        // there.
        if (v > 0) {
            EXPECT_EQ(rgb(img, x, 9), kBlack);
            EXPECT_EQ(rgb(img, x, 10), 0x336699u);
        }
    }
    // The pointer thumb at 4..16 x 7..25: its transparent corner shows the background.
    EXPECT_EQ(rgb(img, 4, 7), 0x336699u);
    EXPECT_EQ(rgb(img, 4, 20), 0x808080u); // left outline
    EXPECT_EQ(rgb(img, 5, 20), kWhite);    // highlight inside it
    EXPECT_EQ(rgb(img, 9, 17), kSilver);   // face
    EXPECT_EQ(rgb(img, 15, 17), kBlack);   // right edge
    // The box has no transparent corner, and ticks on both sides.
    bar->SetThumbStyle(TB::tsBox);
    const QImage box = bar->grab().toImage();
    EXPECT_EQ(rgb(box, 4, 7), 0x808080u);
    EXPECT_EQ(rgb(box, 5, 8), kWhite);
    // Box ticks also appear below the track, from y 23 to 28 on this 33-tall bar, while y 29 is
    // background again.
    EXPECT_EQ(rgb(box, bar->TickCentre(9), 33 - 10), kBlack);
    EXPECT_EQ(rgb(box, bar->TickCentre(9), 33 - 5), kBlack);
    EXPECT_EQ(rgb(box, bar->TickCentre(9), 33 - 4), 0x336699u);
    // No ticks.
    bar->SetShowTicks(false);
    // With ticks hidden, the spot where the v = 9 tick was shows the bar's colour.
    EXPECT_EQ(rgb(bar->grab().toImage(), bar->TickCentre(9), 5), 0x336699u);
}

TEST(BitmapTrackBar, DisabledUsesTheDitherBrush)
{
    // A disabled bar fills the track with the dither pattern instead of the track colour: pixels
    // where x + y is odd are silver, even ones white.
    auto bar = makeBar(265, 33, 0, 9, 0);
    bar->setEnabled(false);
    const QImage img = bar->grab().toImage();
    // Track inside the frame: 12..253 x 14..18, a white and silver checkerboard.
    for (int y = 14; y < 18; ++y)
        for (int x = 30; x < 60; ++x)
            EXPECT_EQ(rgb(img, x, y), ((x + y) % 2) ? kSilver : kWhite) << x << "," << y;
    // The thumb's face too (its face is silver when enabled).
    EXPECT_EQ(rgb(img, 9, 17), kWhite);
    // The thumb face alternates the same way: x 9 is white, x 10 silver at the same y.
    EXPECT_EQ(rgb(img, 10, 17), kSilver);
    EXPECT_EQ(rgb(img, 15, 17), kBlack);  // the edges stay
    // Another track colour: the dots are silver on it, grey on a silver track.
    bar->SetTrackColor(QColor(0xC0, 0xC0, 0xC0));
    // On a silver track the odd dots turn grey while the even ones show silver; enabling again
    // gives the plain track colour.
    const QImage grey = bar->grab().toImage();
    EXPECT_EQ(rgb(grey, 31, 14), 0x808080u);
    EXPECT_EQ(rgb(grey, 30, 14), kSilver);
    bar->setEnabled(true);
    EXPECT_EQ(rgb(bar->grab().toImage(), 31, 14), kSilver);  // plain silver track
}

TEST(BitmapTrackBar, OwnerDrawnTicks)
{
    // Ranges: normal, vertical, negative, a single value, and Min above Max, which builds no
    // expected calls and so expects OnDrawTick never to run.
    struct Case {
        bool vertical;
        int min, max;
    } cases[] = {{false, 0, 9}, {true, 0, 9}, {false, -2, 2}, {false, 4, 4}, {false, 5, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.vertical ? "vertical " : "horizontal ") << c.min << ".." << c.max);
        auto bar = c.vertical ? makeBar(33, 265, c.min, c.max, c.min) : makeBar(265, 33, c.min, c.max, c.min);
        bar->SetTickStyle(TB::tkOwnerDraw);
        std::vector<std::pair<QPoint, int>> calls;
        // Each call is recorded with a live painter; location holds the tick's centre on the long
        // axis and 0 on the other, and index is the value.
        bar->OnDrawTick = [&](TBitmapTrackBar *sender, QPainter &canvas, QPoint location, int index) {
            EXPECT_EQ(sender, bar.get());
            EXPECT_TRUE(canvas.isActive());
            calls.emplace_back(location, index);
        };
        (void)bar->grab();
        std::vector<std::pair<QPoint, int>> expected;
        for (int v = c.min; v <= c.max; ++v) {
            const int centre = bar->TickCentre(v);
            expected.emplace_back(c.vertical ? QPoint(0, centre) : QPoint(centre, 0), v);
        }
        // The order must match too: one call per value from Min up to Max.
        EXPECT_EQ(calls, expected);
    }
}

TEST(BitmapTrackBar, HugeRangesPaintQuickly)
{
    // Full int range: painting about four billion values must still finish, and at INT_MAX the
    // thumb sits at the track's far end, 4 + 245.
    auto bar = makeBar(265, 33, INT_MIN, INT_MAX, 0);
    EXPECT_EQ(bar->grab().size(), QSize(265, 33));
    bar->SetPosition(INT_MAX);
    EXPECT_EQ(bar->ThumbRect().Left, 4 + 245);
    // Page Up at INT_MAX and Page Down at INT_MIN leave the position unchanged instead of
    // wrapping.
    key(bar.get(), Qt::Key_PageUp);
    EXPECT_EQ(bar->Position(), INT_MAX);
    key(bar.get(), Qt::Key_Home);
    EXPECT_EQ(bar->Position(), INT_MIN);
    key(bar.get(), Qt::Key_PageDown);
    EXPECT_EQ(bar->Position(), INT_MIN);
}

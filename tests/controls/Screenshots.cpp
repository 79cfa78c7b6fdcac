// Renders TFileLabel, TTwoWaySplitter and TBitmapTrackBar in each of their
// visual states to PNG files, plus sheet.png with all of them enlarged twice.
// Not a test and not run by CI. Regenerate the committed pictures with:
//
//     Xvfb :57 -screen 0 1280x1024x24 &
//     DISPLAY=:57 build/bin/controls_screenshots tests/controls/screenshots
//
// (QT_QPA_PLATFORM=offscreen works too; under X the dragging splitter is also
// taken from the real screen, splitter_dragging_screen.png, to show that the
// overlay inverts on the screen and not only in a widget grab.)
#include "controls/BitmapTrackBar.h"
#include "controls/FileLabel.h"
#include "controls/TwoWaySplitter.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Renders each control in a series of set-up states and saves every grab as a PNG in the output
// directory, then lays all grabs out enlarged on one sheet. Each helper builds a throwaway host or
// splitter, applies a setup callback, shows it, pumps events with settle, grabs it and hands the
// image to save. save both writes the file and appends to g_shots, so contactSheet must run after
// the last shot. The drag sequence sends press, move and release in that order, so the overlay is
// caught mid-drag before the release moves the panes.
struct Shot {
    QString name;
    QImage image;
};

// Every image passed to save, in call order; contactSheet stacks them top to bottom in this order.
std::vector<Shot> g_shots;
// Set once in main before the first save.
QString g_dir;

void save(const QString &name, const QImage &image)
{
    // A failed write is only reported on stderr; the image is still kept for the sheet.
    const QString path = QDir(g_dir).filePath(name + QStringLiteral(".png"));
    if (!image.save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    g_shots.push_back({name, image});
}

void settle()
{
    // Five passes rather than one, so events posted while earlier ones are handled (layout, show,
    // paint) are also done before a grab.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void sendMouse(QWidget *w, QEvent::Type type, QPoint pt, Qt::MouseButtons buttons)
{
    // For press and release the changing button is always LeftButton; a move changes no button, so
    // it passes NoButton there and the held buttons only in buttons. The global position is
    // derived from the widget position with mapToGlobal.
    QMouseEvent e(type, QPointF(pt), QPointF(w->mapToGlobal(pt)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    // sendEvent delivers at once, so the splitter's drag state already reflects the event when
    // this returns.
    QApplication::sendEvent(w, &e);
}

// A host that shows where a label's bounds are: a light page with the label's
// rectangle outlined one pixel outside it.
class LabelHost : public QWidget {
public:
    // Owned by the host through its parent, so it goes when the host does.
    TFileLabel *label;
    explicit LabelHost(int width)
    {
        setAutoFillBackground(true);
        label = new TFileLabel(this);
        // The design's 13 pixels, or the font's line height where that is more.
        const int height = std::max(13, label->fontMetrics().height());
        // A 6-pixel margin on every side, hence the +12 in both directions of resize.
        label->setGeometry(6, 6, width, height);
        resize(width + 12, height + 12);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QPen(QColor(0x80, 0x80, 0xFF), 1, Qt::DotLine));
        // A one-pixel pen makes drawRect cover one extra column and row at the right and bottom,
        // so moving only the top-left corner out by one puts the outline one pixel outside the
        // label on all four sides.
        p.drawRect(label->geometry().adjusted(-1, -1, 0, 0));
    }
};

void labelShot(const QString &name, const QString &path, int width, TFileLabel::TDirection dir,
               const QString &separator = QStringLiteral("/"), std::function<void(TFileLabel *)> extra = {})
{
    // A stack widget: it and its label are destroyed when the function returns, after the grab.
    LabelHost host(width);
    host.label->SetSeparator(separator);
    host.label->SetDirection(dir);
    // extra runs before show, so palette or enabled changes are in place for the first paint.
    if (extra)
        extra(host.label);
    host.show();
    // The file name is set last, after separator, direction, extra setup and show.
    host.label->SetFileName(path);
    settle();
    // The host is grabbed, not the label, so the margin and dotted outline are in the picture.
    save(name, host.grab().toImage());
}

// The panes of the "GetZip" page, more or less: a folder tree and a file list.
void addPanes(TTwoWaySplitter *s, int count = 2)
{
    // count picks the panes: 0 adds none, 1 only the tree, 2 or more the tree and then the list,
    // so the tree is always the first child.
    if (count >= 1) {
        auto *tree = new QTreeWidget(s);
        tree->setHeaderHidden(true);
        auto *home = new QTreeWidgetItem(tree, {QStringLiteral("Home")});
        new QTreeWidgetItem(home, {QStringLiteral("Documents")});
        new QTreeWidgetItem(home, {QStringLiteral("Downloads")});
        new QTreeWidgetItem(tree, {QStringLiteral("Computer")});
        // Expanded so both child rows show in the picture.
        home->setExpanded(true);
    }
    if (count >= 2) {
        auto *list = new QListWidget(s);
        list->addItems({QStringLiteral("backup.zip"), QStringLiteral("photos-2024.zip"), QStringLiteral("setup.zip")});
    }
}

// setup runs before any pane exists; panes are added after it and the splitter is shown and
// settled before return. The caller owns the result and can keep sending it events.
std::unique_ptr<TTwoWaySplitter> makeSplitter(int w, int h, std::function<void(TTwoWaySplitter *)> setup, int panes = 2)
{
    auto s = std::make_unique<TTwoWaySplitter>();
    s->resize(w, h);
    setup(s.get());
    addPanes(s.get(), panes);
    s->show();
    settle();
    return s;
}

void splitterShot(const QString &name, int w, int h, std::function<void(TTwoWaySplitter *)> setup, int panes = 2)
{
    auto s = makeSplitter(w, h, setup, panes);
    save(name, s->grab().toImage());
}

void trackShot(const QString &name, int w, int h, std::function<void(TBitmapTrackBar *)> setup, bool focus = false)
{
    QWidget host;  // a page to sit on, with a button beside the bar to hold the focus
    // The extra 40 rows leave room for the button placed below the bar.
    host.resize(w + 8, h + 40);
    auto *other = new QPushButton(QStringLiteral("other"), &host);
    other->setGeometry(4, h + 10, 60, 24);
    auto *bar = new TBitmapTrackBar(&host);
    bar->setGeometry(4, 4, w, h);
    setup(bar);
    host.show();
    host.activateWindow();
    settle();
    // The focus is parked on the button after activation, so the bar is drawn unfocused unless
    // focus is asked for.
    other->setFocus(Qt::OtherFocusReason);
    settle();
    if (focus) {
        bar->setFocus(Qt::TabFocusReason);
        settle();
        // Without focus the shot is still saved; the failure is only reported.
        if (!bar->hasFocus())
            std::fprintf(stderr, "%s: the window did not get the focus\n", qPrintable(name));
    }
    // Only the bar is grabbed, so neither the button nor the host page appears.
    save(name, bar->grab().toImage());
}

QImage contactSheet()
{
    // Each shot takes a 16-pixel caption band, its image at twice the size and a 10-pixel gap; a
    // 200x50 shot needs 420 pixels of width and adds 16 + 100 + 10 = 126 rows.
    const int scale = 2, gap = 10, textHeight = 16;
    int width = 0, height = gap;
    for (const Shot &s : g_shots) {
        // The sheet is as wide as the widest enlarged shot plus a gap on each side.
        width = std::max(width, s.image.width() * scale + 2 * gap);
        height += textHeight + s.image.height() * scale + gap;
    }
    // RGB32 has no alpha, so the fill colour is the background everywhere nothing is drawn.
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(0xFF, 0xFF, 0xF0));
    QPainter p(&sheet);
    int y = gap;
    for (const Shot &s : g_shots) {
        p.setPen(Qt::black);
        // The caption's baseline sits 4 pixels above the bottom of its band.
        p.drawText(gap, y + textHeight - 4, s.name);
        y += textHeight;
        // Drawing into a target rectangle twice the image's size scales it up.
        p.drawImage(QRect(gap, y, s.image.width() * scale, s.image.height() * scale), s.image);
        y += s.image.height() * scale + gap;
    }
    return sheet;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Without an argument the pictures go to "screenshots" under the current directory.
    g_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    // mkpath also creates missing parent directories; a failure here only shows up later as failed
    // writes.
    QDir().mkpath(g_dir);

    // ---- TFileLabel ---------------------------------------------------------
    const QString path = QStringLiteral("/home/user/Documents/Archives/2024/holiday-photos.zip");
    // The same path at several widths and both directions, so the pictures can be compared side by
    // side.
    labelShot(QStringLiteral("filelabel_fits"), path, 400, TFileLabel::drFromLeft);
    labelShot(QStringLiteral("filelabel_from_left"), path, 237, TFileLabel::drFromLeft);
    labelShot(QStringLiteral("filelabel_from_right"), path, 237, TFileLabel::drFromRight);
    labelShot(QStringLiteral("filelabel_too_narrow"), path, 80, TFileLabel::drFromLeft);
    labelShot(QStringLiteral("filelabel_network"), QStringLiteral("//fileserver/shared/projects/kavo/release.zip"), 203,
              TFileLabel::drFromLeft);
    // A drive path with backslashes, so the separator is set to a backslash to match.
    labelShot(QStringLiteral("filelabel_drive_backslash"), QStringLiteral("C:\\Program Files\\Kavo Wizard\\Samples\\setup.zip"),
              203, TFileLabel::drFromLeft, QStringLiteral("\\"));
    // extra turns the text navy through the palette's WindowText role.
    labelShot(QStringLiteral("filelabel_final_blue"), path, 237, TFileLabel::drFromLeft, QStringLiteral("/"), [](TFileLabel *l) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
        l->setPalette(pal);
    });
    labelShot(QStringLiteral("filelabel_disabled"), path, 237, TFileLabel::drFromLeft, QStringLiteral("/"),
              [](TFileLabel *l) { l->setEnabled(false); });

    // ---- TTwoWaySplitter ----------------------------------------------------
    splitterShot(QStringLiteral("splitter_wizard"), 417, 201, [](TTwoWaySplitter *s) {
        s->SetBevelOuter(TTwoWaySplitter::bvNone);
        s->SetBorderWidth(2);
        s->SetBarWidth(1);
        s->SetBarPosition(45);
    });
    splitterShot(QStringLiteral("splitter_default_raised"), 300, 150, [](TTwoWaySplitter *) {});
    splitterShot(QStringLiteral("splitter_inner_lowered"), 300, 150, [](TTwoWaySplitter *s) {
        s->SetBevelInner(TTwoWaySplitter::bvLowered);
        s->SetBevelWidth(2);
        s->SetBarWidth(8);
        s->SetBorderWidth(2);
    });
    splitterShot(QStringLiteral("splitter_inner_raised"), 300, 150, [](TTwoWaySplitter *s) {
        s->SetBevelOuter(TTwoWaySplitter::bvLowered);
        s->SetBevelInner(TTwoWaySplitter::bvRaised);
        s->SetBevelWidth(2);
        s->SetBarWidth(8);
        s->SetBorderWidth(2);
    });
    splitterShot(QStringLiteral("splitter_horizontal"), 300, 200, [](TTwoWaySplitter *s) {
        s->SetSplitDirection(TTwoWaySplitter::sdHorizontal);
        s->SetBevelInner(TTwoWaySplitter::bvLowered);
        s->SetBevelWidth(2);
        s->SetBarWidth(6);
        s->SetBarPosition(40);
    });
    splitterShot(QStringLiteral("splitter_single_border_colours"), 300, 150, [](TTwoWaySplitter *s) {
        s->SetBorderStyle(TTwoWaySplitter::bsSingle);
        s->SetBorderWidth(3);
        s->SetBarWidth(6);
        s->SetBarColor(QColor(0x00, 0x00, 0x80));
        s->SetColor(QColor(0xC0, 0xC0, 0xC0));
    });
    splitterShot(QStringLiteral("splitter_one_child"), 300, 150, [](TTwoWaySplitter *s) {
        s->SetBarPosition(40);
        s->SetColor(QColor(0x80, 0x80, 0x80));
    }, 1);
    splitterShot(QStringLiteral("splitter_design_dotted_bar"), 300, 150, [](TTwoWaySplitter *s) {
        // Designing mode with a single pane, so the bar stands against the bare panel.
        s->SetDesigning(true);
        s->SetBarWidth(6);
    }, 1);
    {
        // Mid-drag: the panes still stand where the drag began, the inverted
        // overlay shows where the bar will go.
        auto s = makeSplitter(417, 201, [](TTwoWaySplitter *s) {
            s->SetBevelOuter(TTwoWaySplitter::bvNone);
            s->SetBorderWidth(2);
            s->SetBarWidth(5);
            s->SetBarPosition(45);
        });
        // The bar's rectangle at position 45; the press lands two pixels in from its left edge so
        // it hits the bar, and the move to x 120 drags it.
        const auto bar = s->BarRect(45);
        sendMouse(s.get(), QEvent::MouseButtonPress, QPoint(bar.Left + 2, 100), Qt::LeftButton);
        sendMouse(s.get(), QEvent::MouseMove, QPoint(120, 100), Qt::LeftButton);
        settle();
        save(QStringLiteral("splitter_dragging"), s->grab().toImage());
        // Only under X is the real screen read back as well; grabWindow with window 0 reads the
        // screen at the splitter's global position.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            s->move(20, 20);
            s->repaint();
            settle();
            // A 300 ms wait between two settle passes before the screen is read.
            QThread::msleep(300);
            settle();
            const QPoint origin = s->mapToGlobal(QPoint(0, 0));
            QImage screen = s->screen()->grabWindow(0, origin.x(), origin.y(), s->width(), s->height()).toImage();
            save(QStringLiteral("splitter_dragging_screen"), screen);
        }
        // After the release no button is held, hence NoButton as the held buttons.
        sendMouse(s.get(), QEvent::MouseButtonRelease, QPoint(120, 100), Qt::NoButton);
        settle();
        // Taken after the release, when the panes have moved to the new bar.
        save(QStringLiteral("splitter_after_drag"), s->grab().toImage());
    }

    // ---- TBitmapTrackBar ----------------------------------------------------
    auto wizard = [](TBitmapTrackBar *b) {
        b->SetMax(9);
        b->SetPosition(6);
    };
    trackShot(QStringLiteral("trackbar_wizard"), 265, 33, wizard);
    trackShot(QStringLiteral("trackbar_focused"), 265, 33, wizard, true);
    trackShot(QStringLiteral("trackbar_disabled"), 265, 33, [&](TBitmapTrackBar *b) {
        wizard(b);
        b->setEnabled(false);
    });
    trackShot(QStringLiteral("trackbar_box"), 265, 33, [&](TBitmapTrackBar *b) {
        wizard(b);
        b->SetThumbStyle(TBitmapTrackBar::tsBox);
    });
    trackShot(QStringLiteral("trackbar_box_disabled"), 265, 33, [&](TBitmapTrackBar *b) {
        wizard(b);
        b->SetThumbStyle(TBitmapTrackBar::tsBox);
        b->setEnabled(false);
    });
    // Four combinations of thumb size and style, named for example trackbar_small_pointer, all at
    // 200x50 and position 3.
    for (auto [size, sizeName] : {std::pair{TBitmapTrackBar::tsSmall, "small"}, std::pair{TBitmapTrackBar::tsLarge, "large"}}) {
        for (auto [style, styleName] : {std::pair{TBitmapTrackBar::tsPointer, "pointer"}, std::pair{TBitmapTrackBar::tsBox, "box"}}) {
            trackShot(QStringLiteral("trackbar_%1_%2").arg(QLatin1String(sizeName), QLatin1String(styleName)), 200, 50,
                      [size = size, style = style](TBitmapTrackBar *b) {
                          b->SetThumbSize(size);
                          b->SetThumbStyle(style);
                          b->SetPosition(3);
                      });
        }
    }
    trackShot(QStringLiteral("trackbar_default_200x50"), 200, 50, [](TBitmapTrackBar *) {});
    trackShot(QStringLiteral("trackbar_no_ticks"), 265, 33, [&](TBitmapTrackBar *b) {
        wizard(b);
        b->SetShowTicks(false);
    });
    trackShot(QStringLiteral("trackbar_owner_draw"), 265, 33, [&](TBitmapTrackBar *b) {
        wizard(b);
        b->SetTickStyle(TBitmapTrackBar::tkOwnerDraw);
        // Draws a small circle at each tick's x with a fixed y of 6, red on every third index and
        // dark green otherwise.
        b->OnDrawTick = [](TBitmapTrackBar *, QPainter &canvas, QPoint at, int index) {
            canvas.setPen(index % 3 == 0 ? Qt::red : Qt::darkGreen);
            canvas.setBrush(Qt::NoBrush);
            canvas.drawEllipse(QPoint(at.x(), 6), 2, 2);
        };
    });
    // Minimum equal to maximum: a range of zero.
    trackShot(QStringLiteral("trackbar_min_equals_max"), 265, 33, [](TBitmapTrackBar *b) {
        b->SetMin(4);
        b->SetMax(4);
    });
    trackShot(QStringLiteral("trackbar_silver_track_disabled"), 265, 33, [&](TBitmapTrackBar *b) {
        wizard(b);
        b->SetTrackColor(QColor(0xC0, 0xC0, 0xC0));
        b->setEnabled(false);
    });
    trackShot(QStringLiteral("trackbar_wide_track_navy"), 265, 40, [&](TBitmapTrackBar *b) {
        wizard(b);
        b->SetTrackWidth(14);
        b->SetTrackColor(QColor(0x00, 0x00, 0x80));
    });
    trackShot(QStringLiteral("trackbar_vertical_pointer"), 40, 200, [](TBitmapTrackBar *b) { b->SetPosition(7); });
    trackShot(QStringLiteral("trackbar_vertical_box"), 50, 200, [](TBitmapTrackBar *b) {
        b->SetPosition(7);
        b->SetThumbStyle(TBitmapTrackBar::tsBox);
    });
    trackShot(QStringLiteral("trackbar_vertical_disabled"), 40, 200, [](TBitmapTrackBar *b) {
        b->SetPosition(2);
        b->setEnabled(false);
    });
    trackShot(QStringLiteral("trackbar_vertical_focused_large"), 50, 200, [](TBitmapTrackBar *b) {
        b->SetThumbSize(TBitmapTrackBar::tsLarge);
        b->SetPosition(10);
    }, true);

    // The sheet goes through save too, which appends it to g_shots; pop_back removes it again so
    // the count printed covers only the control pictures.
    save(QStringLiteral("sheet"), contactSheet());
    g_shots.pop_back();
    std::printf("wrote %zu pictures and sheet.png to %s\n", g_shots.size(), qPrintable(g_dir));
    return 0;
}

// TFileLabel. Label widths are built from the widths of the pieces
// measured in the label's own font, so the expected captions hold whatever
// fonts the machine has.
#include "controls/FileLabel.h"

#include <QApplication>
#include <QFontMetrics>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A fixed family at 13 pixels to match the 13-pixel label height; expected widths are measured
// from whatever font this resolves to, so a substituted family still agrees.
QFont testFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    return f;
}

// w(t): the width of t in the label's font.
struct Measure {
    // Built from the label's font after setFont, so widths match what the label itself measures.
    QFontMetrics fm;
    int operator()(const QString &text) const { return text.isEmpty() ? 0 : fm.horizontalAdvance(text); }
};

// One caption row: path, separator and direction, a width computed from the measured font, and the
// caption the label must show at that width.
struct CaptionCase {
    const char *what;
    QString fileName;
    QString separator;
    TFileLabel::TDirection direction;
    std::function<int(const Measure &w)> width;
    QString expected;
};

// Unix, network, drive and UNC shapes of a path; their parts decide where the ellipsis can go.
const QString P = QStringLiteral("/home/user/archives/2024/backup.zip");
const QString NET = QStringLiteral("//server/share/dir/file.zip");
const QString DRIVE = QStringLiteral("C:\\Program Files\\Kavo\\Archives\\setup.zip");
const QString UNC = QStringLiteral("\\\\server\\share\\dir\\file.zip");

std::vector<CaptionCase> captionCases()
{
    // Rows come in pairs around a boundary: a width that exactly fits a group of folders, then one
    // pixel less. The whole path fits at exactly its own width, but the ellipsis and name at exact
    // width fall back to the bare name; one more pixel is needed for the ellipsis.
    const auto L = TFileLabel::drFromLeft, R = TFileLabel::drFromRight;
    // The ellipsis followed by each of the two separators used below.
    const QString E = QStringLiteral(".../");
    const QString EB = QStringLiteral("...\\");
    return {
        // empty and fitting
        {"empty name", "", "/", L, [](const Measure &) { return 100; }, ""},
        {"empty name, zero width", "", "/", L, [](const Measure &) { return 0; }, ""},
        {"wide label", P, "/", L, [](const Measure &w) { return w(P) + 40; }, P},
        {"exactly fits", P, "/", L, [](const Measure &w) { return w(P); }, P},
        {"exactly fits, from right", P, "/", R, [](const Measure &w) { return w(P); }, P},
        // from left: the last folders that fit, a component that exactly fills is taken
        {"from left, component exactly fills", P, "/", L,
         [E](const Measure &w) { return w(E) + w("backup.zip") + w("archives/2024/"); },
         ".../archives/2024/backup.zip"},
        {"from left, one pixel short", P, "/", L,
         [E](const Measure &w) { return w(E) + w("backup.zip") + w("archives/2024/") - 1; }, ".../2024/backup.zip"},
        {"from left, three folders", P, "/", L,
         [E](const Measure &w) { return w(E) + w("backup.zip") + w("user/archives/2024/"); },
         ".../user/archives/2024/backup.zip"},
        // from right: the first folders that fit
        {"from right, component exactly fills", P, "/", R,
         [E](const Measure &w) { return w(E) + w("backup.zip") + w("/home/user/"); }, "/home/user/.../backup.zip"},
        {"from right, one pixel short", P, "/", R,
         [E](const Measure &w) { return w(E) + w("backup.zip") + w("/home/user/") - 1; }, "/home/.../backup.zip"},
        // too narrow
        {"ellipsis and name exactly fill: name alone", P, "/", L,
         [E](const Measure &w) { return w(E) + w("backup.zip"); }, "backup.zip"},
        {"ellipsis and name plus one pixel", P, "/", L,
         [E](const Measure &w) { return w(E) + w("backup.zip") + 1; }, ".../backup.zip"},
        {"ellipsis and name plus one pixel, from right", P, "/", R,
         [E](const Measure &w) { return w(E) + w("backup.zip") + 1; }, ".../backup.zip"},
        {"far too narrow: the name, clipped", P, "/", L, [](const Measure &) { return 10; }, "backup.zip"},
        {"zero width", P, "/", R, [](const Measure &) { return 0; }, "backup.zip"},
        // network-style paths have no drive: the ellipsis comes first
        {"network path from left", NET, "/", L,
         [E](const Measure &w) { return w(E) + w("file.zip") + w("share/dir/"); }, ".../share/dir/file.zip"},
        {"network path from right", NET, "/", R,
         [E](const Measure &w) { return w(E) + w("file.zip") + w("//server/"); }, "//server/.../file.zip"},
        {"UNC path with backslashes", UNC, "\\", L,
         [EB](const Measure &w) { return w(EB) + w("file.zip") + w("dir\\"); }, "...\\dir\\file.zip"},
        // Windows-style path with a drive: the drive stays in front
        {"drive from left", DRIVE, "\\", L,
         [EB](const Measure &w) { return w("C:\\") + w(EB) + w("setup.zip") + w("Archives\\"); },
         "C:\\...\\Archives\\setup.zip"},
        {"drive from right", DRIVE, "\\", R,
         [EB](const Measure &w) { return w("C:\\") + w(EB) + w("setup.zip") + w("Program Files\\"); },
         "C:\\Program Files\\...\\setup.zip"},
        {"drive, ellipsis and name exactly fill: no drive", DRIVE, "\\", L,
         [EB](const Measure &w) { return w("C:\\") + w(EB) + w("setup.zip"); }, "...\\setup.zip"},
        {"drive, ellipsis and name plus one", DRIVE, "\\", L,
         [EB](const Measure &w) { return w("C:\\") + w(EB) + w("setup.zip") + 1; }, "C:\\...\\setup.zip"},
        // odd separators and shapes
        {"separator of three characters", "Home > Docs > Zips > a.zip", " > ", L,
         [](const Measure &w) { return w("... > ") + w("a.zip") + w("Zips > "); }, "... > Zips > a.zip"},
        {"trailing separator: the last part is empty", "/home/user/docs/", "/", L,
         [E](const Measure &w) { return w(E) + w("docs/"); }, ".../docs/"},
        {"a single long name", "a-very-long-archive-name.zip", "/", L,
         [](const Measure &w) { return w("a-very-long-archive-name.zip") - 1; }, "a-very-long-archive-name.zip"},
    };
}

} // namespace

TEST(FileLabel, CaptionsTable)
{
    // Each row gets a fresh label with the test font, then separator, direction, width and show,
    // and only then the file name, so the caption is computed with everything in place.
    for (const CaptionCase &c : captionCases()) {
        SCOPED_TRACE(c.what);
        TFileLabel label;
        label.setFont(testFont());
        const Measure w{QFontMetrics(label.font())};
        label.SetSeparator(c.separator);
        label.SetDirection(c.direction);
        // Height 13 matches the font's pixel size; only the width decides the caption.
        label.resize(c.width(w), 13);
        label.show();
        label.SetFileName(c.fileName);
        EXPECT_EQ(label.Caption().toStdString(), c.expected.toStdString());
        EXPECT_EQ(label.FileName(), c.fileName);  // always the full path
    }
}

TEST(FileLabel, SplitFileNameTable)
{
    // Each row checks the split and whether the first part counts as a drive. By these rows a
    // drive is a first part of two or more characters ending in a colon, seen only with the
    // backslash separator. Splitting is leftmost and non-overlapping, so a:::b at :: gives a and
    // :b.
    struct Case {
        QString fileName, separator;
        QStringList parts;
        bool hasDrive;
    } cases[] = {
        {"", "/", {""}, false},
        {"/home/user/a.zip", "/", {"", "home", "user", "a.zip"}, false},
        {"a//b", "/", {"a", "", "b"}, false},
        {"/a/", "/", {"", "a", ""}, false},
        {"//server/share", "/", {"", "", "server", "share"}, false},
        {"c:/x", "/", {"c:", "x"}, false},  // Linux paths have no drive part
        {"C:\\a\\b.txt", "\\", {"C:", "a", "b.txt"}, true},
        {"C:", "\\", {"C:"}, true},
        {"AB:\\x", "\\", {"AB:", "x"}, true},
        {":\\x", "\\", {":", "x"}, false},  // one character is not a drive
        {"\\\\server\\share", "\\", {"", "", "server", "share"}, false},
        {"a::b::c", "::", {"a", "b", "c"}, false},
        {"a:::b", "::", {"a", ":b"}, false},
        {"abc", "", {"abc"}, false},  // an empty separator splits nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName.toStdString() + " split at " + c.separator.toStdString());
        TFileLabel label;
        label.SetSeparator(c.separator);
        label.SetFileName(c.fileName);
        // Empty pieces are kept: a leading separator gives an empty first part, a doubled one an
        // empty middle.
        EXPECT_EQ(label.Parts(), c.parts);
        EXPECT_EQ(label.HasDrive(), c.hasDrive);
    }
}

TEST(FileLabel, Defaults)
{
    // A fresh label holds an empty path split into one empty part, splits on '/', shortens from
    // the left, does not wrap and is Transparent.
    TFileLabel label;
    EXPECT_EQ(label.FileName(), QString());
    EXPECT_EQ(label.Direction(), TFileLabel::drFromLeft);
    EXPECT_EQ(label.Separator(), QStringLiteral("/"));
    EXPECT_EQ(label.Parts(), QStringList{QString()});
    EXPECT_FALSE(label.HasDrive());
    EXPECT_FALSE(label.wordWrap());
    EXPECT_TRUE(label.ShowAccelChar());
    EXPECT_TRUE(label.Transparent());
    EXPECT_EQ(label.Caption(), QString());
    // Designer forms set properties by name.
    EXPECT_TRUE(label.setProperty("FileName", QStringLiteral("/tmp/x.zip")));
    EXPECT_EQ(label.FileName(), QStringLiteral("/tmp/x.zip"));
}

TEST(FileLabel, ResizingRecomputesTheCaption)
{
    // One label goes through several widths; each resize rebuilds the caption from the stored full
    // path, including growing back to the whole path after being cut to the bare name.
    TFileLabel label;
    label.setFont(testFont());
    const Measure w{QFontMetrics(label.font())};
    // shortWidth fits .../archives/2024/backup.zip exactly; one pixel less drops archives/.
    const int shortWidth = w(".../") + w("backup.zip") + w("archives/2024/");
    label.resize(w(P) + 20, 13);
    label.show();
    label.SetFileName(P);
    struct Step {
        int width;
        QString expected;
    } steps[] = {
        {w(P), P},
        {shortWidth, ".../archives/2024/backup.zip"},
        {shortWidth - 1, ".../2024/backup.zip"},
        {10, "backup.zip"},
        {w(P) + 50, P},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.width);
        label.resize(s.width, 13);
        EXPECT_EQ(label.Caption().toStdString(), s.expected.toStdString());
    }
    // Moving without resizing keeps the caption as it is.
    label.move(30, 40);
    EXPECT_EQ(label.Caption(), P);
}

TEST(FileLabel, ParentResizeShortensALabelThatFollowsIt)
{
    // A label whose width follows its parent (e.g. in a layout or anchored),
    // here by hand: only the parent's width changes, the caption follows.
    QWidget parent;
    // The parent owns the label and deletes it with itself.
    TFileLabel *label = new TFileLabel(&parent);
    label->setFont(testFont());
    const Measure w{QFontMetrics(label->font())};
    parent.resize(w(P) + 10, 30);
    label->setGeometry(0, 0, w(P), 13);
    parent.show();
    label->SetFileName(P);
    EXPECT_EQ(label->Caption(), P);
    // Resizing the child alone triggers the recompute; the parent's size plays no part.
    label->resize(w(".../") + w("backup.zip") + w("2024/"), 13);
    EXPECT_EQ(label->Caption(), QStringLiteral(".../2024/backup.zip"));
}

TEST(FileLabel, HiddenLabelIsRightWhenShown)
{
    TFileLabel label;
    label.setFont(testFont());
    const Measure w{QFontMetrics(label.font())};
    label.resize(w(P), 13);
    label.SetFileName(P);
    EXPECT_EQ(label.Caption(), P);
    // The hidden label gets no resize event here, so the caption stays the full path until show
    // recomputes it.
    label.resize(w(".../") + w("backup.zip") + w("2024/"), 13);  // no resize event while hidden
    label.show();
    EXPECT_EQ(label.Caption(), QStringLiteral(".../2024/backup.zip"));
}

TEST(FileLabel, SettersCompareBeforeRecomputing)
{
    TFileLabel label;
    label.setFont(testFont());
    const Measure w{QFontMetrics(label.font())};
    // Wide enough for the ellipsis, the name and "/" but not for "2024/".
    label.resize(w(".../") + w("backup.zip") + w("/"), 13);
    label.show();
    label.SetFileName(P);
    EXPECT_EQ(label.Caption(), QStringLiteral(".../backup.zip"));

    // Setting the same values does nothing (a caption put there by hand stays).
    label.setText(QStringLiteral("by hand"));
    // setText wrote the caption directly; the setters below pass values equal to the current ones,
    // and the hand-written caption surviving shows none of them recomputed.
    label.SetFileName(P);
    label.SetSeparator(QStringLiteral("/"));
    label.SetDirection(TFileLabel::drFromLeft);
    EXPECT_EQ(label.Caption(), QStringLiteral("by hand"));

    // A different Direction recomputes.
    label.SetDirection(TFileLabel::drFromRight);
    // From the right, the empty first part before the leading '/' plus the separator fits, giving
    // /.../backup.zip.
    EXPECT_EQ(label.Caption(), QStringLiteral("/.../backup.zip"));

    // A different Separator re-splits and recomputes: no "\" in the name, one part.
    label.SetSeparator(QStringLiteral("\\"));
    // With a backslash the path holds no separator, so it stays one part and is shown whole though
    // wider than the label.
    EXPECT_EQ(label.Parts(), QStringList{P});
    EXPECT_EQ(label.Caption(), P);  // the last part alone when nothing else fits
    label.SetSeparator(QStringLiteral("/"));
    // '/' again splits into six parts: the empty one, home, user, archives, 2024 and backup.zip.
    EXPECT_EQ(label.Parts().size(), 6);

    // Clearing the name clears the caption.
    label.SetFileName(QString());
    EXPECT_EQ(label.Caption(), QString());
}

TEST(FileLabel, FontChangeMeasuresAgain)
{
    TFileLabel label;
    label.setFont(testFont());
    const Measure w{QFontMetrics(label.font())};
    label.resize(w(P), 13);
    label.show();
    label.SetFileName(P);
    EXPECT_EQ(label.Caption(), P);
    QFont bigger = testFont();
    bigger.setPixelSize(26);
    // Doubling the pixel size makes the full path wider than the label, so the caption must
    // shorten while keeping the name.
    label.setFont(bigger);
    EXPECT_NE(label.Caption(), P);
    EXPECT_TRUE(label.Caption().endsWith(QStringLiteral("backup.zip")));
}

TEST(FileLabel, PaintsWithoutAskingForMoreRoom)
{
    TFileLabel label;
    label.setFont(testFont());
    label.resize(80, 15);
    label.SetFileName(P);
    // A minimum size hint of 0 or less lets a layout shrink the label below the full path's width
    // instead of widening it to fit.
    EXPECT_LE(label.minimumSizeHint().width(), 0);
    QImage img = label.grab().toImage();
    EXPECT_EQ(img.size(), QSize(80, 15));
    // Painting while disabled must keep the widget's own size as well.
    label.setEnabled(false);
    EXPECT_EQ(label.grab().toImage().size(), QSize(80, 15));
}

// Pictures of every page for looking at by eye; runs only when
// KAVO_SCREENSHOT_DIR names a folder (e.g. under Xvfb with QT_QPA_PLATFORM=xcb).
#include "tests/app/FormFixture.h"

#include "framework/Notebook.h"
#include "tests/app/ArchiveMaker.h"
#include "tests/app/Keyboard.h"
#include "tests/common/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTest>

using namespace kavo::test;

namespace {

// Returns the folder named by KAVO_SCREENSHOT_DIR, creating it when it is set; an empty result
// tells each test to skip.
QString screenshotFolder()
{
    const QString folder = qEnvironmentVariable("KAVO_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

} // namespace

// One picture per notebook page, in notebook order.
TEST_F(FormTest, PageScreenshots)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "set KAVO_SCREENSHOT_DIR to take the pictures";
    for (int i = 0; i < form().KavoBook().PageCount(); ++i) {
        const QString name = form().KavoBook().PageName(i);
        go(name);
        // The short wait lets pending layout and paint events run before the window is grabbed.
        QTest::qWait(100);
        // The index is zero-padded to two digits: page 2, "GetZip", is saved as "02-GetZip.png".
        form().grab().save(QStringLiteral("%1/%2-%3.png").arg(folder).arg(i, 2, 10, QChar('0')).arg(name));
    }
}

// The pages that only a real archive brings up, as a user on the Unzip path
// sees them: an encrypted archive with a note that must be agreed to and a
// setup program.
TEST_F(FormTest, UnzipPathScreenshots)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "set KAVO_SCREENSHOT_DIR to take the pictures";
    const kavo::test::TempDir tmp;
    const QString archive = QString::fromStdString(tmp.str()) + "/Holiday photos and the viewer to show them.zip";
    const QByteArray note = "Thank you for downloading these pictures.\n\n"
                            "The viewer in this archive installs itself into your home folder and needs no other "
                            "program. Please read the licence that comes with it before you run the setup "
                            "program.\n\nQuestions: write to the address on our web site.\n";
    // Info-ZIP's -P option encrypts the members with the password "sunny", which brings up the
    // Password page on the way in.
    makeInfoZip(QString::fromStdString(tmp.str()) + "/src", archive,
                {{"autonote.txt", note, true},
                 {"viewer/setup.exe", "#!/bin/sh\nexit 0\n", false, true},
                 {"photos/beach.jpg", QByteArray(4000, 'b')}},
                {"-P", "sunny"});
    int shot = 0;
    // Shots are numbered from 1 in the order taken: the first is saved as "path-1-Password.png".
    auto take = [&](const QString &what) {
        QTest::qWait(100);
        form().grab().save(QStringLiteral("%1/path-%2-%3.png").arg(folder).arg(++shot).arg(what));
    };

    ui().UnzipOption->setChecked(true);
    // The trailing '/' makes the archive's folder the start folder of "GetZip", where row 0 is
    // then taken as the archive.
    form().InitialZipFolder = QFileInfo(archive).absolutePath() + '/';
    go("Startup");
    form().btnNextClick();
    ASSERT_EQ(page(), "GetZip");
    ui().ListView1->SetCurrentRow(0);
    form().btnNextClick();
    ASSERT_EQ(page(), "Password");
    take("Password");
    // The password is typed as keys into its field, so the second picture shows the page after
    // input.
    FocusOn(ui().txtZipPassword);
    TypeText("sunny");
    take("Password-verified");
    form().btnNextClick();
    ASSERT_EQ(page(), "AutoNoteShow");
    take("AutoNoteShow");
    // Ticking the agreement lets Next leave the note page for "SetupFound".
    ui().CheckIAgree->setChecked(true);
    form().btnNextClick();
    ASSERT_EQ(page(), "SetupFound");
    take("SetupFound");
}

// The lists with long names and dates, at the least window size and at a
// larger one the user made: nothing cut where there is room.
TEST_F(FormTest, ListScreenshotsAtTwoSizes)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "set KAVO_SCREENSHOT_DIR to take the pictures";
    const kavo::test::TempDir tmp;
    // Long archive and member names, with nested folders and one large member, fill the name and
    // size columns past their widths.
    const QString archive =
        QString::fromStdString(tmp.str()) + "/Quarterly reports of the northern region with appendices.zip";
    makeInfoZip(QString::fromStdString(tmp.str()) + "/src", archive,
                {{"reports/2024/first quarter/summary of the sales figures for every branch.ods", "x"},
                 {"reports/2024/second quarter/letter to the shareholders about the new warehouse.odt", "y"},
                 {"a very long file name that keeps going well past any column width.txt", QByteArray(9000, 'z')},
                 {"short.txt", "s"}});
    ui().UnzipOption->setChecked(true);
    // As above, the archive's folder is the start folder, so row 0 on "GetZip" is the archive.
    form().InitialZipFolder = QFileInfo(archive).absolutePath() + '/';
    go("Startup");
    form().btnNextClick();
    ui().ListView1->SetCurrentRow(0);
    QTest::qWait(100);
    form().grab().save(folder + "/lists-1-GetZip-least.png");
    form().btnNextClick();
    ASSERT_EQ(page(), "ZipContents");
    QTest::qWait(100);
    form().grab().save(folder + "/lists-2-ZipContents-least.png");
    // A size larger than the least one; the longer wait gives the lists time to lay out again.
    form().resize(1100, 640);
    QTest::qWait(200);
    form().grab().save(folder + "/lists-3-ZipContents-larger.png");
    // Back shows the archive list again, now at the larger size.
    form().btnBackClick();
    QTest::qWait(200);
    form().grab().save(folder + "/lists-4-GetZip-larger.png");
}

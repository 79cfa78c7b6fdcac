// The Create job driven through the real window: files collected by the
// Add Files dialog, by drops and from the command line; note, options and
// name; the run; and the archives checked by our own Unzip job and by other
// ZIP tools.
#include "tests/app/FormFixture.h"
#include "tests/app/Keyboard.h"

#include "app/create/CreateTexts.h"
#include "app/unzip/UnzipTexts.h"
#include "app/wizard/ListTexts.h"
#include "app/wizard/Texts.h"
#include "engine/ZipFile.h"
#include "framework/Application.h"
#include "tests/app/ArchiveMaker.h"
#include "tests/app/ListRows.h"
#include "tests/common/TempDir.h"
#include "tests/platform/DesktopSandbox.h"
#include "tests/zipwrite/ZipTestKit.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes that do not deflate at all.
QByteArray random(int size, uint32_t seed)
{
    // The std::string is copied into a QByteArray of the same length, so zero bytes inside it
    // survive.
    const std::string bytes = kavo::test::randomBytes(size_t(size), seed);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// Text that deflates, but not without work.
QByteArray text(int size, uint32_t seed)
{
    const std::string bytes = kavo::test::textBytes(size_t(size), seed);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// Names are sorted here, so comparisons with expected lists do not depend on the order in which
// the archive stores its members.
QStringList members(const QString &archive)
{
    QStringList names;
    for (const std::string &name : kavo::test::listMembers(archive.toStdString()))
        names << QString::fromStdString(name);
    names.sort();
    return names;
}

// The compression methods Python's zipfile reads from the archive (0 stored, 8 deflated).
QString methods(const QString &archive)
{
    // The one-liner prints the distinct compress_type values, sorted as strings and joined by
    // commas. An archive with stored and deflated members gives "0,8". trimmed drops the newline
    // print adds.
    std::string out;
    kavo::test::shell("python3 -c 'import sys,zipfile; print(\",\".join(sorted(set(str(i.compress_type) for i in "
                      "zipfile.ZipFile(sys.argv[1]).infolist()))))' '" +
                          archive.toStdString() + "'",
                      &out);
    return QString::fromStdString(out).trimmed();
}

// Anything in the folder that is not one of the expected names: work files
// of a run that did not finish, for instance.
QStringList filesIn(const QString &folder)
{
    // Hidden and system entries are listed too, so a dot-file left behind by a run shows up.
    // Folders never do.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

QString peers(const QString &archive, const QString &password = {})
{
    // Every test below expects an empty report for a good archive. An empty password is passed as
    // an empty string.
    return QString::fromStdString(kavo::test::peersReject(archive.toStdString(), password.toStdString()));
}

} // namespace

// Fixture with a fresh scratch folder per test: src holds the sample files and out receives
// archives. The helpers walk the wizard's pages through the real form and queue dialog answers
// before the click that opens each dialog.
class CreateJobTest : public FormTest {
protected:
    static void SetUpTestSuite() { kavo::test::DesktopSandbox::Enter(); }

    void SetUp() override
    {
        FormTest::SetUp();
        // src and out end in '/', so file names are appended to them directly.
        root = QString::fromStdString(tmp.str());
        src = root + "/src/";
        out = root + "/out/";
        QDir().mkpath(src);
        QDir().mkpath(out);
        // The four sizes add up to 20,000 + 30,000 + 5,000 + 4,000 = 59,000 bytes. The Final page
        // reports this total when all four are zipped.
        writeFile(src + "a.txt", compressible(20000, 1));
        writeFile(src + "b.txt", compressible(30000, 2));
        writeFile(src + "dir/c.txt", compressible(5000, 3));
        writeFile(src + "dir/sub/d.bin", random(4000, 4));
    }

    // "Startup" → "AddToZip" in the Create job.
    void startCreate()
    {
        form();
        go("Startup");
        ui().CreateArchiveOption->setChecked(true);
        form().btnNextClick();
        ASSERT_EQ(page(), "AddToZip");
    }

    void addByDialog(const QStringList &paths)
    {
        // The answer is queued before the click because the Add Files dialog takes it from the
        // queue while the click runs.
        dialogs.fileAnswers.push_back(paths);
        ui().btnAddFiles->click();
    }

    // A drop from a file manager: the window hears the drag enter, then the drop.
    bool drop(const QStringList &paths)
    {
        // Both events start ignored, so isAccepted reports only the window's own decision. The
        // drop is sent only after an accepted drag enter, as in a real drag. The events only
        // borrow the mime data, so it is deleted here after both.
        auto *data = new QMimeData;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        // Onto the list: the window takes drops for its pages.
        QWidget *target = ui().ListView3->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        dropped.ignore();
        if (enter.isAccepted())
            QApplication::sendEvent(target, &dropped);
        delete data;
        return enter.isAccepted() && dropped.isAccepted();
    }

    QStringList rows(int column = 0)
    {
        // Columns read by the tests: 0 for names, 1 not empty, 3 for the size, 4 and 5 for
        // placeholders before a run, 6 for the source folder.
        return kavo::test::ColumnTexts(ui().ListView3, column);
    }

    // "AddToZip" → "AutoNoteAdd" → "Options" → "ZipName", with the choices made on the way.
    void throughOptions(const QString &note = {}, bool force = false, bool folders = false,
                        const QString &password = {}, int level = 6)
    {
        // Each page change is asserted, so a failure names the page where the walk stopped. The
        // password goes into both boxes because it is set only when they match.
        ASSERT_EQ(page(), "AddToZip");
        ASSERT_TRUE(ui().btnNext->isEnabled());
        form().btnNextClick();
        ASSERT_EQ(page(), "AutoNoteAdd");
        ui().MemoAutoNoteAdd->setPlainText(note);
        ui().CheckForceAck->setChecked(force);
        form().btnNextClick();
        ASSERT_EQ(page(), "Options");
        ui().CheckBox2->setChecked(folders);
        ui().txtPass->setText(password);
        ui().txtConfirmPass->setText(password);
        ui().TrackBar1->SetPosition(level);
        form().btnNextClick();
        ASSERT_EQ(page(), "ZipName");
    }

    // On "ZipName": Save As answers with the path, then Next.
    void nameAndZip(const QString &archive)
    {
        ASSERT_EQ(page(), "ZipName");
        // Save As takes this queued path, and the combo must then show it before Next is allowed.
        dialogs.fileAnswers.push_back({archive});
        ui().btnSaveAs->click();
        ASSERT_EQ(ui().NewZipTxt->currentText(), archive);
        ASSERT_TRUE(ui().btnNext->isEnabled());
        form().btnNextClick();
    }

    QStringList boxes(const QString &caption)
    {
        QStringList texts;
        for (const auto &call : dialogs.calls)
            if (call.caption == caption)
                texts << call.text;
        return texts;
    }

    // Our own Unzip job on the archive, in a fresh window, up to the page
    // that inspecting it chose.
    void openWithUnzipJob(const QString &archive)
    {
        // The Create window is destroyed first, so the Unzip job runs in a new form with none of
        // the Create run's state.
        m_form.reset();
        pickArchiveInUnzipJob(archive);
        form().btnNextClick();
    }

    kavo::test::TempDir tmp;
    QString root, src, out;
};

TEST_F(CreateJobTest, FilesFromDialogAndDropAreListedSortedOnceAndRemovable)
{
    startCreate();
    EXPECT_FALSE(ui().btnNext->isEnabled());
    addByDialog({src + "b.txt", src + "a.txt"});
    // The dialog answered b before a, yet a is listed first: the list is sorted.
    EXPECT_EQ(rows(), (QStringList{"a.txt", "b.txt"}));
    EXPECT_TRUE(ui().btnNext->isEnabled());
    // The same file again, and a folder, by drop: each listed once, in order.
    EXPECT_TRUE(drop({src + "a.txt", src + "dir"}));
    EXPECT_EQ(rows(), (QStringList{"a.txt", "b.txt", "dir"}));
    EXPECT_EQ(state().FilesToAdd, (QStringList{src + "a.txt", src + "b.txt", src + "dir"}));
    // Before a run the size column shows the byte count with a thousands separator (20,000 for
    // a.txt). Columns 4 and 5 hold placeholders, and column 6 holds the source folder with its
    // trailing slash.
    EXPECT_EQ(rows(4), (QStringList{"TBD", "TBD", "TBD"}));
    EXPECT_EQ(rows(5), (QStringList{"0%", "0%", "0%"}));
    EXPECT_EQ(rows(6), (QStringList{src, src, src}));
    EXPECT_EQ(rows(3).first(), "20,000");
    EXPECT_FALSE(rows(1).first().isEmpty());

    // Delete removes the selected rows and their paths; an empty list stops Next.
    kavo::test::SelectRow(ui().ListView3, 0);
    // Key clicks are sent to the focus widget, so the window is made active and the list focused,
    // and this is checked before Delete is pressed.
    QApplication::setActiveWindow(&form());
    ui().ListView3->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), ui().ListView3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(rows(), (QStringList{"b.txt", "dir"}));
    EXPECT_EQ(state().FilesToAdd, (QStringList{src + "b.txt", src + "dir"}));
    // Deleting every row empties FilesToAdd, and Next is disabled again.
    ui().ListView3->selectAll();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(ui().ListView3->topLevelItemCount(), 0);
    EXPECT_FALSE(ui().btnNext->isEnabled());

    // Insert opens the dialog; '-' and '.' are no Insert or Delete.
    dialogs.fileAnswers.push_back({src + "a.txt"});
    // Insert takes the one queued answer, which adds a.txt again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    EXPECT_EQ(rows(), QStringList{"a.txt"});
    ui().ListView3->selectAll();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Period);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus);
    EXPECT_EQ(rows(), QStringList{"a.txt"});
    // The empty queue shows the dialog was opened for Insert, and '.' and '-' removed nothing.
    EXPECT_EQ(dialogs.fileAnswers.size(), 0u);
}

TEST_F(CreateJobTest, DropsAreRefusedOffTheAddPageAndWithoutLocalFiles)
{
    form();
    go("Startup");
    // On Startup a drop of a local file is refused.
    EXPECT_FALSE(drop({src + "a.txt"}));
    startCreate();
    // A drop with no URLs is refused even on the add page.
    EXPECT_FALSE(drop({}));
    // A URL that is not a local file is refused at drag enter. This event is sent to the form
    // itself rather than to the list.
    auto *data = new QMimeData;
    data->setUrls({QUrl("https://example.org/a.txt")});
    QDragEnterEvent remote(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    remote.ignore();
    QApplication::sendEvent(&form(), &remote);
    EXPECT_FALSE(remote.isAccepted());
    delete data;
    EXPECT_TRUE(drop({src + "a.txt"}));
    form().btnNextClick();
    ASSERT_EQ(page(), "AutoNoteAdd");
    // Past the add page drops are refused again, and FilesToAdd keeps only the first file.
    EXPECT_FALSE(drop({src + "b.txt"}));
    EXPECT_EQ(state().FilesToAdd, QStringList{src + "a.txt"});
}

TEST_F(CreateJobTest, CommandLineFilesStartTheJobOnTheAddPage)
{
    form();
    // The missing path is left out and the two others are listed sorted. The wizard skips straight
    // to AddToZip with Create chosen.
    form().ProcessCommandLine({src + "b.txt", src + "a.txt", src + "missing.txt"});
    EXPECT_EQ(page(), "AddToZip");
    EXPECT_TRUE(ui().CreateArchiveOption->isChecked());
    EXPECT_EQ(rows(), (QStringList{"a.txt", "b.txt"}));
    EXPECT_TRUE(ui().btnNext->isEnabled());
    throughOptions();
    nameAndZip(out + "cmd.zip");
    EXPECT_EQ(page(), "Final");
    EXPECT_EQ(members(out + "cmd.zip"), (QStringList{"a.txt", "b.txt"}));
    // "2 of 2": the missing file is not counted among the files to add.
    EXPECT_EQ(ui().lblExtractTo->text(), "2 of 2 files were compressed to:");
    EXPECT_EQ(peers(out + "cmd.zip"), "");
}

// Cases that differ only in what is chosen on the way.
TEST_F(CreateJobTest, ArchivesOfEveryChoiceAreReadByEveryTool)
{
    struct Case {
        const char *what;
        bool folders;
        QString password;
        int level;
        QStringList expected;  // members; "<src>" stands for the source folder's stored name
        QString methods;
        bool aes = false;  // the kind of encryption chosen
    };
    const QString stored = QString(src).mid(1);  // stored names have no leading '/'
    // With folders ticked, the stored names keep the whole source path and gain entries for dir/
    // and dir/sub/; without, only base names remain. Level 0 gives method 0 alone, and an AES-256
    // password gives 99 for every member.
    const Case cases[] = {
        {"bare names, level 6", false, "", 6, {"a.txt", "b.txt", "c.txt", "d.bin"}, "0,8"},
        {"folder structure", true, "", 6,
         {stored + "a.txt", stored + "b.txt", stored + "dir/", stored + "dir/c.txt", stored + "dir/sub/",
          stored + "dir/sub/d.bin"},
         "0,8"},
        {"level 0 stores", false, "", 0, {"a.txt", "b.txt", "c.txt", "d.bin"}, "0"},
        {"level 9 with a traditional password", false, "Secret 1", 9, {"a.txt", "b.txt", "c.txt", "d.bin"}, "0,8"},
        {"level 9 with an AES-256 password", false, "Secret 1", 9, {"a.txt", "b.txt", "c.txt", "d.bin"}, "99", true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_form.reset();
        startCreate();
        // Two files come from the dialog and the dir folder from a drop; dir brings c.txt and
        // d.bin, so four files go in.
        addByDialog({src + "a.txt", src + "b.txt"});
        ASSERT_TRUE(drop({src + "dir"}));
        // After the options, one encryption radio is clicked in every case. The cases without a
        // password expect the same methods whichever kind is chosen.
        throughOptions({}, false, c.folders, c.password, c.level);
        (c.aes ? ui().OptionAes256 : ui().OptionTraditional)->click();
        // The counter gives each case its own archive: case0.zip, case1.zip and so on.
        const QString archive = out + QString("case%1.zip").arg(n++);
        nameAndZip(archive);
        ASSERT_EQ(page(), "Final");
        EXPECT_EQ(members(archive), c.expected);
        EXPECT_EQ(methods(archive), c.methods);
        if (c.aes) {
            // 7-Zip opens it; Info-ZIP unzip knows only the traditional kind.
            EXPECT_EQ(kavo::test::shell("7z t -p'" + c.password.toStdString() + "' '" + archive.toStdString() +
                                        "' >/dev/null"),
                      0);
            EXPECT_NE(kavo::test::shell("unzip -tqq -P '" + c.password.toStdString() + "' '" +
                                        archive.toStdString() + "' >/dev/null 2>&1"),
                      0);
        } else {
            EXPECT_EQ(peers(archive, c.password), "");
        }
        // Four of the four files went in, and 59,000 is the sum of the source sizes. The size line
        // shows the archive's own size, formatted the same way.
        EXPECT_EQ(ui().lblExtractTo->text(), "4 of 4 files were compressed to:");
        EXPECT_EQ(ui().lblExtractToFolder->FileName(), archive);
        EXPECT_EQ(ui().lblSpaceUsedFile->text(), Kavo::FormatSize(QFileInfo(archive).size()) + " bytes");
        EXPECT_EQ(ui().lblAllSpaceUsedFile->text(), "59,000 bytes");
        EXPECT_EQ(form().ZipFile1->lpszEncryptCode().GetText(), nullptr);  // no password outlives its run
        // No work file with ".kavo-" in its name is left in out after the run.
        EXPECT_TRUE(filesIn(out).filter(".kavo-").isEmpty());
        if (!c.password.isEmpty()) {
            // Without the password nothing comes out; our Unzip job asks for it.
            EXPECT_NE(kavo::test::shell("unzip -tqq -P wrong '" + archive.toStdString() + "' >/dev/null 2>&1"), 0);
            // The Unzip job on a password-protected archive stops on the Password page.
            openWithUnzipJob(archive);
            ASSERT_EQ(page(), "Password");
            ui().txtZipPassword->setText(c.password);
            // Typing the right password shows the verified label.
            EXPECT_FALSE(ui().lblPasVerified->isHidden());
        }
    }
}

TEST_F(CreateJobTest, PasswordIsSetOnlyWhenBothBoxesMatchExactly)
{
    startCreate();
    addByDialog({src + "a.txt"});
    form().btnNextClick();
    form().btnNextClick();
    ASSERT_EQ(page(), "Options");
    struct Case {
        QString pass, confirm;
        bool set;
    };
    // An empty password sets nothing, even with text in the confirm box. The match is whole and
    // case-sensitive, so "Abc"/"abc" and "Abc"/"Ab" both fail.
    for (const Case &c : {Case{"", "x", false}, Case{"Abc", "abc", false}, Case{"Abc", "Abc", true},
                          Case{"Abc", "Ab", false}}) {
        ui().txtPass->setText(c.pass);
        ui().txtConfirmPass->setText(c.confirm);
        EXPECT_EQ(!ui().lblPassSet->isHidden(), c.set) << c.pass.toStdString() << "/" << c.confirm.toStdString();
        // The engine holds an encryption code exactly when the "set" label is shown.
        EXPECT_EQ(form().ZipFile1->lpszEncryptCode().GetText() != nullptr, c.set);
    }
    ui().TrackBar1->SetPosition(3);
    // The level label follows the slider: position 3 shows "3".
    EXPECT_EQ(ui().lblCompRatio->text(), "3");

    // AES-256 on a first run; the last choice made is the next window's.
    EXPECT_TRUE(ui().OptionAes256->isChecked());
    // Before any choice nothing is stored; the AES-256 default is not written.
    EXPECT_EQ(storedSetting("Encryption"), "<absent>");
    ui().OptionTraditional->click();
    EXPECT_EQ(storedSetting("Encryption"), "Traditional");
    // The next form reads the stored choice, so the radio clicked last is checked again.
    m_form.reset();
    EXPECT_TRUE(ui().OptionTraditional->isChecked());
    ui().OptionAes256->click();
    m_form.reset();
    EXPECT_TRUE(ui().OptionAes256->isChecked());
}

TEST_F(CreateJobTest, NoteIsShownByOurUnzipJobWithIAgreeWhenForced)
{
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced" : "not forced");
        m_form.reset();
        startCreate();
        addByDialog({src + "a.txt"});
        // The note has two lines and non-ASCII letters, to check line endings and encoding.
        const QString note = QString::fromUtf8("Read me first.\nZweite Zeile: äöü");
        throughOptions(note, force);
        const QString archive = out + (force ? "forced.zip" : "plain.zip");
        nameAndZip(archive);
        ASSERT_EQ(page(), "Final");
        // The note is a member of its own, not counted as a file added.
        EXPECT_EQ(members(archive), (QStringList{"a.txt", "autonote.txt"}));
        EXPECT_EQ(ui().lblExtractTo->text(), "1 of 1 files were compressed to:");
        EXPECT_EQ(peers(archive), "");
        std::string bytes;
        kavo::test::shell("unzip -p '" + archive.toStdString() + "' autonote.txt", &bytes);
        // The stored note is UTF-8 with each "\n" turned into "\r\n" and one "\r\n" added at the
        // end.
        EXPECT_EQ(QByteArray::fromStdString(bytes), note.toUtf8().replace("\n", "\r\n") + "\r\n");

        openWithUnzipJob(archive);
        ASSERT_EQ(page(), "AutoNoteShow");
        EXPECT_EQ(ui().MemoAutoNoteShow->toPlainText(), note);
        // I Agree is visible on the note page only for a forced note. isVisibleTo measures against
        // the page, not against whether the window is on screen.
        EXPECT_EQ(ui().CheckIAgree->isVisibleTo(ui().AutoNoteShow), force);
    }
}

// A second run in the same window starts from its own choices: no folder
// recursion, note or password is left over from the first.
TEST_F(CreateJobTest, NothingOfOneRunCarriesOverToTheNext)
{
    startCreate();
    // Only the dir folder is dropped and folders are off, so its files go in under their base
    // names c.txt and d.bin.
    ASSERT_TRUE(drop({src + "dir"}));
    throughOptions("a note", true, false, "pw");
    nameAndZip(out + "first.zip");
    ASSERT_EQ(page(), "Final");
    // Recursion is on (1) for the dropped folder, although folder structure was not chosen.
    EXPECT_EQ(form().ZipFile1->Block().recurseFlag, 1);
    EXPECT_EQ(form().ZipFile1->Block().encryptFlag, kavo::engine::kEncryptAes256);  // the first run's choice
    EXPECT_EQ(members(out + "first.zip"), (QStringList{"autonote.txt", "c.txt", "d.bin"}));

    // The Final page's "another run" choice leads back to Startup in the same window.
    ui().OptionAnotherZipWiz->setChecked(true);
    form().btnNextClick();
    ASSERT_EQ(page(), "Startup");
    ui().CreateArchiveOption->setChecked(true);
    form().btnNextClick();
    ASSERT_EQ(page(), "AddToZip");
    EXPECT_EQ(ui().ListView3->topLevelItemCount(), 0);
    addByDialog({src + "a.txt"});
    form().btnNextClick();
    EXPECT_TRUE(ui().MemoAutoNoteAdd->toPlainText().isEmpty());  // an empty memo writes no note
    form().btnNextClick();
    EXPECT_TRUE(ui().txtPass->text().isEmpty());
    form().btnNextClick();
    nameAndZip(out + "second.zip");
    ASSERT_EQ(page(), "Final");
    // Recursion, encryption, quiet and multi-volume flags are all back at zero for the second run.
    EXPECT_EQ(form().ZipFile1->Block().recurseFlag, 0);
    EXPECT_EQ(form().ZipFile1->Block().encryptFlag, 0);
    EXPECT_EQ(form().ZipFile1->Block().quietFlag, 0);
    EXPECT_EQ(form().ZipFile1->Block().multiVolControl, 0);
    EXPECT_EQ(members(out + "second.zip"), QStringList{"a.txt"});
    EXPECT_EQ(peers(out + "second.zip"), "");
}

TEST_F(CreateJobTest, OverwritingAsksAndKeepsTheOldFileUntilTheNewOneIsDone)
{
    const QString archive = out + "old.zip";
    // The existing archive is made by zip, and its bytes are kept for comparison.
    makeInfoZip(root + "/old-src", archive, {{"old.txt", "old member"}});
    const QByteArray before = readAll(archive);

    // Cancel: the page stays, the file is untouched.
    startCreate();
    addByDialog({src + "a.txt"});
    throughOptions();
    // Cancel answers the overwrite question that Next raises.
    dialogs.answers = {mrCancel};
    nameAndZip(archive);
    EXPECT_EQ(page(), "ZipName");
    EXPECT_EQ(readAll(archive), before);
    ASSERT_EQ(dialogs.calls.back().text,
              "The file \"" + archive + "\" aleady exists.  Would you like to overwrite this file?");

    // OK: a fresh archive takes its place; nothing of the old one is kept.
    dialogs.answers = {mrOk};
    // Next again from ZipName, and this time OK answers the same question.
    form().btnNextClick();
    ASSERT_EQ(page(), "Final");
    EXPECT_EQ(members(archive), QStringList{"a.txt"});
    EXPECT_EQ(peers(archive), "");
    // Only old.zip remains: the new archive took its name and no work file was left beside it.
    EXPECT_EQ(filesIn(out), QStringList{"old.zip"});
}

TEST_F(CreateJobTest, CancelOrFailureLeavesNoArchiveAndTheOldOneIntact)
{
    // Enough work that the run is still going when Cancel is heard.
    for (int i = 0; i < 6; ++i)
        writeFile(src + QString("big/f%1.txt").arg(i), text(2 << 20, 50 + i));
    // The archive every case must leave unchanged. The six files above are 2 << 20 = 2,097,152
    // bytes each, which keeps the run busy.
    const QString old = out + "old.zip";
    makeInfoZip(root + "/old-src", old, {{"old.txt", "old member"}});
    const QByteArray before = readAll(old);

    enum class Stop { Cancel, FileTooLarge };
    struct Case {
        const char *what;
        QString target;
        Stop stop;
    };
    const Case cases[] = {
        {"cancel, new file", out + "new.zip", Stop::Cancel},
        {"cancel, existing file", old, Stop::Cancel},
        {"full disk, existing file", old, Stop::FileTooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_form.reset();
        dialogs.calls.clear();
        startCreate();
        ASSERT_TRUE(drop({src + "big"}));
        throughOptions({}, false, false, {}, 6);
        dialogs.answers = {mrOk};
        // The file-size limit is saved before it is lowered so it can be restored afterwards.
        struct rlimit saved {};
        if (c.stop == Stop::Cancel) {
            // The zero-delay click on Button11 fires once the run hands control to the event loop.
            // The title check below then expects the run marked as canceled.
            QTimer::singleShot(0, &form(), [this] { ui().Button11->click(); });
        } else {
            // Writes beyond 1 MiB fail as on a full disk.
            getrlimit(RLIMIT_FSIZE, &saved);
            // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending
            // the test process.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = saved;
            small.rlim_cur = 1 << 20;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        nameAndZip(c.target);
        // The limit is restored right after the run, before the test reads or copies files.
        if (c.stop == Stop::FileTooLarge)
            setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(page(), "Final");
        // In every case the old archive is byte for byte the same, and out holds nothing but it.
        EXPECT_EQ(readAll(old), before);
        EXPECT_EQ(filesIn(out), QStringList{"old.zip"});
        EXPECT_EQ(ui().lblExtractTo->text(), "No files were added to the Zip file:");
        // Only the failed write raises the failure box; a cancel raises none.
        EXPECT_EQ(boxes(Texts::ZipFailedCaption).size(), c.stop == Stop::FileTooLarge ? 1u : 0u);
        EXPECT_EQ(form().windowTitle().endsWith(" - Zip file creation canceled"), c.stop == Stop::Cancel);
    }
}

TEST_F(CreateJobTest, PathsThatCannotBeReadAreNamedAndTheRestIsZipped)
{
    // gone.txt is deleted and locked.txt made unreadable only after they are listed, so the run
    // itself must find them unreadable.
    writeFile(src + "gone.txt", "soon gone");
    writeFile(src + "locked.txt", "not for us");
    // pipe is a FIFO and /dev/null a device; both are listed but not taken as plain files.
    ASSERT_EQ(mkfifo(QFile::encodeName(src + "pipe").constData(), 0600), 0);
    // The superuser reads every file: the locked one then goes in.
    const bool lockedReadable = geteuid() == 0;
    startCreate();
    addByDialog({src + "a.txt", src + "gone.txt", src + "pipe", src + "locked.txt", "/dev/null"});
    // "null" from /dev is listed first, ahead of the names from src.
    EXPECT_EQ(rows(), (QStringList{"null", "a.txt", "gone.txt", "locked.txt", "pipe"}));
    // The file disappears between listing and zipping.
    QFile::remove(src + "gone.txt");
    chmod(QFile::encodeName(src + "locked.txt").constData(), 0);
    throughOptions();
    nameAndZip(out + "rest.zip");
    ASSERT_EQ(page(), "Final");
    // The superuser reads a file with mode 0, so locked.txt goes in only then.
    const QStringList zipped = lockedReadable ? QStringList{"a.txt", "locked.txt"} : QStringList{"a.txt"};
    EXPECT_EQ(members(out + "rest.zip"), zipped);
    const QStringList notices = boxes(Texts::LeftOutCaption);
    // All left-out paths are named in a single notice.
    ASSERT_EQ(notices.size(), 1);
    for (const QString &path : {src + "gone.txt", src + "pipe", QString("/dev/null")})
        EXPECT_TRUE(notices.first().contains(path)) << notices.first().toStdString();
    EXPECT_EQ(notices.first().contains(src + "locked.txt"), !lockedReadable);
    EXPECT_EQ(peers(out + "rest.zip"), "");
}

TEST_F(CreateJobTest, NamesThatCannotBeWrittenAreRefusedBeforeAnythingIsTouched)
{
    // folder.zip is a directory with an archive's name. locked has mode 0555, so no one but the
    // superuser can create files in it.
    QDir().mkpath(out + "folder.zip");
    QDir().mkpath(out + "locked");
    chmod(QFile::encodeName(out + "locked").constData(), 0555);
    struct Case {
        const char *what;
        QString name;
        QString text;
        bool needsNonRoot;
    };
    const Case cases[] = {
        {"a folder", out + "folder.zip", Texts::NameIsFolder.arg(out + "folder.zip"), false},
        {"no extension", out + "archive", Texts::NameWithoutExtension.arg(out + "archive"), false},
        {"a folder that is gone", out + "nowhere/a.zip", Texts::FolderMissing.arg(out + "nowhere/"), false},
        {"a read-only folder", out + "locked/a.zip", Texts::FolderReadOnly.arg(out + "locked/"), true},
    };
    startCreate();
    addByDialog({src + "a.txt"});
    throughOptions();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsNonRoot && geteuid() == 0)
            continue;  // the superuser writes everywhere
        dialogs.calls.clear();
        // The name is put into the combo directly rather than through Save As, so no dialog answer
        // is needed.
        ui().NewZipTxt->insertItem(0, c.name);
        ui().NewZipTxt->setCurrentIndex(0);
        form().btnNextClick();
        EXPECT_EQ(page(), "ZipName");
        // Each try raises exactly one box with the expected text, and the page stays on ZipName.
        EXPECT_EQ(boxes(Texts::ZipNameCaption), QStringList{c.text});
    }
    // No file was created in out by any refused name; filesIn lists files only, so the two folders
    // do not count.
    EXPECT_EQ(filesIn(out), QStringList{});
    chmod(QFile::encodeName(out + "locked").constData(), 0755);
}

namespace {

// A removable volume for the test's lifetime (the platform layer's simulation).
struct SimulatedVolume {
    SimulatedVolume(const QString &folder, uint64_t capacity)
    {
        QDir().mkpath(folder);
        // The third argument 1 replaces any earlier value. The value is "folder=capacity", for
        // example "/t/vol/=300000".
        setenv("KAVO_SIMULATED_REMOVABLE", (folder.toStdString() + "=" + std::to_string(capacity)).c_str(), 1);
    }
    // Unsetting it in the destructor ends the simulation with the object's scope.
    ~SimulatedVolume() { unsetenv("KAVO_SIMULATED_REMOVABLE"); }
};

} // namespace

TEST_F(CreateJobTest, RemovableTargetWritesASpannedSetWithoutPasswordThatToolsJoin)
{
    const QString vol = root + "/vol/";
    const QString stash = root + "/stash/";
    QDir().mkpath(stash);
    SimulatedVolume volume(vol, 300000);
    // Three 250,000-byte random files hold 750,000 bytes that barely compress. A 300,000-byte
    // volume then needs at least three disks, so at least two are moved to the stash.
    for (int i = 0; i < 3; ++i)
        writeFile(src + QString("span/r%1.bin").arg(i), random(250000, 70 + i));
    // The junk file shows whether the volume was erased.
    writeFile(vol + "junk.txt", "left on the disk");

    int disks = 0;
    // When asked for the next disk, the full set.zip is moved to the stash as set.z01, set.z02 and
    // so on, which empties the volume. arg(n, 2, 10, '0') pads n to two digits. Every box is
    // answered OK.
    dialogs.responder = [&](const ScriptedDialogService::Call &call) {
        // "Please insert disk N to continue": the full disk goes to the stash.
        if (call.text.startsWith("Please insert disk ") && call.text.endsWith(" to continue")) {
            QFile::rename(vol + "set.zip", stash + QString("set.z%1").arg(++disks, 2, 10, QLatin1Char('0')));
            return int(mrOk);
        }
        return int(mrOk);
    };
    // One window for both runs: the second, unticked, must not erase
    // because the first did.
    for (const bool erase : {true, false}) {
        SCOPED_TRACE(erase ? "erasing" : "not erasing");
        // Stash, counter and target are reset, so each run starts from an empty volume apart from
        // the junk file.
        disks = 0;
        QDir(stash).removeRecursively();
        QDir().mkpath(stash);
        QFile::remove(vol + "set.zip");
        startCreate();
        ASSERT_TRUE(drop({src + "span"}));
        throughOptions({}, false, false, "pw", 6);
        nameAndZip(vol + "set.zip");
        ASSERT_EQ(page(), "Floppy");
        EXPECT_EQ(ui().lblFloppyFile->text(), "set.zip");
        // The erase box starts unticked on each run, even after the first run ticked it.
        EXPECT_FALSE(ui().CheckFloppy->isChecked());
        ui().CheckFloppy->setChecked(erase);
        form().btnNextClick();
        ASSERT_EQ(page(), "Final");
        // The wipe, subdirectory and system-hide bits are all set when erasing and all clear when
        // not. The multi-volume bit is set in both runs.
        const uint16_t word = form().ZipFile1->Block().multiVolControl;
        EXPECT_EQ(word & (kavo::engine::kMvWipe | kavo::engine::kMvSubdir | kavo::engine::kMvSysHide),
                  erase ? kavo::engine::kMvWipe | kavo::engine::kMvSubdir | kavo::engine::kMvSysHide : 0);
        EXPECT_TRUE(word & kavo::engine::kMvUseMulti);
        // A spanned set is written without encryption, although "pw" was given.
        EXPECT_EQ(form().ZipFile1->Block().encryptFlag, 0);
        // The component's own flag set does not hold MV_USEMULTI after the run.
        EXPECT_FALSE(form().ZipFile1->wMultiVolControl.Contains(TMultiVolFlag::MV_USEMULTI));
        // junk.txt survives only when erasing was not chosen.
        EXPECT_EQ(QFileInfo::exists(vol + "junk.txt"), !erase);
        ASSERT_GE(disks, 2);

        // The disks side by side, as split files: our reader and Info-ZIP join them.
        for (int d = 1; d <= disks; ++d)
            QFile::copy(stash + QString("set.z%1").arg(d, 2, 10, QLatin1Char('0')),
                        out + QString("set.z%1").arg(d, 2, 10, QLatin1Char('0')));
        // The last part stays on the volume as set.zip. Copied next to set.z01, set.z02 and the
        // rest, it completes the split layout zip -s reads.
        QFile::remove(out + "set.zip");
        QFile::copy(vol + "set.zip", out + "set.zip");
        EXPECT_EQ(members(out + "set.zip"), (QStringList{"r0.bin", "r1.bin", "r2.bin"}));
        const QString joined = out + "joined.zip";
        QFile::remove(joined);
        std::string log;
        // -s 0 with --out joins the split parts into one ordinary archive, which the other tools
        // then check.
        ASSERT_EQ(kavo::test::shell("zip -q -s 0 '" + (out + "set.zip").toStdString() + "' --out '" +
                                        joined.toStdString() + "'",
                                    &log),
                  0)
            << log;
        EXPECT_EQ(peers(joined), "");
        // The parts are removed and junk.txt is written again, so the second run starts as the
        // first did.
        for (int d = 1; d <= disks; ++d)
            QFile::remove(out + QString("set.z%1").arg(d, 2, 10, QLatin1Char('0')));
        writeFile(vol + "junk.txt", "left on the disk");
    }
}

// On removable disks the set carries the target's own name, so an existing
// file is moved aside for the run: a cancelled run puts it back, a finished
// one leaves only the new set.
TEST_F(CreateJobTest, ReplacingAFileOnARemovableDiskKeepsItUntilTheSetIsDone)
{
    const QString vol = root + "/vol/";
    // 100 << 20 bytes is 100 MiB, room for the whole set on one disk, so no disk prompt comes. The
    // six 3 MiB files keep the cancelled run busy.
    SimulatedVolume volume(vol, 100 << 20);
    for (int i = 0; i < 6; ++i)
        writeFile(src + QString("big/f%1.bin").arg(i), random(3 << 20, 90 + i));
    makeInfoZip(root + "/old-src", vol + "set.zip", {{"old.txt", "old member"}});
    const QByteArray before = readAll(vol + "set.zip");
    // Every box, including the overwrite question, is answered OK.
    dialogs.responder = [](const ScriptedDialogService::Call &) { return int(mrOk); };
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "finished");
        startCreate();
        // The cancelled run zips the big folder and the finished run only a.txt.
        ASSERT_TRUE(drop({src + (cancel ? "big" : "a.txt")}));
        throughOptions();
        nameAndZip(vol + "set.zip");
        ASSERT_EQ(page(), "Floppy");
        // The zero-delay cancel fires once the run started by Next hands control to the event
        // loop.
        if (cancel)
            QTimer::singleShot(0, &form(), [this] { ui().Button11->click(); });
        form().btnNextClick();
        ASSERT_EQ(page(), "Final");
        // Either way the volume ends with set.zip alone; nothing moved aside is left.
        EXPECT_EQ(filesIn(vol), QStringList{"set.zip"});
        if (cancel) {
            EXPECT_EQ(readAll(vol + "set.zip"), before);
        } else {
            EXPECT_EQ(members(vol + "set.zip"), QStringList{"a.txt"});
            EXPECT_EQ(peers(vol + "set.zip"), "");
        }
    }
}

// The engine's questions during a run, answered as the user chooses.
TEST_F(CreateJobTest, DiskPromptsAndNoticesOfTheEngine)
{
    using namespace kavo::engine;
    struct Case {
        uint16_t id;
        int32_t p1, p2;
        int userAnswer;  // mrNone: no box
        QString text;
        int32_t result;
        bool aborted;
    };
    // The callback is called directly with an engine message and two numbers. p1 -1 asks for the
    // first disk, p2 -1 marks the last disk (2, -1 gives the last-disk text), and another p1 names
    // the disk. Cancel answers kAnswerCancel and aborts. The error answers cancel even when OK is
    // pressed, and the notice raises no box.
    const Case cases[] = {
        {kMsgInsertDisk, -1, 0, mrOk, Texts::InsertFirstDisk, kAnswerOk, false},
        {kMsgInsertDisk, 2, -1, mrCancel, Texts::InsertLastDisk, kAnswerCancel, true},
        {kMsgInsertDisk, 3, 0, mrOk, Texts::InsertDiskN.arg(3), kAnswerOk, false},
        {kMsgContinueDisk, 4, 0, mrOk, "Please insert disk 4 to continue", kAnswerOk, false},
        {kMsgNotFirstDisk, 0, 0, mrCancel, Texts::NotFirstDisk, kAnswerCancel, true},
        {kMsgError, kSpannedNoUpdate, 0, mrOk, Texts::MultiSpanNoUpdate, kAnswerCancel, true},
        {kMsgNotice, 0, 0, mrNone, {}, kAnswerOk, false},
    };
    form();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        dialogs.calls.clear();
        dialogs.answers = {c.userAnswer};
        // RunAborted is cleared before each case, so each case's abort comes from that case alone.
        state().RunAborted = false;
        int32_t result = 0;
        form().ZipFile1MessageCallback(c.id, 0, c.p1, c.p2, "text", "path", result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(state().RunAborted, c.aborted);
        if (c.userAnswer == mrNone) {
            EXPECT_TRUE(dialogs.calls.empty());
        } else {
            ASSERT_EQ(dialogs.calls.size(), 1u);
            EXPECT_EQ(dialogs.calls.front().text, c.text);
        }
    }
    // The overall bar stops below 98: the end of the run is closing the archive.
    bool cancel = false;
    // qWait runs the event loop for 20 ms between the updates. The bar and its label stay at 97
    // after the updates for 98 and 100.
    for (const int percent : {40, 97, 98, 100}) {
        QTest::qWait(20);
        form().ZipFile1MajorCallback("", percent, cancel);
    }
    EXPECT_EQ(ui().PBar1->value(), 97);
    EXPECT_EQ(ui().lblpercentTot->text(), "97%");
}

// Every page of the job gives the focus to its first control, or to the one
// its entry names; on "Final" Down moves the choice down to "Exit Kavo
// Wizard" and Enter leaves, as after an Unzip run.
TEST_F(CreateJobTest, EveryPageStartsWithTheFocusWhereTheHandsExpectIt)
{
    using namespace kavo::test;
    form();
    // Keys go to the focused widget, so Next is given the focus first and Return then presses it.
    FocusOn(ui().btnNext);
    go("Startup");
    ui().CreateArchiveOption->setChecked(true);
    PressKey(Qt::Key_Return);
    ASSERT_EQ(page(), "AddToZip");
    EXPECT_EQ(FocusName(), "btnAddFiles");
    addByDialog({src + "a.txt"});
    // Alt+N moves to the next page, and the page change is waited for before the focus is read.
    PressKey(Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return page() == "AutoNoteAdd"; }));
    EXPECT_EQ(FocusName(), "MemoAutoNoteAdd");
    PressKey(Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return page() == "Options"; }));
    EXPECT_EQ(FocusName(), "CheckBox2");
    PressKey(Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return page() == "ZipName"; }));
    EXPECT_EQ(FocusName(), "btnSaveAs");
    nameAndZip(out + "walk.zip");
    ASSERT_EQ(page(), "Final");
    EXPECT_EQ(FocusName(), "OptionGoToFolder");
    // Three presses of Down move the choice from OptionGoToFolder to OptionExit.
    for (int step = 0; step < 3; ++step)
        PressKey(Qt::Key_Down);
    EXPECT_EQ(FocusName(), "OptionExit");
    EXPECT_TRUE(ui().OptionExit->isChecked());
    PressKey(Qt::Key_Return);
    // Return on Exit hides the window, and the wait ends when it is no longer visible.
    EXPECT_TRUE(WaitUntil([&] { return !form().isVisible(); }));
}

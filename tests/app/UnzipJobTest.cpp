// The Unzip job driven through the real window, on archives made here by
// Info-ZIP zip and by our own engine.
#include "tests/app/UnzipJobFixture.h"

#include "app/wizard/Texts.h"
#include "engine/UnzipFile.h"
#include "engine/ZipFile.h"
#include "framework/Application.h"
#include "tests/app/ArchiveMaker.h"
#include "tests/app/Keyboard.h"
#include "tests/common/TempDir.h"
#include "tests/platform/DesktopSandbox.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <functional>


using namespace kavo::test;

namespace {

// Files left under a temporary name, or anything not in `expected`.
QStringList strayFiles(const QString &folder)
{
    // strayFiles walks the folder and its subfolders, hidden files included. It collects every
    // file whose name contains ".tmp" or starts with ".kvunzip", so an empty result means an
    // extraction left no temporary file behind.
    QStringList found;
    // QDir::Hidden is needed because names starting with "." such as ".kvunzip..." would otherwise
    // be skipped; Subdirectories reaches members written into nested folders.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Only the file name is tested, so a folder whose path happens to contain ".tmp" does not
        // make every file inside it count as stray.
        if (QFileInfo(path).fileName().contains(".tmp") || QFileInfo(path).fileName().startsWith(".kvunzip"))
            found << path;
    }
    return found;
}

} // namespace


TEST_F(UnzipJobTest, GetZipListsZipFilesWhateverTheirCaseHiddenOnesTooButNoFolders)
{
    makeZip("a.zip", {{"x.txt", "x"}});
    makeZip("B.ZIP", {{"x.txt", "x"}});
    makeZip(".hidden.zip", {{"x.txt", "x"}});
    // A directory named like an archive must not be listed, and notes.txt checks that files
    // without the .zip extension are left out.
    QDir().mkpath(zips + "folder.zip");
    writeFile(zips + "notes.txt", "no archive");
    form();
    ui().UnzipOption->setChecked(true);
    // The starting folder is set before moving on; the GetZip page is expected to adopt it as
    // state().ZipFolder.
    form().InitialZipFolder = zips;
    ui().RadioNO->setChecked(true);
    form().btnNextClick();  // "Associate", left for another start
    go("Startup");
    // With UnzipOption checked, Next from Startup must land on GetZip.
    form().btnNextClick();
    ASSERT_EQ(page(), "GetZip");
    EXPECT_EQ(state().ZipFolder, zips);
    QStringList rows = column(ui().ListView1, 0);
    // Sorting first keeps the check independent of the list's own order. QStringList::sort is
    // case-sensitive by code point, so "." comes before "B", which comes before "a".
    rows.sort();
    EXPECT_EQ(rows, (QStringList{".hidden.zip", "B.ZIP", "a.zip"}));
    // With no row chosen there is no archive yet, so Next stays disabled.
    EXPECT_FALSE(ui().btnNext->isEnabled());

    // Choosing a row names the archive and lets Next go on.
    selectRow("a.zip");
    EXPECT_EQ(state().ZipFileName, zips + "a.zip");
    EXPECT_EQ(ui().ComboGetZip->currentText(), zips + "a.zip");
    EXPECT_EQ(form().windowTitle(), "Kavo Wizard - a.zip");
    EXPECT_TRUE(ui().btnNext->isEnabled());
}

TEST_F(UnzipJobTest, ThreeOfTenCheckedMembersAreExtractedByteForByte)
{
    QList<Member> members;
    // Each member gets a different size, 1000 + i * 300 bytes asked of compressible: 1000 for
    // file0 up to 3700 for file9.
    for (int i = 0; i < 10; ++i)
        members.append({QString("file%1.txt").arg(i), compressible(1000 + i * 300, i)});
    // Moving the last member two folders down makes the extraction create folders, and makes
    // CheckCreateFolders appear.
    members[9].name = "sub/deeper/file9.txt";
    const QString archive = makeZip("ten.zip", members);
    chooseArchive(archive);
    ASSERT_EQ(page(), "ZipContents");
    ASSERT_EQ(ui().ListView2->topLevelItemCount(), 10);
    // Column 6 holds a member's folder with a trailing slash; the last row here is the nested
    // member.
    EXPECT_EQ(column(ui().ListView2, 6).last(), "sub/deeper/");
    EXPECT_FALSE(ui().CheckCreateFolders->isHidden());  // a member lies in a folder
    // Leaves just these three ticked, so the summary below reads 3 of 10.
    checkOnly({"file1.txt", "file4.txt", "file9.txt"});
    extractTo(dest);

    EXPECT_EQ(ui().lblExtractTo->text(), "3 of 10 files were extracted to:");
    EXPECT_EQ(ui().lblExtractToFolder->FileName(), dest);
    EXPECT_TRUE(ui().pnlZipInfo->isVisibleTo(ui().Final));
    EXPECT_EQ(readAll(dest + "file1.txt"), members[1].content);
    EXPECT_EQ(readAll(dest + "file4.txt"), members[4].content);
    EXPECT_EQ(readAll(dest + "sub/deeper/file9.txt"), members[9].content);
    EXPECT_FALSE(QFile::exists(dest + "file0.txt"));
    // The space-used label shows the summed unpacked sizes of the three extracted members,
    // formatted with the current locale's digit grouping, followed by " bytes".
    const qint64 unpacked = members[1].content.size() + members[4].content.size() + members[9].content.size();
    EXPECT_EQ(ui().lblAllSpaceUsedFile->text(), QLocale().toString(unpacked) + " bytes");
    // A successful run stores the destination under the DestFolderDir setting and adds it to the
    // combo's list.
    EXPECT_EQ(storedSetting("DestFolderDir"), dest);
    EXPECT_TRUE(ui().ComboDest->Items().contains(dest));
    EXPECT_TRUE(dialogs.calls.empty());
}

// The answers to the overwrite question, each run with all three files present.
TEST_F(UnzipJobTest, OverwriteAnswersDecideWhatCountsAndAllLastsOneRun)
{
    const QList<Member> members = {{"one.txt", "new one"}, {"two.txt", "new two"}, {"three.txt", "new three"}};
    const QString archive = makeZip("three.zip", members);
    // Each row gives the answers fed to the dialog stub in order, the number of MessageDlg
    // questions expected, the summary line, and the members that must end up with new content.
    struct Row {
        std::deque<int> answers;
        int asked;
        const char *summary;
        QStringList replaced;
    };
    // Worked case: Yes, No, Yes replaces one.txt and three.txt and leaves two.txt "old", giving 2
    // of 3. All answers once and covers the rest of that run. Yes then Cancel stops at the second
    // question, so only one.txt is replaced.
    const Row rows[] = {
        {{mrYes, mrNo, mrYes}, 3, "2 of 3 files were extracted to:", {"one.txt", "three.txt"}},
        {{mrAll}, 1, "3 of 3 files were extracted to:", {"one.txt", "two.txt", "three.txt"}},
        // "All" was for the run before: this run asks again.
        {{mrNo, mrNo, mrNo}, 3, "0 of 3 files were extracted to:", {}},
        {{mrYes, mrCancel}, 2, "1 of 3 files were extracted to:", {"one.txt"}},
    };
    // The archive is chosen once; each row re-enters ZipContents and extracts again over the same
    // destination.
    chooseArchive(archive);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.summary);
        // Every row starts with all three files present as "old", so each member meets the
        // overwrite question unless an earlier answer covers it.
        for (const Member &m : members)
            writeFile(dest + m.name, "old");
        dialogs.calls.clear();
        dialogs.answers = row.answers;
        go("ZipContents");
        extractTo(dest);
        // The question count shows how far the answers reached: 1 for All, 2 when Cancel ends the
        // run after the second question.
        EXPECT_EQ(questions("MessageDlg"), row.asked);
        // When any question was asked, the first one names the full destination path of the first
        // member.
        EXPECT_TRUE(dialogs.calls.empty() || dialogs.calls[0].text.contains(dest + "one.txt"));
        EXPECT_EQ(ui().lblExtractTo->text(), row.summary);
        for (const Member &m : members)
            EXPECT_EQ(readAll(dest + m.name), row.replaced.contains(m.name) ? m.content : QByteArray("old"))
                << m.name.toStdString();
        // Members that were declined or cancelled must not leave a temporary copy beside the kept
        // file.
        EXPECT_TRUE(strayFiles(dest).isEmpty());
    }
}

TEST_F(UnzipJobTest, CancelStopsTheRunAfterTheCurrentMember)
{
    QList<Member> members;
    // Five members of 200000 bytes each are asked of compressible, so the run is still going when
    // the second member starts.
    for (int i = 0; i < 5; ++i)
        members.append({QString("m%1.bin").arg(i), compressible(200000, i)});
    chooseArchive(makeZip("five.zip", members));
    // The user presses Cancel on the progress page while the second member starts.
    int starts = 0;
    // The hook wraps the form's own callback. A non-empty item at percent 0 marks a member's
    // start, and on the second start it clicks Button11 before forwarding, so the form's handler
    // still sees every progress report.
    form().UnzipFile1->SetOnMajorCallback([this, &starts](const char *item, int32_t percent, bool &cancel) {
        if (item && *item && percent == 0 && ++starts == 2)
            ui().Button11->click();
        form().UnzipFile1MajorCallback(item, percent, cancel);
    });
    extractTo(dest);
    // Only m0.bin counts. m1.bin, whose start triggered the click, is not written either, as the
    // loop below checks.
    EXPECT_EQ(ui().lblExtractTo->text(), "1 of 5 files were extracted to:");
    EXPECT_EQ(readAll(dest + "m0.bin"), members[0].content);
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(QFile::exists(dest + members[i].name)) << i;
    // A cancelled run must also leave no temporary file and raise no dialog.
    EXPECT_TRUE(strayFiles(dest).isEmpty());
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(UnzipJobTest, PasswordIsVerifiedAsItIsTyped)
{
    const QList<Member> members = {{"plain.txt", "visible"}, {"secret.txt", compressible(5000, 3)}};
    // The extra arguments go to the zip maker and set the password "open sesame" on the members.
    const QString archive = makeZip("locked.zip", members, {"-P", "open sesame"});
    chooseArchive(archive);
    ASSERT_EQ(page(), "Password");
    // The password page shows the archive's bare file name, not its full path.
    EXPECT_EQ(ui().lblPassFile->FileName(), "locked.zip");

    // A wrong password keeps Next disabled and the "verified" label hidden while it is typed.
    ui().txtZipPassword->setText("wrong");
    EXPECT_FALSE(ui().btnNext->isEnabled());
    EXPECT_FALSE(ui().lblPasVerified->isVisibleTo(ui().Password));
    // Next forced anyway stays on Password and shows exactly one "Incorrect Password" dialog.
    form().btnNextClick();
    EXPECT_EQ(page(), "Password");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].caption, "Incorrect Password");

    // The right password enables Next and shows the label as soon as it is typed, before Next is
    // pressed.
    ui().txtZipPassword->setText("open sesame");
    EXPECT_TRUE(ui().btnNext->isEnabled());
    EXPECT_TRUE(ui().lblPasVerified->isVisibleTo(ui().Password));
    form().btnNextClick();
    extractTo(dest);
    EXPECT_EQ(ui().lblExtractTo->text(), "2 of 2 files were extracted to:");
    EXPECT_EQ(readAll(dest + "secret.txt"), members[1].content);
    // The count is still 1: the successful path after the correct password adds no dialog.
    EXPECT_EQ(dialogs.calls.size(), 1u);
}

TEST_F(UnzipJobTest, NoteWithForcedAcknowledgementRefusesNextUntilIAgree)
{
    // The note uses CRLF line ends and a final line break; the memo is expected to show LF ends
    // with the trailing break dropped.
    const QByteArray note = "Read me first.\r\nSecond line.\r\n";
    // readOnly is passed as the note member's third field and decides whether acknowledgement is
    // forced. makeWithEngine builds the archive with the program's own engine instead of the
    // external zip tool.
    struct Row {
        bool readOnly;
        bool makeWithEngine;
    };
    // Three cases: forced with the external tool, not forced with the external tool, and not
    // forced with the engine.
    for (const Row row : {Row{true, false}, Row{false, false}, Row{false, true}}) {
        SCOPED_TRACE(row.readOnly ? "forced" : row.makeWithEngine ? "engine, not forced" : "not forced");
        const QList<Member> members = {{"docs/autonote.txt", note, row.readOnly}, {"data.txt", "data"}};
        // The two flags go into the name, so each row writes its own archive instead of
        // overwriting the previous one.
        const QString name = QString("note%1%2.zip").arg(row.readOnly).arg(row.makeWithEngine);
        const QString archive = row.makeWithEngine ? makeZipWithEngine(name, members) : makeZip(name, members);
        dialogs.calls.clear();
        ui().ListView1->clear();
        chooseArchive(archive);
        ASSERT_EQ(page(), "AutoNoteShow");
        EXPECT_EQ(ui().MemoAutoNoteShow->toPlainText(), "Read me first.\nSecond line.");
        EXPECT_EQ(ui().CheckIAgree->isVisibleTo(ui().AutoNoteShow), row.readOnly);
        // When forced, Next without the box ticked stays on the note page and raises one
        // "Acknowledgement Required" dialog.
        form().btnNextClick();
        if (row.readOnly) {
            EXPECT_EQ(page(), "AutoNoteShow");
            ASSERT_EQ(dialogs.calls.size(), 1u);
            EXPECT_EQ(dialogs.calls[0].caption, "Acknowledgement Required");
            ui().CheckIAgree->setChecked(true);
            form().btnNextClick();
        }
        ASSERT_EQ(page(), "ZipContents");
        // The note member is kept out of the contents list, so only data.txt is shown.
        EXPECT_EQ(column(ui().ListView2, 0), QStringList{"data.txt"});  // the note is never listed
        EXPECT_FALSE(QFile::exists(state().TempDir + "autonote.txt"));
        // Back from the contents returns to the note first, then to the archive list.
        form().btnBackClick();
        EXPECT_EQ(page(), "AutoNoteShow");
        form().btnBackClick();
        EXPECT_EQ(page(), "GetZip");
    }
}

// Password, note and setup program together: forward and back.
TEST_F(UnzipJobTest, AllPagesTogetherForwardAndBack)
{
    // The note is at the archive's top level, the setup program lies in bin/, and every member is
    // locked with the password "pw".
    const QString archive = makeZip("all.zip",
                                    {{"autonote.txt", "Hello"}, {"bin/SETUP.EXE", "#!/bin/sh\nexit 0\n"},
                                     {"readme.txt", "text"}},
                                    {"-P", "pw"});
    chooseArchive(archive);
    ASSERT_EQ(page(), "Password");
    ui().txtZipPassword->setText("pw");
    form().btnNextClick();
    ASSERT_EQ(page(), "AutoNoteShow");
    EXPECT_EQ(ui().MemoAutoNoteShow->toPlainText(), "Hello");
    form().btnNextClick();
    ASSERT_EQ(page(), "SetupFound");
    // SetupFileName keeps the member's path inside the archive, folder and letter case as stored.
    EXPECT_EQ(state().SetupFileName, "bin/SETUP.EXE");
    // Choosing to view the contents instead of running setup leads on to ZipContents.
    ui().OptionViewContents->setChecked(true);
    form().btnNextClick();
    ASSERT_EQ(page(), "ZipContents");
    // Column 0 shows bare names: bin/SETUP.EXE appears as SETUP.EXE, and the note is not listed.
    EXPECT_EQ(column(ui().ListView2, 0), (QStringList{"SETUP.EXE", "readme.txt"}));

    // Back retraces SetupFound and AutoNoteShow, then goes straight to GetZip; the Password page
    // is passed over on the way back.
    const char *back[] = {"SetupFound", "AutoNoteShow", "GetZip"};
    for (const char *expected : back) {
        form().btnBackClick();
        EXPECT_EQ(page(), expected);
    }
    // Forward again: the contents are read once per chosen archive.
    form().btnNextClick();
    ui().txtZipPassword->setText("pw");
    form().btnNextClick();
    form().btnNextClick();
    ui().OptionViewContents->setChecked(true);
    form().btnNextClick();
    extractTo(dest);
    // 2 of 2: the note is not counted among the extracted files.
    EXPECT_EQ(ui().lblExtractTo->text(), "2 of 2 files were extracted to:");
    EXPECT_EQ(readAll(dest + "readme.txt"), "text");
}

TEST_F(UnzipJobTest, RunningTheSetupProgramExtractsTheArchiveAndStartsIt)
{
    // The setup script creates this marker file when it runs, which shows that the program was
    // started.
    const QString marker = QString::fromStdString(tmp.str()) + "/setup-ran";
    const QString archive = makeZip("setup.zip", {{"setup.exe", ("#!/bin/sh\ntouch '" + marker + "'\n").toUtf8(),
                                                   false, true},
                                                  {"data/payload.txt", "payload"}});
    chooseArchive(archive);
    ASSERT_EQ(page(), "SetupFound");
    ui().OptionRunSetup->setChecked(true);
    form().btnNextClick();
    // Running setup jumps straight to Final: the zip info panel is hidden, going to the folder is
    // disabled and Exit is preselected.
    EXPECT_EQ(page(), "Final");
    EXPECT_FALSE(ui().pnlZipInfo->isVisibleTo(ui().Final));
    EXPECT_FALSE(ui().OptionGoToFolder->isEnabled());
    EXPECT_TRUE(ui().OptionExit->isChecked());
    // For this path the whole archive, data folder included, is extracted into TempDir rather than
    // a chosen destination.
    EXPECT_EQ(readAll(state().TempDir + "data/payload.txt"), "payload");
    // The program runs on its own, so the test polls for the marker up to 100 times 20 ms, two
    // seconds in all.
    for (int i = 0; i < 100 && !QFile::exists(marker); ++i)
        QTest::qWait(20);
    EXPECT_TRUE(QFile::exists(marker));
}

TEST_F(UnzipJobTest, BackFromContentsReselectsTheArchiveRow)
{
    // A second archive makes the list hold two rows, so the reselected row has to be the right
    // one.
    makeZip("b.zip", {{"x.txt", "x"}});
    const QString first = makeZip("a.zip", {{"y.txt", "y"}});
    chooseArchive(first);
    ASSERT_EQ(page(), "ZipContents");
    form().btnBackClick();
    EXPECT_EQ(page(), "GetZip");
    // -1 would mean no current row at all after coming back.
    const int row = ui().ListView1->CurrentRow();
    ASSERT_NE(row, -1);
    EXPECT_EQ(kavo::test::CellText(ui().ListView1, row, 0), "a.zip");
    EXPECT_TRUE(ui().ListView1->IsRowSelected(row));
    EXPECT_TRUE(ui().btnNext->isEnabled());
}

TEST_F(UnzipJobTest, ColumnsSortNumericallyAndReverseOnASecondClick)
{
    // "-0" stores the members uncompressed. The sizes are 1024, 999, 3 and 16 bytes, provided
    // compressible returns the length it is asked for.
    const QString archive = makeZip("sizes.zip", {{"big.txt", compressible(1024, 1)},
                                                  {"small.txt", compressible(999, 2)},
                                                  {"tiny.txt", "abc"},
                                                  {"random.bin", QByteArray::fromHex("8f3a91c2d4e5f60718293a4b5c6d7e8f")}},
                                   {"-0"});
    chooseArchive(archive);
    ASSERT_EQ(page(), "ZipContents");
    // The first click sorts ascending by number: tiny (3), random (16), small (999), big (1024). A
    // text comparison would put "1024" before "16" and "3".
    form().ListView2ColumnClick(3);  // "Size"
    EXPECT_EQ(column(ui().ListView2, 0), (QStringList{"tiny.txt", "random.bin", "small.txt", "big.txt"}));
    // A second click on the same column reverses the order.
    form().ListView2ColumnClick(3);
    EXPECT_EQ(column(ui().ListView2, 0), (QStringList{"big.txt", "small.txt", "random.bin", "tiny.txt"}));
    // A click on another column starts over, ascending by name.
    form().ListView2ColumnClick(0);
    EXPECT_EQ(column(ui().ListView2, 0), (QStringList{"big.txt", "random.bin", "small.txt", "tiny.txt"}));
}

// The comparison on its own: kinds, numbers with separators and percent
// signs, cells that hold no number, a column the list does not have.
TEST_F(UnzipJobTest, ListComparisonOrdersEveryKindOfCell)
{
    // Each row fills one column with the given texts, sorts it once, and gives the order expected
    // afterwards.
    struct Row {
        int column;
        QStringList cells;     // the rows' texts in that column, in list order
        QStringList expected;  // after an ascending sort
    };
    // Worked cases: "1,024" is read as 1024, so it follows 999; "-3%" sorts below "0%"; cells
    // without a number, "" and "TBD", go after 3 and 12; an unreadable date follows the real
    // dates.
    const Row rows[] = {
        {3, {"1,024", "999", "10"}, {"10", "999", "1,024"}},
        {5, {"45%", "9%", "-3%", "0%"}, {"-3%", "0%", "9%", "45%"}},
        {3, {"TBD", "12", "", "3"}, {"3", "12", "", "TBD"}},
        {2, {"2024-05-01 10:00", "not a date", "2023-12-31 23:59"},
         {"2023-12-31 23:59", "2024-05-01 10:00", "not a date"}},
        {1, {"b", "a", "c"}, {"a", "b", "c"}},
    };
    form();
    TRecordListView *list = ui().ListView2;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.column);
        list->clear();
        for (const QString &cell : row.cells) {
            // Seven empty cells, columns 0 to 6; column 0 also gets the text, so every row has a
            // caption.
            QStringList cells(7);
            cells[0] = cell;
            cells[row.column] = cell;
            kavo::test::AddTextRow(list, cells);
        }
        // Resetting SortColumn makes the click count as a first click on that column, so it sorts
        // ascending instead of reversing an earlier sort.
        form().SortColumn = -1;
        form().ListView2ColumnClick(row.column);
        EXPECT_EQ(column(list, row.column), row.expected);
    }
    // A column the list does not have keeps the order.
    form().SortColumn = 9;
    form().SortKind = 3;
    form().SortDescending = false;
    form().SortList(ui().ListView1);
}

TEST_F(UnzipJobTest, ChecksToggleByMouseOnTheBoxAndBySpace)
{
    chooseArchive(makeZip("marks.zip", {{"a.txt", "a"}, {"b.txt", "b"}}));
    ASSERT_EQ(page(), "ZipContents");
    TRecordListView *list = ui().ListView2;
    const int first = 0;
    // Clicking 8 pixels in from the row's left edge hits the check box and toggles the mark; the
    // second click restores it.
    const QRect rect = list->RowRect(first);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
    EXPECT_EQ(kavo::test::CheckState(list, first), Qt::Unchecked);
    // With one member unticked, "Select All" has something to do and is enabled.
    EXPECT_TRUE(form().PopZipContentsSelectAll->isEnabled());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
    EXPECT_EQ(kavo::test::CheckState(list, first), Qt::Checked);
    // Further right a click only selects.
    const int second = 1;
    const QRect rect2 = list->RowRect(second);
    // A click 90 pixels in, away from the box, makes the row current without changing its mark.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect2.left() + 90, rect2.center().y()));
    EXPECT_EQ(list->CurrentRow(), second);
    EXPECT_EQ(kavo::test::CheckState(list, second), Qt::Checked);
    // Space on the focused list toggles the current row's mark.
    FocusOn(list);
    PressKey(Qt::Key_Space);
    EXPECT_EQ(kavo::test::CheckState(list, second), Qt::Unchecked);

    form().PopZipContentsDeSelectAllClick();
    EXPECT_EQ(kavo::test::CheckState(list, first), Qt::Unchecked);
    // "Select All" ticks every row and then disables itself, since nothing is left to tick.
    form().PopZipContentsSelectAllClick();
    EXPECT_EQ(kavo::test::CheckState(list, second), Qt::Checked);
    EXPECT_FALSE(form().PopZipContentsSelectAll->isEnabled());
}

constexpr int kMembers = 20000;

// An archive large enough that reading and listing it takes many event loops.
static bool makeManyMembers(const QString &archive, int count)
{
    // Python's zipfile writes count one-byte members, 1000 per folder: i = 1234 becomes
    // d001/m01234.txt.
    QProcess python;
    python.start("python3", {"-c",
                             "import sys, zipfile\n"
                             "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                             "    for i in range(int(sys.argv[2])):\n"
                             "        z.writestr('d%03d/m%05d.txt' % (i // 1000, i), 'x')\n",
                             archive, QString::number(count)});
    // The build fails if it takes more than 60 seconds or Python exits with a non-zero code.
    return python.waitForFinished(60000) && python.exitCode() == 0;
}

// Events are handled while a large archive is inspected and listed; Next
// pressed meanwhile does not start another step under the listing.
TEST_F(UnzipJobTest, WindowStaysLiveWhileTheContentsAreReadAndNextWaits)
{
    const QString archive = zips + "many.zip";
    ASSERT_TRUE(makeManyMembers(archive, kMembers));
    // The archive is only selected on GetZip; the Next below starts the inspection.
    pickArchive(archive);

    int whileInspecting = 0, whileListing = 0;
    QTimer ticker;
    // A zero-interval timer fires whenever the event loop runs, so each tick shows events being
    // handled during the step.
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (page() == "GetZip") {
            ++whileInspecting;
        } else if (page() == "ZipContents" && ui().ListView2->topLevelItemCount() == 0 && ++whileListing == 1) {
            // Only the first tick that sees the page changed but the list still empty presses
            // Next, trying to start another step during the listing.
            form().btnNextClick();
        }
    });
    ticker.start();
    // The ticker runs inside this call; both counters grow only if the step keeps handling events.
    form().btnNextClick();
    ticker.stop();

    EXPECT_GT(whileInspecting, 0);
    EXPECT_GT(whileListing, 0);
    EXPECT_EQ(page(), "ZipContents");
    // All 20000 rows arrive despite the extra Next, and the page stays on ZipContents.
    EXPECT_EQ(ui().ListView2->topLevelItemCount(), kMembers);
    EXPECT_FALSE(form().Busy);
}

// The members ticked in a large list are the ones extracted, no more and no
// fewer, after the list was sorted under the marks; two members of one name
// in different folders are told apart by their records.
TEST_F(UnzipJobTest, TickedMembersOfALargeArchiveAreExactlyThoseExtracted)
{
    constexpr int kLarge = 100000;
    const QString archive = zips + "ticked.zip";
    QProcess python;
    // Member i holds "member i" plus a line break, repeated i % 5 + 1 times: i = 7 gives three
    // copies. The sizes vary, so sorting by size scatters the rows; two members named same.txt sit
    // in different folders.
    python.start("python3", {"-c",
                             "import sys, zipfile\n"
                             "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                             "    for i in range(int(sys.argv[2])):\n"
                             "        z.writestr('d%03d/m%06d.txt' % (i // 1000, i), 'member %d\\n' % i * (i % 5 + 1))\n"
                             "    z.writestr('twin/a/same.txt', 'A')\n"
                             "    z.writestr('twin/b/same.txt', 'B')\n",
                             archive, QString::number(kLarge)});
    ASSERT_TRUE(python.waitForFinished(120000) && python.exitCode() == 0);
    chooseArchive(archive);
    ASSERT_EQ(page(), "ZipContents");
    TRecordListView *list = ui().ListView2;
    // 100000 numbered members plus the two twins.
    ASSERT_EQ(list->topLevelItemCount(), kLarge + 2);

    // Everything is unticked first, so only the ticks below count.
    form().PopZipContentsDeSelectAllClick();
    form().ListView2ColumnClick(3);  // by size: the ticks land all over the archive
    QSet<QString> expected;
    // The key is folder (column 6) plus name (column 0), which is the member's path relative to
    // the destination, as the walk of written files produces it.
    auto tick = [&](int row) {
        kavo::test::SetChecked(list, row, true);
        expected.insert(kavo::test::CellText(list, row, 6) + kavo::test::CellText(list, row, 0));
    };
    // Rows 0, 997, … 99700: 101 ticks. The last row (100001) and twin/b bring the expected total
    // to 103, unless one of them was already ticked.
    for (int row = 0; row < list->topLevelItemCount(); row += 997)
        tick(row);
    tick(list->topLevelItemCount() - 1);
    for (int row : kavo::test::RowsOf(list, "same.txt"))
        if (kavo::test::CellText(list, row, 6) == "twin/b/")
            tick(row);
    ASSERT_EQ(expected.size(), 103);
    // Sorting by name moves the rows; the check below shows that each mark moved with its member.
    form().ListView2ColumnClick(0);  // sorted again: the marks stay with their members
    QSet<QString> ticked;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (kavo::test::CheckState(list, row) == Qt::Checked)
            ticked.insert(kavo::test::CellText(list, row, 6) + kavo::test::CellText(list, row, 0));
    EXPECT_EQ(ticked, expected);

    extractTo(dest);
    QSet<QString> written;
    for (QDirIterator it(dest, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        written.insert(QDir(dest).relativeFilePath(it.next()));
    EXPECT_EQ(written, expected);
    // Only twin/b was ticked, and its content "B" shows that the right one of the two same-named
    // members was written.
    QFile twin(dest + "/twin/b/same.txt");
    ASSERT_TRUE(twin.open(QIODevice::ReadOnly));
    EXPECT_EQ(twin.readAll(), "B");
}

// Closing the window while an archive named on the command line is listed
// stops the listing and then really closes.
TEST_F(UnzipJobTest, CloseWhileACommandLineArchiveIsListedIsCarriedOut)
{
    const QString archive = zips + "many.zip";
    ASSERT_TRUE(makeManyMembers(archive, kMembers));
    go("Startup");
    ASSERT_TRUE(form().isVisible());
    QTimer ticker;
    ticker.setInterval(0);
    // Once the command-line archive reaches ZipContents and its listing is under way, the window
    // is asked to close.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (page() == "ZipContents" && form().isVisible())
            form().close();
    });
    ticker.start();
    // The listing runs inside this call, which is where the ticker's close arrives.
    form().ProcessCommandLine({archive});
    ticker.stop();
    // The close was carried out, and Busy was released on the way out.
    EXPECT_FALSE(form().isVisible());
    EXPECT_FALSE(form().Busy);
}

// "&Open" when the desktop names an application for the member's type.
TEST_F(UnzipJobTest, PopupOffersOpenOnlyWhereTheDesktopHasAnApplication)
{
    chooseArchive(makeZip("kinds.zip", {{"notes.txt", "n"}, {"Shout.TXT", "s"}, {"paper.pdf", "%PDF-1.4"},
                                        {"blob.zzqxv", "b"}, {"no-extension", "x"}}));
    ASSERT_EQ(page(), "ZipContents");
    // Both .txt members, whatever their case, expect "&Open"; the pdf, the unknown extension and
    // the name without an extension expect "&Open With...".
    const struct {
        const char *caption;
        const char *menu;
    } rows[] = {{"notes.txt", "&Open"},
                {"Shout.TXT", "&Open"},
                {"paper.pdf", "&Open With..."},
                {"blob.zzqxv", "&Open With..."},
                {"no-extension", "&Open With..."}};
    TRecordListView *list = ui().ListView2;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.caption);
        const std::vector<int> found = kavo::test::RowsOf(list, row.caption);
        ASSERT_EQ(found.size(), 1u);
        // The row is made current, then the context-menu signal is emitted directly at the row's
        // centre, and Open1's caption is read afterwards.
        list->SetCurrentRow(found[0]);
        emit list->customContextMenuRequested(list->RowRect(found[0]).center());
        EXPECT_EQ(form().Open1->text(), row.menu);
    }
}

TEST_F(UnzipJobTest, CommandLineArchiveOpensItsContents)
{
    const QString archive = makeZip("cli.zip", {{"one.txt", "1"}, {"two.txt", "2"}});
    const QString empty = zips + "empty.zip";
    writeFile(empty, QByteArray::fromHex("504b0506000000000000000000000000000000000000"));
    form();
    go("Startup");
    form().ProcessCommandLine({empty});
    EXPECT_EQ(page(), "Startup");  // no members: nothing to show
    EXPECT_TRUE(dialogs.calls.empty());
    // After the archive without members left the page on Startup, a proper archive still opens and
    // is listed.
    form().ProcessCommandLine({archive});
    EXPECT_EQ(page(), "ZipContents");
    EXPECT_EQ(ui().ListView2->topLevelItemCount(), 2);
    EXPECT_EQ(form().windowTitle(), "Kavo Wizard - cli.zip");
    // The archive folder is taken from the command-line path.
    EXPECT_EQ(state().ZipFolder, zips);
}

// Damaged input never crashes, never leaves a partial file under a real
// name, and is told in words.
TEST_F(UnzipJobTest, BadArchivesAndDestinationsAreReported)
{
    // Not an archive, and an archive cut in the middle: nothing opens.
    writeFile(zips + "fake.zip", "this is no archive");
    // cut.zip keeps only the first half of a valid archive's bytes.
    const QString whole = makeZip("whole.zip", {{"a.txt", compressible(4000, 1)}, {"b.txt", compressible(4000, 2)}});
    const QByteArray bytes = readAll(whole);
    writeFile(zips + "cut.zip", bytes.left(bytes.size() / 2));
    for (const QString name : {"fake.zip", "cut.zip"}) {
        SCOPED_TRACE(name.toStdString());
        dialogs.calls.clear();
        // Each name restarts from Startup with the list cleared and a single expected dialog.
        ui().ListView1->clear();
        form();
        ui().UnzipOption->setChecked(true);
        form().InitialZipFolder = zips;
        go("Startup");
        form().btnNextClick();
        selectRow(name);
        form().btnNextClick();
        // A failed open stays on GetZip with one "Cannot Open ZIP File" dialog and Busy released.
        EXPECT_EQ(page(), "GetZip");
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].caption, "Cannot Open ZIP File");
        EXPECT_FALSE(form().Busy);
    }

    // A member whose data fails its CRC: the other one is extracted.
    QByteArray damaged = readAll(makeZip("crc.zip", {{"good.txt", "good data"}, {"bad.txt", "bad data here"}}, {"-0"}));
    // The "-0" option stores the data uncompressed, so the member's text appears as-is in the
    // archive bytes and can be found here.
    const int at = damaged.indexOf("bad data here");
    ASSERT_GT(at, 0);
    // Changing one letter keeps the length but breaks the member's CRC.
    damaged[at] = 'B';
    writeFile(zips + "crc.zip", damaged);
    dialogs.calls.clear();
    ui().ListView1->clear();
    chooseArchive(zips + "crc.zip");
    extractTo(dest);
    EXPECT_EQ(ui().lblExtractTo->text(), "1 of 2 files were extracted to:");
    EXPECT_EQ(readAll(dest + "good.txt"), "good data");
    // The damaged member is not written under its real name, and no temporary file is left either.
    EXPECT_FALSE(QFile::exists(dest + "bad.txt"));
    EXPECT_TRUE(strayFiles(dest).isEmpty());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].caption, "Some Files Were Not Extracted");
    EXPECT_TRUE(dialogs.calls[0].text.contains("CRC")) << dialogs.calls[0].text.toStdString();

    // A destination that cannot be written (its parent is a file).
    writeFile(dest + "blocker", "a file");
    // With a file named blocker, dest + "blocker/inside/" cannot be created, so both members fail.
    dialogs.calls.clear();
    // The same crc.zip is reused: returning to ZipContents and extracting again gives 0 of 2 and a
    // single summary dialog.
    go("ZipContents");
    extractTo(dest + "blocker/inside/");
    EXPECT_EQ(ui().lblExtractTo->text(), "0 of 2 files were extracted to:");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].caption, "Some Files Were Not Extracted");
}

TEST_F(UnzipJobTest, TypedDestinationIsMadeWithItsParents)
{
    chooseArchive(makeZip("d.zip", {{"x.txt", "x"}}));
    form().btnNextClick();
    ASSERT_EQ(page(), "DestFolder");
    // The path is typed without a trailing slash, through a folder that does not exist yet.
    const QString typed = dest + "new/deeper";
    ui().ComboDest->clearEditText();
    FocusOn(ui().ComboDest);
    TypeText(typed);
    // Return creates the folder together with its missing parent, adds the trailing "/" in the
    // combo and enables Next.
    PressKey(Qt::Key_Return);
    EXPECT_TRUE(QFileInfo(typed).isDir());
    EXPECT_EQ(ui().ComboDest->currentText(), typed + "/");
    EXPECT_TRUE(ui().btnNext->isEnabled());
    form().btnNextClick();
    EXPECT_EQ(readAll(typed + "/x.txt"), "x");
}

TEST_F(UnzipJobTest, DeletingTheChosenArchiveAsksAndRelistsOnlyWhenItIsGone)
{
    makeZip("keep.zip", {{"x.txt", "x"}});
    const QString doomed = makeZip("doomed.zip", {{"y.txt", "y"}});
    form();
    ui().UnzipOption->setChecked(true);
    form().InitialZipFolder = zips;
    go("Startup");
    form().btnNextClick();
    selectRow("doomed.zip");
    // No comes first, so the archive is still there for the Yes round.
    for (int answer : {int(mrNo), int(mrYes)}) {
        SCOPED_TRACE(answer);
        dialogs.calls.clear();
        dialogs.answers = {answer};
        FocusOn(ui().ListView1);
        PressKey(Qt::Key_Delete);
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].kind, "MessageDlg");
        // No is the default button, so pressing Enter on the question keeps the file.
        EXPECT_EQ(dialogs.calls[0].defaultButton, unsigned(mbNo)) << "Enter alone must not delete";
        EXPECT_EQ(QFile::exists(doomed), answer == mrNo);
        // Only a real deletion relists the folder: two rows after No, one after Yes.
        EXPECT_EQ(ui().ListView1->topLevelItemCount(), answer == mrNo ? 2 : 1);
    }
    // After relisting no archive is chosen, so Next is disabled.
    EXPECT_FALSE(ui().btnNext->isEnabled());
}

// Closing the window while a step holds Busy is put off until that step
// ends, and carried out then: not lost, and not left for a later Next.
TEST_F(UnzipJobTest, CloseAskedWhileAStepIsBusyIsCarriedOutWhenItEnds)
{
    const QString plain = makeZip("plain.zip", {{"one.txt", "1"}, {"two.txt", "2"}});
    const QString setup = makeZip("setup.zip", {{"setup.exe", "#!/bin/sh\n", false, true}});
    QDir().mkpath(zips + "other");
    struct Row {
        const char *step;
        std::function<void()> prepare;
        std::function<void()> run;
    };
    // Each row prepares a page, then runs one step that holds Busy: Next, a tree selection, a
    // double click on the setup option, or listing the contents on entry.
    const Row rows[] = {
        {"Next on GetZip", [&] { pickArchive(plain); }, [&] { form().btnNextClick(); }},
        {"archive folder tree changes", [&] { pickArchive(plain); },
         [&] { ui().SysTree1->SetSelection(zips + "other"); }},
        {"destination tree changes",
         [&] {
             chooseArchive(plain);
             form().btnNextClick();
         },
         [&] { ui().SysTree2->SetSelection(dest.chopped(1)); }},
        {"setup program by double click", [&] { chooseArchive(setup); }, [&] { form().OptionRunSetupDblClick(); }},
        {"contents listed on entry",
         [&] {
             chooseArchive(plain);
             ui().ListView2->clear();
             go("DestFolder");
         },
         [&] { go("ZipContents"); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.step);
        // A fresh window for every row, so one row's close does not carry over into the next.
        m_form.reset();
        row.prepare();
        ASSERT_FALSE(form().Busy);
        bool asked = false, refused = false;
        // Asks once, and only while Busy. A close that returns false while the window is still
        // visible counts as put off.
        auto ask = [&] {
            if (asked || !form().Busy)
                return;
            asked = true;
            refused = !form().close() && form().isVisible();
        };
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, ask);
        // The destination combo's text changes give the step a second point at which the close can
        // be asked.
        const QMetaObject::Connection typed = QObject::connect(ui().ComboDest, &QComboBox::editTextChanged, ask);
        ticker.start();
        row.run();
        ticker.stop();
        QObject::disconnect(typed);
        // The close must have been asked during the step, refused at that moment, and carried out
        // once the step ended.
        EXPECT_TRUE(asked) << "the step never let a close through";
        EXPECT_TRUE(refused) << "closed in the middle of the step";
        EXPECT_FALSE(form().isVisible());
        EXPECT_FALSE(form().Busy);
    }
}

// An error no step expects is shown, and the wizard stays where it stood,
// usable: here the settings cannot be written when Next remembers the folder.
TEST_F(UnzipJobTest, AnUnexpectedErrorInAStepIsShownAndTheWizardStaysUsable)
{
    pickArchive(makeZip("plain.zip", {{"one.txt", "1"}}));
    // A file where the settings folder belongs: no one can write settings.
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/kavo32";
    ASSERT_TRUE(QDir(folder).removeRecursively());
    writeFile(folder, "in the way");
    // A real click on the button runs Next the same way the user would.
    QTest::mouseClick(ui().btnNext, Qt::LeftButton);
    // The blocker is removed at once, so the second click can succeed.
    QFile::remove(folder);
    EXPECT_EQ(page(), "GetZip");
    EXPECT_FALSE(form().Busy);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, "MessageDlg");
    EXPECT_FALSE(dialogs.calls[0].text.isEmpty());
    // The same Next now goes through, which shows the wizard was left usable on GetZip.
    QTest::mouseClick(ui().btnNext, Qt::LeftButton);
    EXPECT_EQ(page(), "ZipContents");
}

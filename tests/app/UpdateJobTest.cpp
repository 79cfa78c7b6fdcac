// The Update job driven through the real window: members marked for
// removal with the question's every answer, members refreshed from newer
// files, files added, the note replaced, removed or forced, cancels, and
// the archives that cannot be changed. After every run the archive is
// checked by other ZIP tools, and each member the run did not touch is
// compared byte for byte with what it was.
#include "tests/app/FormFixture.h"

#include "app/unzip/UnzipTexts.h"
#include "app/update/UpdateTexts.h"
#include "app/wizard/ListTexts.h"
#include "app/wizard/PathText.h"
#include "engine/ZipFile.h"
#include "tests/app/ArchiveMaker.h"
#include "tests/app/ListRows.h"
#include "tests/app/Keyboard.h"
#include "tests/common/TempDir.h"
#include "tests/platform/DesktopSandbox.h"
#include "tests/zipwrite/ZipTestKit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Every member's stored bytes (header fields that a copy keeps, and the
// compressed data), by name: equal entries mean the member was copied.
QMap<QString, QString> storedMembers(const QString &archive)
{
    static const char *script =
        "import sys,zipfile,struct,hashlib\n"
        "z=zipfile.ZipFile(sys.argv[1]); f=open(sys.argv[1],'rb')\n"
        "for i in z.infolist():\n"
        "  f.seek(i.header_offset); h=f.read(30)\n"
        "  n,e=struct.unpack('<HH',h[26:30]); f.seek(i.header_offset+30+n+e)\n"
        "  d=hashlib.sha1(f.read(i.compress_size)).hexdigest()\n"
        "  t='-'.join(map(str,i.date_time))\n"
        "  print(i.filename+'\\t%08x %d %d %s %d %s'%(i.CRC,i.compress_size,i.compress_type,t,i.flag_bits&1,d))\n";
    std::string out;
    kavo::test::shell("python3 -c \"$(cat <<'EOF'\n" + std::string(script) + "EOF\n)\" '" + archive.toStdString() +
                          "'",
                      &out);
    QMap<QString, QString> members;
    for (const QString &line : QString::fromStdString(out).split('\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf('\t');
        members.insert(line.left(tab), line.mid(tab + 1));
    }
    return members;
}

QString peers(const QString &archive, const QString &password = {})
{
    return QString::fromStdString(kavo::test::peersReject(archive.toStdString(), password.toStdString()));
}

QByteArray unzipped(const QString &archive, const QString &member, const QString &password = {})
{
    std::string bytes;
    const std::string pw = password.isEmpty() ? "" : " -P '" + password.toStdString() + "'";
    kavo::test::shell("unzip -p" + pw + " '" + archive.toStdString() + "' '" + member.toStdString() + "'", &bytes);
    return QByteArray::fromStdString(bytes);
}

// Makes a file newer than anything stored from it.
void touchLater(const QString &path, int seconds = 120)
{
    struct utimbuf times;
    times.actime = times.modtime = QFileInfo(path).lastModified().toSecsSinceEpoch() + seconds;
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
}

} // namespace

class UpdateJobTest : public FormTest {
protected:
    static void SetUpTestSuite() { kavo::test::DesktopSandbox::Enter(); }

    void SetUp() override
    {
        FormTest::SetUp();
        root = QString::fromStdString(tmp.str());
        src = root + "/src/";
        zips = root + "/zips/";
        QDir().mkpath(zips);
        QDir().mkpath(src);
    }

    // Five members at the archive's root, made by Info-ZIP zip.
    QString fiveMembers(const QString &name = "five.zip")
    {
        QList<Member> members;
        for (int i = 0; i < 5; ++i)
            members << Member{QString("%1.txt").arg(QChar('a' + i)), compressible(3000 + 500 * i, i)};
        makeInfoZip(root + "/five-src", zips + name, members);
        return zips + name;
    }

    // "Startup" → "GetZip" with the archive's row selected → Next.
    void chooseForUpdate(const QString &archive)
    {
        form();
        pickArchive(ui().UpdateArchiveOption, archive);
        ASSERT_EQ(page(), "GetZip");
        form().btnNextClick();
    }

    QStringList rows(int column = 0)
    {
        return kavo::test::ColumnTexts(ui().ListView3, column);
    }

    // Selects the rows of these captions and presses Delete in the list.
    void deleteRows(const QStringList &captions)
    {
        TRecordListView *list = ui().ListView3;
        kavo::test::FocusOn(list);
        list->clearSelection();
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            if (captions.contains(kavo::test::CellText(list, row, 0)))
                kavo::test::SelectRow(list, row);
        kavo::test::PressKey(Qt::Key_Delete);
    }

    // "AddToZip" → "AutoNoteAdd" (the memo as given, or as loaded) →
    // "Options" → "UpdateSummary".
    void toSummary(const std::optional<QString> &note = {}, std::optional<bool> force = {})
    {
        ASSERT_EQ(page(), "AddToZip");
        form().btnNextClick();
        ASSERT_EQ(page(), "AutoNoteAdd");
        if (note)
            ui().MemoAutoNoteAdd->setPlainText(*note);
        if (force)
            ui().CheckForceAck->setChecked(*force);
        form().btnNextClick();
        ASSERT_EQ(page(), "Options");
        EXPECT_TRUE(ui().pnlPassword->isHidden());
        form().btnNextClick();
        ASSERT_EQ(page(), "UpdateSummary");
        EXPECT_EQ(ui().btnNext->text(), "&Update >");
    }

    void update()
    {
        ASSERT_EQ(page(), "UpdateSummary");
        form().btnNextClick();
        EXPECT_EQ(page(), "Final");
        EXPECT_EQ(ui().OptionGoToFolder->text(), "&Go to the folder containing the updated ZIP file");
    }

    QStringList summary() { return {ui().lblRemove->text(), ui().lblAdd->text(), ui().lblUpdate->text()}; }

    QStringList questions()
    {
        QStringList texts;
        for (const auto &call : dialogs.calls)
            if (call.kind == "MessageDlg")
                texts << call.text;
        return texts;
    }

    // The members the run did not touch are what they were.
    void expectKept(const QMap<QString, QString> &before, const QString &archive, const QStringList &changed)
    {
        const QMap<QString, QString> after = storedMembers(archive);
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (!changed.contains(it.key()) && after.contains(it.key())) {
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
            }
        }
    }

    // The note as our Unzip job shows it, in a fresh window.
    void openWithUnzipJob(const QString &archive)
    {
        m_form.reset();
        dialogs.calls.clear();
        pickArchiveInUnzipJob(archive);
        form().btnNextClick();
    }

    kavo::test::TempDir tmp;
    QString root, src, zips;
};

// Each answer of the removal question, on five members; a new file's row
// goes without a question. Every pass ends in a run whose archive holds
// the rest, untouched.
TEST_F(UpdateJobTest, RemovalQuestionAnswersDecideWhichMembersGo)
{
    struct Case {
        const char *what;
        QStringList selected;
        std::vector<int> answers;
        QStringList removed;
        int asked;
        QString firstAsked;  // rows are handled from the last up
    };
    const Case cases[] = {
        {"Yes", {"b.txt"}, {mrYes}, {"b.txt"}, 1, "b.txt"},
        {"All asks once", {"b.txt", "c.txt", "d.txt"}, {mrAll}, {"b.txt", "c.txt", "d.txt"}, 1, "d.txt"},
        {"No keeps the row", {"b.txt", "c.txt"}, {mrNo, mrYes}, {"b.txt"}, 2, "c.txt"},
        {"Cancel stops the pass", {"b.txt", "c.txt", "d.txt"}, {mrYes, mrCancel}, {"d.txt"}, 2, "d.txt"},
        {"a new file goes silently", {"b.txt", "new.txt"}, {mrYes}, {"b.txt"}, 1, "b.txt"},
    };
    writeFile(src + "new.txt", "a new file");
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_form.reset();
        dialogs.calls.clear();
        const QString archive = fiveMembers(QString("five%1.zip").arg(n++));
        const auto before = storedMembers(archive);
        chooseForUpdate(archive);
        ASSERT_EQ(page(), "AddToZip");
        EXPECT_EQ(rows(), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
        form().AppendFilesToAdd({src + "new.txt"});
        form().AddFilesToList(state().FilesToAdd);
        dialogs.answers.assign(c.answers.begin(), c.answers.end());
        deleteRows(c.selected);
        const QStringList asked = questions();
        ASSERT_EQ(asked.size(), c.asked);
        EXPECT_EQ(asked.first(), QString("The file \"%1\" currently exists in %2.  Would you like to remove this file?")
                                     .arg(c.firstAsked, QFileInfo(archive).fileName()));
        EXPECT_FALSE(state().OverwriteAll);
        EXPECT_EQ(state().RemoveCount, c.removed.size());
        EXPECT_EQ(rows().contains("new.txt"), !c.selected.contains("new.txt"));
        for (const QString &gone : c.removed)
            EXPECT_FALSE(rows().contains(gone)) << gone.toStdString();

        toSummary();
        EXPECT_EQ(ui().lblRemove->text(),
                  c.removed.size() == 1 ? "Remove 1 file" : QString("Remove %1 files").arg(c.removed.size()));
        update();
        QStringList expected = {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"};
        for (const QString &gone : c.removed)
            expected.removeOne(gone);
        if (!c.selected.contains("new.txt"))
            expected << src.mid(1) + "new.txt";
        expected.sort();
        EXPECT_EQ(storedMembers(archive).keys(), expected);
        EXPECT_EQ(peers(archive), "");
        expectKept(before, archive, {});
        EXPECT_EQ(ui().lblExtractTo->text(), QString("%1 files were removed, %2 added, and 0 updated in:")
                                                 .arg(c.removed.size())
                                                 .arg(c.selected.contains("new.txt") ? 0 : 1));
    }
}

// An archive made by our Create job with folder structure is refreshed from
// the very files it was made from: one removed, two added, three refreshed,
// and the empty ones neither refreshed nor added nor counted.
TEST_F(UpdateJobTest, CreatedArchiveIsRefreshedFromItsFilesAndGrows)
{
    for (const char *name : {"a.txt", "b.txt", "dir/c.txt", "dir/d.txt"})
        writeFile(src + name, compressible(4000, int(name[0])));
    writeFile(src + "empty.txt", {});
    writeFile(src + "new/x.txt", "x");
    writeFile(src + "new/y.txt", "yy");
    writeFile(src + "new/zero.txt", {});
    const QString archive = zips + "made.zip";

    form();
    go("Startup");
    ui().CreateArchiveOption->setChecked(true);
    form().btnNextClick();
    form().AppendFilesToAdd({src + "a.txt", src + "b.txt", src + "dir", src + "empty.txt"});
    form().AddFilesToList(state().FilesToAdd);
    form().btnNextClick();
    form().btnNextClick();
    ui().CheckBox2->setChecked(true);
    form().btnNextClick();
    ASSERT_EQ(page(), "ZipName");
    dialogs.fileAnswers.push_back({archive});
    ui().btnSaveAs->click();
    form().btnNextClick();
    ASSERT_EQ(page(), "Final");
    const auto before = storedMembers(archive);
    const QString stored = src.mid(1);
    ASSERT_TRUE(before.contains(stored + "dir/c.txt"));

    for (const char *name : {"a.txt", "dir/c.txt", "dir/d.txt"}) {
        writeFile(src + name, "changed " + QByteArray(name));
        touchLater(src + name);
    }
    touchLater(src + "empty.txt");
    m_form.reset();
    chooseForUpdate(archive);
    ASSERT_EQ(page(), "AddToZip");
    EXPECT_EQ(rows(6), (QStringList{stored, stored, stored + "dir/", stored + "dir/", stored}));
    dialogs.answers = {mrYes};
    deleteRows({"b.txt"});
    form().AppendFilesToAdd({src + "new/x.txt", src + "new/y.txt", src + "new/zero.txt"});
    form().AddFilesToList(state().FilesToAdd);
    toSummary();
    EXPECT_EQ(summary(), (QStringList{"Remove 1 file", "Add 2 files", "Update 3 files"}));
    update();
    EXPECT_EQ(ui().lblExtractTo->text(), "1 files were removed, 2 added, and 3 updated in:");
    EXPECT_EQ(ui().lblExtractToFolder->FileName(), archive);
    EXPECT_EQ(ui().lblSpaceUsedFile->text(), Kavo::FormatSize(QFileInfo(archive).size()) + " bytes");

    EXPECT_EQ(storedMembers(archive).keys(),
              (QStringList{stored + "a.txt", stored + "dir/", stored + "dir/c.txt", stored + "dir/d.txt",
                           stored + "empty.txt", stored + "new/x.txt", stored + "new/y.txt"}));
    EXPECT_EQ(unzipped(archive, stored + "dir/c.txt"), "changed dir/c.txt");
    EXPECT_EQ(unzipped(archive, stored + "new/y.txt"), "yy");
    EXPECT_EQ(peers(archive), "");
    expectKept(before, archive, {stored + "a.txt", stored + "dir/c.txt", stored + "dir/d.txt"});

    // Nothing newer since: the same run refreshes nothing, and says so.
    m_form.reset();
    chooseForUpdate(archive);
    toSummary();
    const auto now = storedMembers(archive);
    update();
    EXPECT_EQ(ui().lblExtractTo->text(), "0 files were removed, 0 added, and 0 updated in:");
    EXPECT_EQ(storedMembers(archive), now);
}

// The note: loaded into the memo, written back only when changed, removed
// when emptied, and forced on an archive that had none.
TEST_F(UpdateJobTest, NoteIsReplacedRemovedOrForced)
{
    struct Case {
        const char *what;
        bool hadNote;
        std::optional<QString> memo;  // none: as loaded
        bool force;
        QString expected;             // the note our Unzip job shows, empty for none
        bool acknowledge;
    };
    const Case cases[] = {
        {"kept as it was", true, {}, false, "Old note", false},
        {"replaced", true, QString("New note\nsecond line"), false, "New note\nsecond line", false},
        {"removed", true, QString(), false, "", false},
        {"forced on an archive without one", false, QString("Please read"), true, "Please read", true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_form.reset();
        QList<Member> members = {{"a.txt", compressible(2000, 1)}, {"b.txt", compressible(2000, 2)}};
        if (c.hadNote)
            members << Member{"autonote.txt", "Old note\r\n"};
        const QString archive = zips + QString("note%1.zip").arg(n++);
        makeInfoZip(root + "/note-src" + QString::number(n), archive, members);
        const QByteArray bytesBefore = readAll(archive);
        const auto before = storedMembers(archive);

        chooseForUpdate(archive);
        ASSERT_EQ(page(), "AddToZip");
        EXPECT_EQ(rows(), (QStringList{"a.txt", "b.txt"}));  // the note is no member row
        form().btnNextClick();
        EXPECT_EQ(ui().MemoAutoNoteAdd->toPlainText(), c.hadNote ? "Old note" : "");
        form().btnBackClick();
        toSummary(c.memo, c.force);
        update();
        EXPECT_EQ(peers(archive), "");
        expectKept(before, archive, {"autonote.txt"});
        const QStringList notes = storedMembers(archive).keys().filter("autonote.txt");
        EXPECT_EQ(notes.size(), c.expected.isEmpty() ? 0 : 1) << notes.join(' ').toStdString();
        if (!c.memo) {
            EXPECT_EQ(readAll(archive), bytesBefore);  // an unchanged note costs no rewrite
        }

        openWithUnzipJob(archive);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(page(), "ZipContents");
            continue;
        }
        ASSERT_EQ(page(), "AutoNoteShow");
        EXPECT_EQ(ui().MemoAutoNoteShow->toPlainText(), c.expected);
        EXPECT_EQ(ui().CheckIAgree->isVisibleTo(ui().AutoNoteShow), c.acknowledge);
    }
}

// Cancel heard during the first call changes nothing; during a later one it
// keeps what the earlier calls did, and "Final" says only that.
TEST_F(UpdateJobTest, CancelKeepsTheCallsDoneBeforeIt)
{
    writeFile(src + "new.txt", compressible(5000, 9));
    struct Case {
        const char *what;
        const char *cancelAt;  // the progress item on which Cancel is pressed
        QStringList members;
        QString line;
    };
    const Case cases[] = {
        {"while removing", "a.txt", {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"},
         "0 files were removed, 0 added, and 0 updated in:"},
        {"while adding", "new.txt", {"a.txt", "c.txt", "d.txt", "e.txt"},
         "1 files were removed, 0 added, and 0 updated in:"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_form.reset();
        const QString archive = fiveMembers(QString("cancel%1.zip").arg(n++));
        const QByteArray bytesBefore = readAll(archive);
        chooseForUpdate(archive);
        dialogs.answers = {mrYes};
        deleteRows({"b.txt"});
        form().AppendFilesToAdd({src + "new.txt"});
        form().AddFilesToList(state().FilesToAdd);
        toSummary();
        // The user's Cancel on the progress page, as the engine reports that item.
        TfrmKavo &window = form();
        const std::string at = c.cancelAt;
        window.ZipFile1->SetOnMajorCallback([&window, at](const char *item, int32_t percent, bool &cancel) {
            if (item && std::string(item).find(at) != std::string::npos)
                window.UI().Button11->click();
            window.ZipFile1MajorCallback(item, percent, cancel);
        });
        update();
        EXPECT_EQ(ui().lblExtractTo->text(), c.line);
        EXPECT_EQ(storedMembers(archive).keys(), c.members);
        EXPECT_EQ(peers(archive), "");
        if (c.members.size() == 5) {
            EXPECT_EQ(readAll(archive), bytesBefore);
        }
        EXPECT_TRUE(QDir(zips).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.")).isEmpty());
    }
}

// An encrypted archive keeps its one password: what is added is encrypted
// with the password proved on "Password". A plain archive stays plain,
// though a Create run before it in the same window set a password.
TEST_F(UpdateJobTest, AddedMembersFollowTheArchivesPassword)
{
    writeFile(src + "new.txt", "added later");
    const QString locked = zips + "locked.zip";
    makeInfoZip(root + "/locked-src", locked, {{"a.txt", compressible(2000, 1)}}, {"-P", "s3cret"});
    const QString plain = zips + "plain.zip";
    makeInfoZip(root + "/plain-src", plain, {{"a.txt", compressible(2000, 1)}});

    chooseForUpdate(locked);
    ASSERT_EQ(page(), "Password");
    ui().txtZipPassword->setText("s3cret");
    form().btnNextClick();
    ASSERT_EQ(page(), "AddToZip");
    form().AppendFilesToAdd({src + "new.txt"});
    form().AddFilesToList(state().FilesToAdd);
    toSummary();
    update();
    const QString added = src.mid(1) + "new.txt";
    EXPECT_EQ(peers(locked, "s3cret"), "");
    EXPECT_EQ(unzipped(locked, added, "s3cret"), "added later");
    EXPECT_NE(kavo::test::shell("unzip -tqq -P wrong '" + locked.toStdString() + "' >/dev/null 2>&1"), 0);

    m_form.reset();
    form();
    form().ZipFile1->lpszEncryptCode().SetText("left from a Create run");
    form().ZipFile1->ZipFormats.Include(TZipFormat::EncryptFlag);
    chooseForUpdate(plain);
    form().AppendFilesToAdd({src + "new.txt"});
    form().AddFilesToList(state().FilesToAdd);
    toSummary();
    update();
    EXPECT_EQ(peers(plain), "");
    EXPECT_EQ(storedMembers(plain).value(added).section(' ', 4, 4), "0");  // no encryption bit
    // The Create job's choice is its own again afterwards.
    EXPECT_STREQ(form().ZipFile1->lpszEncryptCode().GetText(), "left from a Create run");
}

// Archives the run could not change are refused on "GetZip", before any
// page asks for work.
TEST_F(UpdateJobTest, ArchivesThatCannotBeChangedAreRefusedOnGetZip)
{
    enum class Kind { ReadOnlyFile, ReadOnlyFolder, SplitFiles, DiskOfASet };
    struct Case {
        const char *what;
        Kind kind;
        QString caption;  // empty: the multi-disk refusal
    };
    const Case cases[] = {
        {"read-only file", Kind::ReadOnlyFile, Texts::UpdateRefusedCaption},
        {"read-only folder", Kind::ReadOnlyFolder, Texts::UpdateRefusedCaption},
        {"split into several files", Kind::SplitFiles, ""},
        {"first disk of a set on a removable disk", Kind::DiskOfASet, ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.kind == Kind::ReadOnlyFolder && geteuid() == 0)
            continue;  // root writes into any folder
        m_form.reset();
        dialogs.calls.clear();
        const QString folder = root + QString("/refused%1/").arg(n++);
        QString archive = folder + "five.zip";
        QDir().mkpath(folder);
        makeInfoZip(root + "/refused-src" + QString::number(n), archive,
                    {{"a.bin", QByteArray(kavo::test::randomBytes(200000, 3).c_str(), 200000)}});
        const auto removable = qScopeGuard([] { unsetenv("KAVO_SIMULATED_REMOVABLE"); });
        switch (c.kind) {
        case Kind::ReadOnlyFile:
            QFile::setPermissions(archive, QFile::ReadOwner | QFile::ReadGroup);
            break;
        case Kind::ReadOnlyFolder:
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            break;
        case Kind::SplitFiles:
        case Kind::DiskOfASet: {
            const QString split = root + QString("/split%1/set.zip").arg(n);
            QDir().mkpath(FolderPart(split));
            ASSERT_EQ(kavo::test::shell("zip -qs 64k '" + split.toStdString() + "' '" + archive.toStdString() + "'"),
                      0);
            QFile::remove(archive);
            if (c.kind == Kind::SplitFiles) {
                for (const QString &part : QDir(FolderPart(split)).entryList(QDir::Files))
                    QFile::rename(FolderPart(split) + part, folder + part);
                archive = folder + "set.zip";
            } else {
                // Every disk of a set carries the set's name; the first is in the drive.
                setenv("KAVO_SIMULATED_REMOVABLE", (folder.toStdString() + "=1000000").c_str(), 1);
                archive = folder + "set.zip";
                QFile::copy(FolderPart(split) + "set.z01", archive);
            }
            break;
        }
        }
        const QByteArray bytes = readAll(archive);
        chooseForUpdate(archive);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(page(), "GetZip");
        ASSERT_EQ(dialogs.calls.size(), 1u);
        if (c.caption.isEmpty()) {
            EXPECT_EQ(dialogs.calls[0].text, "MultiSpanning Disks cannot be updated");
        } else {
            EXPECT_EQ(dialogs.calls[0].caption, c.caption);
            EXPECT_TRUE(dialogs.calls[0].text.contains(archive));
        }
        EXPECT_EQ(readAll(archive), bytes);
    }
}

// The list's pop-up menu and keys: Enter selects the first row, the menu
// selects and deselects all, Insert opens Add Files.
TEST_F(UpdateJobTest, ListMenuAndKeysWorkOnMemberRows)
{
    const QString archive = fiveMembers();
    chooseForUpdate(archive);
    ASSERT_EQ(page(), "AddToZip");
    TRecordListView *list = ui().ListView3;
    list->clearSelection();
    kavo::test::FocusOn(ui().btnAddFiles);
    kavo::test::FocusOn(list);
    EXPECT_EQ(kavo::test::SelectedCount(list), 1);
    EXPECT_EQ(kavo::test::CellText(list, list->CurrentRow(), 0), "a.txt");
    form().SelectAll1Click();
    EXPECT_EQ(kavo::test::SelectedCount(list), 5);
    form().DeselectAll1Click();
    EXPECT_EQ(kavo::test::SelectedCount(list), 0);
    form().ListView3ColumnClick(0);
    const QStringList once = rows();
    form().ListView3ColumnClick(0);
    QStringList twice = rows();
    std::reverse(twice.begin(), twice.end());
    EXPECT_EQ(once, twice);
    EXPECT_TRUE(once.first() == "a.txt" || once.first() == "e.txt") << once.join(' ').toStdString();
    writeFile(src + "n.txt", "n");
    dialogs.fileAnswers.push_back({src + "n.txt"});
    kavo::test::FocusOn(list);
    kavo::test::PressKey(Qt::Key_Insert);
    EXPECT_TRUE(rows().contains("n.txt"));
    EXPECT_TRUE(dialogs.fileAnswers.empty());
    // Every row removed: nothing is left to do, so Next stops.
    dialogs.answers = {mrAll};
    deleteRows(rows());
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(ui().btnNext->isEnabled());
}

// An archive without members still takes new files; nothing of the archive
// chosen before it stays in the list or the note.
TEST_F(UpdateJobTest, EmptyArchiveTakesNewFiles)
{
    const QString noted = zips + "noted.zip";
    makeInfoZip(root + "/noted-src", noted, {{"a.txt", "a"}, {"autonote.txt", "Old note\r\n"}});
    const QString empty = zips + "empty.zip";
    ASSERT_EQ(kavo::test::shell("python3 -c 'import zipfile,sys; zipfile.ZipFile(sys.argv[1], \"w\").close()' '" +
                                empty.toStdString() + "'"),
              0);
    chooseForUpdate(noted);
    ASSERT_EQ(page(), "AddToZip");
    EXPECT_EQ(rows(), QStringList{"a.txt"});
    form().btnBackClick();
    ASSERT_EQ(page(), "GetZip");

    TRecordListView *archives = ui().ListView1;
    const std::vector<int> found = kavo::test::RowsOf(archives, "empty.zip");
    ASSERT_EQ(found.size(), 1u);
    archives->SetCurrentRow(found.front());
    form().btnNextClick();
    ASSERT_EQ(page(), "AddToZip");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(ui().btnNext->isEnabled());
    writeFile(src + "first.txt", "first");
    // A folder's row reads 0 like an empty file's, yet brings all it holds.
    writeFile(src + "folder/p.txt", "p");
    writeFile(src + "folder/q.txt", "q");
    dialogs.fileAnswers.push_back({src + "first.txt", src + "folder"});
    ui().btnAddFiles->click();
    EXPECT_TRUE(ui().btnNext->isEnabled());
    toSummary();
    EXPECT_TRUE(ui().MemoAutoNoteAdd->toPlainText().isEmpty());
    EXPECT_EQ(summary(), (QStringList{"Remove 0 files", "Add 2 files", "Update 0 files"}));
    update();
    const QString stored = src.mid(1);
    EXPECT_EQ(storedMembers(empty).keys(),
              (QStringList{stored + "first.txt", stored + "folder/", stored + "folder/p.txt", stored + "folder/q.txt"}));
    EXPECT_EQ(ui().lblExtractTo->text(), "0 files were removed, 3 added, and 0 updated in:");
    EXPECT_EQ(peers(empty), "");
}

// Every page of the job gives the focus to its first control, or to the one
// its entry names; "Final" is left by the arrows and Enter.
TEST_F(UpdateJobTest, EveryPageStartsWithTheFocusWhereTheHandsExpectIt)
{
    using namespace kavo::test;
    const QString archive = fiveMembers();
    form();
    FocusOn(ui().btnNext);
    chooseForUpdate(archive);
    ASSERT_EQ(page(), "AddToZip");
    EXPECT_EQ(FocusName(), "btnAddFiles");
    form().btnNextClick();
    ASSERT_EQ(page(), "AutoNoteAdd");
    EXPECT_EQ(FocusName(), "MemoAutoNoteAdd");
    form().btnNextClick();
    ASSERT_EQ(page(), "Options");
    EXPECT_EQ(FocusName(), "CheckBox2");
    form().btnNextClick();
    ASSERT_EQ(page(), "UpdateSummary");
    EXPECT_EQ(FocusName(), "btnNext");  // nothing on the page takes keys
    PressKey(Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return page() == "Final"; }));
    EXPECT_EQ(FocusName(), "OptionGoToFolder");
    for (int step = 0; step < 3; ++step)
        PressKey(Qt::Key_Down);
    EXPECT_EQ(FocusName(), "OptionExit");
    PressKey(Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([&] { return !form().isVisible(); }));
}

// An update never weakens an archive: one AES member makes the added file
// and the note AES-256 too; an archive of traditional members alone gets
// traditional ones, which Info-ZIP unzip still opens.
TEST_F(UpdateJobTest, AnUpdateKeepsTheArchivesKindOfEncryption)
{
    writeFile(src + "new.txt", "added later");
    writeFile(root + "/aes-src/a.txt", compressible(2000, 1));
    const QString strong = zips + "strong.zip";
    ASSERT_EQ(kavo::test::shell("cd '" + root.toStdString() + "/aes-src' && 7z a -tzip -mem=AES256 -p's3cret' '" +
                                strong.toStdString() + "' a.txt >/dev/null"),
              0);
    const QString weak = zips + "weak.zip";
    makeInfoZip(root + "/weak-src", weak, {{"a.txt", compressible(2000, 1)}}, {"-P", "s3cret"});
    const QString added = src.mid(1) + "new.txt";

    for (const QString &archive : {strong, weak}) {
        SCOPED_TRACE(archive.toStdString());
        m_form.reset();
        chooseForUpdate(archive);
        ASSERT_EQ(page(), "Password");
        ui().txtZipPassword->setText("s3cret");
        form().btnNextClick();
        ASSERT_EQ(page(), "AddToZip");
        form().AppendFilesToAdd({src + "new.txt"});
        form().AddFilesToList(state().FilesToAdd);
        toSummary("A note.");
        update();
        // With folder names stored, the note's name carries the work folder's path.
        const QMap<QString, QString> members = storedMembers(archive);
        ASSERT_EQ(members.size(), 3) << members.keys().join(' ').toStdString();
        ASSERT_TRUE(members.contains(added));
        ASSERT_EQ(members.keys().filter("autonote.txt").size(), 1);
        for (auto it = members.begin(); it != members.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            EXPECT_EQ(it.value().section(' ', 4, 4), "1");  // encrypted
            EXPECT_EQ(it.value().section(' ', 2, 2) == "99", archive == strong);
        }
        EXPECT_EQ(kavo::test::shell("7z t -p's3cret' '" + archive.toStdString() + "' >/dev/null"), 0);
    }
    EXPECT_EQ(unzipped(weak, added, "s3cret"), "added later");
}

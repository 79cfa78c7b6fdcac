#pragma once
// The wizard window with real archives in a private folder: made by Info-ZIP
// zip or by our own engine, chosen on "GetZip", extracted through the pages.
#include "tests/app/ArchiveMaker.h"
#include "tests/app/FormFixture.h"
#include "tests/app/ListRows.h"

#include "engine/ZipFile.h"
#include "tests/common/TempDir.h"
#include "tests/platform/DesktopSandbox.h"

#include <QDir>
#include <QFileInfo>

class UnzipJobTest : public FormTest {
protected:
    // A desktop that knows one application, for text/plain, before GIO first looks.
    static void SetUpTestSuite() { kavo::test::DesktopSandbox::Enter(); }

    void SetUp() override
    {
        FormTest::SetUp();
        zips = QString::fromStdString(tmp.str()) + "/zips/";
        dest = QString::fromStdString(tmp.str()) + "/dest/";
        QDir().mkpath(zips);
        QDir().mkpath(dest);
    }

    // An archive made by Info-ZIP zip from the members, in their order.
    QString makeZip(const QString &name, const QList<Member> &members, const QStringList &options = {})
    {
        makeInfoZip(QString::fromStdString(tmp.str()) + "/src-" + name, zips + name, members, options);
        return zips + name;
    }

    // An archive made by our own engine from files on disk.
    QString makeZipWithEngine(const QString &name, const QList<Member> &members)
    {
        const QString source = QString::fromStdString(tmp.str()) + "/engine-" + name + "/";
        QString items;
        for (const Member &m : members) {
            writeFile(source + m.name, m.content);
            items += '"' + source + m.name + "\" ";
        }
        const QString archive = zips + name;
        TZipFile zip;
        zip.lpszZipFile().SetText(archive.toUtf8().constData());
        zip.lpszItemList().SetText(items.toUtf8().constData());
        zip.Options.Include(TZipFlag::NoDirectoryNamesFlag);
        EXPECT_TRUE(zip.Execute(TZipFile::zaAdd)) << zip.ErrorCode;
        return archive;
    }

    // From "Startup" to the archive's row on "GetZip".
    void pickArchive(const QString &archive)
    {
        pickArchiveInUnzipJob(archive);
        ASSERT_TRUE(ui().btnNext->isEnabled());
    }

    // The same, then Next.
    void chooseArchive(const QString &archive)
    {
        pickArchive(archive);
        form().btnNextClick();
    }

    void selectRow(const QString &caption)
    {
        TRecordListView *list = ui().ListView1;
        if (const int row = kavo::test::RowOf(list, caption); row >= 0) {
            list->SetCurrentRow(row);
            return;
        }
        ADD_FAILURE() << "no row " << caption.toStdString();
    }

    QStringList column(TRecordListView *list, int column) { return kavo::test::ColumnTexts(list, column); }

    void checkOnly(const QStringList &captions)
    {
        TRecordListView *list = ui().ListView2;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            kavo::test::SetChecked(list, row, captions.contains(kavo::test::CellText(list, row, 0)));
    }

    // From "ZipContents" through "DestFolder" to "Final".
    void extractTo(const QString &folder)
    {
        ASSERT_EQ(page(), "ZipContents");
        form().btnNextClick();
        ASSERT_EQ(page(), "DestFolder");
        EXPECT_EQ(ui().btnNext->text(), "&Unzip >");
        ui().ComboDest->setEditText(folder);
        form().btnNextClick();
        EXPECT_EQ(page(), "Final");
    }

    int questions(const QString &captionOrKind)
    {
        int n = 0;
        for (const auto &call : dialogs.calls)
            n += call.caption == captionOrKind || call.kind == captionOrKind;
        return n;
    }

    kavo::test::TempDir tmp;
    QString zips, dest;
};

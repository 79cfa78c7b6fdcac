// The "Associate" question against a desktop of the test's own: asked until
// the answer Yes makes this program the desktop's application for ZIP files,
// asked again when another application takes them over, and asked before an
// archive given on the command line is opened.
// GIO ahead of Qt: its headers use a name Qt takes for a keyword.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "tests/app/DesktopFormTest.h"

#include "tests/app/ArchiveMaker.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString DefaultZipApplication()
{
    GAppInfo *app = g_app_info_get_default_for_type("application/zip", FALSE);
    const QString id = app && g_app_info_get_id(app) ? QString::fromUtf8(g_app_info_get_id(app)) : QString();
    if (app)
        g_object_unref(app);
    return id;
}

} // namespace

class AssociationTest : public DesktopFormTest {
protected:
    // The test's own GIO calls come first in the process: GLib's MIME folders
    // are settled first, as the program settles them, so that they are not
    // set up twice (which leaks the first set).
    static void SetUpTestSuite()
    {
        DesktopFormTest::SetUpTestSuite();
        g_content_type_get_mime_dirs();
    }

    // Every test starts with another application the default for ZIP files.
    void SetUp() override
    {
        DesktopFormTest::SetUp();
        MakeRecorderDefaultForZip();
    }

    void MakeRecorderDefaultForZip()
    {
        GDesktopAppInfo *recorder = g_desktop_app_info_new(sandbox().appId.c_str());
        ASSERT_NE(recorder, nullptr);
        ASSERT_TRUE(g_app_info_set_as_default_for_type(G_APP_INFO(recorder), "application/zip", nullptr));
        g_object_unref(recorder);
        ASSERT_EQ(DefaultZipApplication().toStdString(), sandbox().appId);
    }

    // A new start of the program.
    void restart()
    {
        m_form.reset();
        form();
    }

    void answer(QRadioButton *choice)
    {
        ASSERT_EQ(page(), "Associate");
        choice->setChecked(true);
        form().btnNextClick();
    }
};

TEST_F(AssociationTest, AskedUntilYesThenAgainWhenAnotherApplicationTakesZipFiles)
{
    EXPECT_EQ(page(), "Associate");
    EXPECT_FALSE(state().ZipAssociated);

    answer(ui().RadioNO);  // nothing is written, the next start asks again
    EXPECT_EQ(page(), "Startup");
    EXPECT_EQ(DefaultZipApplication().toStdString(), sandbox().appId);
    restart();
    EXPECT_EQ(page(), "Associate");

    answer(ui().RadioYES);
    EXPECT_EQ(page(), "Startup");
    EXPECT_TRUE(state().ZipAssociated);
    EXPECT_EQ(DefaultZipApplication(), "kavo32.desktop");
    const QString entry = readText(qEnvironmentVariable("XDG_DATA_HOME") + "/applications/kavo32.desktop");
    const QString program = QCoreApplication::applicationFilePath();
    for (const QString &line : {QStringLiteral("Exec=%1 %f\n").arg(program), QStringLiteral("Name=Kavo Wizard\n"),
                                QStringLiteral("MimeType=application/zip;\n"), QStringLiteral("Icon=kavo32\n")})
        EXPECT_TRUE(entry.contains(line)) << line.toStdString() << " in\n" << entry.toStdString();
    // The cache from which the desktop lists a type's applications ("Open With").
    const QString cache = readText(qEnvironmentVariable("XDG_DATA_HOME") + "/applications/mimeinfo.cache");
    EXPECT_TRUE(cache.contains("application/zip=kavo32.desktop;")) << cache.toStdString();

    restart();
    EXPECT_EQ(page(), "Startup");
    EXPECT_TRUE(state().ZipAssociated);

    MakeRecorderDefaultForZip();
    restart();
    EXPECT_EQ(page(), "Associate");
}

TEST_F(AssociationTest, TheQuestionComesBeforeAnArchiveOnTheCommandLineUntilAssociated)
{
    const QString archive = folder + "/given.zip";
    makeInfoZip(folder + "/src", archive, {{"a.txt", "a"}});
    arguments = QStringList{archive};

    form();
    answer(ui().RadioNO);
    EXPECT_EQ(page(), "Startup");

    restart();
    answer(ui().RadioYES);
    EXPECT_EQ(page(), "Startup");

    restart();
    EXPECT_EQ(page(), "ZipContents");
    EXPECT_EQ(state().ZipFileName, QFileInfo(archive).absoluteFilePath());
}

// Written by another build of the program, the entry starts that program, not
// this one: the question returns, and Yes points the entry here.
TEST_F(AssociationTest, AnEntryThatStartsAnotherProgramIsNoAssociation)
{
    form();
    answer(ui().RadioYES);
    const QString entryPath = qEnvironmentVariable("XDG_DATA_HOME") + "/applications/kavo32.desktop";
    QString entry = readText(entryPath);
    const QString program = QCoreApplication::applicationFilePath();
    entry.replace("Exec=" + program, "Exec=" + QString::fromStdString(sandbox().binDir) + "/recorder");
    writeText(entryPath, entry);
    waitUntil([] {
        GDesktopAppInfo *app = g_desktop_app_info_new("kavo32.desktop");
        const bool changed = app && QString(g_app_info_get_commandline(G_APP_INFO(app))).contains("/recorder");
        if (app)
            g_object_unref(app);
        return changed;
    });

    restart();
    answer(ui().RadioYES);
    restart();
    EXPECT_EQ(page(), "Startup");
}

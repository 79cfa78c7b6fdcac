// The "Final" page's actions and the About page's links, reaching the
// sandbox's stand-in file manager opener (xdg-open) and mail command
// (xdg-email) through the real launching and mail library.
#include "tests/app/DesktopFormTest.h"

#include "app/wizard/Texts.h"
#include "support/Email.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// "<program>|<cwd>|<args...>" without the working folder.
std::string Launch(const std::string &record)
{
    // Splits at the first two bars: for "xdg-open|/tmp/w|/a/b", first is 8 and second is 15, so
    // the result is "xdg-open" plus "|/a/b", that is "xdg-open|/a/b", which leaves out the folder
    // the program was started in.
    const auto first = record.find('|');
    const auto second = record.find('|', first + 1);
    return record.substr(0, first) + record.substr(second);
}

} // namespace

class FinalActionsTest : public DesktopFormTest {
protected:
    // The form is destroyed first. The copied mail command is then removed and mail detection
    // finalized, so the next test detects mail afresh, and the recorder's status variable is
    // cleared so a status set here cannot reach another test.
    void TearDown() override
    {
        m_form.reset();
        QFile::remove(xdgEmail());
        FinalizeEmailUnit();
        unsetenv("KAVO_RECORDER_STATUS");
        DesktopFormTest::TearDown();
    }

    // A stand-in mail command first on PATH; mail is looked for at start-up.
    QString xdgEmail() const { return QString::fromStdString(sandbox().binDir) + "/xdg-email"; }
    void provideMailCommand()
    {
        // QFile::copy does not overwrite an existing file, so this relies on TearDown having
        // removed any earlier copy. Finalizing and initializing again is what makes the new
        // command count.
        QFile::copy(QString::fromStdString(sandbox().binDir) + "/recorder", xdgEmail());
        FinalizeEmailUnit();
        InitializeEmailUnit();
        ASSERT_TRUE(TEmail::MAPIavail());
    }

    // The "Final" page after a job: `job` is the Startup choice that ran.
    void finishJob(QRadioButton *Ui::KavoForm::*job, const QString &shown)
    {
        form();
        (ui().*job)->setChecked(true);
        ui().lblExtractToFolder->SetFileName(shown);
        go("Final");
    }

    std::vector<std::string> launches(size_t count)
    {
        std::vector<std::string> lines;
        // Blocks in the sandbox until count records exist, then strips each record's working
        // folder.
        for (const std::string &record : sandbox().WaitForRecords(count))
            lines.push_back(Launch(record));
        return lines;
    }

    QString makeFile(const QString &name)
    {
        const QString path = folder + '/' + name;
        writeText(path, QStringLiteral("PK archive bytes"));
        return path;
    }
};

TEST_F(FinalActionsTest, GoToTheFolderOpensWhatTheJobWroteAndThenNextExits)
{
    // cleanPath drops the trailing slash, so ".../extracted/" is expected to open as
    // ".../extracted".
    const QString dest = folder + "/extracted/";
    QDir().mkpath(dest);
    const QString created = makeFile("new.zip");
    const QString updated = makeFile("updated.zip");
    const struct {
        QRadioButton *Ui::KavoForm::*job;
        QString shown;
        std::string opened;
    } rows[] = {
        {&Ui::KavoForm::UnzipOption, dest, "xdg-open|" + QDir::cleanPath(dest).toStdString()},
        // No file manager on the bus here to select the archive: its folder opens.
        {&Ui::KavoForm::CreateArchiveOption, created, "xdg-open|" + folder.toStdString()},
        {&Ui::KavoForm::UpdateArchiveOption, updated, "xdg-open|" + folder.toStdString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.opened);
        sandbox().ClearRecords();
        // Each row gets a new window, because the action moves the page's choice on to Exit.
        m_form.reset();
        finishJob(row.job, row.shown);
        // Both names are set for every row, and the expected launch for each job names only the
        // folder, which is the same for both files.
        state().NewZipFileName = created;
        state().ZipFileName = updated;
        ASSERT_TRUE(ui().OptionGoToFolder->isChecked());
        form().btnNextClick();
        // One launch per click: the page stays on Final, the choice moves to Exit and Next shows
        // its plain caption again.
        EXPECT_EQ(launches(1), std::vector<std::string>{row.opened});
        EXPECT_EQ(page(), "Final");
        EXPECT_TRUE(ui().OptionExit->isChecked());
        EXPECT_EQ(ui().btnNext->text(), Texts::NextCaption);
    }
    // The last row's window is still open with Exit chosen, so this click closes it.
    form().btnNextClick();
    EXPECT_FALSE(form().isVisible()) << "Exit was the next choice";
}

TEST_F(FinalActionsTest, EmailHandsTheUpdatedArchiveToTheMailProgram)
{
    const QString updated = makeFile("updated.zip");
    provideMailCommand();
    // The attachment must be ZipFileName, the updated archive, and not the "not-this.zip"
    // NewZipFileName set below.
    finishJob(&Ui::KavoForm::UpdateArchiveOption, updated);
    state().ZipFileName = updated;
    state().NewZipFileName = folder + "/not-this.zip";
    EXPECT_TRUE(ui().OptionEmail->isEnabled());
    EXPECT_FALSE(ui().OptionEmail->isHidden());

    ui().OptionEmail->setChecked(true);
    form().btnNextClick();
    EXPECT_EQ(launches(1), std::vector<std::string>{"xdg-email|--attach|" + updated.toStdString()});
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(page(), "Final");
    // After a sent mail the choice moves on to another wizard run rather than staying on Email.
    EXPECT_TRUE(ui().OptionAnotherZipWiz->isChecked());

    // The mail program refuses: one notice, and the page stays.
    setenv("KAVO_RECORDER_STATUS", "4", 1);
    ui().OptionEmail->setChecked(true);
    form().btnNextClick();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, Texts::NoMailText);
    EXPECT_EQ(page(), "Final");
    EXPECT_TRUE(ui().OptionAnotherZipWiz->isChecked());
}

TEST_F(FinalActionsTest, WithoutAnyMailProgramTheEmailChoiceIsDisabled)
{
    const QByteArray path = qgetenv("PATH");
    // PATH holds only the sandbox's bin folder while mail is detected. It is restored at once so
    // that later commands still resolve.
    qputenv("PATH", QByteArray::fromStdString(sandbox().binDir));  // no xdg-email, and no bus in tests
    FinalizeEmailUnit();
    InitializeEmailUnit();
    qputenv("PATH", path);
    EXPECT_FALSE(TEmail::MAPIavail());
    finishJob(&Ui::KavoForm::CreateArchiveOption, makeFile("new.zip"));
    EXPECT_FALSE(ui().OptionEmail->isEnabled());
}

TEST_F(FinalActionsTest, AboutLinksOpenTheWebPageAndANewMessage)
{
    go("About");
    QTest::mouseClick(ui().lblAboutInternet, Qt::LeftButton);
    QTest::mouseClick(ui().lblAboutEmail, Qt::LeftButton);
    // Both clicks go through xdg-open in click order, the mail link as a mailto address.
    EXPECT_EQ(launches(2), (std::vector<std::string>{"xdg-open|https://kavo.example.org/",
                                                     "xdg-open|mailto:kavo@example.org"}));
    EXPECT_EQ(ui().lblAboutInternet->text(), Texts::MakerWebPage);
    EXPECT_EQ(ui().lblAboutEmail->text(), Texts::MakerMailAddress);
}

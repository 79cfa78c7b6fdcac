/*
 * Builds the wizard window lazily for each test, records its help requests and checks every page
 * it reaches for controls without a name. It also reads and writes the program's settings through
 * TRegFile under one fixed key. SetUp wipes the stored settings folder and the help handler.
 * TearDown destroys the window before clearing the handler, whose lambda captures the fixture.
 */
#include "tests/app/FormFixture.h"
#include "tests/app/ListRows.h"
#include "tests/common/AccessibleNames.h"

#include "framework/Application.h"
#include "framework/Notebook.h"
#include "support/RegFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

void FormTest::SetUp()
{
    clearSettings();
    Application().OnHelp = nullptr;
}

void FormTest::TearDown()
{
    m_form.reset();
    Application().OnHelp = nullptr;
}

TfrmKavo &FormTest::form()
{
    // m_form is reset by TearDown and by tests that want a new window, so the next call builds one
    // with the current arguments.
    if (!m_form) {
        m_form = std::make_unique<TfrmKavo>();
        m_form->CommandLine = arguments;
        // After creation: the form installs its own help window handler.
        Application().OnHelp = [this](int command, int data) {
            helpCalls.emplace_back(command, data);
            return true;
        };
        m_form->show();
        // Every page any test reaches is read as a screen reader would read it.
        TNotebook &book = m_form->KavoBook();
        // The earlier handler is moved into the new one and runs first, so the page is fully
        // entered before its controls are checked.
        book.OnPageChanged = [this, enter = std::move(book.OnPageChanged)] {
            enter();
            const QStringList unnamed = kavo::test::UnnamedControls(m_form.get());
            EXPECT_TRUE(unnamed.isEmpty()) << "controls without a name on " << page().toStdString() << ": "
                                           << unnamed.join(", ").toStdString();
        };
    }
    return *m_form;
}

void FormTest::pickArchiveInUnzipJob(const QString &archive) { pickArchive(ui().UnzipOption, archive); }

void FormTest::pickArchive(QRadioButton *job, const QString &archive)
{
    form();
    job->setChecked(true);
    form().InitialZipFolder = QFileInfo(archive).absolutePath() + '/';
    go("Startup");
    form().btnNextClick();
    ASSERT_EQ(page(), "GetZip");
    TRecordListView *list = ui().ListView1;
    // RowOf gives a negative row when the name is not listed. That is recorded as a non-fatal
    // failure and the test goes on.
    if (const int row = kavo::test::RowOf(list, QFileInfo(archive).fileName()); row >= 0) {
        list->SetCurrentRow(row);
        return;
    }
    ADD_FAILURE() << "no row " << archive.toStdString();
}

void FormTest::clearSettings()
{
    QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + "/kavo32").removeRecursively();
}

QString FormTest::storedSetting(const QString &name)
{
    TRegFile reg;
    reg.SetRootKey(hkCurrentUser);
    reg.SetKey("SOFTWARE\\Velmar\\Kavo32");
    const QVariant value = reg.ReadValue(name);
    // A value that was never written reads as "<absent>", which is distinct from an empty stored
    // string.
    return value.isNull() ? QStringLiteral("<absent>") : value.toString();
}

void FormTest::storeSetting(const QString &name, const QString &value)
{
    TRegFile reg;
    reg.SetRootKey(hkCurrentUser);
    reg.SetKey("SOFTWARE\\Velmar\\Kavo32");
    reg.WriteValue(name, value);
}

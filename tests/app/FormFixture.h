#pragma once
#include "app/wizard/KavoForm.h"
#include "framework/ScriptedDialogs.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

// Drives the real wizard window on the offscreen platform, with scripted
// dialogs, recorded help calls and fresh settings for every test.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TfrmKavo &form();  // created and shown on first use
    Ui::KavoForm &ui() { return form().UI(); }
    void go(const QString &page) { form().GoToPage(page); }
    QString page() { return form().ActivePage(); }
    WizardState &state() { return form().State; }

    // From "Startup" in the Unzip job to "GetZip" listing the archive's
    // folder, with the archive's row selected.
    void pickArchiveInUnzipJob(const QString &archive);
    // The same in the job of this "Startup" choice.
    void pickArchive(QRadioButton *job, const QString &archive);

    static void clearSettings();
    static QString storedSetting(const QString &name);
    static void storeSetting(const QString &name, const QString &value);

    // The program's arguments as the window is given them when first shown.
    QStringList arguments;
    ScriptedDialogService dialogs;
    std::vector<std::pair<int, int>> helpCalls;
    std::unique_ptr<TfrmKavo> m_form;
};

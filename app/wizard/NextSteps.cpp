// What Next does on each page: check the page, carry out its action, move
// on. A step that runs work holds Busy for as long as the work runs.
#include "app/wizard/BusyScope.h"
#include "app/wizard/KavoForm.h"
#include "app/wizard/PathText.h"
#include "app/wizard/Texts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"
#include "support/ShellRoutines.h"
#include "engine/ZipFile.h"

#include "framework/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

void TfrmKavo::nextAssociate()
{
    // Yes registers the type and No only marks it associated; with neither checked, the page still
    // returns to AssociateReturnPage.
    if (ui->RadioYES->isChecked())
        RegisterZipType();
    else if (ui->RadioNO->isChecked())
        State.ZipAssociated = true;
    GoToPage(AssociateReturnPage);
}

void TfrmKavo::nextStartup()
{
    // Busy stays set until chooseJob returns, so Next, Back and Cancel are ignored meanwhile, and
    // a close asked for waits for the scope's end.
    BusyScope busy(*this);
    ui->PicHolder->hide();
    chooseJob();
}

void TfrmKavo::nextGetZip()
{
    ui->PicHolder->hide();
    const int row = ui->ListView1->ChosenRow();
    // Without a chosen archive row, Next is disabled and the page stays.
    if (row < 0) {
        ui->btnNext->setEnabled(false);
        return;
    }
    BusyScope busy(*this);
    ui->ListView2->clear();
    const QString folder = FolderPart(ui->ComboGetZip->currentText());
    // The folder is remembered in the setting, the edit text and the history before the archive is
    // looked at.
    WriteSetting("GetZipDir", folder);
    ui->ComboGetZip->setEditText(folder);
    ui->ComboGetZip->SaveHistory();
    setWindowTitle(State.WindowTitle + " - " + ui->ListView1->Rows().Record(row).Name);
    if (ui->UpdateArchiveOption->isChecked()) {
        ClearFilesToAdd();
        // An archive with no members still takes new ones.
        const bool updatable = CheckArchiveUpdatable();
        const bool pageChosen = updatable && InspectZip();
        const bool empty = pageChosen && CurrentPage() == Page::GetZip && State.ZipItemCount == 0 &&
                           State.ZipReadable;
        // Not updatable stays on GetZip. InspectZip false goes to AddToZip. InspectZip true goes
        // there too, but only when the page is still GetZip and the archive was read with zero
        // members. Otherwise the page InspectZip reached stays.
        if (updatable && (!pageChosen || empty)) {
            State.RemoveList.clear();
            State.RemoveCount = 0;
            FillContentsList();
            GoToPage(Page::AddToZip);
        }
    } else if (ui->UnzipOption->isChecked()) {
        if (!InspectZip())
            GoToPage(Page::ZipContents);
    }
    // Runs on every path past the row check, also when the page did not change.
    setDefaultNext(true);
}

void TfrmKavo::nextPassword()
{
    // enterPassword sets PasswordFailed on entry; while it is set, Next only shows the error,
    // clears the flag and stays.
    if (State.PasswordFailed) {
        State.PasswordFailed = false;
        ShowMessageBox(Texts::IncorrectPasswordCaption, Texts::IncorrectPasswordText);
        return;
    }
    State.PasswordFailed = false;
    // Update goes straight to adding files with an empty remove list; otherwise the note comes
    // first, then setup, then contents.
    if (ui->UpdateArchiveOption->isChecked()) {
        State.RemoveList.clear();
        State.RemoveCount = 0;
        FillContentsList();
        GoToPage(Page::AddToZip);
    } else if (State.ZipHasNote) {
        LoadArchiveNote();
        GoToPage(Page::AutoNoteShow);
    } else if (State.ZipHasSetup) {
        GoToPage(Page::SetupFound);
    } else {
        GoToPage(Page::ZipContents);
    }
}

void TfrmKavo::nextAutoNoteShow()
{
    // The agreement counts only when the box is shown on this page.
    if (ui->CheckIAgree->isVisibleTo(ui->AutoNoteShow) && !ui->CheckIAgree->isChecked()) {
        ShowMessageBox(Texts::AckRequiredCaption, Texts::AckRequiredText);
        return;
    }
    GoToPage(State.ZipHasSetup ? Page::SetupFound : Page::ZipContents);
}

void TfrmKavo::nextSetupFound()
{
    BusyScope busy(*this);
    if (ui->OptionRunSetup->isChecked())
        OptionRunSetupDblClick();
    else if (ui->OptionViewContents->isChecked())
        OptionViewContentsDblClick();
}

void TfrmKavo::nextZipContents()
{
    BusyScope busy(*this);
    // From here on, Next carries the unzip caption until nextDestFolder sets it back.
    GoToPage(Page::DestFolder);
    ui->btnNext->setText(Texts::UnzipCaption);
}

void TfrmKavo::nextDestFolder()
{
    const QString dest = ui->ComboDest->currentText();
    if (dest.isEmpty()) {
        ShowMessageBox(Texts::DestRequiredCaption, Texts::DestRequiredText);
        return;
    }
    // The path is checked before Busy is taken, so each refusal leaves the page usable.
    if (!DriveReady(dest)) {
        ShowMessageBox(Texts::FloppyCaption, Texts::FloppyText);
        return;
    }
    BusyScope busy(*this);
    ui->btnNext->setText(Texts::NextCaption);
    setDefaultNext(true);
    WriteSetting("DestFolderDir", dest);
    ui->lblZipProgress->setText(Texts::ExtractingFiles);
    ui->lblProgZipFile->SetFileName(State.ZipFileName);
    GoToPage(Page::ZipProgress);
    // RunExtraction runs with Busy still held; the history is saved and Final shown only after it
    // returns.
    RunExtraction();
    ui->ComboDest->SaveHistory();
    ui->OptionGoToFolder->setText(Texts::GoToExtracted);
    GoToPage(Page::Final);
    ShowRunSummary(true);
}

void TfrmKavo::nextZipName()
{
    // The stay-on-top state is dropped before any message box here; only the overwrite question
    // puts it back.
    DropStayOnTop();
    const QString name = ui->NewZipTxt->currentText();
    if (!DriveReady(name)) {
        ShowMessageBox(Texts::FloppyCaption, Texts::FloppyText);
        return;
    }
    // The drive kind is read once: it decides both the name check and whether the run goes through
    // the Floppy page.
    const bool removable = GetDriveKind(name) == DK_REMOVABLE;
    if (!checkNewZipName(name, removable))
        return;
    ui->lblProgZipFile->SetFileName(QString());
    ui->lblProgTo->SetFileName(name);
    State.NewZipFileName = name;
    // The existing file stays until the new one is complete: the run writes
    // beside it and takes its place only when it succeeds.
    if (QFileInfo::exists(name)) {
        const int answer = MessageDlg(Texts::OverwriteZipText.arg(name), TMsgDlgType::mtConfirmation,
                                      mbOK | mbCancel, 0);
        ApplyStayOnTop();
        // Cancel keeps the page and saves neither the folder setting nor the history.
        if (answer != mrOk)
            return;
    }
    WriteSetting("NewZipDir", FolderPart(name));
    ui->NewZipTxt->SaveHistory();
    // A removable target does not run here: the Floppy page's Next, nextFloppy, starts
    // compressToFinal.
    if (removable) {
        ui->CheckFloppy->setChecked(false);
        GoToPage(Page::Floppy);
        return;
    }
    BusyScope busy(*this);
    // A run on a fixed disk never spans, whatever an earlier run did.
    ZipFile1->ZipFormats.Exclude(TZipFormat::QuietFlag);
    ZipFile1->wMultiVolControl = TMultiVolFlags{};
    compressToFinal();
}

// The Create job's run, on a fixed disk or a set of removable ones, ending
// on "Final".
void TfrmKavo::compressToFinal()
{
    GoToPage(Page::ZipProgress);
    // Repainted before RunCompression, so the progress page is drawn before the run starts.
    ui->KavoBook->repaint();
    RunCompression();
    ui->OptionGoToFolder->setText(Texts::GoToZip);
    GoToPage(Page::Final);
    setDefaultNext(true);
}

void TfrmKavo::nextAutoNoteAdd()
{
    const bool update = ui->UpdateArchiveOption->isChecked();
    // The password controls show only for a new archive, not for an update.
    ui->lblpassinfo->setVisible(!update);
    ui->pnlPassword->setVisible(!update);
    GoToPage(Page::Options);
    ui->TabNote1->setCurrentIndex(0);
    ui->CheckBox2->setFocus();
}

void TfrmKavo::nextAddToZip()
{
    SetDropAcceptance(false);
    // Remembers the folder of the last file chosen in the open dialog, which enterAddToZip reads
    // back.
    if (!OpenDialog1.FileName.isEmpty())
        WriteSetting("FilesToAddDir", FolderPart(OpenDialog1.FileName));
    GoToPage(Page::AutoNoteAdd);
}

void TfrmKavo::nextOptions()
{
    if (ui->UpdateArchiveOption->isChecked()) {
        PrepareUpdate();
        GoToPage(Page::UpdateSummary);
    } else {
        GoToPage(Page::ZipName);
    }
}

void TfrmKavo::nextFloppy()
{
    if (!DriveReady(State.NewZipFileName)) {
        ShowMessageBox(Texts::FloppyCaption, Texts::FloppyText);
        return;
    }
    BusyScope busy(*this);
    QDir::setCurrent(State.TempDir);
    DropStayOnTop();
    PrepareFloppyRun(ui->CheckFloppy->isChecked());
    compressToFinal();
}

// The run ends on "Final" whatever happens, and says there what it did.
void TfrmKavo::nextUpdateSummary()
{
    // Declared before busy, so it runs after BusyScope's destructor, and also when RunUpdate
    // leaves by an exception.
    const auto onFinal = qScopeGuard([this] {
        ui->OptionGoToFolder->setText(Texts::GoToUpdated);
        ui->KavoBook->repaint();
    });
    BusyScope busy(*this);
    RunUpdate();
    setDefaultNext(true);
}

void TfrmKavo::nextFinal()
{
    // Only the first checked option acts; the captions are reset afterwards whatever it did.
    if (ui->OptionGoToFolder->isChecked())
        OptionGoToFolderDblClick();
    else if (ui->OptionAnotherZipWiz->isChecked())
        OptionAnotherZipWizDblClick();
    else if (ui->OptionEmail->isChecked())
        OptionEmailDblClick();
    else if (ui->OptionExit->isChecked())
        OptionExitDblClick();
    ui->btnNext->setText(Texts::NextCaption);
    ui->btnCancel->setText(Texts::CancelCaption);
}

// What entering each page prepares. The "GetZip" page's entry is with its
// page (GetZipPage.cpp).
#include "app/wizard/KavoForm.h"
#include "app/wizard/PathText.h"
#include "app/wizard/Texts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "framework/ScreenCursor.h"

#include <QDir>

// -1 leaves a button as it is.
void TfrmKavo::setBackNext(int back, int next)
{
    if (back >= 0)
        ui->btnBack->setEnabled(back);
    if (next >= 0)
        ui->btnNext->setEnabled(next);
}

void TfrmKavo::enterAssociate() { setBackNext(0, 1); }

void TfrmKavo::enterStartup()
{
    setBackNext(0, 1);
    QDir::setCurrent(State.TempDir);
    ui->CheckForceAck->setChecked(false);
    ui->MemoAutoNoteAdd->clear();
    PrepareUnzipBlock();
}

void TfrmKavo::enterPassword()
{
    setBackNext(1, 0);
    ui->txtZipPassword->clear();
    State.PasswordFailed = true;
    ui->lblPasVerified->hide();
    ui->lblPassFile->SetFileName(NamePart(State.ZipFileName));
}

void TfrmKavo::enterAutoNoteShow()
{
    setBackNext(1, 1);
    if (ui->CheckIAgree->isVisibleTo(ui->AutoNoteShow))
        ui->CheckIAgree->setFocus();
    else
        ui->btnNext->setFocus();
}

void TfrmKavo::enterSetupFound() { setBackNext(1, 1); }

void TfrmKavo::enterZipContents()
{
    setBackNext(1, 1);
    if (ui->ListView2->topLevelItemCount() == 0)
        FillContentsList();
}

void TfrmKavo::enterDestFolder()
{
    setBackNext(1, IsDirectory(ui->ComboDest->currentText()));
    State.OverwriteAll = false;
    State.RunAborted = false;
    setDefaultNext(false);
}

void TfrmKavo::enterZipName()
{
    setBackNext(1, 0);
    ui->btnNext->setText(Texts::ZipCaption);
    setDefaultNext(false);
    State.OverwriteAll = false;
    State.RunAborted = false;
    ui->NewZipTxt->LoadHistory();
    ui->btnSaveAs->setFocus();
}

void TfrmKavo::enterAutoNoteAdd() { setBackNext(1, 1); }

void TfrmKavo::enterAddToZip()
{
    setBackNext(1, ui->ListView3->topLevelItemCount() > 0);
    // A setting that cannot be read reads as empty.
    const QString folder = ReadSetting("FilesToAddDir");
    if (!folder.isEmpty())
        OpenDialog1.InitialDir = folder;
    SetDropAcceptance(true);
}

void TfrmKavo::enterOptions()
{
    setBackNext(1, 1);
    ui->btnNext->setText(Texts::NextCaption);
}

void TfrmKavo::enterZipProgress()
{
    // The run has a Cancel of its own on the page; the window's one would do
    // nothing meanwhile, and would take its Alt+C.
    ui->btnCancel->setEnabled(false);
    ui->btnNext->setText(Texts::NextCaption);
    ui->KavoBook->repaint();
}

void TfrmKavo::enterFinal()
{
    setBackNext(0, 1);
    Screen::SetCursor(crDefault);
    QDir::setCurrent(State.TempDir);
    ResetEngineFlagsOnFinal();
    State.OverwriteAll = false;
    State.RunAborted = false;
    if (ui->UnzipOption->isChecked()) {
        ui->OptionEmail->hide();
        ui->OptionExit->move(ui->OptionExit->x(), ui->OptionAnotherZipWiz->geometry().bottom() + 1 + 3);
    } else {
        ui->OptionExit->move(ui->OptionExit->x(), ui->OptionEmail->geometry().bottom() + 1 + 3);
        ui->OptionEmail->show();
    }
    ui->btnNext->setText(Texts::NextCaption);
    ui->btnCancel->setText(Texts::ExitCaption);
}

// The word that the setup program ran lies under the summary panel: a text
// only covered would still be read out by screen readers.
void TfrmKavo::ShowRunSummary(bool show)
{
    ui->pnlZipInfo->setVisible(show);
    ui->lblSetupRun->setVisible(!show);
}

void TfrmKavo::enterAbout() { setBackNext(1, 0); }

void TfrmKavo::enterZipOptions() { setBackNext(1, 1); }

void TfrmKavo::enterFloppy()
{
    setBackNext(1, 1);
    ui->lblFloppyFile->setText(NamePart(State.NewZipFileName));
}

void TfrmKavo::enterUpdateSummary() { ui->btnNext->setText(Texts::UpdateCaption); }

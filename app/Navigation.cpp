// Moving between the wizard's pages: Next, Back, page entry, the job choice,
// leaving, About, the setup choice and the help keys.
#include "app/KavoForm.h"
#include "app/Texts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"
#include "support/ShellRoutines.h"

#include "framework/Application.h"
#include "framework/ButtonRoles.h"
#include "framework/Dialogs.h"
#include "framework/HelpContext.h"
#include "framework/Notebook.h"
#include "framework/ScreenCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>

using namespace Wizard;

namespace {

// An empty path is not a directory; nothing else is checked for it.
bool isDirectory(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Keeps the trailing slash: "/home/u/a.zip" gives "/home/u/", and a name with no slash gives an
// empty string.
QString folderPart(const QString &path)
{
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

// With no slash, lastIndexOf gives -1 and mid(0) returns the whole string; "/home/u/a.zip" gives
// "a.zip".
QString namePart(const QString &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// Each page's help topic and whether the wizard picture shows beside it.
struct PageTopic {
    // Compared exactly against the notebook's active page name.
    const char *page;
    // The number passed to the help system for F1.
    int topic;
    // When true, KavoBookPageChanged shows PicHolder beside the page.
    bool picture;
};
// Pages missing from this table get no picture, no F1 help and topic 0 from PageHelpTopic.
constexpr PageTopic kPages[] = {
    {"Associate", 30, true},      {"Startup", 40, true},     {"GetZip", 50, false},
    {"Password", 60, true},       {"AutoNoteShow", 70, false}, {"SetupFound", 80, true},
    {"ZipContents", 90, false},   {"DestFolder", 100, false}, {"ZipName", 110, true},
    {"AutoNoteAdd", 120, false}, {"AddToZip", 130, false}, {"Options", 140, false},
    {"ZipProgress", 150, true},  {"Final", 160, true},     {"About", 200, true},
    {"ZipOptions", 220, true},   {"Floppy", 240, true},    {"UpdateSummary", 260, true},
};

// A linear search that returns the first entry with this page name, or nullptr.
const PageTopic *topicOf(const QString &page)
{
    for (const PageTopic &p : kPages)
        if (page == QLatin1String(p.page))
            return &p;
    return nullptr;
}

} // namespace

QString TfrmKavo::ActivePage() const { return m_book->ActivePage(); }

void TfrmKavo::GoToPage(const QString &name) { m_book->SetActivePage(name); }

void TfrmKavo::setDefaultNext(bool isDefault) { m_roles->SetDefault(ui->btnNext, isDefault); }

// A close asked for while a step ran is carried out once the step is over, so
// that no run goes on against a closed window.
void TfrmKavo::finishBusyStep()
{
    if (m_closePending && !Busy)
        close();
}

// Dispatches on the active page name. Each branch either moves to the next page or stays with a
// notice. While Busy is set, a click is ignored, so a click heard during a step's message
// processing cannot start another step.
void TfrmKavo::btnNextClick()
{
    // The cursor is reset before the Busy check, so even an ignored click restores it.
    Screen::SetCursor(crDefault);
    if (Busy)
        return;
    const QString page = ActivePage();
    try {
        // With neither radio button checked, the wizard goes on without registering or marking
        // anything.
        if (page == "Associate") {
            if (ui->RadioYES->isChecked())
                RegisterZipType();
            else if (ui->RadioNO->isChecked())
                ZipAssociated = true;
            GoToPage("Startup");
        } else if (page == "Startup") {
            // chooseJob runs under Busy; UnzipOptionDblClick may clear Busy itself, and it is
            // cleared here again afterwards.
            Busy = true;
            ui->PicHolder->hide();
            chooseJob();
            Busy = false;
        } else if (page == "GetZip") {
            ui->PicHolder->hide();
            QTreeWidgetItem *row = ui->ListView1->currentItem();
            // With no selected archive row, Next is disabled and the page stays. Busy has not been
            // set yet at this point.
            if (!row || !row->isSelected()) {
                ui->btnNext->setEnabled(false);
                return;
            }
            Busy = true;
            ui->ListView2->clear();
            // The folder keeps its trailing slash; it is both saved as GetZipDir and written back
            // into the combo.
            const QString folder = folderPart(ui->ComboGetZip->currentText());
            WriteSetting("GetZipDir", folder);
            ui->ComboGetZip->setEditText(folder);
            ui->ComboGetZip->SaveHistory();
            setWindowTitle(WindowTitle + " - " + row->text(0));
            // InspectZip returns false when it left nothing to ask, and only then does the update
            // go to AddToZip. A true result means InspectZip moved to another page itself, or
            // found the archive empty or unreadable and stays on GetZip.
            if (ui->UpdateArchiveOption->isChecked()) {
                ClearFilesToAdd();
                if (!InspectZip()) {
                    RemoveList.clear();
                    RemoveCount = 0;
                    FillContentsList();
                    GoToPage("AddToZip");
                }
            } else if (ui->UnzipOption->isChecked()) {
                // For unzip, a false result means there is no password, note or setup, so the
                // contents come next.
                if (!InspectZip())
                    GoToPage("ZipContents");
            }
            // Makes Next the default button again, since DestFolder and ZipName turn that off on
            // entry.
            setDefaultNext(true);
            Busy = false;
        } else if (page == "Password") {
            // PasswordFailed is set on entering this page (see KavoBookPageChanged). While it is
            // set, Next gives the incorrect-password notice and stays.
            if (PasswordFailed) {
                PasswordFailed = false;
                ShowMessageBox(Texts::IncorrectPasswordCaption, Texts::IncorrectPasswordText);
                return;
            }
            PasswordFailed = false;
            // The same order that InspectZip and the page choice use: update goes to AddToZip,
            // otherwise note, then setup, then contents.
            if (ui->UpdateArchiveOption->isChecked()) {
                RemoveList.clear();
                RemoveCount = 0;
                FillContentsList();
                GoToPage("AddToZip");
            } else if (ZipHasNote) {
                LoadArchiveNote();
                GoToPage("AutoNoteShow");
            } else if (ZipHasSetup) {
                GoToPage("SetupFound");
            } else {
                GoToPage("ZipContents");
            }
        } else if (page == "AutoNoteShow") {
            // The acknowledgement is asked for only when the box is shown. isVisibleTo tests the
            // box against its page rather than whether the window is on screen.
            if (ui->CheckIAgree->isVisibleTo(ui->AutoNoteShow) && !ui->CheckIAgree->isChecked()) {
                ShowMessageBox(Texts::AckRequiredCaption, Texts::AckRequiredText);
                return;
            }
            GoToPage(ZipHasSetup ? "SetupFound" : "ZipContents");
        } else if (page == "SetupFound") {
            // With neither option checked, the page stays as it is.
            Busy = true;
            if (ui->OptionRunSetup->isChecked())
                OptionRunSetupDblClick();
            else if (ui->OptionViewContents->isChecked())
                OptionViewContentsDblClick();
            Busy = false;
        } else if (page == "ZipContents") {
            Busy = true;
            GoToPage("DestFolder");
            // The button reads Unzip only on DestFolder; Back (1046) and this page's Next (901)
            // put the Next caption back.
            ui->btnNext->setText(Texts::UnzipCaption);
            Busy = false;
        } else if (page == "DestFolder") {
            const QString dest = ui->ComboDest->currentText();
            if (dest.isEmpty()) {
                ShowMessageBox(Texts::DestRequiredCaption, Texts::DestRequiredText);
                return;
            }
            // An empty destination is caught before the drive check, so the two cases give
            // different notices.
            if (!DriveReady(dest)) {
                ShowMessageBox(Texts::FloppyCaption, Texts::FloppyText);
                return;
            }
            Busy = true;
            ui->btnNext->setText(Texts::NextCaption);
            setDefaultNext(true);
            WriteSetting("DestFolderDir", dest);
            ui->lblZipProgress->setText(Texts::ExtractingFiles);
            ui->lblProgZipFile->SetFileName(ZipFileName);
            GoToPage("ZipProgress");
            // The extraction runs synchronously. The destination setting is saved before it, while
            // the combo's history is saved only after it.
            RunExtraction();
            ui->ComboDest->SaveHistory();
            ui->OptionGoToFolder->setText(Texts::GoToExtracted);
            GoToPage("Final");
            ui->pnlZipInfo->show();
            Busy = false;
        } else if (page == "ZipName") {
            // The top-most band is dropped so that the overwrite question cannot be hidden behind
            // the window.
            DropStayOnTop();
            const QString name = ui->NewZipTxt->currentText();
            if (!DriveReady(name)) {
                ShowMessageBox(Texts::FloppyCaption, Texts::FloppyText);
                return;
            }
            ui->lblProgZipFile->SetFileName(QString());
            ui->lblProgTo->SetFileName(name);
            NewZipFileName = name;
            if (QFileInfo::exists(name)) {
                const int answer = MessageDlg(Texts::OverwriteZipText.arg(name), TMsgDlgType::mtConfirmation,
                                              mbOK | mbCancel, 0);
                ApplyStayOnTop();
                // Cancelling the overwrite keeps the ZipName page and leaves the existing file in
                // place.
                if (answer != mrOk)
                    return;
                // Give the file write permission back so that a read-only one can go.
                QFile::setPermissions(name, QFile::permissions(name) | QFileDevice::WriteOwner);
                QFile::remove(name);
            }
            WriteSetting("NewZipDir", folderPart(name));
            // A name is added to the list only if it is not there yet, so the history holds no
            // duplicates.
            if (ui->NewZipTxt->findText(name) < 0)
                ui->NewZipTxt->addItem(name);
            ui->NewZipTxt->setEditText(name);
            ui->NewZipTxt->SaveHistory();
            // A removable drive leads to the Floppy page, whose Next runs the compression. Its
            // erase box is unchecked on each visit.
            if (GetDriveKind(name) == DK_REMOVABLE) {
                GoToPage("Floppy");
                ui->CheckFloppy->setChecked(false);
                return;
            }
            Busy = true;
            GoToPage("ZipProgress");
            // Repainting before the synchronous run shows the progress page before the compression
            // takes over.
            ui->KavoBook->repaint();
            RunCompression();
            ui->OptionGoToFolder->setText(Texts::GoToZip);
            GoToPage("Final");
            setDefaultNext(true);
            Busy = false;
        } else if (page == "AutoNoteAdd") {
            const bool update = ui->UpdateArchiveOption->isChecked();
            // The password label and panel show only when creating an archive, not when updating
            // one.
            ui->lblpassinfo->setVisible(!update);
            ui->pnlPassword->setVisible(!update);
            GoToPage("Options");
            ui->TabNote1->setCurrentIndex(0);
            ui->CheckBox2->setFocus();
        } else if (page == "AddToZip") {
            // Drops stop being accepted once the file list is left. The folder of the last picked
            // file becomes FilesToAddDir.
            SetDropAcceptance(false);
            if (!OpenDialog1.FileName.isEmpty())
                WriteSetting("FilesToAddDir", folderPart(OpenDialog1.FileName));
            GoToPage("AutoNoteAdd");
        } else if (page == "Options") {
            // An update is prepared and summarised before it runs; a new archive goes on to get
            // its name.
            if (ui->UpdateArchiveOption->isChecked()) {
                PrepareUpdate();
                GoToPage("UpdateSummary");
            } else {
                GoToPage("ZipName");
            }
        } else if (page == "Floppy") {
            if (!DriveReady(NewZipFileName)) {
                ShowMessageBox(Texts::FloppyCaption, Texts::FloppyText);
                return;
            }
            // The temporary folder becomes the current folder before the run. The erase box
            // decides how PrepareFloppyRun sets it up.
            QDir::setCurrent(TempDir);
            DropStayOnTop();
            PrepareFloppyRun(ui->CheckFloppy->isChecked());
            GoToPage("ZipProgress");
            ui->KavoBook->repaint();
            ui->lblPassSet->hide();
            RunCompression();
            ui->OptionGoToFolder->setText(Texts::GoToZip);
            GoToPage("Final");
            setDefaultNext(true);
            Busy = false;
        } else if (page == "UpdateSummary") {
            // The update runs synchronously between the progress page and Final.
            Busy = true;
            GoToPage("ZipProgress");
            RunUpdate();
            GoToPage("Final");
            setDefaultNext(true);
            Busy = false;
            ui->OptionGoToFolder->setText(Texts::GoToUpdated);
            ui->KavoBook->repaint();
        } else if (page == "Final") {
            // Acts on the checked option just as a double-click on it would. The captions are
            // restored afterwards, whichever option ran.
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
    } catch (...) {
        // A failing step leaves the wizard where it stood, silently.
        Busy = false;
    }
    // Reached only by the branches that run to the end; the early returns above skip it.
    finishBusyStep();
}

// Takes the first checked job of the three; with none checked, nothing happens.
void TfrmKavo::chooseJob()
{
    if (ui->UnzipOption->isChecked())
        UnzipOptionDblClick();
    else if (ui->CreateArchiveOption->isChecked())
        CreateArchiveOptionDblClick();
    else if (ui->UpdateArchiveOption->isChecked())
        UpdateArchiveOptionDblClick();
}

// Back follows the Next order in reverse. Pages not listed here (Associate, Startup, ZipProgress,
// Final) have no Back step.
void TfrmKavo::btnBackClick()
{
    Screen::SetCursor(crDefault);
    if (Busy)
        return;
    const QString page = ActivePage();
    if (page == "GetZip") {
        GoToPage("Startup");
    } else if (page == "Password" || page == "AutoNoteShow") {
        GoToPage("GetZip");
    } else if (page == "SetupFound") {
        // Goes back through the note page only when the archive had one.
        GoToPage(ZipHasNote ? "AutoNoteShow" : "GetZip");
    } else if (page == "ZipContents") {
        // Walks back past the setup page, then the note page. With neither, it returns to GetZip
        // and selects the archive row again.
        if (ZipHasSetup) {
            GoToPage("SetupFound");
        } else if (ZipHasNote) {
            GoToPage("AutoNoteShow");
        } else {
            GoToPage("GetZip");
            ReselectArchiveRow();
        }
    } else if (page == "DestFolder") {
        ui->btnNext->setText(Texts::NextCaption);
        GoToPage("ZipContents");
    } else if (page == "ZipName") {
        GoToPage("Options");
    } else if (page == "AutoNoteAdd") {
        GoToPage("AddToZip");
    } else if (page == "AddToZip") {
        SetDropAcceptance(false);
        // An update reached AddToZip through GetZip, and a new archive reached it from Startup.
        GoToPage(ui->UpdateArchiveOption->isChecked() ? "GetZip" : "Startup");
    } else if (page == "Options") {
        GoToPage("AutoNoteAdd");
    } else if (page == "UpdateSummary") {
        GoToPage("Options");
    } else if (page == "Floppy") {
        GoToPage("ZipName");
    } else if (page == "About") {
        // The return page is cleared once used. With none recorded, Back on About does nothing.
        const QString target = AboutReturnPage;
        AboutReturnPage.clear();
        if (!target.isEmpty())
            GoToPage(target);
    } else if (page == "ZipOptions") {
        GoToPage("About");
    }
}

// Runs on each page change. It shows or hides the picture, enables Back and Next, and prepares the
// page being entered.
void TfrmKavo::KavoBookPageChanged()
{
    const QString page = ActivePage();
    const PageTopic *topic = topicOf(page);
    ui->PicHolder->hide();
    if (topic && topic->picture)
        ui->PicHolder->show();
    // A negative argument leaves that button as it is; 0 disables it and 1 enables it.
    auto setBackNext = [this](int back, int next) {
        if (back >= 0)
            ui->btnBack->setEnabled(back);
        if (next >= 0)
            ui->btnNext->setEnabled(next);
    };
    if (page == "Associate") {
        setBackNext(0, 1);
    } else if (page == "Startup") {
        setBackNext(0, 1);
        QDir::setCurrent(TempDir);
        ui->CheckForceAck->setChecked(false);
        ui->MemoAutoNoteAdd->clear();
        PrepareUnzipBlock();
    } else if (page == "GetZip") {
        setBackNext(1, 0);
        QDir::setCurrent(TempDir);
        ui->CheckCreateFolders->hide();
        EnterGetZip();
    } else if (page == "Password") {
        setBackNext(1, 0);
        ui->txtZipPassword->clear();
        // Set on each entry, so a Next click on this page is refused until the flag has been
        // cleared.
        PasswordFailed = true;
        ui->lblPasVerified->hide();
        ui->lblPassFile->SetFileName(namePart(ZipFileName));
    } else if (page == "AutoNoteShow") {
        setBackNext(1, 1);
        // When acknowledgement is required, the focus goes to the box that must be ticked;
        // otherwise it goes to Next.
        if (ui->CheckIAgree->isVisibleTo(ui->AutoNoteShow))
            ui->CheckIAgree->setFocus();
        else
            ui->btnNext->setFocus();
    } else if (page == "SetupFound") {
        setBackNext(1, 1);
    } else if (page == "ZipContents") {
        setBackNext(1, 1);
        // The list is filled only when empty. GetZip's Next clears it (832), so a newly chosen
        // archive is listed again.
        if (ui->ListView2->topLevelItemCount() == 0)
            FillContentsList();
    } else if (page == "DestFolder") {
        // Next is enabled only when the combo names an existing folder; an empty text disables it.
        setBackNext(1, isDirectory(ui->ComboDest->currentText()));
        // The overwrite-all and abort flags are reset at each page where a run can start, and
        // again on Final.
        OverwriteAll = false;
        RunAborted = false;
        setDefaultNext(false);
    } else if (page == "ZipName") {
        setBackNext(1, 0);
        ui->btnNext->setText(Texts::ZipCaption);
        setDefaultNext(false);
        OverwriteAll = false;
        RunAborted = false;
        ui->NewZipTxt->LoadHistory();
        ui->btnSaveAs->setFocus();
    } else if (page == "AutoNoteAdd") {
        setBackNext(1, 1);
    } else if (page == "AddToZip") {
        // Next is enabled only once at least one file is listed.
        setBackNext(1, ui->ListView3->topLevelItemCount() > 0);
        // If reading FilesToAddDir throws, the dialog's initial folder is cleared instead.
        try {
            const QString folder = ReadSetting("FilesToAddDir");
            if (!folder.isEmpty())
                OpenDialog1.InitialDir = folder;
        } catch (...) {
            OpenDialog1.InitialDir.clear();
        }
        SetDropAcceptance(true);
    } else if (page == "Options") {
        setBackNext(1, 1);
        ui->btnNext->setText(Texts::NextCaption);
    } else if (page == "ZipProgress") {
        ui->btnNext->setText(Texts::NextCaption);
        ui->KavoBook->repaint();
    } else if (page == "Final") {
        setBackNext(0, 1);
        Screen::SetCursor(crDefault);
        QDir::setCurrent(TempDir);
        ResetEngineFlagsOnFinal();
        OverwriteAll = false;
        RunAborted = false;
        // bottom() is the last row inside the option, so +1 is the first row below it and +3 is
        // the gap. With AnotherZipWiz at y 100 and height 20, bottom is 119 and Exit moves to y
        // 123.
        if (ui->UnzipOption->isChecked()) {
            ui->OptionEmail->hide();
            ui->OptionExit->move(ui->OptionExit->x(), ui->OptionAnotherZipWiz->geometry().bottom() + 1 + 3);
        } else {
            ui->OptionExit->move(ui->OptionExit->x(), ui->OptionEmail->geometry().bottom() + 1 + 3);
            ui->OptionEmail->show();
        }
        ui->btnNext->setText(Texts::NextCaption);
        ui->btnCancel->setText(Texts::ExitCaption);
    } else if (page == "About") {
        setBackNext(1, 0);
    } else if (page == "ZipOptions") {
        setBackNext(1, 1);
    } else if (page == "Floppy") {
        setBackNext(1, 1);
        ui->lblFloppyFile->setText(namePart(NewZipFileName));
    } else if (page == "UpdateSummary") {
        ui->btnNext->setText(Texts::UpdateCaption);
    }
}

void TfrmKavo::UnzipOptionDblClick()
{
    // If the archive list is already filled, the page is only switched and the chosen folder and
    // tree stay as they were.
    if (ui->ListView1->topLevelItemCount() > 0) {
        GoToPage("GetZip");
        return;
    }
    Busy = true;
    Screen::SetCursor(crHourGlass);
    GoToPage("GetZip");
    ui->ComboGetZip->LoadHistory();
    ZipFolder = InitialZipFolder;
    ui->ComboGetZip->setEditText(InitialZipFolder);
    // folderPart drops a last component that has no trailing slash: "/home/u/zips" gives
    // "/home/u/".
    ShowFolderInTree(folderPart(ui->ComboGetZip->currentText()));
    ui->SysTree1->setFocus();
    Screen::SetCursor(crDefault);
    Busy = false;
}

void TfrmKavo::UpdateArchiveOptionDblClick()
{
    // Clears the remove count, then takes the same path to GetZip as unzipping.
    RemoveCount = 0;
    UnzipOptionDblClick();
}

// Each new archive starts with an empty name, file list and password, on the first options tab.
void TfrmKavo::CreateArchiveOptionDblClick()
{
    ui->NewZipTxt->setEditText(QString());
    ClearFilesToAdd();
    ui->ListView3->clear();
    GoToPage("AddToZip");
    ui->txtPass->clear();
    ui->txtConfirmPass->clear();
    ui->lblPassSet->hide();
    ui->TabNote1->setCurrentIndex(0);
}

void TfrmKavo::btnCancelClick()
{
    // Cancel is ignored while a step runs. On Final it closes without asking.
    if (Busy)
        return;
    if (ActivePage() == "Final") {
        close();
        return;
    }
    DropStayOnTop();
    if (MessageDlg(Texts::ExitQuestion, TMsgDlgType::mtConfirmation, mbYes | mbNo, 0) == mrYes) {
        // On yes, the help system is told to quit before the window closes. On no, the top-most
        // band comes back.
        Application().HelpCommand(HELP_QUIT, 0);
        close();
        return;
    }
    ApplyStayOnTop();
}

void TfrmKavo::btnAboutClick()
{
    Screen::SetCursor(crDefault);
    if (Busy)
        return;
    const QString page = ActivePage();
    // About and ZipOptions are not recorded, so About to ZipOptions and back to About still
    // returns to the job page.
    if (page != "About" && page != "ZipOptions")
        AboutReturnPage = page;
    GoToPage("About");
}

void TfrmKavo::Button1Click()
{
    GoToPage("ZipOptions");
    ui->btnNext->setEnabled(false);
}

void TfrmKavo::btnAboutHelpClick()
{
    DropStayOnTop();
    Application().HelpCommand(HELP_FINDER, 0);
}

// Only raises the shared flag; nothing is stopped here.
void TfrmKavo::Button11Click() { CancelPressed = true; }

void TfrmKavo::OptionRunSetupDblClick()
{
    // After the setup program, Final hides the archive info and the folder option, and preselects
    // Exit.
    RunSetupProgram();
    GoToPage("Final");
    ui->pnlZipInfo->hide();
    ui->OptionGoToFolder->setEnabled(false);
    ui->OptionExit->setChecked(true);
}

void TfrmKavo::OptionViewContentsDblClick()
{
    GoToPage("ZipContents");
    // Undoes what the setup choice did to the folder option, and makes it the preselected one.
    ui->OptionGoToFolder->setEnabled(true);
    ui->OptionGoToFolder->setChecked(true);
}

void TfrmKavo::RadioNODblClick()
{
    // Same effect as Next on Associate with No chosen.
    ZipAssociated = true;
    GoToPage("Startup");
}

void TfrmKavo::keyPressEvent(QKeyEvent *event)
{
    FormKeyDown(event);
    // Keys that FormKeyDown leaves ignored go on to the base class.
    if (!event->isAccepted())
        QWidget::keyPressEvent(event);
}

// F1 on the form itself opens the help of the page shown. The help's topics
// are the pages' topic numbers; the second number each page has overlaps the
// topic of the page before it and would open the wrong page.
void TfrmKavo::FormKeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_F1) {
        event->ignore();
        return;
    }
    // F1 on a page without a topic is still accepted, and no help opens.
    if (const PageTopic *topic = topicOf(ActivePage())) {
        DropStayOnTop();
        Application().HelpContext(topic->topic);
    }
    event->accept();
}

int PageHelpTopic(const QString &page)
{
    const PageTopic *topic = topicOf(page);
    // Gives 0 for a page missing from kPages.
    return topic ? topic->topic : 0;
}

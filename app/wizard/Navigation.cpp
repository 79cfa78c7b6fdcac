// Moving between the wizard's pages: Next, Back and page entry look the
// page up in the page table; the job choice, leaving, About, the setup
// choice and the help keys.
#include "app/wizard/BusyScope.h"
#include "app/wizard/KavoForm.h"
#include "app/wizard/PageFocus.h"
#include "app/wizard/PathText.h"
#include "app/wizard/Texts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "framework/Application.h"
#include "framework/ButtonRoles.h"
#include "framework/Dialogs.h"
#include "framework/HelpContext.h"
#include "framework/Notebook.h"
#include "framework/ScreenCursor.h"

#include <QKeyEvent>

QString TfrmKavo::ActivePage() const { return m_book->ActivePage(); }

// Before the first page is chosen the notebook stands on its first page.
Page TfrmKavo::CurrentPage() const { return PageNamed(ActivePage()).value_or(Page::Associate); }

void TfrmKavo::GoToPage(Page page) { m_book->SetActivePage(PageName(page)); }

void TfrmKavo::GoToPage(const QString &name)
{
    if (const std::optional<Page> page = PageNamed(name))
        GoToPage(*page);
}

void TfrmKavo::setDefaultNext(bool isDefault) { m_roles->SetDefault(ui->btnNext, isDefault); }

BusyScope::BusyScope(TfrmKavo &form) : m_form(form), m_wasBusy(form.Busy) { form.Busy = true; }

BusyScope::~BusyScope()
{
    m_form.Busy = m_wasBusy;
    if (m_wasBusy)
        return;
    // Closing fires the window's close handlers; nothing they throw may
    // leave a destructor.
    try {
        m_form.closeIfAsked();
    } catch (...) {
        Application().HandleException(std::current_exception());
    }
}

// A close asked for while a step ran is carried out once the step is over, so
// that no run goes on against a closed window.
void TfrmKavo::closeIfAsked()
{
    if (m_closePending && !Busy)
        close();
}

void TfrmKavo::btnNextClick()
{
    Screen::SetCursor(crDefault);
    if (Busy)
        return;
    if (void (TfrmKavo::*step)() = RowOf(CurrentPage()).next)
        (this->*step)();
    // Every holder of Busy closes when it lets go; this still catches a Busy
    // set by hand around the step.
    closeIfAsked();
}

void TfrmKavo::btnBackClick()
{
    Screen::SetCursor(crDefault);
    if (Busy)
        return;
    if (void (TfrmKavo::*step)() = RowOf(CurrentPage()).back)
        (this->*step)();
}

void TfrmKavo::KavoBookPageChanged()
{
    const PageRow &row = RowOf(CurrentPage());
    ui->PicHolder->hide();
    if (row.picture)
        ui->PicHolder->show();
    // Enter is Next on every page whose entry does not say otherwise, also
    // after Back from one that did.
    setDefaultNext(true);
    ui->btnCancel->setEnabled(true);
    // Every page starts with the focus on its first control, in every job and
    // whichever way it was reached, or on the first button under it where it
    // has none; an entry step may choose another.
    QWidget *first = FirstControl(m_book->Page(ActivePage()));
    for (QWidget *button : {ui->btnNext, ui->btnBack, ui->btnCancel})
        if (!first && button->isEnabled())
            first = button;
    if (first)
        first->setFocus();
    (this->*row.enter)();
}

void TfrmKavo::chooseJob()
{
    if (ui->UnzipOption->isChecked())
        UnzipOptionDblClick();
    else if (ui->CreateArchiveOption->isChecked())
        CreateArchiveOptionDblClick();
    else if (ui->UpdateArchiveOption->isChecked())
        UpdateArchiveOptionDblClick();
}

void TfrmKavo::UnzipOptionDblClick()
{
    if (ui->ListView1->topLevelItemCount() > 0) {
        GoToPage(Page::GetZip);
        // An archive named on the command line was listed before the tree was
        // first shown: the tree catches up, and the archive stays the chosen one.
        if (WithSlash(ui->SysTree1->GetSelection()) != WithSlash(State.ZipFolder)) {
            const QString archive = NamePart(State.ZipFileName);
            ShowFolderInTree(State.ZipFolder);
            selectArchiveRow(archive);
        }
        return;
    }
    BusyScope busy(*this);
    Screen::SetCursor(crHourGlass);
    GoToPage(Page::GetZip);
    ui->ComboGetZip->LoadHistory();
    State.ZipFolder = InitialZipFolder;
    ui->ComboGetZip->setEditText(InitialZipFolder);
    ShowFolderInTree(FolderPart(ui->ComboGetZip->currentText()));
    ui->SysTree1->setFocus();
    Screen::SetCursor(crDefault);
}

void TfrmKavo::UpdateArchiveOptionDblClick()
{
    State.RemoveCount = 0;
    UnzipOptionDblClick();
}

void TfrmKavo::CreateArchiveOptionDblClick()
{
    ui->NewZipTxt->setCurrentIndex(-1);
    ClearFilesToAdd();
    ui->ListView3->clear();
    GoToPage(Page::AddToZip);
    ui->txtPass->clear();
    ui->txtConfirmPass->clear();
    ui->lblPassSet->hide();
    ui->TabNote1->setCurrentIndex(0);
}

void TfrmKavo::btnCancelClick()
{
    if (Busy)
        return;
    if (CurrentPage() == Page::Final) {
        close();
        return;
    }
    DropStayOnTop();
    if (MessageDlg(Texts::ExitQuestion, TMsgDlgType::mtConfirmation, mbYes | mbNo, 0) == mrYes) {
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
    const Page page = CurrentPage();
    if (page != Page::About && page != Page::ZipOptions)
        AboutReturnPage = page;
    GoToPage(Page::About);
}

void TfrmKavo::Button1Click()
{
    GoToPage(Page::ZipOptions);
    ui->btnNext->setEnabled(false);
}

void TfrmKavo::btnAboutHelpClick()
{
    DropStayOnTop();
    Application().HelpCommand(HELP_FINDER, 0);
}

void TfrmKavo::Button11Click() { State.CancelPressed = true; }

void TfrmKavo::OptionRunSetupDblClick()
{
    RunSetupProgram();
    GoToPage(Page::Final);
    ShowRunSummary(false);
    ui->OptionGoToFolder->setEnabled(false);
    ui->OptionExit->setChecked(true);
}

void TfrmKavo::OptionViewContentsDblClick()
{
    GoToPage(Page::ZipContents);
    ui->OptionGoToFolder->setEnabled(true);
    ui->OptionGoToFolder->setChecked(true);
}

void TfrmKavo::RadioNODblClick()
{
    State.ZipAssociated = true;
    GoToPage(AssociateReturnPage);
}

void TfrmKavo::keyPressEvent(QKeyEvent *event)
{
    FormKeyDown(event);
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
    if (const int topic = PageHelpTopic(ActivePage())) {
        DropStayOnTop();
        Application().HelpContext(topic);
    }
    event->accept();
}

// What Back does on each page.
#include "app/wizard/KavoForm.h"
#include "app/wizard/Texts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

void TfrmKavo::backGetZip() { GoToPage(Page::Startup); }

void TfrmKavo::backToGetZip() { GoToPage(Page::GetZip); }

// Back returns to the note only when the archive has one, since Next skipped that page otherwise.
void TfrmKavo::backSetupFound() { GoToPage(State.ZipHasNote ? Page::AutoNoteShow : Page::GetZip); }

void TfrmKavo::backZipContents()
{
    // Goes back over the pages the forward path showed, in reverse: setup found, then note, else
    // GetZip.
    if (State.ZipHasSetup) {
        GoToPage(Page::SetupFound);
    } else if (State.ZipHasNote) {
        GoToPage(Page::AutoNoteShow);
    } else {
        GoToPage(Page::GetZip);
        // On GetZip the archive's row is selected again.
        ReselectArchiveRow();
    }
}

void TfrmKavo::backDestFolder()
{
    // Next reads the ordinary caption again before ZipContents shows.
    ui->btnNext->setText(Texts::NextCaption);
    GoToPage(Page::ZipContents);
}

void TfrmKavo::backZipName() { GoToPage(Page::Options); }

void TfrmKavo::backAutoNoteAdd() { GoToPage(Page::AddToZip); }

void TfrmKavo::backAddToZip()
{
    // Drops are refused once the list of files to add is left.
    SetDropAcceptance(false);
    // The Update job reached this page from GetZip; otherwise the page came from Startup.
    GoToPage(ui->UpdateArchiveOption->isChecked() ? Page::GetZip : Page::Startup);
}

void TfrmKavo::backOptions() { GoToPage(Page::AutoNoteAdd); }

void TfrmKavo::backUpdateSummary() { GoToPage(Page::Options); }

void TfrmKavo::backFloppy() { GoToPage(Page::ZipName); }

void TfrmKavo::backAbout()
{
    const std::optional<Page> target = AboutReturnPage;
    // The return page is cleared before going there, so it never lingers for a later visit to
    // About; with none set, Back does nothing.
    AboutReturnPage.reset();
    if (target)
        GoToPage(*target);
}

void TfrmKavo::backZipOptions() { GoToPage(Page::About); }

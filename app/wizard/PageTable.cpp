// The one table of the wizard's pages. Help topics are the pages' topic
// numbers in the help; the picture shows beside the pages that have room.
#include "app/wizard/KavoForm.h"

#include <iterator>

using F = TfrmKavo;

// Each row holds the page, its notebook page name, its help topic, whether the picture shows, and
// its Next, Back and entry steps. A null next or back makes that button do nothing on the page.
// KavoBookPageChanged calls enter without checking, so every row needs one. The static_assert
// below checks only the count, not the order.
const TfrmKavo::PageRow TfrmKavo::kPageTable[] = {
    // page                 name             topic picture next                    back                   enter
    {Page::Associate,     "Associate",     30,  true,  &F::nextAssociate,     nullptr,               &F::enterAssociate},
    {Page::Startup,       "Startup",       40,  true,  &F::nextStartup,       nullptr,               &F::enterStartup},
    {Page::GetZip,        "GetZip",        50,  false, &F::nextGetZip,        &F::backGetZip,        &F::enterGetZip},
    {Page::Password,      "Password",      60,  true,  &F::nextPassword,      &F::backToGetZip,      &F::enterPassword},
    {Page::AutoNoteShow,  "AutoNoteShow",  70,  false, &F::nextAutoNoteShow,  &F::backToGetZip,      &F::enterAutoNoteShow},
    {Page::SetupFound,    "SetupFound",    80,  true,  &F::nextSetupFound,    &F::backSetupFound,    &F::enterSetupFound},
    {Page::ZipContents,   "ZipContents",   90,  false, &F::nextZipContents,   &F::backZipContents,   &F::enterZipContents},
    {Page::DestFolder,    "DestFolder",    100, false, &F::nextDestFolder,    &F::backDestFolder,    &F::enterDestFolder},
    {Page::ZipName,       "ZipName",       110, true,  &F::nextZipName,       &F::backZipName,       &F::enterZipName},
    {Page::AutoNoteAdd,   "AutoNoteAdd",   120, false, &F::nextAutoNoteAdd,   &F::backAutoNoteAdd,   &F::enterAutoNoteAdd},
    {Page::AddToZip,      "AddToZip",      130, false, &F::nextAddToZip,      &F::backAddToZip,      &F::enterAddToZip},
    {Page::Options,       "Options",       140, false, &F::nextOptions,       &F::backOptions,       &F::enterOptions},
    {Page::ZipProgress,   "ZipProgress",   150, true,  nullptr,               nullptr,               &F::enterZipProgress},
    {Page::Final,         "Final",         160, true,  &F::nextFinal,         nullptr,               &F::enterFinal},
    {Page::About,         "About",         200, true,  nullptr,               &F::backAbout,         &F::enterAbout},
    {Page::ZipOptions,    "ZipOptions",    220, true,  nullptr,               &F::backZipOptions,    &F::enterZipOptions},
    {Page::Floppy,        "Floppy",        240, true,  &F::nextFloppy,        &F::backFloppy,        &F::enterFloppy},
    {Page::UpdateSummary, "UpdateSummary", 260, true,  &F::nextUpdateSummary, &F::backUpdateSummary, &F::enterUpdateSummary},
};

// Rows stand in the enum's order, so a page is its own index.
static_assert(std::size(TfrmKavo::kPageTable) == static_cast<size_t>(Page::UpdateSummary) + 1);

// Indexes by the enum's value, so the rows must keep the enum's order.
const TfrmKavo::PageRow &TfrmKavo::RowOf(Page page) { return kPageTable[static_cast<int>(page)]; }

// The name GoToPage sets on the notebook, and the one PageNamed matches.
QString PageName(Page page) { return QLatin1String(TfrmKavo::RowOf(page).name); }

// A linear search with an exact, case-sensitive match; an unknown name gives nothing, which
// CurrentPage turns into Associate.
std::optional<Page> PageNamed(const QString &name)
{
    for (const TfrmKavo::PageRow &row : TfrmKavo::kPageTable)
        if (name == QLatin1String(row.name))
            return row.page;
    return std::nullopt;
}

// An unknown name gives 0, which FormKeyDown takes as no help; "Final" gives 160.
int PageHelpTopic(const QString &name)
{
    const std::optional<Page> page = PageNamed(name);
    return page ? TfrmKavo::RowOf(*page).helpTopic : 0;
}

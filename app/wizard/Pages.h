#pragma once
// The wizard's pages, in the notebook's order. Each page's name, help topic,
// picture and steps are in the one page table (PageTable.cpp).
#include <QString>
#include <optional>

enum class Page {
    Associate,
    Startup,
    GetZip,
    Password,
    AutoNoteShow,
    SetupFound,
    ZipContents,
    DestFolder,
    ZipName,
    AutoNoteAdd,
    AddToZip,
    Options,
    ZipProgress,
    Final,
    About,
    ZipOptions,
    Floppy,
    UpdateSummary,
};

// The notebook page's object name.
QString PageName(Page page);
std::optional<Page> PageNamed(const QString &name);
// The help topic of a page, 0 for a name that is no page.
int PageHelpTopic(const QString &name);

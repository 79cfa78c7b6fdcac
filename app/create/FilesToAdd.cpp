// Collecting the files for a new archive on "AddToZip": the Add Files
// dialog, files and folders dropped from the file manager, and files named
// on the command line. Every way in adds to FilesToAdd (sorted, each path
// once) and rebuilds the list's new-file rows from it.
// The Update job collects its new files here too.
#include "app/create/AddListRows.h"
#include "app/create/CreateTexts.h"
#include "app/unzip/UnzipTexts.h"
#include "app/wizard/BusyScope.h"
#include "app/wizard/ControlHooks.h"
#include "app/wizard/FileTypeLookup.h"
#include "app/wizard/KavoForm.h"
#include "app/wizard/ListTexts.h"
#include "app/wizard/MessagePump.h"
#include "app/wizard/PathText.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "framework/ScreenCursor.h"
#include "platform/shellns/SystemIcons.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QScopeGuard>
#include <QUrl>

#include <algorithm>

using namespace Kavo;

namespace {

// A path as the list keeps it: absolute, clean, no trailing '/'.
QString listedPath(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

} // namespace

// A new-file row leaves the list and the files to add.
void TfrmKavo::DropNewFileRow(QTreeWidgetItem *row)
{
    State.FilesToAdd.removeOne(listedPath(RowPath(row)));
    delete row;
}

void TfrmKavo::ClearFilesToAdd() { State.FilesToAdd.clear(); }

void TfrmKavo::AppendFilesToAdd(const QStringList &paths)
{
    // All at once, then sorted: thousands of picked files cost no more
    // than sorting them.
    QStringList &list = State.FilesToAdd;
    for (const QString &given : paths)
        if (!given.isEmpty())
            list.append(listedPath(given));
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

void TfrmKavo::AddFilesToList(const QStringList &list)
{
    BusyScope busy(*this);
    QTreeWidget *view = ui->ListView3;
    view->setUpdatesEnabled(false);
    Screen::SetCursor(crHourGlass);
    QList<QTreeWidgetItem *> rows;
    const auto showRows = qScopeGuard([&] {
        view->addTopLevelItems(rows);
        for (int column : {colName, colType, colModified, colPath})
            view->resizeColumnToContents(column);
        view->setUpdatesEnabled(true);
        Screen::SetCursor(crDefault);
    });
    for (int i = view->topLevelItemCount() - 1; i >= 0; --i)
        if (IsNewFileRow(view->topLevelItem(i)))
            delete view->takeTopLevelItem(i);

    // The locale is slow to ask: once for all the rows.
    const QLocale sizes = SizeLocale();
    const QLocale times;
    const QString timeFormat = ListDateTimeFormat();
    TMessagePump pump;
    for (int index = 0; index < list.size(); ++index) {
        pump.Poll();
        const QString &path = list[index];
        const QFileInfo info(path);
        // Gone since it was added: it is left out here, and the run will not miss it.
        if (!info.exists())
            continue;
        const QString name = NamePart(path);
        const FileTypeEntry type = info.isDir() ? FolderType(name) : LookUpFileType(State, name);
        auto *row = new QTreeWidgetItem;
        row->setData(colName, Qt::UserRole, index);
        row->setText(colName, name);
        row->setIcon(colName, kavo::shellns::SystemIcon(type.IconIndex));
        row->setText(colType, type.TypeName);
        row->setText(colModified, times.toString(info.lastModified().toLocalTime(), timeFormat));
        row->setText(colSize, FormatSize(info.isDir() ? 0 : info.size(), sizes));
        row->setText(colPacked, Texts::TBD);
        row->setText(colRatio, QStringLiteral("0%"));
        row->setText(colPath, FolderPart(path));
        for (int column : {colSize, colPacked, colRatio})
            row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        rows.append(row);
        ui->btnNext->setEnabled(true);
    }
}

void TfrmKavo::btnAddFilesClick()
{
    if (Busy)
        return;
    OpenDialog1.FileName.clear();
    OpenDialog1.Filter = Texts::AllFilesFilter;
    DropStayOnTop();
    const auto afterwards = qScopeGuard([this] {
        OpenDialog1.InitialDir.clear();
        ApplyStayOnTop();
    });
    if (!OpenDialog1.Execute(this))
        return;
    AppendFilesToAdd(OpenDialog1.Files);
    AddFilesToList(State.FilesToAdd);
}

void TfrmKavo::AddCommandLineFiles(const QStringList &arguments)
{
    ClearFilesToAdd();
    QStringList existing;
    for (const QString &argument : arguments)
        if (QFileInfo::exists(argument))
            existing << argument;
    AppendFilesToAdd(existing);
    AddFilesToList(State.FilesToAdd);
}

void TfrmKavo::AddDroppedFile(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            paths << url.toLocalFile();
    AppendFilesToAdd(paths);
    AddFilesToList(State.FilesToAdd);
}

// Drops are taken only on "AddToZip" while no step runs, and only of local
// files and folders; anywhere else the drag shows that it is refused.
bool TfrmKavo::acceptsDrop(const QMimeData *data) const
{
    if (!acceptDrops() || Busy || CurrentPage() != Page::AddToZip || !data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

void TfrmKavo::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrmKavo::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrmKavo::dropEvent(QDropEvent *event)
{
    if (!acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    AddDroppedFile(event->mimeData()->urls());
}

void TfrmKavo::SetDropAcceptance(bool accept) { setAcceptDrops(accept); }

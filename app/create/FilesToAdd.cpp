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
#include "app/wizard/RecordListView.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "framework/ScreenCursor.h"
#include "platform/core/FileStamp.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QMimeData>
#include <QScopeGuard>
#include <QUrl>

#include <algorithm>
#include <string_view>
#include <vector>

using namespace Kavo;

namespace {

// A path as the list keeps it: absolute, clean, no trailing '/'.
QString listedPath(const QString &path)
{
    return QDir::cleanPath(path.startsWith('/') ? path : QFileInfo(path).absoluteFilePath());
}

// Paths sorted at a time between events.
constexpr qsizetype kSortStretch = 16384;

} // namespace

// New-file rows leave the files to add; the caller takes them out of the list.
void TfrmKavo::DropNewFileRows(const std::vector<int> &rows)
{
    if (rows.empty())
        return;
    const TRecordListModel &model = ui->ListView3->Rows();
    QSet<QString> leaving;
    for (int row : rows)
        leaving.insert(listedPath(RowPath(model, row)));
    State.FilesToAdd.removeIf([&leaving](const QString &path) { return leaving.contains(path); });
}

void TfrmKavo::ClearFilesToAdd() { State.FilesToAdd.clear(); }

void TfrmKavo::AppendFilesToAdd(const QStringList &paths)
{
    // Events are let through while many paths are taken: no other step may start.
    BusyScope busy(*this);
    // All at once, then sorted: thousands of picked files cost no more
    // than sorting them.
    QStringList &list = State.FilesToAdd;
    list.reserve(list.size() + paths.size());
    TMessagePump pump;
    for (const QString &given : paths) {
        pump.Poll();
        if (!given.isEmpty())
            list.append(listedPath(given));
    }
    // Sorted in stretches, then merged, with events let through between
    // them: one sort of a few hundred thousand paths would hold the window.
    const qsizetype count = list.size();
    for (qsizetype from = 0; from < count; from += kSortStretch) {
        std::sort(list.begin() + from, list.begin() + std::min(count, from + kSortStretch));
        pump.Poll();
    }
    for (qsizetype width = kSortStretch; width < count; width *= 2) {
        for (qsizetype from = 0; from + width < count; from += 2 * width) {
            std::inplace_merge(list.begin() + from, list.begin() + from + width,
                               list.begin() + std::min(count, from + 2 * width));
            pump.Poll();
        }
    }
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

void TfrmKavo::AddFilesToList(const QStringList &list)
{
    BusyScope busy(*this);
    TRecordListView *view = ui->ListView3;
    TRecordListModel &model = view->Rows();
    Screen::SetCursor(crHourGlass);
    std::vector<TListRecord> rows;
    const auto showRows = qScopeGuard([&] {
        view->ShowProgress(QString());
        model.Append(std::move(rows));
        view->FitColumns();
        Screen::SetCursor(crDefault);
    });
    std::vector<int> newFiles;
    for (int row = 0; row < model.Count(); ++row)
        if (IsNewFileRow(model, row))
            newFiles.push_back(row);
    model.Remove(std::move(newFiles));

    rows.reserve(static_cast<size_t>(list.size()));
    TListTypes types(State, model);
    TLocalClock localTime;
    kavo::platform::TFileStamps stamps;
    TMessagePump pump;
    for (int index = 0; index < list.size(); ++index) {
        if (pump.Due()) {
            view->ShowProgress(Texts::ListingFiles.arg(QLocale().toString(index), QLocale().toString(list.size())));
            pump.Poll();
        }
        const QString &path = list[index];
        const QByteArray local = QFile::encodeName(path);
        const kavo::platform::FileStamp stamp =
            stamps.Read(std::string_view(local.constData(), static_cast<size_t>(local.size())));
        // Gone since it was added: it is left out here, and the run will not miss it.
        if (!stamp.exists)
            continue;
        const qsizetype slash = path.lastIndexOf('/');
        TListRecord row;
        row.Name = path.mid(slash + 1);
        row.Folder = model.FolderIndex(QStringView(path).left(slash + 1));
        row.Type = stamp.folder ? types.OfFolder(row.Name) : types.OfFile(row.Name);
        row.Size = static_cast<quint64>(stamp.size);
        row.Time = localTime(stamp.modified);
        row.Tag = static_cast<quint32>(index);
        row.Flags = kRowNewFile;
        rows.push_back(std::move(row));
    }
    if (!rows.empty())
        ui->btnNext->setEnabled(true);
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

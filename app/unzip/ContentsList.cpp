// The member list of an archive, with a check box per member, and what can
// be done with one member: open it, or run the archive's setup program.
// Opening a member serves the Update job's list too.
#include "app/unzip/UnzipTexts.h"
#include "app/wizard/ControlHooks.h"
#include "app/wizard/FileTypeLookup.h"
#include "app/wizard/KavoForm.h"
#include "app/wizard/ListTexts.h"
#include "app/wizard/MessagePump.h"
#include "app/wizard/Texts.h"
#include "shell/OpenWithDialog.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "engine/UnzipFile.h"
#include "framework/Application.h"
#include "app/wizard/BusyScope.h"
#include "framework/ScreenCursor.h"
#include "platform/registry/Registry.h"
#include "platform/shellns/SystemIcons.h"
#include "support/ShellRoutines.h"

#include <QScopeGuard>
#include <QDir>
#include <QHash>
#include <QHeaderView>
#include <QAction>
#include <QStyle>
#include <cstring>

using namespace Kavo;

namespace {

constexpr int kRowBatch = 600;
QString ratioText(uint64_t size, uint64_t packed)
{
    if (size == 0 || packed == 0)
        return QStringLiteral("0%");
    const double saving = (1.0 - double(packed) / double(size)) * 100.0;
    const long long ratio = static_cast<long long>(saving);  // truncated toward zero
    return QString::number(ratio) + '%';
}

bool isChecked(QTreeWidgetItem *row) { return row->checkState(0) == Qt::Checked; }

// Sizes as the lists write them. Archives of many small files repeat the same
// few sizes, and the locale is slow to ask, so a text is made once (for the
// first few thousand sizes met).
class TSizeTexts {
public:
    QString operator()(uint64_t size)
    {
        if (auto found = m_texts.constFind(size); found != m_texts.constEnd())
            return *found;
        const QString text = FormatSize(static_cast<qint64>(size), m_locale);
        if (m_texts.size() < kKept)
            m_texts.insert(size, text);
        return text;
    }

private:
    static constexpr qsizetype kKept = 4096;
    const QLocale m_locale = SizeLocale();
    QHash<uint64_t, QString> m_texts;
};

// A member's row: the size and ratio columns read right-aligned without each
// row storing that four times over.
class TContentsRow : public QTreeWidgetItem {
public:
    QVariant data(int column, int role) const override
    {
        if (role == Qt::TextAlignmentRole && column >= 2 && column <= 5)
            return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));  // as setTextAlignment stores it
        return QTreeWidgetItem::data(column, role);
    }
};

} // namespace

void TfrmKavo::ListZipContents(int count, QTreeWidget *view)
{
    view->setSortingEnabled(false);
    view->setUpdatesEnabled(false);
    Screen::SetCursor(crHourGlass);
    UnzipFile1->Options.Include(TUnzipFlag::NoDirectoryItemsFlag);
    bool inFolders = false;
    bool noteFound = false;
    // Rows join the view in one step at the end: rows added while messages are
    // processed would have the view lay out all of its rows again each time.
    QList<QTreeWidgetItem *> rows;
    {
        // Whatever the reading throws, the rows read so far join the view.
        const auto showRows = qScopeGuard([&] {
            view->addTopLevelItems(rows);
            // Columns as wide as their texts: this desktop's fonts are wider
            // than fixed widths assumed.
            for (int column = 0; column < view->columnCount(); ++column)
                view->resizeColumnToContents(column);
            view->setUpdatesEnabled(true);
            Screen::SetCursor(crDefault);
        });
        QDir().mkpath(State.TempDir);
        view->clear();
        rows.reserve(count);
        TSizeTexts sizeText;
        QString folder;  // shared by the rows of one folder
        TMessagePump pump;
        for (int i = 0; i < count; ++i) {
            pump.Poll();
            if (!UnzipFile1->Execute(TUnzipFile::uaNextItem))
                continue;
            const TUnzipItemInfo &info = *UnzipFile1->ItemInfo();
            if (info.attributes == kavo::engine::kAttrFolderMember)
                continue;
            const QString name = QString::fromUtf8(info.fileName, qstrnlen(info.fileName, sizeof info.fileName));
            if (name.contains(Texts::NoteFileName)) {
                noteFound = true;
                continue;
            }
            if (name.contains(QLatin1String("/~kavo~/")))
                continue;  // a leftover of the work folder
            const int slash = name.lastIndexOf('/');
            const QString caption = name.mid(slash + 1);
            if (const QStringView folderPart = QStringView(name).left(slash + 1); folderPart != folder)
                folder = folderPart.toString();
            const FileTypeEntry type = LookUpFileType(State, caption);
            auto *row = new TContentsRow;
            row->setData(0, Qt::UserRole, static_cast<qlonglong>(info.indexFull()));
            row->setText(0, caption);
            // The marks change only the way this list says (ListView2Click,
            // ListView2KeyUp); the Update job's list has none.
            if (view == ui->ListView2) {
                row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
                row->setCheckState(0, Qt::Checked);
            }
            row->setIcon(0, kavo::shellns::SystemIcon(type.IconIndex));
            row->setText(1, type.TypeName);
            row->setText(2, FormatMemberDateTime(
                                QString::fromLatin1(info.dateTime, qstrnlen(info.dateTime, sizeof info.dateTime))));
            row->setText(3, sizeText(info.uncompressedSizeFull()));
            row->setText(4, sizeText(info.compressedSizeFull()));
            row->setText(5, ratioText(info.uncompressedSizeFull(), info.compressedSizeFull()));
            row->setText(6, folder);
            inFolders = inFolders || !folder.isEmpty();
            rows.append(row);
        }
    }
    // The Update job edits the archive's note; it is read once the member
    // walk is over, which a read of one member in its middle would disturb.
    if (view != ui->ListView2) {
        ui->MemoAutoNoteAdd->clear();
        ui->CheckForceAck->setChecked(false);
        State.ZipHasNote = noteFound;
        if (noteFound)
            LoadArchiveNote(ui->MemoAutoNoteAdd);
        State.LoadedNote = ui->MemoAutoNoteAdd->toPlainText();
        State.LoadedNoteAck = ui->CheckForceAck->isChecked();
    }
    if (view == ui->ListView2) {
        ui->CheckCreateFolders->setVisible(inFolders);
        if (inFolders)
            ui->CheckCreateFolders->setChecked(true);
    }
}

// The check box and the icon take the first part of the row; a click there
// flips the mark, a click further right only selects.
void TfrmKavo::ListView2Click(const QPoint &position)
{
    QTreeWidget *view = ui->ListView2;
    if (view->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *row = view->itemAt(position);
    if (row) {
        const int left = view->header()->sectionViewportPosition(0);
        const int indicator = view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view);
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const int icon = view->iconSize().isValid()
                             ? view->iconSize().width()
                             : view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
        const int iconRight = left + margin + indicator + margin + icon;
        if (position.x() <= iconRight - 10) {
            view->setCurrentItem(row);
            row->setSelected(true);
            if (isChecked(row)) {
                row->setCheckState(0, Qt::Unchecked);
                PopZipContentsSelectAll->setEnabled(true);
            } else {
                row->setCheckState(0, Qt::Checked);
                PopZipContentsDeSelectAll->setEnabled(true);
            }
        }
    }
    PopupZipContentsAutoPopup = true;
    Open1->setEnabled(view->selectedItems().size() == 1);
}

void TfrmKavo::ListView2KeyUp(int key)
{
    QTreeWidgetItem *row = ui->ListView2->currentItem();
    if (key != VK_SPACE || !row || !row->isSelected())
        return;
    row->setCheckState(0, isChecked(row) ? Qt::Unchecked : Qt::Checked);
}

void TfrmKavo::ListView2DblClick() { OpenZipMember(ui->ListView2); }

void TfrmKavo::ListView2Enter()
{
    QTreeWidget *view = ui->ListView2;
    if (view->topLevelItemCount() == 0 || !view->selectedItems().isEmpty())
        return;
    view->setCurrentItem(view->topLevelItem(0));
    view->topLevelItem(0)->setSelected(true);
}

void TfrmKavo::ListView2Exit() { PopupZipContentsAutoPopup = false; }

void TfrmKavo::ListView2MouseDown()
{
    if (!Busy && ui->ListView2->selectedItems().isEmpty())
        PopupZipContentsAutoPopup = false;
}

void TfrmKavo::PopZipContentsSelectAllClick()
{
    QTreeWidget *view = ui->ListView2;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        view->topLevelItem(i)->setCheckState(0, Qt::Checked);
        if (i % kRowBatch == 0)
            Application().ProcessMessages();
    }
    PopZipContentsSelectAll->setEnabled(false);
    PopZipContentsDeSelectAll->setEnabled(true);
}

void TfrmKavo::PopZipContentsDeSelectAllClick()
{
    QTreeWidget *view = ui->ListView2;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        view->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        if (i % kRowBatch == 0)
            Application().ProcessMessages();
    }
    PopZipContentsSelectAll->setEnabled(true);
    PopZipContentsDeSelectAll->setEnabled(false);
}

void TfrmKavo::PopupZipContentsPopup()
{
    QTreeWidgetItem *row = ui->ListView2->currentItem();
    if (row && row->isSelected())
        Open1->setText(HasOpenCommand(row->text(0)) ? Texts::OpenCaption : Texts::OpenWithCaption);
}

void TfrmKavo::OpenZipMember(QTreeWidget *view)
{
    QTreeWidgetItem *row = view->currentItem();
    if (!row || !row->isSelected())
        return;
    const QString path = row->text(6) + row->text(0);
    if (!ui->UnzipOption->isChecked() && row->text(4) == Texts::TBD) {
        // A file on disk, not yet in the archive.
        if (RunProgram(path, QString(), QString(), SW_SHOWNORMAL) <= 32) {
            DropStayOnTop();
            kavo::shell::ShowOpenWithDialog(path, this);
        }
        return;
    }
    if (!QDir().mkpath(State.TempDir)) {
        ShowMessageBox(Texts::TempDirCaption, Texts::TempDirText);
        return;
    }
    const auto resetCursor = qScopeGuard([] { Screen::SetCursor(crDefault); });
    UnzipFile1->Options.Include(TUnzipFlag::NoDirectoryNamesFlag);
    // The member by its index: a name pattern could match others.
    UnzipFile1->lpszZipFile().SetText(State.ZipFileName.toUtf8().constData());
    UnzipFile1->lpszFileSpec().SetText(nullptr);
    UnzipFile1->IndexofItem = row->data(0, Qt::UserRole).toInt();
    UnzipFile1->lpszDestination().SetText(State.TempDir.toUtf8().constData());
    const bool extracted = UnzipFile1->Execute(TUnzipFile::uaExtract);
    const QString file = State.TempDir + row->text(0);
    if (extracted && RunProgram(file, QString(), QString(), SW_SHOWNORMAL) <= 32) {
        DropStayOnTop();
        kavo::shell::ShowOpenWithDialog(file, this);
    }
}

// Whether the desktop names a program that opens files of this kind.
bool TfrmKavo::HasOpenCommand(const QString &fileName)
{
    namespace reg = kavo::reg;
    auto defaultValue = [](const std::string &key) {
        reg::HKEY handle = 0;
        if (reg::RegOpenKeyEx(reg::HKEY_CLASSES_ROOT, key, reg::KEY_QUERY_VALUE, &handle) != reg::ERROR_SUCCESS)
            return std::string();
        std::vector<reg::BYTE> data;
        reg::DWORD type = 0;
        const reg::LONG result = reg::RegQueryValue(handle, "", &type, &data);
        reg::RegCloseKey(handle);
        if (result != reg::ERROR_SUCCESS || type != reg::REG_SZ)
            return std::string();
        std::string text(data.begin(), data.end());
        text.resize(strnlen(text.c_str(), text.size()));
        return text;
    };
    const int dot = fileName.lastIndexOf('.');
    if (dot < 0)
        return false;
    const std::string className = defaultValue(fileName.mid(dot).toStdString());
    if (className.empty())
        return false;
    return !defaultValue(className + "\\Shell\\Open\\Command").empty();
}

void TfrmKavo::RunSetupProgram()
{
    BusyScope busy(*this);
    Screen::SetCursor(crHourGlass);
    Application().ProcessMessages();
    UnzipFile1->Options.Exclude(TUnzipFlag::NoDirectoryNamesFlag);
    UnzipFile1->Options.Exclude(TUnzipFlag::NoDirectoryItemsFlag);
    UnzipFile1->Options.Include(TUnzipFlag::RecurseFlag);
    State.CancelPressed = false;
    UnzipFile1->lpszZipFile().SetText(State.ZipFileName.toUtf8().constData());
    UnzipFile1->lpszFileSpec().SetText("*.*");
    UnzipFile1->lpszDestination().SetText(State.TempDir.toUtf8().constData());
    UnzipFile1->Execute(TUnzipFile::uaExtract);
    UnzipFile1->lpszFileSpec().SetText(nullptr);
    RunProgram(State.TempDir + State.SetupFileName, QString(), State.TempDir, SW_SHOWNORMAL);
    Screen::SetCursor(crDefault);
}

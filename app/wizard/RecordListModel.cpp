/*
 * Keeps a wizard list as a vector of compact records and makes cell texts, icons, check marks and
 * alignments only when the view asks through data(). Callers first register shared parts with
 * FolderIndex, TypeIndex, OddTimeIndex or TextRow, because a record stores indexes into those
 * tables rather than texts, and then hand the records to Append. Clear empties the records
 * together with the folder, odd-time and text-row tables. Sorting first works out a permutation
 * from numbers or collation keys. Then it moves the records in place and remaps persistent
 * indexes, so the current and selected rows follow their records.
 */
#include "app/wizard/RecordListModel.h"

#include "app/unzip/UnzipTexts.h"
#include "app/wizard/ListTexts.h"
#include "support/ShellRoutines.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <numeric>

using namespace Kavo;

namespace {

// Percent saved. For example, size 1000 and packed 250 gives (1 - 0.25) * 100 = 75, shown as
// "75%". A packed size above the size gives a negative figure, such as size 100 and packed 120
// showing "-20%". A zero in either value gives "0%", with no division done.
QString ratioText(quint64 size, quint64 packed)
{
    if (size == 0 || packed == 0)
        return QStringLiteral("0%");
    const double saving = (1.0 - double(packed) / double(size)) * 100.0;
    return QString::number(static_cast<long long>(saving)) + '%';  // truncated toward zero
}

// The same figure as ratioText, as a number, so the Ratio column sorts in the order its texts
// read.
qint64 ratioOf(quint64 size, quint64 packed)
{
    if (size == 0 || packed == 0)
        return 0;
    return static_cast<qint64>((1.0 - double(packed) / double(size)) * 100.0);
}

// A cell given as text, read as a number the way the lists write them.
std::optional<qint64> parsedNumber(QString text, QChar drop)
{
    // The given mark (',' or '%') and the locale's thousands separator are stripped first, so
    // "1,234" reads as 1234 and "75%" as 75. Any text that is still not a whole number, including
    // an empty one, gives nothing.
    text = RemoveChar(RemoveChar(text, drop), ThousandsSeparator()).trimmed();
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// An empty or blank text gives nothing. Otherwise the list's own format is tried first, then two
// fixed forms without and with seconds, and the first that parses wins. The result is divided by
// 60, as numberOf does with record times, so text-only rows and records compare on one scale.
std::optional<qint64> parsedTime(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const QLocale locale;
    for (const QString &format :
         {ListDateTimeFormat(), QStringLiteral("yyyy-MM-dd hh:mm"), QStringLiteral("yyyy-MM-dd hh:mm:ss")}) {
        const QDateTime value = locale.toDateTime(text, format);
        if (value.isValid())
            return ListTimeOf(value.date(), value.time()) / 60;
    }
    return std::nullopt;
}

// The column titles per layout; their count is columnCount. In Members and FilesToAdd the column
// numbers line up with the Cell enum, while ArchiveFiles maps its three columns through cellOf.
// FilesToAdd leaves the switch and takes the list with Path.
const QStringList &headers(TListLayout layout)
{
    static const QStringList archives{QStringLiteral("File"), QStringLiteral("Size"), QStringLiteral("Modified")};
    static const QStringList members{QStringLiteral("File"),   QStringLiteral("Type"),  QStringLiteral("Modified"),
                                     QStringLiteral("Size"),   QStringLiteral("Packed"), QStringLiteral("Ratio"),
                                     QStringLiteral("Folder")};
    static const QStringList files{QStringLiteral("File"),   QStringLiteral("Type"),  QStringLiteral("Modified"),
                                   QStringLiteral("Size"),   QStringLiteral("Packed"), QStringLiteral("Ratio"),
                                   QStringLiteral("Path")};
    switch (layout) {
    case TListLayout::ArchiveFiles:
        return archives;
    case TListLayout::Members:
        return members;
    case TListLayout::FilesToAdd:
        break;
    }
    return files;
}

// Lists cleared of more rows than this are freed on a worker.
constexpr size_t kReleasedAside = 50000;

// More runs of rows to remove than this and the list is rebuilt in one pass.
constexpr size_t kRemovalRuns = 64;

// Kept as an int so that it goes straight into a QVariant for the alignment roles.
constexpr int kRightAligned = int(Qt::AlignRight | Qt::AlignVCenter);

} // namespace

// The size locale and the time format are read once here, so every later cell text uses the values
// from when the model was made.
TRecordListModel::TRecordListModel(TListLayout layout, QObject *parent)
    : QAbstractTableModel(parent), m_layout(layout), m_sizeLocale(SizeLocale()), m_timeFormat(ListDateTimeFormat())
{
}

// Waits for a worker still freeing a cleared list; destroying a std::thread that is still joinable
// would call std::terminate.
TRecordListModel::~TRecordListModel()
{
    if (m_release.joinable())
        m_release.join();
}

// Any earlier worker is joined first, so at most one runs and m_release is never assigned while it
// is joinable. A list under kReleasedAside rows is freed right here. A larger one is moved into
// the lambda, whose swap with an empty vector frees the records on the worker.
void TRecordListModel::releaseAside(std::vector<TListRecord> &&rows)
{
    if (m_release.joinable())
        m_release.join();
    if (rows.size() < kReleasedAside) {
        rows.clear();
        return;
    }
    // Each record's texts are its own; the worker is their last owner.
    m_release = std::thread([old = std::move(rows)]() mutable { std::vector<TListRecord>().swap(old); });
}

// Gives a lasting index into m_folders and adds the folder the first time it is seen. The same
// text always gets the same index, which sortedOrder relies on when it shares one key per folder.
quint32 TRecordListModel::FolderIndex(QStringView folder)
{
    // Members come folder by folder: the last one is nearly always the one.
    if (!m_folders.isEmpty() && m_folders.constLast() == folder)
        return static_cast<quint32>(m_folders.size() - 1);
    const QString text = folder.toString();
    if (const auto found = m_folderIndex.constFind(text); found != m_folderIndex.constEnd())
        return *found;
    const auto index = static_cast<quint32>(m_folders.size());
    m_folders.append(text);
    m_folderIndex.insert(text, index);
    return index;
}

// The key joins the name and the icon's cache key with a NUL, so one name with two different icons
// gets two entries. Clear leaves this table alone, so type indexes stay valid across a clear.
quint32 TRecordListModel::TypeIndex(const QString &typeName, const QIcon &icon)
{
    const QString key = typeName + QChar(0) + QString::number(icon.cacheKey());
    if (const auto found = m_typeIndex.constFind(key); found != m_typeIndex.constEnd())
        return *found;
    const auto index = static_cast<quint32>(m_types.size());
    m_types.push_back({typeName, icon});
    m_typeIndex.insert(key, index);
    return index;
}

// There is no lookup: each call appends, so a repeated text takes a new slot. recordText reads the
// text back from m_oddTimes at record.Time for rows flagged kRowNoTime.
quint32 TRecordListModel::OddTimeIndex(const QString &text)
{
    m_oddTimes.append(text);
    return static_cast<quint32>(m_oddTimes.size() - 1);
}

// The record holds only its first cell as Name and, in Tag, the index of its stored cells;
// CellText answers every column from m_textRows. The record shows in the list only once it is
// passed to Append.
TListRecord TRecordListModel::TextRow(const QStringList &cells)
{
    TListRecord record;
    record.Name = cells.value(0);
    record.Flags = kRowTextOnly;
    record.Tag = static_cast<quint32>(m_textRows.size());
    m_textRows.push_back(cells);
    return record;
}

// When the list is empty and has less room than the new rows, their vector is taken over whole.
// Otherwise the rows are moved onto the end, which keeps any room made by Reserve. In both cases
// the caller's vector ends up empty.
void TRecordListModel::Append(std::vector<TListRecord> &&rows)
{
    if (rows.empty())
        return;
    const int first = Count();
    // With 10 rows and 3 new ones, rows 10 to 12 are announced.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    if (m_rows.empty() && m_rows.capacity() < rows.size())
        m_rows = std::move(rows);
    else
        m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
    rows.clear();
}

void TRecordListModel::Clear()
{
    beginResetModel();
    // Swapped out, so that a list of a million rows gives its memory back.
    std::vector<TListRecord> old;
    old.swap(m_rows);
    m_folders.clear();
    m_folderIndex.clear();
    m_oddTimes.clear();
    m_textRows.clear();
    endResetModel();
    // Freed only after endResetModel, once the view has let go of the old rows.
    releaseAside(std::move(old));
}

// Rows are sorted high to low and repeats are dropped. Then numbers at or above Count, and numbers
// below zero, are discarded, so stray numbers are ignored.
void TRecordListModel::Remove(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    while (!rows.empty() && rows.front() >= Count())
        rows.erase(rows.begin());
    while (!rows.empty() && rows.back() < 0)
        rows.pop_back();
    if (rows.empty())
        return;
    // Runs of neighbouring rows, from the bottom up.
    std::vector<std::pair<int, int>> runs;
    // Because the rows run high to low, a row just below a run's first row extends that run: 9, 8,
    // 7, 3 gives the runs (7, 9) and (3, 3). Removing from the bottom up keeps the numbers of the
    // rows above still valid.
    for (int row : rows) {
        if (!runs.empty() && runs.back().first == row + 1)
            runs.back().first = row;
        else
            runs.emplace_back(row, row);
    }
    // With few runs, each one is announced with beginRemoveRows, so the view keeps its selection
    // and scroll position on the rows that stay.
    if (runs.size() <= kRemovalRuns) {
        for (const auto &[first, last] : runs) {
            beginRemoveRows(QModelIndex(), first, last);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
            endRemoveRows();
        }
        return;
    }
    // Rows scattered all over: one pass, and the view starts afresh, rather
    // than every run moving all the rows below it.
    beginResetModel();
    // Marks the leaving rows, then moves the survivors forward in one pass, keeping their order.
    std::vector<char> leaving(m_rows.size());
    for (int row : rows)
        leaving[static_cast<size_t>(row)] = 1;
    size_t kept = 0;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!leaving[i])
            m_rows[kept++] = std::move(m_rows[i]);
    m_rows.resize(kept);
    endResetModel();
}

// A text-only row takes its folder from its own Folder cell text, and a record takes it from the
// shared table. The folder and the caption are joined as they stand, with no separator added.
QString TRecordListModel::Path(int row) const
{
    const TListRecord &record = Record(row);
    if (record.Has(kRowTextOnly))
        return CellText(row, cFolder) + record.Name;
    return Folder(record) + record.Name;
}

// Maps a view column to the field it shows. ArchiveFiles has only Name, Size and Modified. The
// other layouts use the column number as the Cell directly, so column 6 is cFolder, shown under
// Folder or Path. Any other column gives cNone.
TRecordListModel::Cell TRecordListModel::cellOf(int column) const
{
    if (m_layout == TListLayout::ArchiveFiles) {
        static constexpr Cell cells[] = {cName, cSize, cModified};
        return column >= 0 && column < 3 ? cells[column] : cNone;
    }
    return column >= 0 && column < cNone ? static_cast<Cell>(column) : cNone;
}

QString TRecordListModel::recordText(const TListRecord &record, Cell cell) const
{
    switch (cell) {
    case cName:
        return record.Name;
    case cType:
        // A type index with no entry gives an empty text instead of reading past the table.
        return record.Type < m_types.size() ? m_types[record.Type].Name : QString();
    case cModified:
        // For a row without a parsed time, Time holds an m_oddTimes index, not a time, and the
        // stored text is shown.
        if (record.Has(kRowNoTime))
            return m_oddTimes.value(static_cast<qsizetype>(record.Time));
        return FormatListTime(record.Time, m_timeFormat);
    case cSize:
        return FormatSize(static_cast<qint64>(record.Size), m_sizeLocale);
    case cPacked:
        // A file not yet added has no packed size, so it shows the TBD text and a 0% ratio.
        return record.Has(kRowNewFile) ? Texts::TBD : FormatSize(static_cast<qint64>(record.Packed), m_sizeLocale);
    case cRatio:
        return record.Has(kRowNewFile) ? QStringLiteral("0%") : ratioText(record.Size, record.Packed);
    case cFolder:
        return Folder(record);
    case cNone:
        break;
    }
    return QString();
}

// An out-of-range row gives an empty text. A text-only row answers any column the layout has from
// its stored cells, and an empty text past the cells it was given. Other rows go through cellOf
// and recordText.
QString TRecordListModel::CellText(int row, int column) const
{
    if (row < 0 || row >= Count())
        return QString();
    const TListRecord &record = Record(row);
    if (record.Has(kRowTextOnly)) {
        if (column < 0 || column >= columnCount())
            return QString();
        return m_textRows[record.Tag].value(column);
    }
    return recordText(record, cellOf(column));
}

// ArchiveFiles right-aligns Size and Modified (columns 1 and 2). Members right-aligns Modified
// through Ratio (columns 2 to 5). For FilesToAdd the row's flags decide.
bool TRecordListModel::rightAligned(const TListRecord &record, int column) const
{
    switch (m_layout) {
    case TListLayout::ArchiveFiles:
        return column == 1 || column == 2;
    case TListLayout::Members:
        return column >= cModified && column <= cRatio;
    case TListLayout::FilesToAdd:
        break;
    }
    // The members of the Update job's archive as in "ZipContents"; the
    // files waiting to be added by their numbers only; the note as given.
    if (record.Has(kRowMember))
        return column >= cModified && column <= cRatio;
    if (record.Has(kRowNewFile))
        return column >= cSize && column <= cRatio;
    return false;
}

// Does nothing when the mark already matches, so no dataChanged is sent. Only column 0 is
// reported, since only that column shows the box.
void TRecordListModel::SetChecked(int row, bool checked)
{
    if (row < 0 || row >= Count())
        return;
    TListRecord &record = m_rows[static_cast<size_t>(row)];
    if (record.Has(kRowChecked) == checked)
        return;
    record.Flags = checked ? (record.Flags | kRowChecked) : (record.Flags & ~kRowChecked);
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

// Sends one dataChanged over the whole first column instead of one per row.
void TRecordListModel::SetAllChecked(bool checked)
{
    if (m_rows.empty())
        return;
    for (TListRecord &record : m_rows)
        record.Flags = checked ? (record.Flags | kRowChecked) : (record.Flags & ~kRowChecked);
    emit dataChanged(index(0, 0), index(Count() - 1, 0), {Qt::CheckStateRole});
}

std::vector<int> TRecordListModel::CheckedRows() const
{
    std::vector<int> rows;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].Has(kRowChecked))
            rows.push_back(static_cast<int>(i));
    return rows;
}

// The number a cell sorts by; nothing for a cell that holds none ("TBD", an
// empty cell, a column the list does not have), which sorts after all that do.
std::optional<qint64> TRecordListModel::numberOf(int row, int column, int kind) const
{
    // A record answers from its own fields when the kind fits the column. Every other case, such
    // as a text-only row or a kind that does not fit, falls through to the shown text.
    const TListRecord &record = Record(row);
    const Cell cell = cellOf(column);
    if (!record.Has(kRowTextOnly)) {
        switch (cell) {
        case cSize:
            if (kind == kSortNumber)
                return static_cast<qint64>(record.Size);
            break;
        case cPacked:
            if (kind == kSortNumber)
                return record.Has(kRowNewFile) ? std::nullopt : std::optional<qint64>(record.Packed);
            break;
        case cRatio:
            if (kind == kSortPercent)
                return record.Has(kRowNewFile) ? 0 : ratioOf(record.Size, record.Packed);
            break;
        case cModified:
            // Minutes: the lists show no seconds, and rows of one minute keep their order.
            if (kind == kSortDate)
                return record.Has(kRowNoTime) ? std::nullopt : std::optional<qint64>(record.Time / 60);
            break;
        default:
            break;
        }
    }
    const QString text = CellText(row, column);
    if (kind == kSortDate)
        return parsedTime(text);
    // Number kinds strip ',' and the other kinds strip '%' before parsing.
    return parsedNumber(text, kind == kSortNumber ? QChar(',') : QChar('%'));
}

// Builds a permutation in which order[i] is the old row that goes to place i, without moving
// anything. Caption and text kinds compare collation keys, and caption always reads column 0.
// Other kinds compare numbers. Rows without a number also get a key, so they rank after the
// numbered rows and among themselves in text order.
std::vector<int> TRecordListModel::sortedOrder(int column, int kind, bool descending) const
{
    const int count = Count();
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Texts compare by the locale's collation keys, made once per row (or
    // once per shared folder or type) rather than in every comparison.
    const QCollator collator;
    const bool byText = kind == kSortCaption || kind == kSortText;
    const int textColumn = kind == kSortCaption ? 0 : column;
    std::vector<qint64> numbers;
    std::vector<char> hasNumber;
    // keyOf gives each row its entry in keys, or -1 for a row that needs none; only rows compared
    // by text are given one.
    std::vector<int> keyOf(static_cast<size_t>(count), -1);
    std::vector<QCollatorSortKey> keys;
    auto addKey = [&](int row) {
        keyOf[static_cast<size_t>(row)] = static_cast<int>(keys.size());
        keys.push_back(collator.sortKey(CellText(row, textColumn)));
    };
    if (byText) {
        const Cell cell = cellOf(textColumn);
        // Rows that share a folder or a type share its key.
        QHash<quint32, int> shared;
        for (int row = 0; row < count; ++row) {
            const TListRecord &record = Record(row);
            // With 100000 members in 40 folders, sorting by Folder makes 40 keys rather than
            // 100000.
            if ((cell == cType || cell == cFolder) && !record.Has(kRowTextOnly)) {
                const quint32 part = cell == cType ? record.Type : record.Folder;
                if (const auto found = shared.constFind(part); found != shared.constEnd()) {
                    keyOf[static_cast<size_t>(row)] = *found;
                    continue;
                }
                addKey(row);
                shared.insert(part, keyOf[static_cast<size_t>(row)]);
                continue;
            }
            addKey(row);
        }
    } else {
        numbers.resize(static_cast<size_t>(count));
        hasNumber.resize(static_cast<size_t>(count));
        for (int row = 0; row < count; ++row) {
            const std::optional<qint64> value = numberOf(row, column, kind);
            hasNumber[static_cast<size_t>(row)] = value.has_value();
            if (value)
                numbers[static_cast<size_t>(row)] = *value;
            else
                addKey(row);  // those without a number come last, in text order
        }
    }
    auto textCompare = [&](int a, int b) {
        return keys[static_cast<size_t>(keyOf[static_cast<size_t>(a)])].compare(
            keys[static_cast<size_t>(keyOf[static_cast<size_t>(b)])]);
    };
    // Three-way result: -1, 0 or 1.
    auto compare = [&](int a, int b) {
        if (byText)
            return textCompare(a, b);
        const bool hasA = hasNumber[static_cast<size_t>(a)], hasB = hasNumber[static_cast<size_t>(b)];
        if (hasA && hasB) {
            const qint64 x = numbers[static_cast<size_t>(a)], y = numbers[static_cast<size_t>(b)];
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        if (hasA)
            return -1;
        if (hasB)
            return 1;
        return textCompare(a, b);
    };
    // The stable sort keeps equal rows in their present order. Descending flips the sign of the
    // three-way result, which also puts rows without a number first.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int result = compare(a, b);
        return (descending ? -result : result) < 0;
    });
    return order;
}

void TRecordListModel::SortBy(int column, int kind, bool descending)
{
    // Fewer than two rows need no order, and no layout signals are sent.
    if (m_rows.size() < 2)
        return;
    reorder(sortedOrder(column, kind, descending));
}

// newRowOf inverts order so that persistent indexes can follow their records. With order {2, 0,
// 1}, row 2 goes to 0, row 0 to 1 and row 1 to 2, so newRowOf is {1, 2, 0}.
void TRecordListModel::reorder(const std::vector<int> &order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        newRowOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
    // The records move in place, cycle by cycle: a second copy of a million
    // of them would be the list's largest cost in memory.
    std::vector<char> placed(order.size());
    // Each cycle takes out the record at start, then fills each slot from order[at] until the
    // cycle comes back to start, where the held record goes. With {2, 0, 1}, slot 0 takes row 2,
    // then slot 2 takes row 1, and slot 1 points back to 0, so it gets the held record.
    for (size_t start = 0; start < order.size(); ++start) {
        if (placed[start])
            continue;
        TListRecord first = std::move(m_rows[start]);
        size_t at = start;
        for (;;) {
            placed[at] = 1;
            const auto from = static_cast<size_t>(order[at]);
            if (from == start) {
                m_rows[at] = std::move(first);
                break;
            }
            m_rows[at] = std::move(m_rows[from]);
            at = from;
        }
    }
    // Persistent indexes are remapped between the two layout signals, after the records have
    // moved, as Qt requires.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(newRowOf[static_cast<size_t>(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A flat table: any valid parent has no rows.
int TRecordListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : Count(); }

int TRecordListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(headers(m_layout).size());
}

// Icons show only in column 0 of records with a known type. Check boxes show only in the Members
// layout. UserRole gives the record's Tag.
QVariant TRecordListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return QVariant();
    const TListRecord &record = Record(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return CellText(index.row(), index.column());
    case Qt::DecorationRole:
        if (index.column() != 0 || record.Has(kRowTextOnly) || record.Type >= m_types.size())
            return QVariant();
        return m_types[record.Type].Icon;
    case Qt::CheckStateRole:
        if (index.column() != 0 || m_layout != TListLayout::Members)
            return QVariant();
        return record.Has(kRowChecked) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return rightAligned(record, index.column()) ? QVariant(kRightAligned) : QVariant();
    case Qt::UserRole:
        return static_cast<qlonglong>(record.Tag);
    default:
        return QVariant();
    }
}

QVariant TRecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return headers(m_layout)[section];
    if (role == Qt::TextAlignmentRole) {
        // Follows the same column ranges as rightAligned uses for record rows.
        const bool right = m_layout == TListLayout::ArchiveFiles ? section >= 1 : section >= cModified && section <= cRatio;
        return right ? kRightAligned : int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QVariant();
}

Qt::ItemFlags TRecordListModel::flags(const QModelIndex &index) const
{
    // The marks change only the way the list says (a click on the box, Space).
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

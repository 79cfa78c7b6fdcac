#pragma once
// The rows of one of the wizard's big lists as a table model: compact
// records, the folders, types and icons they share kept once, texts made
// when a row is painted. Sorting orders the records themselves.
#include "app/wizard/ListRecord.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QLocale>
#include <QStringList>
#include <optional>
#include <thread>
#include <vector>

// Which list the model serves: its columns, alignments and check boxes.
enum class TListLayout {
    ArchiveFiles,  // "GetZip": File, Size, Modified
    Members,       // "ZipContents": File, Type, Modified, Size, Packed, Ratio, Folder; check boxes
    FilesToAdd,    // "AddToZip": as the members, with Path for Folder
};

class TRecordListModel : public QAbstractTableModel {
public:
    explicit TRecordListModel(TListLayout layout, QObject *parent = nullptr);
    ~TRecordListModel() override;

    TListLayout Layout() const { return m_layout; }
    int Count() const { return static_cast<int>(m_rows.size()); }
    const TListRecord &Record(int row) const { return m_rows[static_cast<size_t>(row)]; }

    // Shared parts of the records, each kept once.
    quint32 FolderIndex(QStringView folder);
    quint32 TypeIndex(const QString &typeName, const QIcon &icon);
    quint32 OddTimeIndex(const QString &text);
    // A row whose cells are given as texts (the archive's note in the list of
    // files to add): it sorts by the texts as they read.
    TListRecord TextRow(const QStringList &cells);

    // The rows join the list in one step.
    void Append(std::vector<TListRecord> &&rows);
    // Room for this many rows in all, made before a long fill joins rows in stretches.
    void Reserve(size_t rows) { m_rows.reserve(rows); }
    void Clear();
    // Rows leave the list; rows in any order.
    void Remove(std::vector<int> rows);

    QString Folder(const TListRecord &record) const { return m_folders.value(record.Folder); }
    // The path the row stands for: its folder and its caption.
    QString Path(int row) const;
    QString CellText(int row, int column) const;

    bool IsChecked(int row) const { return Record(row).Has(kRowChecked); }
    void SetChecked(int row, bool checked);
    void SetAllChecked(bool checked);
    // The rows ticked, in list order.
    std::vector<int> CheckedRows() const;

    // Stable, by the kind's rules; the view's current and selected rows move
    // with their records.
    void SortBy(int column, int kind, bool descending);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    enum Cell { cName, cType, cModified, cSize, cPacked, cRatio, cFolder, cNone };
    Cell cellOf(int column) const;
    QString recordText(const TListRecord &record, Cell cell) const;
    bool rightAligned(const TListRecord &record, int column) const;
    std::optional<qint64> numberOf(int row, int column, int kind) const;
    std::vector<int> sortedOrder(int column, int kind, bool descending) const;
    void reorder(const std::vector<int> &order);

    void releaseAside(std::vector<TListRecord> &&rows);

    TListLayout m_layout;
    std::vector<TListRecord> m_rows;
    // Frees the rows of a list cleared: a million texts take the window's
    // thread longer than it may stay still.
    std::thread m_release;
    QStringList m_folders;
    QHash<QString, quint32> m_folderIndex;
    struct Type {
        QString Name;
        QIcon Icon;
    };
    std::vector<Type> m_types;
    QHash<QString, quint32> m_typeIndex;
    QStringList m_oddTimes;
    std::vector<QStringList> m_textRows;
    // Asked once: the locale is slow to ask for every row painted.
    QLocale m_sizeLocale;
    QString m_timeFormat;
};

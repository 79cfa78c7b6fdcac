// Sorting the report lists: one comparison for all of them, driven by the
// form's sort state (column, direction, kind).
#include "app/wizard/KavoForm.h"
#include "app/wizard/ListTexts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "support/ShellRoutines.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <optional>

namespace {

enum SortKinds { kCaption = 0, kText = 1, kDate = 2, kNumber = 3, kPercent = 4 };

QString cellText(QTreeWidgetItem *item, int column)
{
    if (column < 0 || column >= item->columnCount())
        return QString();
    return item->text(column);
}

std::optional<qlonglong> numberOf(QString text, QChar drop)
{
    text = RemoveChar(RemoveChar(text, drop), ThousandsSeparator()).trimmed();
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QDateTime> dateOf(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const QLocale locale;
    for (const QString &format : {Kavo::ListDateTimeFormat(), QStringLiteral("yyyy-MM-dd hh:mm"),
                                  QStringLiteral("yyyy-MM-dd hh:mm:ss")}) {
        const QDateTime value = locale.toDateTime(text, format);
        if (value.isValid())
            return value;
    }
    return std::nullopt;
}

template <typename T> int threeWay(const T &a, const T &b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Cells that hold no number or date where one is asked for ("TBD", an empty
// cell, a column the list does not have) come after all that do, in text order.
template <typename T> int compareParsed(const std::optional<T> &a, const std::optional<T> &b, const QString &textA,
                                        const QString &textB)
{
    if (a && b)
        return threeWay(*a, *b);
    if (a)
        return -1;
    if (b)
        return 1;
    return QString::localeAwareCompare(textA, textB);
}

} // namespace

int TfrmKavo::ListView2Compare(QTreeWidgetItem *item1, QTreeWidgetItem *item2) const
{
    int result = 0;
    switch (SortKind) {
    case kCaption:
        result = QString::localeAwareCompare(item1->text(0), item2->text(0));
        break;
    case kText:
        result = QString::localeAwareCompare(cellText(item1, SortColumn), cellText(item2, SortColumn));
        break;
    case kDate: {
        const QString a = cellText(item1, SortColumn), b = cellText(item2, SortColumn);
        result = compareParsed(dateOf(a), dateOf(b), a, b);
        break;
    }
    case kNumber:
    case kPercent: {
        const QChar drop = SortKind == kNumber ? QChar(',') : QChar('%');
        const QString a = cellText(item1, SortColumn), b = cellText(item2, SortColumn);
        result = compareParsed(numberOf(a, drop), numberOf(b, drop), a, b);
        break;
    }
    default:
        break;
    }
    return SortDescending ? -result : result;
}

void TfrmKavo::SortList(QTreeWidget *view)
{
    QTreeWidgetItem *current = view->currentItem();
    QList<QTreeWidgetItem *> rows = view->invisibleRootItem()->takeChildren();
    std::stable_sort(rows.begin(), rows.end(),
                     [this](QTreeWidgetItem *a, QTreeWidgetItem *b) { return ListView2Compare(a, b) < 0; });
    view->addTopLevelItems(rows);
    if (current) {
        const bool selected = current->isSelected();
        view->setCurrentItem(current);
        current->setSelected(selected);
    }
}

void TfrmKavo::SortByColumn(QTreeWidget *view, int column)
{
    SortDescending = column == SortColumn ? !SortDescending : false;
    SortColumn = column;
    // Kinds by list and column; columns a list does not name compare as text.
    static constexpr int kListView1[] = {kCaption, kNumber, kDate};
    static constexpr int kContents[] = {kCaption, kText, kDate, kNumber, kNumber, kPercent, kText};
    static constexpr int kListView3[] = {kCaption, kText, kDate, kNumber, kText, kPercent, kText};
    const int *kinds = kContents;
    int count = 7;
    if (view == ui->ListView1) {
        kinds = kListView1;
        count = 3;
    } else if (view == ui->ListView3) {
        kinds = kListView3;
    }
    SortKind = column >= 0 && column < count ? kinds[column] : kText;
    SortList(view);
}

void TfrmKavo::ListView1ColumnClick(int column) { SortByColumn(ui->ListView1, column); }

void TfrmKavo::ListView2ColumnClick(int column) { SortByColumn(ui->ListView2, column); }

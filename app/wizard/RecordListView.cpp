/*
 * Shows a TRecordListModel the way a report list behaves. Whole rows are selected, the current
 * index is kept in column 0, and the focus frame is drawn around the full row after the normal
 * painting. The view owns its model: it replaces the model and the selection model when the layout
 * changes, and it refits the row height whenever rows are inserted. Column widths come from
 * measuring a sample of rows rather than all of them. A progress text can be painted over the
 * bottom right of the list.
 */
#include "app/wizard/RecordListView.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// Rows measured for the column widths: the first screens and a spread over
// the rest.
constexpr int kSampleHead = 200;
// With 100000 rows the step is (100000 - 200) / 800 = 124, so about 800 further rows, plus the
// last row, are measured.
constexpr int kSampleSpread = 800;

// Focus is drawn around the whole row, as a report list does, not around
// one cell of it.
class TRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Dropping the focus state stops the per-cell focus frame; paintEvent draws one frame around
    // the row instead.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell(option);
        cell.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, cell, index);
    }
};

} // namespace

// The Fixed resize mode gives every row the default height set by fitRowHeight, so rows are never
// measured one by one. The last section is not stretched because FitColumns sets every width.
// UseLayout gives the view its first model.
TRecordListView::TRecordListView(QWidget *parent) : QTableView(parent)
{
    setItemDelegate(new TRowDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setMinimumSectionSize(20);
    fitRowHeight();
    UseLayout(TListLayout::ArchiveFiles);
}

// The same layout keeps the present model and its rows. Otherwise a new, empty model is set.
// setModel makes a new selection model and does not delete the old one, so that one is deleted
// here, along with the old model.
void TRecordListView::UseLayout(TListLayout layout)
{
    if (m_rows && m_rows->Layout() == layout)
        return;
    auto *rows = new TRecordListModel(layout, this);
    QItemSelectionModel *oldSelection = selectionModel();
    setModel(rows);
    delete oldSelection;
    delete m_rows;
    m_rows = rows;
    // Refitting after an insert lets the delegate measure a real first row.
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, [this] { fitRowHeight(); });
}

// Starts from the font height (at least 16) plus 2, then raises it to the delegate's size hint for
// each cell of row 0, if there is one. The header's minimum is lowered when needed, so that the
// default height can be this small.
void TRecordListView::fitRowHeight()
{
    // As tall as a row of text with an icon and a check box.
    int height = std::max(fontMetrics().height(), 16) + 2;
    if (m_rows && m_rows->Count() > 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        for (int column = 0; column < m_rows->columnCount(); ++column)
            height = std::max(height, itemDelegate()->sizeHint(option, m_rows->index(0, column)).height());
    }
    verticalHeader()->setMinimumSectionSize(std::min(height, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(height);
}

int TRecordListView::CurrentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

bool TRecordListView::IsRowSelected(int row) const
{
    return row >= 0 && row < m_rows->Count() && selectionModel()->isRowSelected(row, QModelIndex());
}

// Gives the current row only while it is also selected, for example not after Ctrl+click has
// deselected it; otherwise -1.
int TRecordListView::ChosenRow() const
{
    const int row = CurrentRow();
    return IsRowSelected(row) ? row : -1;
}

// Selects the whole row alone and makes it current; a row out of range does nothing.
void TRecordListView::SetCurrentRow(int row)
{
    if (row < 0 || row >= m_rows->Count())
        return;
    selectionModel()->setCurrentIndex(m_rows->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Selection ranges may overlap or come in any order, hence the sort and the removal of repeats.
std::vector<int> TRecordListView::SelectedRows() const
{
    std::vector<int> rows;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// The union of the first and last cells covers the whole row; an empty rect means the row is out
// of range.
QRect TRecordListView::RowRect(int row) const
{
    if (row < 0 || row >= m_rows->Count())
        return QRect();
    return visualRect(m_rows->index(row, 0)).united(visualRect(m_rows->index(row, m_rows->columnCount() - 1)));
}

// Only the text advance picks the widest row of the sample. The delegate then sizes that one cell,
// so its margins, icon and box are counted. A column is never narrower than its header's hint.
void TRecordListView::FitColumns()
{
    const int count = m_rows->Count();
    std::vector<int> sample;
    for (int row = 0; row < std::min(count, kSampleHead); ++row)
        sample.push_back(row);
    if (count > kSampleHead) {
        // The floor of 1 keeps short lists whole: with 500 rows, (500 - 200) / 800 is 0, so the
        // step is 1 and every row is measured.
        const int step = std::max(1, (count - kSampleHead) / kSampleSpread);
        for (int row = kSampleHead; row < count; row += step)
            sample.push_back(row);
        sample.push_back(count - 1);
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QFontMetrics metrics(option.font);
    for (int column = 0; column < m_rows->columnCount(); ++column) {
        int width = horizontalHeader()->sectionSizeHint(column);
        if (!sample.empty()) {
            // The texts of the sample are measured; the cell of the widest
            // one, with its margins, box and icon, is sized as it is painted.
            int widestRow = sample.front();
            int widest = -1;
            for (int row : sample) {
                const int advance = metrics.horizontalAdvance(m_rows->CellText(row, column));
                if (advance > widest) {
                    widest = advance;
                    widestRow = row;
                }
            }
            width = std::max(width, itemDelegate()->sizeHint(option, m_rows->index(widestRow, column)).width());
        }
        setColumnWidth(column, width);
    }
}

// The current index moves to column 0 without touching the selection, so the base search starts
// from the caption column.
void TRecordListView::keyboardSearch(const QString &search)
{
    // Typing finds captions, whichever cell was clicked.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.column() != 0)
        selectionModel()->setCurrentIndex(current.siblingAtColumn(0), QItemSelectionModel::NoUpdate);
    QTableView::keyboardSearch(search);
}

// Home and End go to column 0 of the first and last rows, or to no index when the list is empty.
// Left and Right scroll by one step and keep the current index. Every other move takes the base
// result in column 0.
QModelIndex TRecordListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const int count = m_rows->Count();
    switch (cursorAction) {
    case MoveHome:
        return count > 0 ? m_rows->index(0, 0) : QModelIndex();
    case MoveEnd:
        return count > 0 ? m_rows->index(count - 1, 0) : QModelIndex();
    case MoveLeft:
    case MoveRight: {
        // Left and Right scroll the columns, as in a list of whole rows.
        QScrollBar *bar = horizontalScrollBar();
        bar->setValue(bar->value() + (cursorAction == MoveLeft ? -1 : 1) * bar->singleStep());
        return currentIndex();
    }
    default:
        break;
    }
    const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    return next.isValid() ? next.siblingAtColumn(0) : next;
}

// Moving the current index to column 0 calls this method again with that index, which then does
// the work; the return avoids doing it twice. Both whole rows are repainted so the row focus frame
// moves.
void TRecordListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The current index stays in the first column: a row is current, not a cell.
    if (current.isValid() && current.column() != 0) {
        selectionModel()->setCurrentIndex(current.siblingAtColumn(0), QItemSelectionModel::NoUpdate);
        return;
    }
    QTableView::currentChanged(current, previous);
    if (previous.isValid())
        viewport()->update(RowRect(previous.row()));
    if (current.isValid())
        viewport()->update(RowRect(current.row()));
}

// The same text does nothing; an empty text removes the box at the next paint.
void TRecordListView::ShowProgress(const QString &text)
{
    if (text == m_progress)
        return;
    m_progress = text;
    viewport()->update();
}

void TRecordListView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!m_progress.isEmpty()) {
        // At the foot of the list, over the rows already there.
        QPainter painter(viewport());
        // The text sits at the bottom right inside a 4-pixel inset, padded by 6 across and 2 down,
        // on the window colour so the rows under it do not show through.
        const QRect area = viewport()->rect().adjusted(4, 4, -4, -4);
        QRect line = painter.fontMetrics().boundingRect(area, Qt::AlignRight | Qt::AlignBottom, m_progress);
        line.adjust(-6, -2, 6, 2);
        painter.fillRect(line, palette().color(QPalette::Window));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(line, Qt::AlignCenter, m_progress);
    }
    // The row frame is drawn only while the view has focus and the current row is on screen.
    const int row = CurrentRow();
    if (!hasFocus() || row < 0)
        return;
    const QRect rect = RowRect(row);
    if (!rect.isValid() || !viewport()->rect().intersects(rect))
        return;
    QPainter painter(viewport());
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect;
    focus.state |= QStyle::State_KeyboardFocusChange;
    // The background colour tells the style whether the frame sits on a highlighted row or a plain
    // one.
    focus.backgroundColor = palette().color(IsRowSelected(row) ? QPalette::Highlight : QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

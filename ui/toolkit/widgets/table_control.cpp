/*
 * Keeps a table's cells column by column, each column in the vector that fits its data type, and
 * shows them through Qt's model and view classes. Writes by the program go straight into the
 * vectors and signal the view unless `quiet` is set, as it is from a hide event to the next show
 * event. A user's typing goes from the delegate's line edit through setData, which checks it and
 * reports a real change through `userEdited`. The view raises `userMoving_` around its own mouse
 * and key handling, so that only the user's moves to another row reach `activeRowChosen`. Sorting
 * arrives as a finished order of rows, which permuteRows applies to a block of cells.
 */
#include "ui/toolkit/widgets/table_control.h"

#include "ui/toolkit/runtime/conversions.h"
#include "ui/toolkit/runtime/registry.h"
#include "ui/toolkit/widgets/numeric_box.h"
#include "ui/toolkit/widgets/sort_order.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

namespace toolkit {

// Integer cells hold 32-bit values; roundToInt gives them.
static_assert(std::is_same_v<std::int32_t, int>);

namespace {

// Rearranges the cells from row0 on so that place i receives the cell that stood at row0 +
// order[i]. With row0 = 10 and order {2, 0, 1}, row 10 takes the cell of row 12, row 11 that of
// row 10 and row 12 that of row 11. The order must name each offset once, because every cell is
// moved out of its place.
template <typename T>
void permuteSegment(std::vector<T>& cells, int row0, const std::vector<std::uint32_t>& order) {
    if (cells.empty())
        return;
    std::vector<T> moved;
    moved.reserve(order.size());
    for (std::uint32_t from : order)
        moved.push_back(std::move(cells[static_cast<std::size_t>(row0) + from]));
    if (row0 == 0 && moved.size() == cells.size())
        cells.swap(moved); // the whole column: no second copy
    else
        std::move(moved.begin(), moved.end(), cells.begin() + row0);
}

// The same for numbers, through `buffer` (room for order.size() doubles).
template <typename T>
void permuteThrough(std::vector<T>& cells, int row0, const std::vector<std::uint32_t>& order,
                    unsigned char* buffer) {
    // The buffer is measured in doubles and the cells return by memcpy, so a type must be no
    // larger than a double and copyable as plain bytes.
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(double));
    if (cells.empty())
        return;
    T* moved = reinterpret_cast<T*>(buffer);
    const T* from = cells.data() + row0;
    for (std::size_t i = 0; i < order.size(); ++i)
        moved[i] = from[order[i]];
    // Only now are the cells overwritten: written in place during the loop, a cell could be lost
    // before a later place had read it.
    std::memcpy(cells.data() + row0, moved, order.size() * sizeof(T));
}

} // namespace

// A valid parent means Qt asks for the children of a cell. A table's cells have none, so the
// answer is 0 here and in columnCount.
int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns();
}

// The cell as a number, whatever the column holds; a text that does not parse counts as 0. Row and
// column are taken as in range and are not checked.
double TableModel::number(int row0, int column0) const {
    const TableColumn& c = column(column0);
    const auto r = static_cast<std::size_t>(row0);
    switch (c.dataType) {
    case VAL_INTEGER:
        return c.ints[r];
    case VAL_DOUBLE:
        return c.doubles[r];
    default: {
        double v = 0.0;
        return parseNumber(c.textOf ? c.madeText(row0) : c.texts[r], false, &v) ? v : 0.0;
    }
    }
}

// The cell as text. A number column gives the digits as displayed, so a double is already rounded
// to the column's decimals here; the edit role in data() avoids that for doubles.
QString TableModel::text(int row0, int column0) const {
    const TableColumn& c = column(column0);
    if (c.dataType == VAL_STRING)
        return c.textOf ? c.madeText(row0) : c.texts[static_cast<std::size_t>(row0)];
    return displayText(row0, column0);
}

QString TableModel::displayText(int row0, int column0) const {
    const TableColumn& c = column(column0);
    const auto r = static_cast<std::size_t>(row0);
    switch (c.dataType) {
    case VAL_INTEGER:
        return QString::number(c.ints[r]);
    case VAL_DOUBLE:
        // Fixed notation with the column's decimals: 2.26 with one decimal shows as 2.3, while the
        // stored value keeps its digits.
        return QString::number(c.doubles[r], 'f', c.decimals);
    default:
        return c.textOf ? c.madeText(row0) : c.texts[r];
    }
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns())
        return {};
    const TableColumn& c = column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole:
        // The editor gets the shortest text that reads back as the same double, not the rounded
        // display. A cell showing 0.13 for 0.126 opens as 0.126, so committing it untouched
        // changes nothing.
        if (c.dataType == VAL_DOUBLE)
            return QString::number(c.doubles[static_cast<std::size_t>(index.row())], 'g',
                                   QLocale::FloatingPointShortest);
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.dataType == VAL_STRING ? (Qt::AlignLeft | Qt::AlignVCenter)
                                                            : (Qt::AlignRight | Qt::AlignVCenter));
    default:
        return {};
    }
}

// False means that nothing was stored, and the delegate's setModelData then tells the user why. A
// number column parses the text, limits it to the range and converts it before comparing it with
// the old value.
bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the cell editor comes here: this is the user's own edit.
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rows_ ||
        index.column() >= columns())
        return false;
    TableColumn& c = column(index.column());
    if (c.textOf)
        return false; // made from the row, not typed
    const auto r = static_cast<std::size_t>(index.row());
    const QString typed = value.toString();
    bool changed = false;
    if (c.dataType == VAL_STRING) {
        changed = c.texts[r] != typed;
        c.texts[r] = typed;
    } else {
        double v = 0.0;
        if (!parseNumber(typed, c.dataType == VAL_INTEGER, &v))
            return false; // not a number: the cell keeps its value
        // A number outside the range is brought to the nearest limit, not refused: 12 in a range
        // of 0 to 10 becomes 10. The comparison below uses the limited value, so typing 12 over a
        // 10 does not count as a change.
        if (c.ranged)
            v = std::clamp(v, c.minValue, c.maxValue);
        if (c.dataType == VAL_INTEGER) {
            const std::int32_t i = roundToInt(v);
            changed = c.ints[r] != i;
            c.ints[r] = i;
        } else {
            changed = c.doubles[r] != v;
            c.doubles[r] = v;
        }
    }
    // The view is told even when the value is the same, and before the callback, so that whatever
    // `userEdited` does starts from a view that knows the new cell. This signal does not depend on
    // `quiet`.
    emit dataChanged(index, index);
    if (changed && userEdited)
        userEdited(index.row(), index.column());
    return true;
}

// A cell can be edited only if both the table and its column allow it; either switch alone keeps
// the editor from opening.
Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.column() >= columns())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable && column(index.column()).editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Row headings count from 1, although rows are numbered from 0 inside the model.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= columns())
        return {};
    // Works on a copy, so the stored label keeps its double underscores; a label a__b is shown as
    // ab.
    QString label = column(section).label;
    return label.replace(QLatin1String("__"), QString());
}

// Inserts `count` rows before row0; row0 equal to the row count appends. The count must be at
// least 1, as Qt is given the last new row as row0 + count - 1. Each column grows only the vector
// of its data type, by zeros or empty texts, and a column whose texts are made from the row stores
// nothing. `rows_` has to change before endInsertRows, when views ask for the new count.
void TableModel::insertRowsAt(int row0, int count) {
    beginInsertRows(QModelIndex(), row0, row0 + count - 1);
    for (TableColumn& c : columns_) {
        const auto n = static_cast<std::size_t>(count);
        switch (c.dataType) {
        case VAL_INTEGER:
            c.ints.insert(c.ints.begin() + row0, n, 0);
            break;
        case VAL_DOUBLE:
            c.doubles.insert(c.doubles.begin() + row0, n, 0.0);
            break;
        default:
            if (!c.textOf)
                c.texts.insert(c.texts.begin() + row0, n, QString());
        }
    }
    rows_ += count;
    endInsertRows();
}

void TableModel::removeRowsAt(int row0, int count) {
    beginRemoveRows(QModelIndex(), row0, row0 + count - 1);
    for (TableColumn& c : columns_) {
        // Emptying the whole table needs no look at the data type: all three vectors can be
        // cleared, whichever of them is in use.
        if (row0 == 0 && count == rows_) {
            c.ints.clear();
            c.doubles.clear();
            c.texts.clear();
            continue;
        }
        switch (c.dataType) {
        case VAL_INTEGER:
            c.ints.erase(c.ints.begin() + row0, c.ints.begin() + row0 + count);
            break;
        case VAL_DOUBLE:
            c.doubles.erase(c.doubles.begin() + row0, c.doubles.begin() + row0 + count);
            break;
        default:
            if (!c.textOf)
                c.texts.erase(c.texts.begin() + row0, c.texts.begin() + row0 + count);
        }
    }
    rows_ -= count;
    endRemoveRows();
}

// New columns start with one cell for each existing row, 0 or an empty text, which keeps the rule
// that the vector of a column's data type is as long as the table has rows.
void TableModel::insertColumnsAt(int column0, int count, int dataType) {
    beginInsertColumns(QModelIndex(), column0, column0 + count - 1);
    for (int i = 0; i < count; ++i) {
        TableColumn c;
        c.dataType = dataType;
        const auto n = static_cast<std::size_t>(rows_);
        if (dataType == VAL_INTEGER)
            c.ints.assign(n, 0);
        else if (dataType == VAL_DOUBLE)
            c.doubles.assign(n, 0.0);
        else
            c.texts.assign(n, QString());
        // Adding i puts each new column after the one before it, so the block takes the places
        // column0 to column0 + count - 1.
        columns_.insert(columns_.begin() + column0 + i, std::move(c));
    }
    endInsertColumns();
}

void TableModel::removeColumnsAt(int column0, int count) {
    beginRemoveColumns(QModelIndex(), column0, column0 + count - 1);
    columns_.erase(columns_.begin() + column0, columns_.begin() + column0 + count);
    endRemoveColumns();
}

// The program's write of one cell, converted to what the column holds: rounded for integers, the
// shortest exact text for strings. Unlike setData it applies no range and does not call
// `userEdited`.
void TableModel::setDouble(int row0, int column0, double value) {
    TableColumn& c = column(column0);
    const auto r = static_cast<std::size_t>(row0);
    if (c.dataType == VAL_DOUBLE)
        c.doubles[r] = value;
    else if (c.dataType == VAL_INTEGER)
        c.ints[r] = roundToInt(value);
    else
        c.texts[r] = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // While the table is hidden, a program filling it cell by cell pays for no signals; showEvent
    // makes up for them with one repaint of the whole view.
    if (quiet)
        return;
    const QModelIndex i = index(row0, column0);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void TableModel::setInt(int row0, int column0, std::int32_t value) {
    TableColumn& c = column(column0);
    const auto r = static_cast<std::size_t>(row0);
    if (c.dataType == VAL_INTEGER)
        c.ints[r] = value;
    else if (c.dataType == VAL_DOUBLE)
        c.doubles[r] = value;
    else
        c.texts[r] = QString::number(value);
    if (quiet)
        return;
    const QModelIndex i = index(row0, column0);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

// Writes into the text vector without looking at the data type, so the column must be a string
// column that stores its cells.
void TableModel::setText(int row0, int column0, const QString& value) {
    column(column0).texts[static_cast<std::size_t>(row0)] = value;
    if (quiet)
        return;
    const QModelIndex i = index(row0, column0);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

// Writes `count` values downwards from row0. The column must hold numbers, as anything but a
// double column is treated as integers, and the rows must exist already. One signal covers the
// whole range: row0 = 5 with three values reports rows 5 to 7.
void TableModel::setColumnDoubles(int column0, int row0, const double* values, std::size_t count) {
    TableColumn& c = column(column0);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t r = static_cast<std::size_t>(row0) + k;
        if (c.dataType == VAL_DOUBLE)
            c.doubles[r] = values[k];
        else
            c.ints[r] = roundToInt(values[k]);
    }
    if (count > 0 && !quiet)
        emit dataChanged(index(row0, column0), index(row0 + static_cast<int>(count) - 1, column0),
                         {Qt::DisplayRole});
}

// The counterpart of setColumnDoubles: here an integer column takes the values as they are, and
// any other column is treated as doubles.
void TableModel::setColumnInts(int column0, int row0, const int* values, std::size_t count) {
    TableColumn& c = column(column0);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t r = static_cast<std::size_t>(row0) + k;
        if (c.dataType == VAL_INTEGER)
            c.ints[r] = values[k];
        else
            c.doubles[r] = values[k];
    }
    if (count > 0 && !quiet)
        emit dataChanged(index(row0, column0), index(row0 + static_cast<int>(count) - 1, column0),
                         {Qt::DisplayRole});
}

void TableModel::setColumnDataType(int column0, int dataType) {
    TableColumn& c = column(column0);
    if (c.dataType == dataType)
        return;
    const auto n = static_cast<std::size_t>(rows_);
    std::vector<double> d;
    std::vector<std::int32_t> in;
    std::vector<QString> t;
    for (std::size_t r = 0; r < n; ++r) {
        const int row = static_cast<int>(r);
        if (dataType == VAL_DOUBLE)
            d.push_back(number(row, column0));
        else if (dataType == VAL_INTEGER)
            in.push_back(roundToInt(number(row, column0)));
        else
            t.push_back(displayText(row, column0));
    }
    // Only one of the three new vectors was filled; moving in the other two, which are empty, also
    // drops the cells of the old type.
    c.doubles = std::move(d);
    c.ints = std::move(in);
    c.texts = std::move(t);
    c.textOf = nullptr; // the cells made last are now stored
    c.dataType = dataType;
    changedColumn(column0);
}

void TableModel::setColumnLabel(int column0, const QString& label) {
    column(column0).label = label;
    changedHeader(column0, column0);
}

void TableModel::changedColumn(int column0) {
    // An empty table has no last row to form an index from, so there is nothing to report.
    if (rows_ > 0 && !quiet)
        emit dataChanged(index(0, column0), index(rows_ - 1, column0));
}

void TableModel::changedHeader(int first0, int last0) {
    emit headerDataChanged(Qt::Horizontal, first0, last0);
}

// Applies a sort to the rows from row0 on, in columns column0 to column1 inclusive. order[i]
// counts from row0 and names the row whose cells go to place i; it must be a permutation of 0 to
// order.size() - 1.
void TableModel::permuteRows(int row0, const std::vector<std::uint32_t>& order, int column0,
                             int column1) {
    // This signal must come before the persistent indexes are read: views use it to save their
    // state as such indexes, and those have to be in the list too.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (the current cell, an open editor) follow their rows.
    const QModelIndexList before = persistentIndexList();
    // The inverse of `order`, from old place to new: order {2, 0, 1} gives {1, 2, 0}, so the row
    // that stood first is now second.
    std::vector<std::uint32_t> whereNow(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        whereNow[order[i]] = static_cast<std::uint32_t>(i);
    // Several columns at once: the moves are reads all over a column, and
    // several columns' reads overlap their waits for memory. Number columns
    // go through one buffer per thread, made here, so that no thread keeps
    // memory of its own once the sort is over.
    const int columnCount = column1 - column0 + 1;
    // A column is moved by one thread from start to end, so more threads than columns would have
    // nothing to do.
    const unsigned parts =
        std::min<unsigned>(threadsFor(order.size()), static_cast<unsigned>(columnCount));
    std::vector<std::unique_ptr<unsigned char[]>> buffers(parts);
    for (auto& buffer : buffers)
        buffer = std::make_unique_for_overwrite<unsigned char[]>(order.size() * sizeof(double));
    // The threads need no lock, as each works on columns and a buffer that no other touches.
    // inParallel returns after all have ended, so the signals below are sent from the calling
    // thread with every cell in place.
    inParallel(static_cast<std::size_t>(columnCount), parts,
               [&](std::size_t part, std::size_t begin, std::size_t end) {
                   for (std::size_t k = begin; k < end; ++k) {
                       TableColumn& c = column(column0 + static_cast<int>(k));
                       // All three vectors are offered without asking for the data type; an empty
                       // one returns at once.
                       permuteThrough(c.doubles, row0, order, buffers[part].get());
                       permuteThrough(c.ints, row0, order, buffers[part].get());
                       permuteSegment(c.texts, row0, order);
                   }
               });
    // A row moves as a whole only if every column took part. When some columns stayed behind, an
    // index keeps its place instead of following half a row, as do indexes above or below the
    // sorted block.
    const bool wholeRows = column0 == 0 && column1 == columns() - 1;
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        int row = i.row();
        if (wholeRows && row >= row0 && row < row0 + static_cast<int>(order.size()))
            row = row0 + static_cast<int>(whereNow[static_cast<std::size_t>(row - row0)]);
        after.push_back(index(row, i.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Draws the usual heading and, on a column with `sortMark`, the sort mark over it. The painter is
// saved and restored around the base class so that nothing it sets carries over into the mark.
void TableHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const auto* m = qobject_cast<const TableModel*>(model());
    if (!m || logicalIndex < 0 || logicalIndex >= m->columns() || !m->column(logicalIndex).sortMark)
        return;
    // The mark: a bar along the label's lower edge and a triangle pointing the
    // way the table was last sorted, so it shows even on narrow columns.
    painter->save();
    const QColor mark(0, 90, 200);
    painter->fillRect(QRect(rect.left() + 1, rect.bottom() - 2, rect.width() - 2, 3), mark);
    // The triangle's size is a third of the column's width, held between 3 and 7 pixels: a width
    // of 12 gives 4, one of 60 gives 7.
    const int s = std::min(7, std::max(3, rect.width() / 3));
    const int cx = rect.right() - s / 2 - 3;
    const int cy = rect.top() + 4 + s / 2;
    QPainterPath p;
    // Y grows downwards on the screen, so the tip at cy + s / 2 points down for a descending sort
    // and the one at cy - s / 2 points up for an ascending one.
    if (m->lastSortDescending) {
        p.moveTo(cx - s / 2.0, cy - s / 4.0);
        p.lineTo(cx + s / 2.0, cy - s / 4.0);
        p.lineTo(cx, cy + s / 2.0);
    } else {
        p.moveTo(cx - s / 2.0, cy + s / 4.0);
        p.lineTo(cx + s / 2.0, cy + s / 4.0);
        p.lineTo(cx, cy - s / 2.0);
    }
    p.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(p, mark);
    painter->restore();
}

// The editor is a child of the widget that the view passes in, its viewport; commitEditor relies
// on this to recognise its own editors. `editorCreated` gets each new line edit before it is
// filled.
QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex&) const {
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (editorCreated)
        editorCreated(edit);
    return edit;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit || model->setData(index, edit->text(), Qt::EditRole))
        return;
    // Not a number: the cell keeps its value, and the user hears and sees why
    // (once the editor has closed, whose focus change would hide the hint).
    QApplication::beep();
    // The position and the text are worked out now, because the editor may be gone by the time the
    // timer runs.
    const QPoint at = editor->mapToGlobal(QPoint(0, editor->height()));
    const QString why = QStringLiteral("Not a number: the cell keeps %1.")
                            .arg(index.data(Qt::DisplayRole).toString());
    QWidget* cells = editor->parentWidget();
    // With `cells` as the timer's context, the hint is dropped if the viewport is destroyed first,
    // so the captured pointer is not used after that.
    QTimer::singleShot(0, cells,
                       [at, why, cells] { QToolTip::showText(at, why, cells, QRect(), 3000); });
}

// Ends an edit from outside as if the user had confirmed it. Anything but an open editor of this
// table is ignored. The commit has to come before closing, which gives up the editor and its text;
// NoHint keeps another cell from opening for editing.
void TableControl::commitEditor(QWidget* editor) {
    if (state() != EditingState || !editor || editor->parentWidget() != viewport())
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

TableControl::TableControl(QWidget* parent)
    : QTableView(parent), model_(new TableModel(this)),
      header_(new TableHeader(Qt::Horizontal, this)), delegate_(new CellDelegate(this)) {
    setHorizontalHeader(header_);
    setModel(model_);
    setItemDelegate(delegate_);
    header_->setSectionsClickable(false);
    header_->setHighlightSections(false);
    header_->setDefaultAlignment(Qt::AlignCenter);
    header_->setTextElideMode(Qt::ElideNone);
    header_->setMinimumSectionSize(8);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Sideways the table scrolls by whole columns, so the leftmost column in
    // view is never a sliver of digits that reads as another number.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // The selection model exists only once setModel has run, so this connection must follow it.
    // The signal also comes when the program moves the current cell, which is why the flag is
    // asked; a move within the same row does not send it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (userMoving_ && current.isValid() && activeRowChosen)
                    activeRowChosen(current.row());
            });
}

// The current cell moves inside this handler and keyPressEvent when the
// user clicks or presses a key; only then is activeRowChosen told.
void TableControl::mousePressEvent(QMouseEvent* event) {
    userMoving_ = true;
    QTableView::mousePressEvent(event);
    userMoving_ = false;
}

// The selection behavior itself is the record of this choice: rowSelection reads it back, so both
// settings must be changed together here.
void TableControl::setRowSelection(bool rows) {
    setSelectionMode(rows ? QAbstractItemView::ExtendedSelection
                          : QAbstractItemView::SingleSelection);
    setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

bool TableControl::rowSelection() const {
    return selectionBehavior() == QAbstractItemView::SelectRows;
}

// The selected rows in ascending order, each once. Ranges can come in any order and share rows, so
// rows are marked first and collected afterwards: ranges 5 to 6 and 2 to 2 give 2, 5, 6.
std::vector<int> TableControl::selectedRows() const {
    std::vector<int> rows;
    const QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return rows;
    const int count = model_->rows();
    std::vector<char> marked(static_cast<std::size_t>(count), 0);
    for (const QItemSelectionRange& range : selection->selection())
        for (int row = range.top(); row <= range.bottom() && row < count; ++row)
            marked[static_cast<std::size_t>(row)] = 1;
    for (int row = 0; row < count; ++row)
        if (marked[static_cast<std::size_t>(row)])
            rows.push_back(row);
    return rows;
}

// Builds the menu from `menuEntries` and opens it; false means there are no entries and no menu
// was shown. The choice is reported later through `menuChosen`, as the entry's number counted from
// 1.
bool TableControl::openContextMenu(const QContextMenuEvent& event) {
    if (menuEntries.empty())
        return false;
    QItemSelectionModel* selection = selectionModel();
    if (event.reason() == QContextMenuEvent::Mouse && rowSelection() && selection) {
        // A right click on a row that is not picked picks that row, as in
        // every list of its kind; one on a picked row keeps the choice.
        const int row = rowAt(viewport()->mapFromGlobal(event.globalPos()).y());
        // Below the last row rowAt gives -1, and the selection stays as it is.
        if (row >= 0 && !selection->isRowSelected(row, QModelIndex())) {
            const QModelIndex current = currentIndex();
            const int column = current.isValid() ? current.column() : 0;
            selection->setCurrentIndex(model_->index(row, column),
                                       QItemSelectionModel::ClearAndSelect |
                                           QItemSelectionModel::Rows);
        }
    }
    // Asked only after the right click may have picked a row, so that entries needing a selected
    // row are enabled for it.
    const bool anyRow = !selectedRows().empty();
    // popup returns while the menu is still open, so the menu cannot be a local object; it deletes
    // itself when it closes.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TableControl> guard(this);
    for (std::size_t i = 0; i < menuEntries.size(); ++i) {
        const MenuEntry& entry = menuEntries[i];
        QAction* action = menu->addAction(mnemonicText(entry.label));
        if (entry.copyKeys)
            action->setShortcut(QKeySequence::Copy);
        action->setEnabled(anyRow || !entry.needsSelectedRow);
        const int number = static_cast<int>(i) + 1;
        connect(action, &QAction::triggered, this, [guard, number] {
            if (guard && guard->menuChosen)
                guard->menuChosen(number);
        });
    }
    // From the menu key, the menu opens at the active cell.
    const QModelIndex current = currentIndex();
    const bool keyboard = event.reason() == QContextMenuEvent::Keyboard && current.isValid();
    menu->popup(keyboard ? viewport()->mapToGlobal(visualRect(current).bottomLeft())
                         : event.globalPos());
    return true;
}

// Chooses the first entry that answers the copy keys. True means the key is used up, even if the
// entry needs a selected row and there is none; in that case nothing is chosen.
bool TableControl::chooseByKeys(const QKeyEvent& event) {
    for (std::size_t i = 0; i < menuEntries.size(); ++i) {
        const MenuEntry& entry = menuEntries[i];
        if (!entry.copyKeys || !event.matches(QKeySequence::Copy))
            continue;
        if (menuChosen && (!entry.needsSelectedRow || !selectedRows().empty()))
            menuChosen(static_cast<int>(i) + 1);
        return true;
    }
    return false;
}

// Cells written while the table was hidden sent no signal, so the whole viewport is repainted
// rather than single cells.
void TableControl::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    model_->quiet = false;
    viewport()->update();
}

void TableControl::keyPressEvent(QKeyEvent* event) {
    // The current cell moves inside, when it moves: the user's doing.
    struct Moving {
        // Clearing the flag in the destructor covers every return below; left set, it would make
        // later moves by the program look like the user's.
        bool& flag;
        explicit Moving(bool& f) : flag(f) { flag = true; }
        ~Moving() { flag = false; }
    } moving(userMoving_);
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (!tab) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Qt reports Shift+Tab as Backtab on many platforms, but Tab with the shift modifier is taken
    // as backward too.
    const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl+Tab leaves the table from any cell. The scroll area's version is called by name
        // because the item view's own would turn the request back into a Tab key for this handler.
        QAbstractScrollArea::focusNextPrevChild(forward);
        event->accept();
        return;
    }
    const QModelIndex current = currentIndex();
    const int rows = model_->rows();
    const int columns = model_->columns();
    // The cell where Tab may leave the table: with 3 rows and 2 columns, row 2, column 1 going
    // forward and row 0, column 0 going back. An empty table is at its end both ways, and going
    // back without a current cell counts as the end as well.
    const bool atEnd =
        rows == 0 || columns == 0 ||
        (forward ? current.row() == rows - 1 && current.column() == columns - 1
                 : !current.isValid() || (current.row() == 0 && current.column() == 0));
    if (atEnd) {
        // Not taken: the focus moves on to the next control.
        event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
}

// The correction follows the base class, which sets the header's offset as it scrolls and would
// undo an earlier one.
void TableControl::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    wholeColumnsAtTheEnd();
}

// A new size or new column widths change how much fits, so the right end is corrected again here.
void TableControl::updateGeometries() {
    QTableView::updateGeometries();
    wholeColumnsAtTheEnd();
}

// Scrolled fully right, the view would line up the last column with its right edge and cut the
// leftmost one. This moves the offset on to the first column starting at or after the surplus.
// Five columns of 100 pixels in a width of 250 leave a surplus of 250, so the offset becomes 300:
// two whole columns and 50 blank pixels.
void TableControl::wholeColumnsAtTheEnd() {
    const QScrollBar* bar = horizontalScrollBar();
    // A maximum of 0 means there is nowhere to scroll, and before the end the scrolling by whole
    // columns already starts at a column's edge.
    if (bar->maximum() == 0 || bar->value() != bar->maximum())
        return;
    QHeaderView* h = horizontalHeader();
    const int surplus = h->length() - viewport()->width(); // pixels that do not fit
    if (surplus <= 0)
        return;
    // If the last column alone is wider than the viewport, no column starts late enough; the loop
    // then ends without a change and the view stays at its right end.
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (h->isSectionHidden(logical) || h->sectionPosition(logical) < surplus)
            continue;
        // Setting the offset only when it differs avoids a needless repaint each time the view
        // scrolls or is laid out again.
        if (h->offset() != h->sectionPosition(logical)) {
            h->setOffset(h->sectionPosition(logical));
            viewport()->update();
        }
        return;
    }
}

// From here to the next showEvent the program's cell writes send no signals. Changes of structure,
// such as inserted rows or a sort, still do, because the view must not lose count of its rows and
// columns.
void TableControl::hideEvent(QHideEvent* event) {
    QTableView::hideEvent(event);
    model_->quiet = true;
}

} // namespace toolkit

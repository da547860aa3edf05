// Tables and text boxes: the program's operations on their cells and lines,
// the rows the user picked, a table's context menu, and the clipboard.
#include "ui/toolkit/runtime/conversions.h"
#include "ui/toolkit/runtime/registry.h"
#include "ui/toolkit/widgets/sort_order.h"
#include "ui/toolkit/widgets/table_control.h"
#include "ui/toolkit/widgets/text_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStyle>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

using namespace toolkit;

namespace {

// Runs body(table, model) on the table control, or returns why there is
// none: UIE_BAD_PANEL_HANDLE, UIE_BAD_CONTROL_ID or UIE_BAD_CONTROL_TYPE.
template <typename Body> int onTable(int panel, int control, Body&& body) {
    return onControl(panel, control, [&](Control& c) -> int {
        // A control of another kind has a null table pointer, so the wrong kind is told apart from
        // a missing control. The body gets references it need not test, and what it returns
        // becomes the result of the whole call.
        return c.table ? body(*c.table, *c.table->tableModel()) : UIE_BAD_CONTROL_TYPE;
    });
}

// As onTable, for a text box: body(textBox).
template <typename Body> int onTextBox(int panel, int control, Body&& body) {
    return onControl(panel, control, [&](Control& c) -> int {
        // The same null-pointer test as for tables. The bodies run before the call returns, so
        // they may capture the caller's arguments by reference.
        return c.textBox ? body(*c.textBox) : UIE_BAD_CONTROL_TYPE;
    });
}

// Cells are 1-based, with x the column and y the row. A table with no rows or no columns has no
// valid cell, since nothing is both at least 1 and at most 0.
bool cellOk(const TableModel* m, Point cell) {
    return cell.x >= 1 && cell.x <= m->columns() && cell.y >= 1 && cell.y <= m->rows();
}

// A cell range resolved to 0-based first/last row and column; rows may be
// empty (lastRow = firstRow - 1) when the table has no rows.
struct Range {
    // Both ends are inclusive, so a row count is lastRow - firstRow + 1, which comes to 0 for the
    // empty case.
    int firstRow, lastRow, firstColumn, lastColumn;
};

// Turns a 1-based rectangle into a Range, leaving *out untouched on failure. In a table of 10 rows
// and 4 columns, top 2, left 1, height 3 and width VAL_TO_EDGE give rows 1 to 3 and columns 0 to
// 3.
bool resolve(const TableModel* m, Rect r, Range* out) {
    if (r.top < 1 || r.left < 1 || r.left > m->columns())
        return false;
    if (r.height < VAL_TO_EDGE || r.width < VAL_TO_EDGE || r.height == 0 || r.width == 0)
        return false;
    const int lastColumn = r.width == VAL_TO_EDGE ? m->columns() : r.left + r.width - 1;
    if (lastColumn > m->columns())
        return false;
    int lastRow = 0;
    // Only a height of VAL_TO_EDGE can describe an empty table: with no rows and top 1, the
    // 1-based last row is 0, which becomes firstRow 0 and lastRow -1. Any other top must name an
    // existing row.
    if (r.height == VAL_TO_EDGE) {
        if (m->rows() == 0 && r.top == 1)
            lastRow = 0;
        else if (r.top > m->rows())
            return false;
        else
            lastRow = m->rows();
    } else {
        // An explicit height must fit entirely and is not cut down: top 3 with height 2 ends at
        // row 4 and fails in a table of 3 rows. On an empty table it fails for every top.
        lastRow = r.top + r.height - 1;
        if (r.top > m->rows() || lastRow > m->rows())
            return false;
    }
    *out = {r.top - 1, lastRow - 1, r.left - 1, lastColumn - 1};
    return true;
}

// How many of n rows (or columns) "count from index" deletes, count -1
// meaning up to the last; UIE_INDEX_OUT_OF_RANGE when they are not all there.
int deletedCount(int index, int count, int n) {
    // With n 0 no index passes, which is why a caller that wants to accept an empty table has to
    // handle it beforehand.
    if (index < 1 || index > n)
        return UIE_INDEX_OUT_OF_RANGE;
    // For index 3 of 5 rows, -1 becomes 3: rows 3, 4 and 5.
    if (count == -1)
        count = n - index + 1;
    // Compared with the number left, not by adding index and count, so a huge count cannot
    // overflow. A count of 0 passes and is returned as 0, which the callers take as nothing to
    // remove.
    if (count < 0 || count > n - index + 1)
        return UIE_INDEX_OUT_OF_RANGE;
    return count;
}

// Integer and double columns both count as numeric. column0 is 0-based and must already be known
// to exist.
bool numericColumn(const TableModel* m, int column0) {
    return m->column(column0).dataType != VAL_STRING;
}

// The table's cell, checked to exist and to be of the kind asked for
// (numeric or text): 0, or why it cannot be used.
int checkCell(const TableModel& m, Point cell, bool numeric) {
    // Existence comes first because the kind is looked up by the cell's column, which must be
    // valid by then. The error codes are negative, so callers test for r < 0.
    if (!cellOk(&m, cell))
        return UIE_INDEX_OUT_OF_RANGE;
    if (numericColumn(&m, cell.x - 1) != numeric)
        return UIE_BAD_CONTROL_TYPE;
    return 0;
}

// The integer flag follows the type of the caller's value, not that of the column. An int travels
// through the double parameter without loss, because a double holds every 32-bit integer exactly,
// so the cast back gives the same number.
int setCellNumber(int panel, int control, Point cell, double value, bool integer) {
    return onTable(panel, control, [&](TableControl&, TableModel& m) -> int {
        if (const int r = checkCell(m, cell, true); r < 0)
            return r;
        if (integer)
            m.setInt(cell.y - 1, cell.x - 1, static_cast<std::int32_t>(value));
        else
            m.setDouble(cell.y - 1, cell.x - 1, value);
        return 0;
    });
}

// Reads integer and double columns alike as a double. *value is written only when all checks have
// passed.
int getCellNumber(int panel, int control, Point cell, double* value) {
    return onTable(panel, control, [&](TableControl&, TableModel& m) -> int {
        if (!value)
            return UIE_BAD_ATTRIBUTE_VALUE;
        if (const int r = checkCell(m, cell, true); r < 0)
            return r;
        *value = m.number(cell.y - 1, cell.x - 1);
        return 0;
    });
}

// value must not be null, as it is not tested here; both callers pass the address of a local
// string.
int getCellText(int panel, int control, Point cell, QString* value) {
    return onTable(panel, control, [&](TableControl&, TableModel& m) -> int {
        if (const int r = checkCell(m, cell, false); r < 0)
            return r;
        *value = m.text(cell.y - 1, cell.x - 1);
        return 0;
    });
}

// Sets one attribute of a column the caller has already found to exist. c refers to the model's
// own record, so an assignment takes effect at once, and the view or the model has to be told
// separately where it matters.
int setColumnAttribute(TableControl* t, int column0, int attribute, int value) {
    TableModel* m = t->tableModel();
    TableColumn& c = m->column(column0);
    switch (attribute) {
    case ATTR_COLUMN_WIDTH:
        if (value < 0)
            return UIE_BAD_ATTRIBUTE_VALUE;
        // The width is kept in two places: the column's record, from which InsertTableColumns sets
        // up the view, and the view itself, which the getter reads. Both must be set together.
        c.width = value;
        t->setColumnWidth(column0, value);
        return 0;
    case ATTR_DATA_TYPE:
        if (value != VAL_INTEGER && value != VAL_DOUBLE && value != VAL_STRING)
            return UIE_BAD_ATTRIBUTE_VALUE;
        m->setColumnDataType(column0, value);
        return 0;
    // Accepts 0 to 15 decimals. The field is written directly, not through a model method, so
    // changedColumn has to follow it.
    case ATTR_PRECISION:
        if (value < 0 || value > 15)
            return UIE_BAD_ATTRIBUTE_VALUE;
        c.decimals = value;
        m->changedColumn(column0);
        return 0;
    // Any non-zero value turns the mark on, and it reads back as 1. The header is a widget of its
    // own, so its viewport is asked to repaint.
    case ATTR_SORT_MARK:
        c.sortMark = value != 0;
        m->changedHeader(column0, column0);
        t->horizontalHeader()->viewport()->update();
        return 0;
    // Both attributes share the one editable flag, so setting either changes what the other reads
    // back.
    case ATTR_CELL_MODE:
    case ATTR_CTRL_MODE:
        if (value != VAL_HOT && value != VAL_INDICATOR)
            return UIE_BAD_ATTRIBUTE_VALUE;
        c.editable = value == VAL_HOT;
        return 0;
    // Any value is accepted and ignored; the getter answers 1 whatever was set.
    case ATTR_USE_LABEL_TEXT:
        // Columns always show their label text.
        return 0;
    case ATTR_VISIBLE:
        t->setColumnHidden(column0, value == 0);
        return 0;
    case ATTR_MIN_VALUE:
    case ATTR_MAX_VALUE:
        // Limits apply to numbers, so a text column refuses them before anything is stored.
        if (c.dataType == VAL_STRING)
            return UIE_BAD_ATTRIBUTE;
        // The first limit set opens both ends to the full int range, so a column given only a
        // minimum of 5 has a maximum of INT_MAX. These are also the values the getter reports for
        // a column without limits.
        if (!c.ranged) {
            c.ranged = true;
            c.minValue = INT_MIN;
            c.maxValue = INT_MAX;
        }
        (attribute == ATTR_MIN_VALUE ? c.minValue : c.maxValue) = value;
        if (c.minValue > c.maxValue)
            return UIE_BAD_ATTRIBUTE_VALUE;
        return 0;
    default:
        return UIE_BAD_ATTRIBUTE;
    }
}

// Expects an existing 0-based column and a non-null value; GetTableColumnAttribute checks both.
// Widths and visibility come from the view, the rest from the column's record.
int getColumnAttribute(TableControl* t, int column0, int attribute, int* value) {
    const TableColumn& c = t->tableModel()->column(column0);
    switch (attribute) {
    case ATTR_COLUMN_WIDTH:
        *value = t->columnWidth(column0);
        return 0;
    case ATTR_COLUMN_ACTUAL_WIDTH:
        *value = t->isColumnHidden(column0) ? 0 : t->horizontalHeader()->sectionSize(column0);
        return 0;
    case ATTR_DATA_TYPE:
        *value = c.dataType;
        return 0;
    case ATTR_PRECISION:
        *value = c.decimals;
        return 0;
    case ATTR_SORT_MARK:
        *value = c.sortMark ? 1 : 0;
        return 0;
    case ATTR_CELL_MODE:
    case ATTR_CTRL_MODE:
        *value = c.editable ? VAL_HOT : VAL_INDICATOR;
        return 0;
    case ATTR_USE_LABEL_TEXT:
        *value = 1;
        return 0;
    case ATTR_VISIBLE:
        *value = t->isColumnHidden(column0) ? 0 : 1;
        return 0;
    // *value is filled in for a text column too, though the call then returns UIE_BAD_ATTRIBUTE.
    // The same holds for the maximum.
    case ATTR_MIN_VALUE:
        *value = c.ranged ? static_cast<int>(c.minValue) : INT_MIN;
        return c.dataType == VAL_STRING ? UIE_BAD_ATTRIBUTE : 0;
    case ATTR_MAX_VALUE:
        *value = c.ranged ? static_cast<int>(c.maxValue) : INT_MAX;
        return c.dataType == VAL_STRING ? UIE_BAD_ATTRIBUTE : 0;
    default:
        return UIE_BAD_ATTRIBUTE;
    }
}

} // namespace

Point MakePoint(int x, int y) {
    return Point{x, y};
}

Rect MakeRect(int top, int left, int height, int width) {
    return Rect{top, left, height, width};
}

// The left and top edges belong to the rectangle, the right and bottom ones do not. Left 1 with
// width 3 covers x 1 to 3, and a rectangle of zero width or height contains no point.
int RectContainsPoint(Rect rect, Point point) {
    return point.x >= rect.left && point.x < rect.left + rect.width && point.y >= rect.top &&
                   point.y < rect.top + rect.height
               ? 1
               : 0;
}

// ---------------------------------------------------------------------------
// Rows and columns

int InsertTableRows(int panel, int control, int index, int count, int) {
    return onTable(panel, control, [&](TableControl&, TableModel& m) -> int {
        // Written as a subtraction so that the test itself cannot overflow; it keeps the new
        // number of rows within an int.
        if (count < 0 || count > INT_MAX - m.rows())
            return UIE_BAD_ATTRIBUTE_VALUE;
        // One past the last row is allowed and appends, just as -1 does: with 5 rows, index 6
        // inserts at 0-based row 5.
        if (index != -1 && (index < 1 || index > m.rows() + 1))
            return UIE_INDEX_OUT_OF_RANGE;
        // A count of 0 changes nothing, but the index has been checked all the same.
        if (count > 0)
            m.insertRowsAt(index == -1 ? m.rows() : index - 1, count);
        return 0;
    });
}

int DeleteTableRows(int panel, int control, int index, int count) {
    return onTable(panel, control, [&](TableControl&, TableModel& m) -> int {
        // deletedCount refuses index 1 when there are no rows, so clearing a table that is already
        // empty is accepted here first.
        if (count == -1 && index == 1 && m.rows() == 0)
            return 0; // "all rows" of an empty table
        const int deleted = deletedCount(index, count, m.rows());
        if (deleted > 0)
            m.removeRowsAt(index - 1, deleted);
        // Turns the number of deleted rows into the call's result: 3 becomes 0, while a negative
        // error code passes through.
        return std::min(deleted, 0);
    });
}

int InsertTableColumns(int panel, int control, int index, int count, int cellType) {
    return onTable(panel, control, [&](TableControl& t, TableModel& m) -> int {
        if (count < 0)
            return UIE_BAD_ATTRIBUTE_VALUE;
        if (index != -1 && (index < 1 || index > m.columns() + 1))
            return UIE_INDEX_OUT_OF_RANGE;
        // Both VAL_CELL_NUMERIC and VAL_USE_MASTER_CELL_TYPE give a double column; a program that
        // wants integers sets ATTR_DATA_TYPE afterwards.
        int dataType = VAL_DOUBLE;
        if (cellType == VAL_CELL_STRING)
            dataType = VAL_STRING;
        else if (cellType != VAL_CELL_NUMERIC && cellType != VAL_USE_MASTER_CELL_TYPE)
            return UIE_BAD_ATTRIBUTE_VALUE;
        const int at = index == -1 ? m.columns() : index - 1;
        // Placed after the other checks, so a bad index or cell type is reported even when no
        // columns are asked for.
        if (count == 0)
            return 0;
        // The columns must be in the model before their records can be read. The loop then copies
        // each new column's width to the view, which keeps widths of its own.
        m.insertColumnsAt(at, count, dataType);
        for (int i = at; i < at + count; ++i)
            t.setColumnWidth(i, m.column(i).width);
        return 0;
    });
}

int DeleteTableColumns(int panel, int control, int index, int count) {
    return onTable(panel, control, [&](TableControl&, TableModel& m) -> int {
        // There is no exception for an empty table here: deleting "all columns" from a table
        // without columns returns UIE_INDEX_OUT_OF_RANGE.
        const int deleted = deletedCount(index, count, m.columns());
        if (deleted > 0)
            m.removeColumnsAt(index - 1, deleted);
        return std::min(deleted, 0);
    });
}

int GetNumTableRows(int panel, int control, int* rows) {
    // The table is looked up before the pointer is tested, so a bad handle is reported ahead of a
    // null rows.
    return onTable(panel, control, [&](TableControl&, TableModel& m) -> int {
        if (!rows)
            return UIE_BAD_ATTRIBUTE_VALUE;
        *rows = m.rows();
        return 0;
    });
}

int GetNumTableColumns(int panel, int control, int* columns) {
    return onTable(panel, control, [&](TableControl&, TableModel& m) -> int {
        if (!columns)
            return UIE_BAD_ATTRIBUTE_VALUE;
        *columns = m.columns();
        return 0;
    });
}

// ---------------------------------------------------------------------------
// Cells

int SetTableCellVal(int panel, int control, Point cell, int value) {
    return setCellNumber(panel, control, cell, value, true);
}

int SetTableCellVal(int panel, int control, Point cell, double value) {
    return setCellNumber(panel, control, cell, value, false);
}

int SetTableCellVal(int panel, int control, Point cell, const char* value) {
    return onTable(panel, control, [&](TableControl&, TableModel& m) -> int {
        // Numbers are not turned into text: writing text to a numeric column is refused. A null
        // value, on the other hand, is stored as empty text.
        if (const int r = checkCell(m, cell, false); r < 0)
            return r;
        if (m.column(cell.x - 1).textOf)
            return UIE_BAD_CONTROL_TYPE; // its text is made from the row
        m.setText(cell.y - 1, cell.x - 1, QString::fromUtf8(value ? value : ""));
        return 0;
    });
}

int SetTableCellVal(int panel, int control, Point cell, const std::string& value) {
    // Passed on as a C string, so the text ends at its first zero character.
    return SetTableCellVal(panel, control, cell, value.c_str());
}

int GetTableCellVal(int panel, int control, Point cell, int* value) {
    // Read as a double first, so both overloads share the same checks. A failed read leaves *value
    // alone, and a bad cell is reported before a null pointer.
    double d = 0.0;
    const int r = getCellNumber(panel, control, cell, &d);
    if (r < 0)
        return r;
    if (!value)
        return UIE_BAD_ATTRIBUTE_VALUE;
    *value = roundToInt(d);
    return 0;
}

int GetTableCellVal(int panel, int control, Point cell, double* value) {
    return getCellNumber(panel, control, cell, value);
}

int GetTableCellVal(int panel, int control, Point cell, char* value, std::size_t size) {
    QString text;
    const int r = getCellText(panel, control, cell, &text);
    // On failure the buffer is left holding an empty string, so a caller that ignores the result
    // does not go on to show old contents.
    if (r < 0) {
        if (value && size > 0)
            value[0] = '\0';
        return r;
    }
    return copyText(text, value, size);
}

int GetTableCellVal(int panel, int control, Point cell, std::string* value) {
    // Tested before the table is looked up, because the result goes through a local string that
    // hides the null pointer from getCellText.
    if (!value)
        return UIE_BAD_ATTRIBUTE_VALUE;
    QString text;
    const int r = getCellText(panel, control, cell, &text);
    if (r == 0)
        *value = text.toStdString();
    return r;
}

namespace {

// Why rows firstRow .. firstRow + count - 1 of a numeric column cannot be
// written or read in bulk; 0 when they can (also for count 0).
int columnValuesProblem(const TableModel& m, int column, int firstRow, const void* values,
                        std::size_t count) {
    // The column is checked even when count is 0; the first row, the pointer and the column's kind
    // are not.
    if (column < 1 || column > m.columns())
        return UIE_INDEX_OUT_OF_RANGE;
    if (count == 0)
        return 0;
    if (!values)
        return UIE_BAD_ATTRIBUTE_VALUE;
    // firstRow is tested first, so firstRow - 1 cannot be negative when it is made unsigned. First
    // row 3 with 4 values needs 2 + 4 = 6 rows.
    if (firstRow < 1 ||
        static_cast<std::size_t>(firstRow - 1) + count > static_cast<std::size_t>(m.rows()))
        return UIE_INDEX_OUT_OF_RANGE;
    if (!numericColumn(&m, column - 1))
        return UIE_BAD_CONTROL_TYPE;
    return 0;
}

template <typename T>
int setColumnValues(int panel, int control, int column, int firstRow, const T* values,
                    std::size_t count) {
    return onTable(panel, control, [&](TableControl&, TableModel& m) -> int {
        // All checks are made before the model is touched, so a refused call writes none of the
        // values.
        if (const int problem = columnValuesProblem(m, column, firstRow, values, count))
            return problem;
        if (count == 0)
            return 0;
        // Chosen at compile time: each instantiation contains only the call that matches its
        // pointer type, since the other would not compile.
        if constexpr (std::is_same_v<T, double>)
            m.setColumnDoubles(column - 1, firstRow - 1, values, count);
        else
            m.setColumnInts(column - 1, firstRow - 1, values, count);
        return 0;
    });
}

} // namespace

int SetTableColumnValues(int panel, int control, int column, int firstRow, const double* values,
                         std::size_t count) {
    return setColumnValues(panel, control, column, firstRow, values, count);
}

int SetTableColumnValues(int panel, int control, int column, int firstRow, const int* values,
                         std::size_t count) {
    return setColumnValues(panel, control, column, firstRow, values, count);
}

namespace {

template <typename T>
int getColumnValues(int panel, int control, int column, int firstRow, T* values,
                    std::size_t count) {
    return onTable(panel, control, [&](TableControl&, TableModel& m) -> int {
        if (const int problem = columnValuesProblem(m, column, firstRow, values, count))
            return problem;
        // The cast of i to int loses nothing, because the check above has bounded count by the
        // number of rows. With count 0 the loop does not run, so null values are then harmless.
        for (std::size_t i = 0; i < count; ++i) {
            const double number = m.number(firstRow - 1 + static_cast<int>(i), column - 1);
            if constexpr (std::is_same_v<T, double>)
                values[i] = number;
            else
                values[i] = roundToInt(number);
        }
        return 0;
    });
}

} // namespace

int GetTableColumnValues(int panel, int control, int column, int firstRow, double* values,
                         std::size_t count) {
    return getColumnValues(panel, control, column, firstRow, values, count);
}

int GetTableColumnValues(int panel, int control, int column, int firstRow, int* values,
                         std::size_t count) {
    return getColumnValues(panel, control, column, firstRow, values, count);
}

int GetTableRowValues(int panel, int control, int row, int firstColumn, int* values,
                      std::size_t count) {
    return onTable(panel, control, [&](TableControl&, TableModel& m) -> int {
        // Here a count of 0 succeeds before the row or column is looked at, unlike in the column
        // calls, which check their column first.
        if (count == 0)
            return 0;
        if (!values)
            return UIE_BAD_ATTRIBUTE_VALUE;
        if (row < 1 || row > m.rows() || firstColumn < 1 ||
            static_cast<std::size_t>(firstColumn - 1) + count >
                static_cast<std::size_t>(m.columns()))
            return UIE_INDEX_OUT_OF_RANGE;
        // All columns are checked before the first value is written, so a text column among them
        // leaves the caller's array unchanged.
        for (std::size_t k = 0; k < count; ++k)
            if (!numericColumn(&m, firstColumn - 1 + static_cast<int>(k)))
                return UIE_BAD_CONTROL_TYPE;
        for (std::size_t k = 0; k < count; ++k) {
            // Reads the column's storage directly. A numeric column keeps its numbers in ints or
            // in doubles depending on its data type, so the type has to be tested before either is
            // indexed; the loop above has ruled out text columns.
            const TableColumn& c = m.column(firstColumn - 1 + static_cast<int>(k));
            const auto r = static_cast<std::size_t>(row - 1);
            values[k] = c.dataType == VAL_INTEGER ? c.ints[r] : roundToInt(c.doubles[r]);
        }
        return 0;
    });
}

int GetActiveTableCell(int panel, int control, Point* cell) {
    return onTable(panel, control, [&](TableControl& t, TableModel& m) -> int {
        if (!cell)
            return UIE_BAD_ATTRIBUTE_VALUE;
        // reportedCell, when set, takes precedence over the view's own current cell. If neither
        // gives a valid cell and the table has none at all, the answer is 0, 0, which no 1-based
        // cell can be.
        QModelIndex i = t.reportedCell ? *t.reportedCell : t.currentIndex();
        if (!i.isValid() && m.rows() > 0 && m.columns() > 0)
            i = m.index(0, 0); // a table with cells always has an active cell
        *cell = i.isValid() ? Point{i.column() + 1, i.row() + 1} : Point{0, 0};
        return 0;
    });
}

int SetActiveTableCell(int panel, int control, Point cell) {
    return onTable(panel, control, [&](TableControl& t, TableModel& m) -> int {
        if (!cellOk(&m, cell))
            return UIE_INDEX_OUT_OF_RANGE;
        // The model's index takes the row first, while a Point holds the column in x, hence the
        // swapped order.
        t.setCurrentIndex(m.index(cell.y - 1, cell.x - 1));
        return 0;
    });
}

// ---------------------------------------------------------------------------
// Column attributes

int SetTableColumnAttribute(int panel, int control, int column, int attribute, int value) {
    return onTable(panel, control, [&](TableControl& t, TableModel& m) -> int {
        // -1 means all columns and stops at the first failure, with the earlier columns already
        // changed. Setting ATTR_MIN_VALUE when the third column is text changes the first two and
        // returns UIE_BAD_ATTRIBUTE.
        if (column == -1) {
            for (int c = 0; c < m.columns(); ++c)
                if (const int r = setColumnAttribute(&t, c, attribute, value); r < 0)
                    return r;
            return 0;
        }
        if (column < 1 || column > m.columns())
            return UIE_INDEX_OUT_OF_RANGE;
        return setColumnAttribute(&t, column - 1, attribute, value);
    });
}

int SetTableColumnAttribute(int panel, int control, int column, int attribute, const char* value) {
    return onTable(panel, control, [&](TableControl&, TableModel& m) -> int {
        // The label is the only text attribute, and this is tested before the column is. A null
        // value gives an empty label.
        if (attribute != ATTR_LABEL_TEXT)
            return UIE_BAD_ATTRIBUTE;
        const QString label = QString::fromUtf8(value ? value : "");
        if (column == -1) {
            for (int c = 0; c < m.columns(); ++c)
                m.setColumnLabel(c, label);
            return 0;
        }
        if (column < 1 || column > m.columns())
            return UIE_INDEX_OUT_OF_RANGE;
        m.setColumnLabel(column - 1, label);
        return 0;
    });
}

int GetTableColumnAttribute(int panel, int control, int column, int attribute, int* value) {
    return onTable(panel, control, [&](TableControl& t, TableModel& m) -> int {
        if (!value)
            return UIE_BAD_ATTRIBUTE_VALUE;
        if (column < 1 || column > m.columns())
            return UIE_INDEX_OUT_OF_RANGE;
        return getColumnAttribute(&t, column - 1, attribute, value);
    });
}

int GetTableColumnAttribute(int panel, int control, int column, int attribute, std::string* value) {
    return onTable(panel, control, [&](TableControl&, TableModel& m) -> int {
        if (!value)
            return UIE_BAD_ATTRIBUTE_VALUE;
        if (column < 1 || column > m.columns())
            return UIE_INDEX_OUT_OF_RANGE;
        if (attribute != ATTR_LABEL_TEXT)
            return UIE_BAD_ATTRIBUTE;
        *value = m.column(column - 1).label.toStdString();
        return 0;
    });
}

int GetTableColumnAttribute(int panel, int control, int column, int attribute, char* value,
                            std::size_t size) {
    // Uses the string overload for the checks and the value, then copies. On failure the buffer is
    // emptied, as with cell text.
    std::string s;
    const int r = GetTableColumnAttribute(panel, control, column, attribute, &s);
    if (r < 0) {
        if (value && size > 0)
            value[0] = '\0';
        return r;
    }
    return copyText(QString::fromStdString(s), value, size);
}

// ---------------------------------------------------------------------------
// Geometry and sorting

int GetTableCellRangeRect(int panel, int control, Rect cellRange, Rect* bounds) {
    return onTable(panel, control, [&](TableControl& t, TableModel& m) -> int {
        if (!bounds)
            return UIE_BAD_ATTRIBUTE_VALUE;
        Range r{};
        if (!resolve(&m, cellRange, &r))
            return UIE_INDEX_OUT_OF_RANGE;
        // Must come before the header positions are read below, as in the other calls here that
        // measure the table for the program.
        t.refreshGeometry();
        // Header positions are relative to the table's viewport, so its corner is mapped to the
        // panel's client widget to give bounds in panel coordinates. findPanel needs no null test,
        // since onTable has already found this panel.
        const QPoint origin = t.viewport()->mapTo(findPanel(panel)->client, QPoint(0, 0));
        const QHeaderView* h = t.horizontalHeader();
        const QHeaderView* v = t.verticalHeader();
        const int left = h->sectionViewportPosition(r.firstColumn);
        // The right edge is the start of the last column plus its width. Columns starting at 100
        // and 180, the second 50 wide, give a right edge of 230 and a width of 130. Scrolling
        // shifts the positions, so they can be negative.
        const int right = h->sectionViewportPosition(r.lastColumn) + h->sectionSize(r.lastColumn);
        int top = 0;
        int bottom = 0;
        // With no rows there is no section to ask about, so the result has height 0 at the top of
        // the viewport, while left and width still follow the columns.
        if (r.lastRow >= r.firstRow) {
            top = v->sectionViewportPosition(r.firstRow);
            bottom = v->sectionViewportPosition(r.lastRow) + v->sectionSize(r.lastRow);
        }
        *bounds = Rect{origin.y() + top, origin.x() + left, bottom - top, right - left};
        return 0;
    });
}

namespace {

// The texts column c makes for `count` rows from firstRow (0-based), one
// after the other, for sorting them.
TextKeys madeTextKeys(const TableColumn& c, int firstRow, std::size_t count) {
    // The texts of a large table are made on several threads, into
    // memory taken here: what a helper thread allocates itself its
    // allocator keeps after the thread has gone. Room is reserved
    // for twice the longest of a sample of texts; pages never
    // written cost nothing.
    const unsigned parts = threadsFor(count);
    // A TextKeys holds its texts joined together in bytes, and in ends the place where each one
    // stops. The texts "ab", "" and "cde" give bytes "abcde" and ends 2, 2, 5.
    std::vector<TextKeys> made(parts);
    std::vector<std::string> scratch(parts);
    constexpr std::size_t SAMPLE = 64;
    constexpr std::size_t SCRATCH_BYTES = 256;
    std::size_t longest = 0;
    // The samples are spread evenly: 1000 rows give a step of 15 and rows 0, 15 and so on to 945.
    // With 64 rows or fewer each row is sampled. A count of 0 skips the loop, and with it the
    // division by zero.
    for (std::size_t i = 0; i < std::min(count, SAMPLE); ++i) {
        c.textOf(firstRow + static_cast<int>(i * (count / std::min(count, SAMPLE))), scratch[0]);
        longest = std::max(longest, scratch[0].size());
    }
    // Rounded up so that no part is reserved too little: 10 texts in 4 parts reserve 3 each.
    const std::size_t perPart = (count + parts - 1) / parts;
    for (unsigned part = 0; part < parts; ++part) {
        // A longest sample of 10 bytes reserves 28 per text. This is only an estimate: a longer
        // text than the sample suggested makes the string grow as usual.
        made[part].bytes.reserve(perPart * (2 * longest + 8));
        made[part].ends.reserve(perPart);
        scratch[part].reserve(SCRATCH_BYTES);
    }
    inParallel(count, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
        // Filled as this thread's own, not in place: the parts lie
        // side by side, and writing them there would make the
        // threads fight over their cache lines.
        TextKeys mine = std::move(made[part]);
        std::string text = std::move(scratch[part]);
        // The column's text function runs here on several threads at once when there is more than
        // one part, so it must not depend on being called in row order or by one thread. The same
        // string serves all rows of a part, as textOf clears it before filling it.
        for (std::size_t i = begin; i < end; ++i) {
            c.textOf(firstRow + static_cast<int>(i), text);
            mine.bytes += text;
            // These ends count from the start of this part's own bytes; they are shifted when the
            // parts are joined.
            mine.ends.push_back(mine.bytes.size());
        }
        made[part] = std::move(mine);
    });
    TextKeys keys;
    keys.ends.reserve(count);
    // Joins the parts in order, so entry i again belongs to row firstRow + i. If the first part
    // holds 5 bytes, an end of 3 in the second becomes 8. The offset has to be taken before the
    // bytes are appended.
    for (TextKeys& part : made) {
        const std::size_t offset = keys.bytes.size();
        keys.bytes += part.bytes;
        for (std::size_t end : part.ends)
            keys.ends.push_back(offset + end);
        part = {};
    }
    return keys;
}

} // namespace

int SortTableCells(int panel, int control, Rect cellRange, int direction, int keyIndex,
                   int descending, TableCellCompareFunction compare, void* callbackData) {
    return onTable(panel, control, [&](TableControl& t, TableModel& m) -> int {
        if (direction != VAL_SORT_ROWS)
            return UIE_NOT_SUPPORTED;
        Range r{};
        if (!resolve(&m, cellRange, &r))
            return UIE_INDEX_OUT_OF_RANGE;
        // The key column need only exist in the table; it may lie outside the columns being
        // sorted.
        if (keyIndex < 1 || keyIndex > m.columns())
            return UIE_INDEX_OUT_OF_RANGE;
        const int n = r.lastRow - r.firstRow + 1;
        // Nothing to order for an empty range or a single row, so the recorded sort direction is
        // left as it was.
        if (n <= 1)
            return 0;
        const int key = keyIndex - 1;
        // Row numbers are sorted, not rows. Afterwards order[k] is the offset from firstRow of the
        // row that belongs in place k: keys 30, 10, 20 sorted ascending give 1, 2, 0.
        std::vector<std::uint32_t> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), 0u);
        const bool down = descending != 0;
        if (compare) {
            // No row moves until permuteRows, so the cells passed to the program's function keep
            // their positions throughout the sort and can be read with GetTableCellVal. The + 1
            // makes the rows 1-based: firstRow 4 and offset 0 give row 5.
            std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                const int ra = r.firstRow + static_cast<int>(a) + 1;
                const int rb = r.firstRow + static_cast<int>(b) + 1;
                // Descending order swaps the two cells and leaves the result as it is. Equal rows
                // then still compare as not less, and the stable sort keeps their order in both
                // directions.
                const int c = down ? compare(panel, control, Point{keyIndex, rb},
                                             Point{keyIndex, ra}, callbackData)
                                   : compare(panel, control, Point{keyIndex, ra},
                                             Point{keyIndex, rb}, callbackData);
                return c < 0;
            });
        } else if (m.column(key).textOf) {
            // Made texts compare as their UTF-8 bytes, which is the order of
            // their characters, without making a QString of each.
            const auto count = static_cast<std::size_t>(n);
            order = sortedOrder(madeTextKeys(m.column(key), r.firstRow, count), down);
        } else if (m.column(key).dataType == VAL_STRING) {
            // The texts are fetched once each before sorting, because the sort looks at every key
            // many times.
            std::vector<QString> keys(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                keys[static_cast<std::size_t>(i)] = m.text(r.firstRow + i, key);
            std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                // Compares by character code and with case, not by the rules of the user's
                // language, so "Z" comes before "a".
                const int c = QString::compare(keys[a], keys[b]);
                // Descending must be a strict greater-than. Negating the ascending test would make
                // equal texts each come before the other, which std::stable_sort does not allow.
                return down ? c > 0 : c < 0;
            });
        } else {
            // One key type serves both kinds of numeric column, as every int fits a double
            // exactly.
            std::vector<double> keys(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                keys[static_cast<std::size_t>(i)] = m.number(r.firstRow + i, key);
            // NaN sorts after every number (ascending), 0 and -0 alike.
            order = sortedOrder(keys, down);
        }
        // Recorded only now, after all checks, so a refused sort does not change the direction.
        m.lastSortDescending = down;
        // Only the columns of the range are handed over for reordering. A key column outside the
        // range decides the order without being part of it.
        m.permuteRows(r.firstRow, order, r.firstColumn, r.lastColumn);

        t.horizontalHeader()->viewport()->update();
        return 0;
    });
}

int SortTableRowsByKeys(int panel, int control, const double* keys, std::size_t count,
                        int descending) {
    return onTable(panel, control, [&](TableControl& t, TableModel& m) -> int {
        // There must be exactly one key for each row, the first key belonging to row 1. Null keys
        // are accepted only for an empty table.
        if (count != static_cast<std::size_t>(m.rows()) || (count > 0 && !keys))
            return UIE_INDEX_OUT_OF_RANGE;
        if (count <= 1)
            return 0;
        // The span looks at the caller's array without copying it, which is enough because the
        // order is complete before the call returns.
        const std::vector<std::uint32_t> order =
            sortedOrder(std::span<const double>(keys, count), descending != 0);
        m.lastSortDescending = descending != 0;
        // Covers all rows and all columns, so whole rows stay together.
        m.permuteRows(0, order, 0, m.columns() - 1);
        t.horizontalHeader()->viewport()->update();
        return 0;
    });
}

int GetTableTextWidth(int panel, int control, const char* text, int* width) {
    return onTable(panel, control, [&](TableControl& t, TableModel&) -> int {
        if (!width)
            return UIE_BAD_ATTRIBUTE_VALUE;
        const QString s = QString::fromUtf8(text ? text : "");
        // Cells and labels keep a few pixels free on either side of their text.
        constexpr int margins = 12;
        // Cells and header may use different fonts, so the wider result counts and the width suits
        // both. With 80 in the cells and 86 in the header, the answer is 86 + 12 = 98.
        const int cells = t.fontMetrics().horizontalAdvance(s);
        const int label = t.horizontalHeader()->fontMetrics().horizontalAdvance(s);
        *width = std::max(cells, label) + margins;
        return 0;
    });
}

int GetTableCellsViewWidth(int panel, int control, int* width) {
    return onTable(panel, control, [&](TableControl& t, TableModel& m) -> int {
        if (!width)
            return UIE_BAD_ATTRIBUTE_VALUE;
        t.refreshGeometry();
        const QHeaderView* rowLabels = t.verticalHeader();
        // The preferred width is used, not the current one, so the answer does not depend on the
        // table having been laid out yet. A hidden header takes up no room.
        const int rowLabelWidth = rowLabels->isHidden() ? 0 : rowLabels->sizeHint().width();
        const int labelHeight =
            t.horizontalHeader()->isHidden() ? 0 : t.horizontalHeader()->sizeHint().height();
        const int frame = 2 * t.frameWidth();
        // Assumes that each row has the default height.
        const int rowsHeight = m.rows() * rowLabels->defaultSectionSize();
        // Works out whether a vertical scroll bar is needed without asking if one is showing. In a
        // table 300 high with a frame of 2 and labels of 24, 274 remain: 13 rows of 20 fit, while
        // 14 need 280 and bring the bar.
        const bool scrollsDown = rowsHeight > t.height() - frame - labelHeight;
        const int bar =
            scrollsDown ? t.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &t) : 0;
        *width = std::max(0, t.width() - frame - rowLabelWidth - bar);
        return 0;
    });
}

int GetTableColumnAtPoint(int panel, int control, int x, int y) {
    const int column = onTable(panel, control, [&](TableControl& t, TableModel&) -> int {
        t.refreshGeometry();
        const QHeaderView* h = t.horizontalHeader();
        // 0 stands for "no column", which is free because columns count from 1. Without a visible
        // header there is nothing to hit.
        if (h->isHidden())
            return 0;
        // The point comes in the panel's client coordinates and is mapped into the header. Only
        // the header strip counts: a point over the cells below it gives 0.
        const QPoint p = h->viewport()->mapFrom(findPanel(panel)->client, QPoint(x, y));
        if (!h->viewport()->rect().contains(p))
            return 0;
        // Qt answers -1 for a point beyond the last column, which becomes 0 here.
        const int logical = h->logicalIndexAt(p.x());
        return logical < 0 ? 0 : logical + 1;
    });
    // Error codes also become 0, so a caller cannot tell a bad handle from a point that misses.
    return column < 0 ? 0 : column;
}

int SetTableColumnTextFunction(int panel, int control, int column, TableCellTextFunction function,
                               void* callbackData) {
    return onTable(panel, control, [&](TableControl&, TableModel& m) -> int {
        if (column < 1 || column > m.columns())
            return UIE_INDEX_OUT_OF_RANGE;
        // Whatever the column held is dropped, whether numbers or text, and it becomes a text
        // column. A column with a text function stores no texts of its own.
        TableColumn& c = m.column(column - 1);
        c.dataType = VAL_STRING;
        c.doubles.clear();
        c.ints.clear();
        c.texts.clear();
        c.textOf = nullptr;
        if (function) {
            // The function receives an empty string and a 1-based row, and leaving the string
            // alone gives an empty cell. callbackData is kept as a bare pointer, so it must stay
            // valid for as long as the function is set. SortTableCells may call this from several
            // threads.
            c.textOf = [panel, control, function, callbackData](int row0, std::string& text) {
                text.clear();
                function(panel, control, row0 + 1, &text, callbackData);
            };
        } else {
            // Without a function the column stores its texts again and needs one entry for each
            // row. They start empty, and SetTableCellVal can write them once more.
            c.texts.assign(static_cast<std::size_t>(m.rows()), QString());
        }
        m.changedColumn(column - 1);
        return 0;
    });
}

// ---------------------------------------------------------------------------
// Picked rows, context menu, clipboard

int GetTableSelectedRows(int panel, int control, std::vector<int>* rows) {
    return onTable(panel, control, [&](TableControl& t, TableModel&) -> int {
        if (!rows)
            return UIE_BAD_ATTRIBUTE_VALUE;
        // The caller's vector is replaced, not added to, so it is empty when nothing is picked.
        // The order is that of the table's own list.
        rows->clear();
        for (int row0 : t.selectedRows())
            rows->push_back(row0 + 1);
        return 0;
    });
}

int SetTableContextMenu(int panel, int control, std::span<const TableMenuItem> items,
                        TableMenuCallbackPtr callback, void* callbackData) {
    return onTable(panel, control, [&](TableControl& t, TableModel&) -> int {
        // All shortcuts are checked before the old menu is cleared, so one bad item leaves the
        // previous menu whole.
        for (const TableMenuItem& item : items)
            if (item.shortcut != VAL_NO_SHORTCUT && item.shortcut != VAL_COPY_SHORTCUT)
                return UIE_BAD_ATTRIBUTE_VALUE;
        t.menuEntries.clear();
        // Labels are converted into strings of the table's own, so the items need not outlive the
        // call. An empty span leaves the table without entries.
        for (const TableMenuItem& item : items)
            t.menuEntries.push_back({QString::fromUtf8(item.label ? item.label : ""),
                                     item.shortcut == VAL_COPY_SHORTCUT,
                                     item.needsSelectedRow != 0});
        // The old handler goes with the old entries. Without a callback no handler is set.
        // Otherwise callbackData is kept as a bare pointer and must live as long as the menu.
        t.menuChosen = nullptr;
        if (callback)
            t.menuChosen = [panel, control, callback, callbackData](int item) {
                callback(panel, control, item, callbackData);
            };
        return 0;
    });
}

int SetTableActiveRowCallback(int panel, int control, TableRowCallbackPtr callback,
                              void* callbackData) {
    return onTable(panel, control, [&](TableControl& t, TableModel&) -> int {
        // Each call replaces the earlier callback, and a null one just removes it. The table
        // reports 0-based rows, so 1 is added for the program.
        t.activeRowChosen = nullptr;
        if (callback)
            t.activeRowChosen = [panel, control, callback, callbackData](int row0) {
                callback(panel, control, row0 + 1, callbackData);
            };
        return 0;
    });
}

int ClipboardPutText(const char* text) {
    // The clipboard needs a GUI application. The cast gives null both when no application exists
    // and when it is a plain QCoreApplication.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return UIE_NOT_INITIALIZED;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text ? text : ""));
    return 0;
}

// ---------------------------------------------------------------------------
// Text boxes

int InsertTextBoxLine(int panel, int control, int index, const char* text) {
    return onTextBox(panel, control, [&](TextBox& tb) -> int {
        // Lines count from 0, unlike table rows. An index equal to the number of lines appends, as
        // -1 does.
        const int n = static_cast<int>(tb.lines().size());
        if (index != -1 && (index < 0 || index > n))
            return UIE_INDEX_OUT_OF_RANGE;
        tb.insertLine(index == -1 ? n : index, QString::fromUtf8(text ? text : ""));
        return 0;
    });
}

int DeleteTextBoxLines(int panel, int control, int first, int count) {
    return onTextBox(panel, control, [&](TextBox& tb) -> int {
        const int n = static_cast<int>(tb.lines().size());
        if (count == -1 && first == 0 && n == 0)
            return 0;
        if (first < 0 || first >= n)
            return UIE_INDEX_OUT_OF_RANGE;
        if (count == -1)
            count = n - first;
        if (count < 0 || count > n - first)
            return UIE_INDEX_OUT_OF_RANGE;
        tb.removeLines(first, count);
        return 0;
    });
}

int GetNumTextBoxLines(int panel, int control, int* lines) {
    return onTextBox(panel, control, [&](TextBox& tb) -> int {
        if (!lines)
            return UIE_BAD_ATTRIBUTE_VALUE;
        *lines = static_cast<int>(tb.lines().size());
        return 0;
    });
}

namespace {

// A line of the text box to be read into out, checked: 0, or why it cannot be.
int checkLine(const TextBox& tb, int index, const void* out) {
    // out is a const void* so that one check serves both the length and the text; it is only
    // tested, not written to.
    if (!out)
        return UIE_BAD_ATTRIBUTE_VALUE;
    // An empty text box has no valid index, not even 0.
    if (index < 0 || index >= tb.lines().size())
        return UIE_INDEX_OUT_OF_RANGE;
    return 0;
}

} // namespace

int GetTextBoxLineLength(int panel, int control, int index, int* length) {
    // The length is in UTF-8 bytes, not characters, and leaves out any terminating zero: "é"
    // counts as 2. A char buffer for the line needs one byte more.
    return onTextBox(panel, control, [&](TextBox& tb) -> int {
        if (const int r = checkLine(tb, index, length); r < 0)
            return r;
        *length = static_cast<int>(tb.lines()[index].toUtf8().size());
        return 0;
    });
}

int GetTextBoxLine(int panel, int control, int index, std::string* text) {
    return onTextBox(panel, control, [&](TextBox& tb) -> int {
        if (const int r = checkLine(tb, index, text); r < 0)
            return r;
        *text = tb.lines()[index].toStdString();
        return 0;
    });
}

int GetTextBoxLine(int panel, int control, int index, char* text, std::size_t size) {
    // Reads through the string overload, so the checks exist once. On failure the buffer is left
    // as an empty string, if it has room for one.
    std::string s;
    const int r = GetTextBoxLine(panel, control, index, &s);
    if (r < 0) {
        if (text && size > 0)
            text[0] = '\0';
        return r;
    }
    return copyText(QString::fromStdString(s), text, size);
}

int ResetTextBox(int panel, int control, const char* text) {
    return onTextBox(panel, control, [&](TextBox& tb) -> int {
        // Null and empty text both leave no lines at all, whereas split would give one empty line.
        // A newline at the end does count: "a\nb\n" gives three lines, the last one empty.
        const QString t = QString::fromUtf8(text ? text : "");
        tb.setLines(t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n')));
        return 0;
    });
}

// The table control: typed column storage behind a QAbstractTableModel, a
// QTableView over it, and the toolkit's own header (sorted-column mark).
#pragma once

#include "ui/toolkit/toolkit.h"

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace toolkit {

// One column: a label, a data type and the cells of that type only.
struct TableColumn {
    QString label; // raw, "__" marks removed for display
    int dataType = VAL_DOUBLE;
    int decimals = 6;
    int width = 60;
    bool editable = false; // cell mode: VAL_HOT when true
    bool sortMark = false;
    double minValue = 0.0, maxValue = 0.0;
    bool ranged = false;
    std::vector<double> doubles;
    std::vector<std::int32_t> ints;
    std::vector<QString> texts;
    // A text column made when needed (SetTableColumnTextFunction): nothing
    // is stored, `texts` stays empty, and this writes the text (UTF-8) of a
    // row (0-based) as the row stands into `text` (whose memory it reuses).
    std::function<void(int row0, std::string& text)> textOf;
    QString madeText(int row0) const {
        std::string text;
        textOf(row0, text);
        return QString::fromStdString(text);
    }
};

class TableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TableModel(QObject* parent) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int rows() const { return rows_; }
    int columns() const { return static_cast<int>(columns_.size()); }
    TableColumn& column(int index0) { return columns_[static_cast<std::size_t>(index0)]; }
    const TableColumn& column(int index0) const {
        return columns_[static_cast<std::size_t>(index0)];
    }

    // Structure (0-based, ranges already checked by the caller).
    void insertRowsAt(int row0, int count);
    void removeRowsAt(int row0, int count);
    void insertColumnsAt(int column0, int count, int dataType);
    void removeColumnsAt(int column0, int count);

    // Program writes (0-based; no event).
    void setDouble(int row0, int column0, double value);
    void setInt(int row0, int column0, std::int32_t value);
    void setText(int row0, int column0, const QString& value);
    void setColumnDoubles(int column0, int row0, const double* values, std::size_t count);
    void setColumnInts(int column0, int row0, const int* values, std::size_t count);
    double number(int row0, int column0) const;
    QString text(int row0, int column0) const;
    QString displayText(int row0, int column0) const;

    void setColumnDataType(int column0, int dataType);
    void setColumnLabel(int column0, const QString& label);
    void changedColumn(int column0);
    void changedHeader(int first0, int last0);

    // Reorders the cells of rows row0 .. row0 + order.size() - 1 in columns
    // column0 .. column1 by a permutation (new position i takes old row
    // order[i], both relative to row0).
    void permuteRows(int row0, const std::vector<std::uint32_t>& order, int column0, int column1);

    bool editable = true; // table's own mode (ATTR_CTRL_MODE)
    // While no view shows the table, cell writes skip their change signals
    // (the view repaints everything when it is shown); rows still notify.
    bool quiet = true;
    bool lastSortDescending = false;
    // Called after the user's edit of a cell changed its value (0-based).
    std::function<void(int row0, int column0)> userEdited;

  private:
    std::vector<TableColumn> columns_;
    int rows_ = 0;
};

// Horizontal header that draws the sorted-column mark on a marked label.
class TableHeader : public QHeaderView {
    Q_OBJECT
  public:
    TableHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {}

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// Cell editor: a line edit that takes numbers as typed within the column's range.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // Every editor made is reported here (the table watches its key presses).
    std::function<void(QWidget*)> editorCreated;
};

class TableControl : public QTableView {
    Q_OBJECT
  public:
    explicit TableControl(QWidget* parent);
    TableModel* tableModel() const { return model_; }
    TableHeader* columnHeader() const { return header_; }
    // Lays out header and viewport now, also while the table is hidden.
    void refreshGeometry() { updateGeometries(); }
    // When `editor` is the open editor of a cell: writes its text into the
    // cell and closes it, as the focus leaving it would.
    void commitEditor(QWidget* editor);

    // The cell being reported by EVENT_VAL_CHANGED (the active cell for the callback).
    std::optional<QModelIndex> reportedCell;

    // Whole rows picked with clicks, Shift and Ctrl (ATTR_TABLE_ROW_SELECTION),
    // or one cell at a time.
    void setRowSelection(bool rows);
    bool rowSelection() const;
    // The rows (0-based, ascending) that hold a selected cell.
    std::vector<int> selectedRows() const;

    // The context menu: its entries, and what choosing one does (1-based).
    struct MenuEntry {
        QString label; // raw, "__" marks a mnemonic
        bool copyKeys = false;
        bool needsSelectedRow = false;
    };
    std::vector<MenuEntry> menuEntries;
    std::function<void(int entry)> menuChosen;
    // Opens the menu for a context-menu event on the table (its cells or
    // labels); false when the table has no menu.
    bool openContextMenu(const QContextMenuEvent& event);
    // Chooses the entry these keys belong to; false when none has them.
    bool chooseByKeys(const QKeyEvent& event);

    // Called when the user's click or key makes a cell of another row the
    // current one (0-based row); not for changes the program makes.
    std::function<void(int row0)> activeRowChosen;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Tab goes cell by cell and leaves the table after its last cell (Shift+Tab
    // before its first); Ctrl+Tab and Ctrl+Shift+Tab leave it at once.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

  private:
    // Scrolled sideways to the end, the columns start at a column's left
    // edge (Qt would end them at the last column's right edge and cut the
    // leftmost one): whole columns only, with room to spare on the right.
    void wholeColumnsAtTheEnd();

    TableModel* model_;
    TableHeader* header_;
    CellDelegate* delegate_;
    bool userMoving_ = false; // inside the user's click or key press
};

} // namespace toolkit

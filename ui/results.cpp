// The Results panel's commands: sorting by a clicked column label, Exit
// (Recalculate, Back and Mini are in ui/results_navigation.cpp); and what a
// results table offers besides: the Adduct and Formula columns, rows picked
// and copied with Ctrl+C, a right-click menu (the menu key opens it too)
// with "Copy", "Save as CSV...", "Sort by This Column", "Score against
// measured peaks..." and "Show isotope pattern" (ui/ranking.cpp), "Copy
// Formula" and "Sort by |Error (ppm)|"; and File > "Save Results...", the
// rows as molvex-search writes them.
#include "ui/results.h"

#include "cli/output.h"
#include "cli/row_writer.h"
#include "core/chemistry/adduct.h"
#include "core/chemistry/formula.h"
#include "core/ranking/candidate_ranking.h"
#include "files/csv.h"
#include "files/file_io.h"
#include "files/numeric_text.h"
#include "resources/molvex.h"
#include "ui/callbacks.h"
#include "ui/messages.h"
#include "ui/msms_workspace.h"
#include "ui/ranking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// What the current Results panel's rows were searched with.

struct ResultsQuery {
    int panel = 0;
    std::vector<molvex::ElementRow> rows;
    int charge = 0;                         ///< the search's (0 with an adduct)
    const molvex::Adduct* adduct = nullptr; ///< the ion the mass was read as, or none
    int adductColumn = 0;                   ///< 0: none
    molvex::FormulaLayout layout;           ///< Copy Formula's text
};
ResultsQuery query;

void adductCellText(int panel, int, int, std::string* text, void*) {
    text->assign(panel == query.panel && query.adduct != nullptr ? query.adduct->name : "");
}

bool isAdductColumn(int panel, int column) {
    return panel == query.panel && query.adductColumn != 0 && column == query.adductColumn;
}

// The neutral molecule's formula with an adduct, else the row's own (an ion
// at the search's charge), as the Formula column shows it.
int formulaCharge() {
    return query.adduct != nullptr ? 0 : query.charge;
}

// ---------------------------------------------------------------------------
// The Formula column of the current Results panel: after the count columns
// (5 to 4 + n), made from them.

struct ResultsFormula {
    int panel = 0;
    int column = 0; ///< 5 + n
    molvex::FormulaLayout layout;
    int charge = 0;
    std::size_t elements = 0; ///< n
};
ResultsFormula resultsFormula;

// Only reads: a sort of a large table runs it on several threads at once.
void formulaCellText(int panel, int control, int row, std::string* text, void*) {
    const ResultsFormula& f = resultsFormula;
    text->clear();
    if (panel != f.panel)
        return;
    thread_local std::vector<std::int32_t> counts; // one row's, in table order
    counts.resize(f.elements);
    GetTableRowValues(panel, control, row, 5, counts.data(), counts.size());
    molvex::appendFormula(f.layout, counts, f.charge, *text);
}

bool isFormulaColumn(int panel, int column) {
    return panel == resultsFormula.panel && column == resultsFormula.column;
}

// ---------------------------------------------------------------------------
// The columns of a spectrum search's ranking, after the others: Score,
// Probability, Explained Peaks ("5/7": explained of counted peaks).

struct RankingColumns {
    int panel = 0;
    int score = 0;
    int probability = 0;
    int explained = 0;
};
RankingColumns rankingColumns;

bool isScoreColumn(int panel, int column) {
    return panel == rankingColumns.panel && column != 0 && column == rankingColumns.score;
}
bool isProbabilityColumn(int panel, int column) {
    return panel == rankingColumns.panel && column != 0 && column == rankingColumns.probability;
}
bool isExplainedColumn(int panel, int column) {
    return panel == rankingColumns.panel && column != 0 && column == rankingColumns.explained;
}

// "5/7" as (5, 7); (-1, -1) for a text of another form.
std::pair<long, long> explainedOfCounted(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        return {-1, -1};
    return {std::strtol(text.c_str(), nullptr, 10),
            std::strtol(text.c_str() + slash + 1, nullptr, 10)};
}

// Explained Peaks sorts by the peaks explained, then by those counted.
int compareExplained(int panel, int control, Point a, Point b, void*) {
    std::string first, second;
    GetTableCellVal(panel, control, a, &first);
    GetTableCellVal(panel, control, b, &second);
    const auto x = explainedOfCounted(first), y = explainedOfCounted(second);
    return x < y ? -1 : (y < x ? 1 : 0);
}

// ---------------------------------------------------------------------------
// The table as text: the column labels, then the chosen rows, each value with
// the decimals its column shows (a point as decimal separator whatever the
// user's locale).

struct ColumnFormat {
    std::string label;
    int dataType = VAL_DOUBLE;
    int decimals = 0;
};

std::vector<ColumnFormat> columnFormats(int panel, int table) {
    int columns = 0;
    GetNumTableColumns(panel, table, &columns);
    std::vector<ColumnFormat> formats(static_cast<std::size_t>(columns > 0 ? columns : 0));
    for (int column = 1; column <= columns; ++column) {
        ColumnFormat& f = formats[static_cast<std::size_t>(column - 1)];
        GetTableColumnAttribute(panel, table, column, ATTR_LABEL_TEXT, &f.label);
        // "__" marks a mnemonic in labels; it is not part of what is shown.
        for (std::size_t at = f.label.find("__"); at != std::string::npos;
             at = f.label.find("__", at))
            f.label.erase(at, 2);
        GetTableColumnAttribute(panel, table, column, ATTR_DATA_TYPE, &f.dataType);
        GetTableColumnAttribute(panel, table, column, ATTR_PRECISION, &f.decimals);
    }
    return formats;
}

void appendCell(std::string& out, int panel, int table, int column, int row,
                const ColumnFormat& f) {
    const Point cell = MakePoint(column, row);
    if (f.dataType == VAL_INTEGER) {
        int value = 0;
        GetTableCellVal(panel, table, cell, &value);
        molvex::appendInt(out, value);
    } else if (f.dataType == VAL_DOUBLE) {
        double value = 0;
        GetTableCellVal(panel, table, cell, &value);
        molvex::appendFixed(out, value, f.decimals);
    } else {
        std::string value;
        GetTableCellVal(panel, table, cell, &value);
        out += value;
    }
}

// Tab-separated, one line per row ('\n'); tabs and line breaks inside a
// label become blanks so that the columns stay apart.
std::string tabSeparated(int panel, int table, const std::vector<int>& rows) {
    const std::vector<ColumnFormat> formats = columnFormats(panel, table);
    std::string out;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (i > 0)
            out += '\t';
        for (char c : formats[i].label)
            out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    }
    out += '\n';
    for (int row : rows) {
        for (std::size_t i = 0; i < formats.size(); ++i) {
            if (i > 0)
                out += '\t';
            appendCell(out, panel, table, static_cast<int>(i) + 1, row, formats[i]);
        }
        out += '\n';
    }
    return out;
}

// Every row, in the order shown, after a line of column labels.
std::string commaSeparated(int panel, int table) {
    const std::vector<ColumnFormat> formats = columnFormats(panel, table);
    int rows = 0;
    GetNumTableRows(panel, table, &rows);
    std::string out;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (i > 0)
            out += ',';
        molvex::appendCsvField(out, formats[i].label);
    }
    out += '\n';
    std::string value;
    for (int row = 1; row <= rows; ++row) {
        for (std::size_t i = 0; i < formats.size(); ++i) {
            if (i > 0)
                out += ',';
            if (formats[i].dataType == VAL_STRING) {
                value.clear();
                appendCell(value, panel, table, static_cast<int>(i) + 1, row, formats[i]);
                molvex::appendCsvField(out, value);
            } else {
                appendCell(out, panel, table, static_cast<int>(i) + 1, row, formats[i]);
            }
        }
        out += '\n';
    }
    return out;
}

// ---------------------------------------------------------------------------
// Ctrl+C and the right-click menu

void copySelectedRows(int panel) {
    std::vector<int> rows;
    GetTableSelectedRows(panel, RESULTS_TABLE, &rows);
    if (rows.empty())
        return;
    (void)ClipboardPutText(
        tabSeparated(panel, RESULTS_TABLE, rows).c_str()); // fails only without an application
}

void saveAsCsv(int panel) {
    const std::optional<std::string> path =
        pathToSave("Save Results as CSV", "*.csv", "The results were not saved");
    if (!path)
        return;
    if (const std::optional<molvex::Failure> failure =
            molvex::writeFileAtomically(*path, commaSeparated(panel, RESULTS_TABLE)))
        reportNotDone("The results could not be saved", *failure);
}

// ---------------------------------------------------------------------------
// Sorting

// Sorts the whole table by column, rows moving together; equal keys keep
// their order (the toolkit's sort is stable).
void sortBy(int panel, int control, int column) {
    SortTableCells(panel, control, MakeRect(1, 1, VAL_TO_EDGE, VAL_TO_EDGE), VAL_SORT_ROWS, column,
                   state.sort.sortAscending ? 0 : 1,
                   isExplainedColumn(panel, column) ? compareExplained : nullptr);
}

// What a click on the label of a column that sorts does: the column sorted
// last reverses the direction; another takes the mark and keeps it.
void sortByLabel(int panel, int control, int column) {
    if (column == state.sort.lastSortColumn) {
        state.sort.sortAscending = state.sort.sortAscending ? 0 : 1;
    } else {
        SetTableColumnAttribute(panel, control, column, ATTR_SORT_MARK, 1);
        if (state.sort.lastSortColumn != 0)
            SetTableColumnAttribute(panel, control, state.sort.lastSortColumn, ATTR_SORT_MARK, 0);
        state.sort.lastSortColumn = column;
    }
    sortBy(panel, control, column);
}

// Whether a click on the column's label sorts: columns 1 to colnum, and
// after them the Formula column (when the user asked for it) and the
// Pattern Score column (once peaks were scored).
bool sortsByLabel(int panel, int column) {
    if (column <= 0 || state.sort.colnum <= 0)
        return false;
    if (column <= state.sort.colnum)
        return true;
    // After them, in this order, those of the columns that follow column
    // colnum in this table: Adduct, Formula, the ranking of a spectrum
    // search, Pattern Score.
    int next = state.sort.colnum + 1;
    for (bool (*made)(int, int) : {isAdductColumn, isFormulaColumn, isScoreColumn,
                                   isProbabilityColumn, isExplainedColumn, isPatternScoreColumn}) {
        if (!made(panel, next))
            continue;
        if (column == next)
            return true;
        ++next;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Copy Formula, and the order by |Error (ppm)|

void copyFormulas(int panel) {
    std::vector<int> rows;
    GetTableSelectedRows(panel, RESULTS_TABLE, &rows);
    if (rows.empty() || panel != query.panel)
        return;
    std::vector<std::int32_t> counts(query.rows.size());
    std::string out;
    for (int row : rows) {
        GetTableRowValues(panel, RESULTS_TABLE, row, 5, counts.data(), counts.size());
        molvex::appendFormula(query.layout, counts, formulaCharge(), out);
        out += '\n';
    }
    (void)ClipboardPutText(out.c_str()); // fails only without an application
}

// Closest first, as molvex-search's --sort error: rows with equal |error|
// keep their order. The mark leaves the column sorted by last, whose order
// the table no longer has; the direction of the next label click stays.
void sortByAbsoluteError(int panel) {
    int rows = 0;
    GetNumTableRows(panel, RESULTS_TABLE, &rows);
    std::vector<double> keys(static_cast<std::size_t>(rows));
    if (rows > 0)
        GetTableColumnValues(panel, RESULTS_TABLE, 2, 1, keys.data(), keys.size());
    for (double& key : keys)
        key = std::fabs(key);
    SortTableRowsByKeys(panel, RESULTS_TABLE, keys.data(), keys.size(), 0);
    if (state.sort.lastSortColumn != 0)
        SetTableColumnAttribute(panel, RESULTS_TABLE, state.sort.lastSortColumn, ATTR_SORT_MARK, 0);
}

// ---------------------------------------------------------------------------
// The right-click menu (also at the menu key, so that sorting and saving
// need no mouse)

enum {
    MENU_COPY = 1,
    MENU_SAVE_AS_CSV = 2,
    MENU_SORT = 3,
    MENU_SCORE = 4,
    MENU_PATTERN = 5,
    MENU_COPY_FORMULA = 6,
    MENU_SORT_ABS_ERROR = 7
};

const TableMenuItem resultsTableMenu[] = {
    {"Copy", VAL_COPY_SHORTCUT, 1},
    {"Save as CSV...", VAL_NO_SHORTCUT, 0},
    {"Sort by This Column", VAL_NO_SHORTCUT, 1},
    {"Score against measured peaks...", VAL_NO_SHORTCUT, 0},
    {"Show isotope pattern", VAL_NO_SHORTCUT, 1},
    {"Copy Formula", VAL_NO_SHORTCUT, 1},
    {"Sort by |Error (ppm)|", VAL_NO_SHORTCUT, 0},
};

void ResultsTableMenu(int panel, int control, int item, void*) {
    // Only the Results panel on screen offers its menu.
    if (panel != state.panels.results_panel)
        return;
    if (item == MENU_COPY) {
        copySelectedRows(panel);
    } else if (item == MENU_SAVE_AS_CSV) {
        saveAsCsv(panel);
    } else if (item == MENU_SORT) {
        // The column of the active cell, as a click on its label would.
        Point cell = {};
        GetActiveTableCell(panel, control, &cell);
        if (sortsByLabel(panel, cell.x))
            sortByLabel(panel, control, cell.x);
    } else if (item == MENU_SCORE) {
        scoreAgainstMeasuredPeaks(panel);
    } else if (item == MENU_PATTERN) {
        showIsotopePattern(panel);
    } else if (item == MENU_COPY_FORMULA) {
        copyFormulas(panel);
    } else if (item == MENU_SORT_ABS_ERROR) {
        sortByAbsoluteError(panel);
    }
}

// ---------------------------------------------------------------------------
// File > Save Results...: the rows as the table shows them, in the bytes
// molvex-search writes for the same search (its layout and row writer).

// The table as it stands, back as a search's rows: the values are the exact
// doubles and counts the search gave.
molvex::ResultTable tableRowsAsShown(int panel) {
    int rows = 0;
    GetNumTableRows(panel, RESULTS_TABLE, &rows);
    const auto count = static_cast<std::size_t>(std::max(rows, 0));
    const std::size_t n = query.rows.size();
    molvex::ResultTable table;
    table.elementCount = static_cast<int>(n);
    table.numbers.resize(4 * count);
    table.counts.resize(n * count);
    std::vector<double> numbers(count);
    std::vector<int> counts(count);
    for (std::size_t column = 0; column < 4 && count > 0; ++column) {
        GetTableColumnValues(panel, RESULTS_TABLE, static_cast<int>(column) + 1, 1, numbers.data(),
                             count);
        for (std::size_t row = 0; row < count; ++row)
            table.numbers[4 * row + column] = numbers[row];
    }
    for (std::size_t k = 0; k < n && count > 0; ++k) {
        GetTableColumnValues(panel, RESULTS_TABLE, 5 + static_cast<int>(k), 1, counts.data(),
                             count);
        for (std::size_t row = 0; row < count; ++row)
            table.counts[n * row + k] = counts[row];
    }
    return table;
}

bool endsWithTsv(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string end = path.substr(path.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return end == ".tsv";
}

std::string resultsText(int panel, molvex::cli::OutputFormat format) {
    molvex::cli::Options options;
    options.format = format;
    options.formulaColumn = isFormulaColumn(panel, resultsFormula.column);
    if (query.adduct != nullptr)
        options.adducts.push_back(query.adduct);
    int scoreColumn = 0, columns = 0;
    GetNumTableColumns(panel, RESULTS_TABLE, &columns);
    for (int column = 1; column <= columns; ++column)
        if (isPatternScoreColumn(panel, column))
            scoreColumn = column;
    // molvex-search adds the "Pattern Score" column for the peaks of a
    // --pattern file; here the peaks were scored in this window.
    if (scoreColumn != 0)
        options.patternFile = "(measured peaks)";
    // A spectrum's rows carry its MS/MS columns, as molvex-search --mgf
    // writes them, and the Pattern Score of its MS1 envelope.
    const SpectrumSearch* spectrum = spectrumSearchOf(panel);
    if (spectrum != nullptr) {
        options.spectrumFiles.push_back({molvex::SpectrumFormat::mgf, "(spectrum)"});
        if (spectrum->ranking.patternScored)
            options.patternFile = "(MS1 envelope)";
    }
    const molvex::cli::OutputLayout layout = molvex::cli::makeOutputLayout(options, query.rows);
    std::string header;
    molvex::cli::appendHeader(layout, header);

    const molvex::ResultTable table = tableRowsAsShown(panel);
    std::vector<double> scores;
    if (scoreColumn != 0 && table.rowCount() > 0) {
        scores.resize(table.rowCount());
        GetTableColumnValues(panel, RESULTS_TABLE, scoreColumn, 1, scores.data(), scores.size());
    }
    molvex::cli::RowWriter writer(
        layout, {query.adduct != nullptr ? query.adduct->name : nullptr, formulaCharge()});
    molvex::cli::TextBuffer out;
    out.append(header);
    const std::string name = spectrum != nullptr ? spectrum->spectrum.name() : std::string();
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        double patternScore = scores.empty() ? 0.0 : scores[row];
        if (spectrum == nullptr) {
            writer.append(table, row, out, patternScore);
            continue;
        }
        molvex::cli::MsmsValues msms;
        msms.spectrum = name;
        if (const molvex::RankedCandidate* candidate =
                candidateOfResultsRow(panel, static_cast<int>(row) + 1)) {
            msms = molvex::cli::msmsValues(name, *candidate);
            if (scores.empty())
                patternScore = candidate->patternScore;
        }
        writer.append(table, row, out, patternScore, &msms);
    }
    return std::string(out.view());
}

} // namespace

void rememberResultsQuery(int panel, const std::vector<molvex::ElementRow>& rows, int charge,
                          const molvex::Adduct* adduct) {
    query = {};
    query.panel = panel;
    query.rows = rows;
    query.charge = charge;
    query.adduct = adduct;
    std::vector<std::string> names;
    for (const molvex::ElementRow& row : rows)
        names.push_back(row.name);
    query.layout = molvex::makeFormulaLayout(names);
}

int appendResultsColumn(int panel, int cellType, const char* label, int width) {
    int columns = 0;
    GetNumTableColumns(panel, RESULTS_TABLE, &columns);
    const int column = columns + 1;
    (void)InsertTableColumns(panel, RESULTS_TABLE, -1, 1,
                             cellType); // one column: fails only on a bad handle
    SetTableColumnAttribute(panel, RESULTS_TABLE, column, ATTR_COLUMN_WIDTH, width);
    SetTableColumnAttribute(panel, RESULTS_TABLE, column, ATTR_USE_LABEL_TEXT, 1);
    SetTableColumnAttribute(panel, RESULTS_TABLE, column, ATTR_LABEL_TEXT, label);
    SetTableColumnAttribute(panel, RESULTS_TABLE, column, ATTR_CELL_MODE, VAL_INDICATOR);
    return column;
}

void addAdductColumn(int panel) {
    const int column = appendResultsColumn(panel, VAL_CELL_STRING, "Adduct", 90);
    SetTableColumnTextFunction(panel, RESULTS_TABLE, column, adductCellText, nullptr);
    query.adductColumn = column;
}

namespace {

// The longest formulas of the rows (by bytes, within two of the longest),
// a few thousand at most: the ones whose widths are measured.
std::vector<std::string> longestFormulas(const molvex::ResultTable& table) {
    std::vector<std::string> texts;
    std::size_t longest = 0;
    std::string text;
    const auto n = static_cast<std::size_t>(table.elementCount);
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        text.clear();
        molvex::appendFormula(resultsFormula.layout,
                              std::span<const std::int32_t>(table.counts.data() + n * row, n),
                              resultsFormula.charge, text);
        if (text.size() + 2 < longest)
            continue;
        if (text.size() > longest) {
            longest = text.size();
            std::erase_if(texts, [&](const std::string& t) { return t.size() + 2 < longest; });
        }
        if (texts.size() < 2000)
            texts.push_back(text);
    }
    return texts;
}

// The Formula column as wide as its label and its longest text.
void fitFormulaColumn(int panel, const molvex::ResultTable& table) {
    int width = 0;
    GetTableTextWidth(panel, RESULTS_TABLE, "Formula", &width);
    for (const std::string& t : longestFormulas(table)) {
        int w = 0;
        GetTableTextWidth(panel, RESULTS_TABLE, t.c_str(), &w);
        width = std::max(width, w);
    }
    SetTableColumnAttribute(panel, RESULTS_TABLE, resultsFormula.column, ATTR_COLUMN_WIDTH, width);
}

// The widths of all the table's columns, summed.
int columnsWidth(int panel) {
    int columns = 0, sum = 0;
    GetNumTableColumns(panel, RESULTS_TABLE, &columns);
    for (int column = 1; column <= columns; ++column) {
        int w = 0;
        GetTableColumnAttribute(panel, RESULTS_TABLE, column, ATTR_COLUMN_WIDTH, &w);
        sum += w;
    }
    return sum;
}

// Each count column no wider than its label and its largest and smallest
// numbers need (never wider than it is).
void narrowCountColumns(int panel, const molvex::ResultTable& table) {
    const auto n = static_cast<std::size_t>(table.elementCount);
    for (std::size_t k = 0; k < n; ++k) {
        std::int32_t most = 0, least = 0;
        for (std::size_t row = 0; row < table.rowCount(); ++row) {
            most = std::max(most, table.counts[n * row + k]);
            least = std::min(least, table.counts[n * row + k]);
        }
        const int column = 5 + static_cast<int>(k);
        std::string label;
        GetTableColumnAttribute(panel, RESULTS_TABLE, column, ATTR_LABEL_TEXT, &label);
        int w = 0, digits = 0, negative = 0;
        GetTableTextWidth(panel, RESULTS_TABLE, label.c_str(), &w);
        GetTableTextWidth(panel, RESULTS_TABLE, std::to_string(most).c_str(), &digits);
        GetTableTextWidth(panel, RESULTS_TABLE, std::to_string(least).c_str(), &negative);
        int shown = 0;
        GetTableColumnAttribute(panel, RESULTS_TABLE, column, ATTR_COLUMN_WIDTH, &shown);
        SetTableColumnAttribute(panel, RESULTS_TABLE, column, ATTR_COLUMN_WIDTH,
                                std::min(shown, std::max({w, digits, negative})));
    }
}

// The Adduct column, when there is one, as wide as its label or the ion's name.
void narrowAdductColumn(int panel) {
    if (query.panel == panel && query.adductColumn != 0 && query.adduct != nullptr) {
        int w = 0, label = 0;
        GetTableTextWidth(panel, RESULTS_TABLE, query.adduct->name, &w);
        GetTableTextWidth(panel, RESULTS_TABLE, "Adduct", &label);
        SetTableColumnAttribute(panel, RESULTS_TABLE, query.adductColumn, ATTR_COLUMN_WIDTH,
                                std::max(w, label));
    }
}

} // namespace

void fitResultsColumns(int panel, const molvex::ResultTable& table) {
    if (panel != resultsFormula.panel || resultsFormula.column == 0)
        return;
    fitFormulaColumn(panel, table);
    // When the columns are wider than the table, the count (and Adduct)
    // columns give up the room their labels and numbers do not need, so
    // that the Formula column is in view without scrolling.
    int view = 0;
    GetTableCellsViewWidth(panel, RESULTS_TABLE, &view);
    if (columnsWidth(panel) <= view)
        return;
    narrowCountColumns(panel, table);
    narrowAdductColumn(panel);
    // Still too wide (many elements): the window opens wider by what is
    // missing, as if the user had widened it.
    const int missing = columnsWidth(panel) - view;
    if (missing > 0) {
        int panelWidth = 0;
        GetPanelAttribute(panel, ATTR_WIDTH, &panelWidth);
        SetPanelAttribute(panel, ATTR_WIDTH, panelWidth + missing);
    }
}

void setUpResultsTable(int panel) {
    resultsFormula = {}; // a new panel has no Formula column until one is added
    rankingColumns = {}; // nor the columns of a spectrum's ranking
    // Rows are picked with clicks on cells or row labels, Shift and Ctrl
    // extending the choice; the clicked cell stays the active cell.
    SetCtrlAttribute(panel, RESULTS_TABLE, ATTR_TABLE_ROW_SELECTION, 1);
    SetTableContextMenu(panel, RESULTS_TABLE, resultsTableMenu, ResultsTableMenu, nullptr);
    followPickedRow(panel);
}

void FormulaColumnMenu(int menuBar, int menuItem, void*, int) {
    int checked = 0;
    GetMenuBarAttribute(menuBar, menuItem, ATTR_CHECKED, &checked);
    state.options.formulaColumn = checked != 0 ? 1 : 0;
    // The main and the mini window show the same setting.
    SetMenuBarAttribute(GetPanelMenuBar(state.panels.panelHandle), MENUBAR_SEARCH_FORMULA,
                        ATTR_CHECKED, state.options.formulaColumn);
    SetMenuBarAttribute(GetPanelMenuBar(state.panels.mini_panel), MENUBAR_2_SEARCH_FORMULA,
                        ATTR_CHECKED, state.options.formulaColumn);
}

void addFormulaColumn(int panel, const std::vector<molvex::ElementRow>& rows, int charge) {
    // After the count columns, and the Adduct column when there is one.
    const int column = appendResultsColumn(panel, VAL_CELL_STRING, "Formula", 130);
    std::vector<std::string> names;
    for (const molvex::ElementRow& row : rows)
        names.push_back(row.name);
    resultsFormula = {panel, column, molvex::makeFormulaLayout(names), charge, rows.size()};
    SetTableColumnTextFunction(panel, RESULTS_TABLE, column, formulaCellText, nullptr);
}

bool fillResultsTable(int panel, const molvex::ResultTable& table) {
    const std::size_t count = table.rowCount();
    if (count == 0)
        return true;
    // A table counts its rows in an int; a row budget set high enough can
    // let a search find more.
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        InsertTableRows(panel, RESULTS_TABLE, -1, static_cast<int>(count)) < 0)
        return false;
    std::vector<double> numbers(count);
    for (int column = 0; column < 4; ++column) {
        for (std::size_t row = 0; row < count; ++row)
            numbers[row] = table.numbers[4 * row + static_cast<std::size_t>(column)];
        SetTableColumnValues(panel, RESULTS_TABLE, column + 1, 1, numbers.data(), count);
    }
    std::vector<int> counts(count);
    for (int element = 0; element < table.elementCount; ++element) {
        for (std::size_t row = 0; row < count; ++row)
            counts[row] = table.count(row, element);
        SetTableColumnValues(panel, RESULTS_TABLE, 5 + element, 1, counts.data(), count);
    }
    return true;
}

int ResultsTable(int panel, int control, int event, void*, int eventData1, int eventData2) {
    if (event != EVENT_LEFT_CLICK)
        return 0;
    const int column = GetClickedColumnLabel(panel, control, eventData2, eventData1);
    if (column != 0)
        sortByLabel(panel, control, column);
    return 0;
}

int GetClickedColumnLabel(int panel, int control, int x, int y) {
    // The strip of column labels directly above the cell grid.
    Rect cells = {};
    GetTableCellRangeRect(panel, control, MakeRect(1, 1, VAL_TO_EDGE, VAL_TO_EDGE), &cells);
    int labelHeight = 0, top = 0, gridTop = 0;
    GetCtrlAttribute(panel, control, ATTR_TABLE_LABEL_HEIGHT, &labelHeight);
    GetCtrlAttribute(panel, control, ATTR_TOP, &top);
    GetCtrlAttribute(panel, control, ATTR_TABLE_GRID_TOP, &gridTop);
    const Rect strip = MakeRect(top + gridTop - labelHeight, cells.left, labelHeight, cells.width);
    if (!RectContainsPoint(strip, MakePoint(x, y)))
        return 0;

    // The toolkit knows which label is under the pointer also when the first
    // columns are scrolled out of view; the cell-range rectangle starts at
    // column 1 wherever it lies, so the sum of the widths finds the borders.
    int column = GetTableColumnAtPoint(panel, control, x, y);
    // A point exactly on the border between two columns belongs to the left
    // one, when that one's label is in view there (whether or not the right
    // one sorts).
    if (column > 1 && GetTableColumnAtPoint(panel, control, x - 1, y) == column - 1) {
        int left = cells.left;
        for (int i = 1; i < column; ++i) {
            int width = 0;
            GetTableColumnAttribute(panel, control, i, ATTR_COLUMN_ACTUAL_WIDTH, &width);
            left += width;
        }
        if (x == left)
            --column;
    }
    return sortsByLabel(panel, column) ? column : 0;
}

int CloseCallback(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    discardAndQuit(panel);
    return 0;
}

int Results_Callback(int panel, int event, void*, int, int) {
    if (event != EVENT_CLOSE)
        return 0;
    discardAndQuit(panel);
    return 0;
}

void SaveResultsMenu(int, int, void*, int panel) {
    if (panel != state.panels.results_panel || panel != query.panel)
        return;
    const std::optional<std::string> path =
        pathToSave("Save Results", "*.csv;*.tsv", "The results were not saved");
    if (!path)
        return;
    // A name ending in .tsv is written tab-separated, any other as CSV.
    const auto format =
        endsWithTsv(*path) ? molvex::cli::OutputFormat::tsv : molvex::cli::OutputFormat::csv;
    std::optional<molvex::Failure> failure;
    try {
        failure = molvex::writeFileAtomically(*path, resultsText(panel, format));
    } catch (const std::bad_alloc&) {
        failure = molvex::Failure{"there is not enough memory for the text of the rows", "", 0, ""};
    }
    if (failure)
        reportNotDone("The results could not be saved", *failure);
}

void addRankingColumns(int panel, const molvex::ResultTable& table,
                       const molvex::RankingResult& ranking) {
    RankingColumns& c = rankingColumns;
    c.panel = panel;
    c.score = appendResultsColumn(panel, VAL_CELL_NUMERIC, "Score", 60);
    SetTableColumnAttribute(panel, RESULTS_TABLE, c.score, ATTR_PRECISION, 3);
    c.probability = appendResultsColumn(panel, VAL_CELL_NUMERIC, "Probability", 75);
    SetTableColumnAttribute(panel, RESULTS_TABLE, c.probability, ATTR_PRECISION, 4);
    c.explained = appendResultsColumn(panel, VAL_CELL_STRING, "Explained Peaks", 95);
    const std::size_t count = table.rowCount();
    if (count == 0)
        return;
    // The table's rows are shown in its order: row r is candidate row r - 1.
    std::vector<double> scores(count), probabilities(count);
    std::vector<std::string> explained(count);
    for (const molvex::RankedCandidate& candidate : ranking.ranked) {
        scores[candidate.row] = candidate.score;
        probabilities[candidate.row] = candidate.probability;
        explained[candidate.row] = std::to_string(candidate.evidence.explained) + "/" +
                                   std::to_string(candidate.evidence.considered);
    }
    SetTableColumnValues(panel, RESULTS_TABLE, c.score, 1, scores.data(), count);
    SetTableColumnValues(panel, RESULTS_TABLE, c.probability, 1, probabilities.data(), count);
    for (std::size_t row = 0; row < count; ++row)
        SetTableCellVal(panel, RESULTS_TABLE, MakePoint(c.explained, static_cast<int>(row) + 1),
                        explained[row]);
    // Best first; equal scores keep the table's order, as the ranking does.
    SortTableRowsByKeys(panel, RESULTS_TABLE, scores.data(), count, 1);
}

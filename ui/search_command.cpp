// Go: reads the main panel, runs the search and shows a new Results panel in
// place of the panel the command came from.
#include "ui/callbacks.h"

#include "core/chemistry/adduct.h"
#include "core/search/search.h"
#include "files/numeric_text.h"
#include "resources/molvex.h"
#include "ui/background_work.h"
#include "ui/messages.h"
#include "ui/ranking.h"
#include "ui/results.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

// The characters of a UTF-8 name (bytes that do not continue a character),
// which set the width of its count column.
int characterCount(const char* name) {
    int count = 0;
    for (const char* at = name; *at != '\0'; ++at)
        count += (static_cast<unsigned char>(*at) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

constexpr const char* OUT_OF_MEMORY =
    "The search ran out of memory. Narrow the elements, their maxima or the tolerance and try again.";

// The message for a search that could not be completed.
std::string failureMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const molvex::RowBudgetExceeded& stop) {
        return sentence(stop.what()) + ".";
    } catch (const std::bad_alloc&) {
        return OUT_OF_MEMORY;
    } catch (const std::exception& other) {
        return sentence(other.what()) + ".";
    }
}

// How a search ended.
enum class SearchEnd { done, cancelled, failed };

// Runs the search on worker threads while the user interface waits, with a
// progress dialog when it lasts (runWithProgress). A search that fails (more
// rows than the budget, or out of memory, in any of its threads) ends with
// `failure` set to a message for the user.
SearchEnd searchWithProgress(const std::vector<molvex::ElementRow>& rows,
                             const molvex::SearchSettings& settings, const molvex::Adduct* adduct,
                             molvex::ResultTable& table, std::string& failure) {
    bool done = false;
    try {
        done = runWithProgress("Searching compositions...",
                               [&](const std::atomic<bool>& cancel, std::atomic<int>& percent) {
                                   molvex::SearchOptions options;
                                   options.cancel = &cancel;
                                   options.maxRows = searchRowBudget;
                                   options.progress = [&](double fraction) {
                                       percent = static_cast<int>(fraction * 100);
                                   };
                                   // With an ion chosen: the molecules M
                                   // behind the measured m/z, as
                                   // molvex-search --adduct finds them.
                                   table = adduct != nullptr
                                               ? molvex::runAdductSearch(rows, settings, *adduct, options)
                                               : molvex::runSearch(rows, settings, options);
                               });
    } catch (...) {
        table = molvex::ResultTable{};
        failure = failureMessage(std::current_exception());
        return SearchEnd::failed;
    }
    return done ? SearchEnd::done : SearchEnd::cancelled;
}

} // namespace

int Go(int panel, int /*control*/, int event, void*, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    molvex::SearchSettings settings;
    GetCtrlVal(panelHandle, PANEL_CHARGE, &settings.charge);
    GetCtrlVal(panelHandle, PANEL_MASS, &settings.massMz);
    GetCtrlVal(panelHandle, PANEL_ERROR, &settings.tolerancePpm);
    // "Ion": the first choice reads the mass at the charge given; any
    // other is the ion whose neutral molecule is searched (its charge is
    // the ion's, the Charge field is not used).
    int ion = 0;
    GetCtrlVal(panelHandle, PANEL_ION, &ion);
    const molvex::Adduct* adduct =
        ion > 0 && static_cast<std::size_t>(ion) <= molvex::adducts().size()
            ? &molvex::adducts()[static_cast<std::size_t>(ion - 1)]
            : nullptr;
    if (adduct != nullptr)
        settings.charge = 0;
    int top = 0, left = 0;
    GetPanelAttribute(panel, ATTR_TOP, &top);
    GetPanelAttribute(panel, ATTR_LEFT, &left);

    int n = 0;
    GetNumTableRows(panelHandle, PANEL_TABLE, &n);
    if (n == 0) {
        MessagePopup("Error", "There are no items in table. Please enter values and try again.");
        return 0;
    }
    // A measured mass of zero or below has no composition: refused, as
    // molvex-search refuses it, while the window is still on screen.
    if (!(settings.massMz > 0)) {
        int decimals = 0;
        GetCtrlAttribute(panelHandle, PANEL_MASS, ATTR_PRECISION, &decimals);
        const std::string message = "The mass " + molvex::formatFixed(settings.massMz, decimals) +
                                    " must be above zero. Please enter the measured m/z and try again.";
        MessagePopup("Error", message.c_str());
        return 0;
    }
    // Nor is a negative tolerance a window: refused as a mass <= 0 is.
    if (settings.tolerancePpm < 0) {
        int decimals = 0;
        GetCtrlAttribute(panelHandle, PANEL_ERROR, ATTR_PRECISION, &decimals);
        const std::string message = "The tolerance " + molvex::formatFixed(settings.tolerancePpm, decimals) +
                                    " ppm must not be negative. Please enter the Error (ppm) and try again.";
        MessagePopup("Error", message.c_str());
        return 0;
    }
    buildLL();
    int radicals = 0, all = 0;
    GetCtrlVal(panelHandle, PANEL_MAXDBE, &settings.maxDbe);
    GetCtrlVal(panelHandle, PANEL_RADICALS, &radicals);
    GetCtrlVal(panelHandle, PANEL_ALL, &all);
    settings.allowRadicals = radicals != 0;
    settings.showAll = all != 0;
    const std::vector<molvex::ElementRow> rows = listedRows();
    // A mass of zero or below would make the automatic maximum and the
    // closed-form count meaningless: refuse before anything changes.
    const std::string problem = molvex::validateSearch(rows, settings);
    if (!problem.empty()) {
        const char* fix = settings.tolerancePpm > molvex::MAX_TOLERANCE_PPM
                              ? ". Please enter a smaller Error (ppm) and try again."
                              : ". Please correct the element table and try again.";
        MessagePopup("Error", (sentence(problem) + fix).c_str());
        return 0;
    }
    HidePanel(panel);

    // A Results panel that Back or Mini left hidden is released now.
    if (results_panel > 0)
        DiscardPanel(results_panel);
    results_panel = LoadPanel(0, "molvex.uir", RESULTS);
    if (results_panel < 0) {
        results_panel = 0;
        DisplayPanel(panel);
        MessagePopup("Error", "The Results window cannot be opened.");
        return 0;
    }
    setUpResultsTable(results_panel);
    rememberResultsQuery(results_panel, rows, settings.charge, adduct);
    SetCtrlVal(results_panel, RESULTS_TOTAL, 0);
    SetCtrlVal(results_panel, RESULTS_NEWMASS, settings.massMz);
    InsertTableColumns(results_panel, RESULTS_TABLE, -1, n, VAL_CELL_NUMERIC);
    // One count column per listed element, labelled with its name.
    for (int row = 1; row <= n; ++row) {
        const char* name = rows[static_cast<std::size_t>(row - 1)].name.c_str();
        const int column = row + 4;
        SetTableColumnAttribute(results_panel, RESULTS_TABLE, column, ATTR_COLUMN_WIDTH,
                                10 * characterCount(name) + 5);
        SetTableColumnAttribute(results_panel, RESULTS_TABLE, column, ATTR_USE_LABEL_TEXT, 1);
        SetTableColumnAttribute(results_panel, RESULTS_TABLE, column, ATTR_LABEL_TEXT, name);
        SetTableColumnAttribute(results_panel, RESULTS_TABLE, column, ATTR_CELL_MODE, VAL_INDICATOR);
        SetTableColumnAttribute(results_panel, RESULTS_TABLE, column, ATTR_DATA_TYPE, VAL_INTEGER);
    }

    // The Adduct and Formula columns only on the user's choice: by default
    // the table holds the four value columns and the counts, nothing else.
    if (adduct != nullptr)
        addAdductColumn(results_panel);
    if (formulaColumn)
        addFormulaColumn(results_panel, rows, settings.charge);
    rememberSearch(results_panel, rows, settings, adduct);

    molvex::ResultTable table;
    std::string failure;
    const SearchEnd end = searchWithProgress(rows, settings, adduct, table, failure);
    if (end == SearchEnd::done) {
        try {
            // "Chemical rules (Kind & Fiehn)": only the rows that pass them are shown.
            if (chemicalRules)
                table = rowsPassingRules(table, rows, settings.charge);
            fillResultsTable(results_panel, table);
            if (formulaColumn)
                fitResultsColumns(results_panel, table);
        } catch (const std::bad_alloc&) {
            failure = OUT_OF_MEMORY;
        }
    }
    if (end != SearchEnd::done || !failure.empty()) {
        // Cancelled or failed: no results, back to the window the search
        // came from, its tables as they were.
        table = molvex::ResultTable{};
        DiscardPanel(results_panel);
        results_panel = 0;
        DisplayPanel(panel);
        if (!failure.empty())
            MessagePopup("Error", failure.c_str());
        return 0;
    }
    SetCtrlVal(results_panel, RESULTS_TOTAL, static_cast<int>(table.rowCount()));
    // The measured mass, error, DBE, formula mass and count columns; the
    // Formula column after them is not counted.
    if (table.rowCount() > 0)
        colnum = 4 + n;

    HidePanel(panel);
    SetPanelPos(results_panel, top, left);
    DisplayPanel(results_panel);
    return 0;
}

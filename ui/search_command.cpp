// Go: reads the main panel, runs the search and shows a new Results panel in
// place of the panel the command came from; and the search of a spectrum
// chosen in the Spectra window, Go's steps with its candidates ranked by
// the spectrum's evidence.
#include "ui/callbacks.h"

#include "core/chemistry/adduct.h"
#include "core/chemistry/column_element.h"
#include "core/ranking/candidate_ranking.h"
#include "core/search/search.h"
#include "files/numeric_text.h"
#include "resources/molvex.h"
#include "ui/background_work.h"
#include "ui/messages.h"
#include "ui/msms_plot.h"
#include "ui/msms_workspace.h"
#include "ui/ranking.h"
#include "ui/results.h"
#include "ui/search_command.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <numeric>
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

constexpr const char* OUT_OF_MEMORY = "The search ran out of memory. Narrow the elements, their "
                                      "maxima or the tolerance and try again.";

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

bool visiblePanel(int panel) {
    int shown = 0;
    GetPanelAttribute(panel, ATTR_VISIBLE, &shown);
    return shown != 0;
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
        done = runWithProgress("Searching compositions...", [&](const std::atomic<bool>& cancel,
                                                                std::atomic<int>& percent) {
            molvex::SearchOptions options;
            options.cancel = &cancel;
            options.maxRows = state.options.searchRowBudget;
            options.progress = [&](double fraction) { percent = static_cast<int>(fraction * 100); };
            // With an ion chosen: the molecules M
            // behind the measured m/z, as
            // molvex-search --adduct finds them.
            table = adduct != nullptr ? molvex::runAdductSearch(rows, settings, *adduct, options)
                                      : molvex::runSearch(rows, settings, options);
        });
    } catch (...) {
        table = molvex::ResultTable{};
        failure = failureMessage(std::current_exception());
        return SearchEnd::failed;
    }
    return done ? SearchEnd::done : SearchEnd::cancelled;
}

// The search Go runs: the main panel's settings and the ion chosen.
struct GoQuery {
    molvex::SearchSettings settings;
    const molvex::Adduct* adduct = nullptr; // nullptr: the plain search at the charge
};

// The charge, mass, tolerance and ion of the main panel.
GoQuery readMassAndIon() {
    GoQuery query;
    molvex::SearchSettings& settings = query.settings;
    GetCtrlVal(state.panels.panelHandle, PANEL_CHARGE, &settings.charge);
    GetCtrlVal(state.panels.panelHandle, PANEL_MASS, &settings.massMz);
    GetCtrlVal(state.panels.panelHandle, PANEL_ERROR, &settings.tolerancePpm);
    // "Ion": the first choice reads the mass at the charge given; any
    // other is the ion whose neutral molecule is searched (its charge is
    // the ion's, the Charge field is not used).
    int ion = 0;
    GetCtrlVal(state.panels.panelHandle, PANEL_ION, &ion);
    query.adduct = ion > 0 && static_cast<std::size_t>(ion) <= molvex::adducts().size()
                       ? &molvex::adducts()[static_cast<std::size_t>(ion - 1)]
                       : nullptr;
    if (query.adduct != nullptr)
        settings.charge = 0;
    return query;
}

} // namespace

// Shows why the search cannot start (an empty element table, a mass of
// zero or below, a negative tolerance) and returns true; false when it can.
bool refusedBeforeSearch(int elementCount, const molvex::SearchSettings& settings) {
    if (elementCount == 0) {
        MessagePopup("Error", "There are no items in table. Please enter values and try again.");
        return true;
    }
    // A measured mass of zero or below has no composition: refused, as
    // molvex-search refuses it, while the window is still on screen.
    if (!(settings.massMz > 0)) {
        int decimals = 0;
        GetCtrlAttribute(state.panels.panelHandle, PANEL_MASS, ATTR_PRECISION, &decimals);
        const std::string message =
            "The mass " + molvex::formatFixed(settings.massMz, decimals) +
            " must be above zero. Please enter the measured m/z and try again.";
        MessagePopup("Error", message.c_str());
        return true;
    }
    // Nor is a negative tolerance a window: refused as a mass <= 0 is.
    if (settings.tolerancePpm < 0) {
        int decimals = 0;
        GetCtrlAttribute(state.panels.panelHandle, PANEL_ERROR, ATTR_PRECISION, &decimals);
        const std::string message =
            "The tolerance " + molvex::formatFixed(settings.tolerancePpm, decimals) +
            " ppm must not be negative. Please enter the Error (ppm) and try again.";
        MessagePopup("Error", message.c_str());
        return true;
    }
    return false;
}

// The DBE limit, radicals and "All" of the main panel.
void readSearchLimits(molvex::SearchSettings& settings) {
    int radicals = 0, all = 0;
    GetCtrlVal(state.panels.panelHandle, PANEL_MAXDBE, &settings.maxDbe);
    GetCtrlVal(state.panels.panelHandle, PANEL_RADICALS, &radicals);
    GetCtrlVal(state.panels.panelHandle, PANEL_ALL, &all);
    settings.allowRadicals = radicals != 0;
    settings.showAll = all != 0;
}

// Shows why the element rows and settings cannot be searched and returns
// true; false when they can.
bool refusedBySearch(const std::vector<molvex::ElementRow>& rows,
                     const molvex::SearchSettings& settings) {
    // A mass of zero or below would make the automatic maximum and the
    // closed-form count meaningless: refuse before anything changes.
    const std::string problem = molvex::validateSearch(rows, settings);
    if (problem.empty())
        return false;
    const char* fix = settings.tolerancePpm > molvex::MAX_TOLERANCE_PPM
                          ? ". Please enter a smaller Error (ppm) and try again."
                          : ". Please correct the element table and try again.";
    MessagePopup("Error", (sentence(problem) + fix).c_str());
    return true;
}

namespace {

// Loads a new Results panel into results_panel (a hidden one left by Back
// or Mini is released first). When it cannot be opened, shows `panel` again
// with a message and returns false.
bool loadResultsPanel(int panel) {
    if (state.panels.results_panel > 0) {
        forgetSpectrumSearch(state.panels.results_panel);
        hideSpectrumPlot();
        DiscardPanel(state.panels.results_panel);
    }
    state.panels.results_panel = LoadPanel(0, "molvex.uir", RESULTS);
    if (state.panels.results_panel >= 0)
        return true;
    state.panels.results_panel = 0;
    DisplayPanel(panel);
    MessagePopup("Error", "The Results window cannot be opened.");
    return false;
}

// The new Results panel's columns before any row: one count column per
// listed element, labelled with its name, and the Adduct and Formula
// columns only on the user's choice.
void addResultsColumns(const std::vector<molvex::ElementRow>& rows, int n, const GoQuery& query) {
    setUpResultsTable(state.panels.results_panel);
    rememberResultsQuery(state.panels.results_panel, rows, query.settings.charge, query.adduct);
    SetCtrlVal(state.panels.results_panel, RESULTS_TOTAL, 0);
    SetCtrlVal(state.panels.results_panel, RESULTS_NEWMASS, query.settings.massMz);
    // On the panel just loaded: fails only on a bad handle.
    (void)InsertTableColumns(state.panels.results_panel, RESULTS_TABLE, -1, n, VAL_CELL_NUMERIC);
    for (int row = 1; row <= n; ++row) {
        const char* name = rows[static_cast<std::size_t>(row - 1)].name.c_str();
        const int column = row + 4;
        SetTableColumnAttribute(state.panels.results_panel, RESULTS_TABLE, column,
                                ATTR_COLUMN_WIDTH, 10 * characterCount(name) + 5);
        SetTableColumnAttribute(state.panels.results_panel, RESULTS_TABLE, column,
                                ATTR_USE_LABEL_TEXT, 1);
        SetTableColumnAttribute(state.panels.results_panel, RESULTS_TABLE, column, ATTR_LABEL_TEXT,
                                name);
        SetTableColumnAttribute(state.panels.results_panel, RESULTS_TABLE, column, ATTR_CELL_MODE,
                                VAL_INDICATOR);
        SetTableColumnAttribute(state.panels.results_panel, RESULTS_TABLE, column, ATTR_DATA_TYPE,
                                VAL_INTEGER);
    }
    // By default the table holds the four value columns and the counts,
    // nothing else.
    if (query.adduct != nullptr)
        addAdductColumn(state.panels.results_panel);
    if (state.options.formulaColumn)
        addFormulaColumn(state.panels.results_panel, rows, query.settings.charge);
}

// The new Results panel given up: `panel` shown again, with `failure` told
// when there is one.
void discardNewResults(int panel, const std::string& failure) {
    DiscardPanel(state.panels.results_panel);
    state.panels.results_panel = 0;
    DisplayPanel(panel);
    if (!failure.empty())
        MessagePopup("Error", failure.c_str());
}

// Runs the search and fills the Results panel with its rows (those that
// pass the chemical rules when they are on). Cancelled or failed: no
// results, `panel` shown again with its tables as they were, a failure's
// message shown, and false.
bool searchIntoResults(int panel, const std::vector<molvex::ElementRow>& rows, const GoQuery& query,
                       molvex::ResultTable& table) {
    std::string failure;
    const SearchEnd end = searchWithProgress(rows, query.settings, query.adduct, table, failure);
    if (end == SearchEnd::done) {
        try {
            // "Chemical rules (Kind & Fiehn)": only the rows that pass them are shown.
            if (state.options.chemicalRules)
                table = rowsPassingRules(table, rows, query.settings.charge);
            if (!fillResultsTable(state.panels.results_panel, table))
                failure = "The Results table cannot hold " + std::to_string(table.rowCount()) +
                          " rows. Narrow the elements, their maxima or the tolerance and try "
                          "again.";
            else if (state.options.formulaColumn)
                fitResultsColumns(state.panels.results_panel, table);
        } catch (const std::bad_alloc&) {
            failure = OUT_OF_MEMORY;
        }
    }
    if (end == SearchEnd::done && failure.empty())
        return true;
    table = molvex::ResultTable{};
    discardNewResults(panel, failure);
    return false;
}

// Shows the filled Results panel where `panel` stood, in its place.
void showResults(int panel, const molvex::ResultTable& table, int elementCount, int top, int left) {
    SetCtrlVal(state.panels.results_panel, RESULTS_TOTAL, static_cast<int>(table.rowCount()));
    // The measured mass, error, DBE, formula mass and count columns; the
    // Formula column after them is not counted.
    if (table.rowCount() > 0)
        state.sort.colnum = 4 + elementCount;
    HidePanel(panel);
    SetPanelPos(state.panels.results_panel, top, left);
    DisplayPanel(state.panels.results_panel);
}

// Go's search as the main panel gives it.
struct PreparedSearch {
    GoQuery query;
    int elementCount = 0; // rows of the main element table
    std::vector<molvex::ElementRow> rows;
    int top = 0, left = 0; // where `panel` stands
};

// Reads what Go searches; false when it is refused (the message shown).
bool prepareSearch(int panel, PreparedSearch& search) {
    search.query = readMassAndIon();
    GetPanelAttribute(panel, ATTR_TOP, &search.top);
    GetPanelAttribute(panel, ATTR_LEFT, &search.left);
    GetNumTableRows(state.panels.panelHandle, PANEL_TABLE, &search.elementCount);
    if (refusedBeforeSearch(search.elementCount, search.query.settings))
        return false;
    buildLL();
    readSearchLimits(search.query.settings);
    search.rows = listedRows();
    return !refusedBySearch(search.rows, search.query.settings);
}

// Hides `panel` and runs the search into a new Results panel, not shown
// yet; false when there is none (`panel` is shown again).
bool searchIntoNewResults(int panel, const PreparedSearch& search, molvex::ResultTable& table) {
    HidePanel(panel);
    if (!loadResultsPanel(panel))
        return false;
    addResultsColumns(search.rows, search.elementCount, search.query);
    rememberSearch(state.panels.results_panel, search.rows, search.query.settings,
                   search.query.adduct);
    return searchIntoResults(panel, search.rows, search.query, table);
}

// Ranks the candidates of `table` by the spectrum's evidence as
// molvex-search does for a spectrum: the fragments within 10 ppm or 2 mDa,
// the MS1 envelope scored when there is one. Returns false with `failure`
// set when it could not be completed, or cancelled.
bool rankWithProgress(const molvex::Spectrum& spectrum, const PreparedSearch& search,
                      const molvex::ResultTable& table, molvex::RankingResult& ranking,
                      std::string& failure) {
    const std::vector<molvex::ColumnElement> columns = molvex::columnElements(search.rows);
    std::vector<std::string> names;
    for (const molvex::ElementRow& row : search.rows)
        names.push_back(row.name);
    molvex::RankingQuery query;
    query.columns = columns;
    query.names = names;
    query.adduct = search.query.adduct;
    query.precursorMz = spectrum.precursorMz;
    query.window = search.query.settings.tolerance();
    query.peaks = spectrum.peaks;
    query.envelope = spectrum.ms1Envelope; // the fragments at their default tolerance
    query.threads = 0;                     // the one query under way: every CPU
    std::vector<std::size_t> candidates(table.rowCount());
    std::iota(candidates.begin(), candidates.end(), std::size_t{0});
    try {
        const bool done =
            runWithProgress("Ranking candidates...",
                            [&](const std::atomic<bool>& cancel, std::atomic<int>& percent) {
                                query.cancel = &cancel;
                                query.percent = &percent;
                                ranking = molvex::rankCandidates(table, candidates, query);
                            });
        return done;
    } catch (...) {
        failure = failureMessage(std::current_exception());
        return false;
    }
}

} // namespace

int Go(int panel, int /*control*/, int event, void*, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    PreparedSearch search;
    if (!prepareSearch(panel, search))
        return 0;
    molvex::ResultTable table;
    if (!searchIntoNewResults(panel, search, table))
        return 0;
    showResults(panel, table, search.elementCount, search.top, search.left);
    return 0;
}

void runSpectrumSearch(molvex::Spectrum spectrum) {
    // From where the user stands: the main or the mini panel, or a Results
    // panel, whose place the new one takes (the main panel behind it).
    int panel =
        visiblePanel(state.panels.mini_panel) ? state.panels.mini_panel : state.panels.panelHandle;
    if (state.panels.results_panel > 0 && visiblePanel(state.panels.results_panel)) {
        int top = 0, left = 0;
        GetPanelAttribute(state.panels.results_panel, ATTR_TOP, &top);
        GetPanelAttribute(state.panels.results_panel, ATTR_LEFT, &left);
        panel = state.panels.panelHandle;
        SetPanelPos(panel, top, left);
    }
    PreparedSearch search;
    if (!prepareSearch(panel, search))
        return;
    molvex::ResultTable table;
    if (!searchIntoNewResults(panel, search, table))
        return;
    molvex::RankingResult ranking;
    std::string failure;
    if (!rankWithProgress(spectrum, search, table, ranking, failure)) {
        discardNewResults(panel, failure);
        return;
    }
    addRankingColumns(state.panels.results_panel, table, ranking);
    showResults(panel, table, search.elementCount, search.top, search.left);
    rememberSpectrumSearch(state.panels.results_panel,
                           SpectrumSearch{std::move(spectrum), search.rows, search.query.adduct,
                                          std::move(table), std::move(ranking)});
    showSpectrumPlot(state.panels.results_panel, 1);
}

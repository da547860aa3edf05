// Search All Spectra: the spectra of a file read one at a time on worker
// threads, each searched as its ion with the main panel's elements and
// limits and ranked as molvex-search --sort score ranks it; one row per
// spectrum in a window of its own, which "Save as CSV..." writes.
#include "ui/search_all_msms.h"

#include "core/chemistry/adduct.h"
#include "core/chemistry/chemical_rules.h"
#include "core/chemistry/column_element.h"
#include "core/chemistry/formula.h"
#include "core/model/failure.h"
#include "core/ranking/candidate_ranking.h"
#include "core/search/row_counts.h"
#include "core/search/search.h"
#include "core/threads/worker_pool.h"
#include "files/csv.h"
#include "files/file_io.h"
#include "files/mzml_reader.h"
#include "files/numeric_text.h"
#include "resources/molvex.h"
#include "ui/background_work.h"
#include "ui/messages.h"
#include "ui/search_command.h"
#include "ui/state.h"

#include <array>
#include <atomic>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

// The table's columns, in order; the CSV's header is their labels.
enum Column {
    SPECTRUM,
    RT,
    PRECURSOR,
    ADDUCT,
    FORMULA,
    SCORE,
    PROBABILITY,
    RUNNER_UP,
    RUNNER_UP_PROBABILITY,
    CANDIDATES,
    NOTE,
    COLUMNS
};
constexpr const char* COLUMN_LABELS[COLUMNS] = {
    "Spectrum",    "RT (min)",  "Precursor m/z",         "Adduct",     "Formula", "Score",
    "Probability", "Runner-up", "Runner-up Probability", "Candidates", "Note"};

/// One spectrum's row as the table shows it (and the CSV writes it).
using SummaryRow = std::array<std::string, COLUMNS>;

/// What every spectrum is searched with.
struct AllSpectraQuery {
    std::vector<molvex::ElementRow> rows;
    molvex::SearchSettings settings; ///< tolerance and limits; charge 0, mass per spectrum
    /// The main panel's Ion (nullptr: none), for the spectra that name none.
    const molvex::Adduct* ion = nullptr;
    bool rules = false;        ///< only the candidates that pass the chemical rules
    std::size_t rowBudget = 0; ///< 0: the default budget
};

/// The ion a spectrum is searched as: its own adduct, else the usual ion
/// of its charge, else the Ion chosen on the main panel (choosing a
/// spectrum in the Spectra window sets that choice, so it must not
/// override the ions the other spectra name); nullptr with `why` set when
/// it has none.
const molvex::Adduct* ionOf(const molvex::Spectrum& spectrum, const molvex::Adduct* chosen,
                            std::string& why) {
    if (!spectrum.adduct.empty()) {
        if (const molvex::Adduct* adduct = molvex::findAdductAsWritten(spectrum.adduct))
            return adduct;
        if (chosen != nullptr)
            return chosen;
        why = "unknown adduct \"" + molvex::excerpt(spectrum.adduct) +
              "\": choose the Ion to search it";
        return nullptr;
    }
    if (const molvex::Adduct* adduct = molvex::usualAdductOfCharge(spectrum.charge))
        return adduct;
    if (chosen != nullptr)
        return chosen;
    why = spectrum.charge == 0
              ? "no adduct and no charge: choose the Ion to search it"
              : "no adduct, and no usual ion of charge " + std::to_string(spectrum.charge) +
                    ": choose the Ion to search it";
    return nullptr;
}

/// The run over one file: the reader shared by the worker threads (each
/// takes the next spectrum in turn), one row budget for all their
/// searches, and the rows in the file's order.
class AllSpectraRun {
  public:
    AllSpectraRun(const std::string& path, molvex::SpectrumFormat format,
                  const AllSpectraQuery& query, const std::atomic<bool>& cancel,
                  std::atomic<int>& percent)
        : path_(path), format_(format), query_(query), cancel_(cancel), percent_(percent),
          columns_(molvex::columnElements(query.rows)),
          rules_(molvex::prepareChemicalRules(columns_)),
          account_(query.rowBudget != 0
                       ? query.rowBudget
                       : molvex::defaultRowBudget(static_cast<int>(query.rows.size()))) {
        for (const molvex::ElementRow& row : query.rows)
            names_.push_back(row.name);
        layout_ = molvex::makeFormulaLayout(names_);
    }

    /// Reads and searches every spectrum; false with failure() set when
    /// the file could not be read to its end.
    bool run() {
        // mzML and mzXML files are opened here, off the window's thread:
        // one without an index is read through once when opened.
        reader_ =
            format_ == molvex::SpectrumFormat::mzml || format_ == molvex::SpectrumFormat::mzxml
                ? molvex::openPwizSpectrumReader(format_, path_)
                : molvex::openSpectrumReader(format_, path_);
        const unsigned threads = molvex::workerThreads(0);
        molvex::runTasks(threads, threads, [&](std::size_t) { searchSpectra(); });
        return !failed_;
    }

    const molvex::Failure& failure() const { return failure_; }
    std::vector<SummaryRow>& rows() { return rows_; }

  private:
    /// One worker thread: the next spectrum of the file, until there is none.
    void searchSpectra() {
        molvex::Spectrum spectrum;
        std::size_t index = 0;
        while (next(spectrum, index)) {
            SummaryRow row = summary(spectrum);
            std::lock_guard lock(rowsMutex_);
            if (rows_.size() <= index)
                rows_.resize(index + 1);
            rows_[index] = std::move(row);
        }
    }

    bool next(molvex::Spectrum& spectrum, std::size_t& index) {
        std::lock_guard lock(readMutex_);
        if (ended_ || cancel_)
            return false;
        spectrum = molvex::Spectrum();
        const molvex::SpectrumReader::Status status = reader_->next(spectrum);
        if (status != molvex::SpectrumReader::Status::spectrum) {
            ended_ = true;
            if (status == molvex::SpectrumReader::Status::failed) {
                failed_ = true;
                failure_ = reader_->failure();
            }
            return false;
        }
        index = taken_++;
        if (const std::size_t total = reader_->bytesTotal(); total > 0)
            percent_ = static_cast<int>(100.0 * static_cast<double>(reader_->bytesRead()) /
                                        static_cast<double>(total));
        return true;
    }

    /// The spectrum's row: what it is, and its two best candidates or why
    /// there are none.
    SummaryRow summary(const molvex::Spectrum& spectrum) {
        SummaryRow row;
        row[SPECTRUM] = spectrum.name();
        if (std::isfinite(spectrum.retentionTimeS))
            row[RT] = molvex::formatFixed(spectrum.retentionTimeS / 60.0, 2);
        if (spectrum.precursorMz > 0)
            row[PRECURSOR] = molvex::formatFixed(spectrum.precursorMz, 6);
        std::string& note = row[NOTE];
        const molvex::Adduct* adduct = ionOf(spectrum, query_.ion, note);
        if (adduct == nullptr)
            return row;
        row[ADDUCT] = adduct->name;
        if (!(spectrum.precursorMz > 0)) {
            note = "no precursor m/z";
            return row;
        }
        molvex::SearchSettings settings = query_.settings;
        settings.massMz = spectrum.precursorMz;
        if (const std::string why = molvex::validateSearch(query_.rows, settings); !why.empty()) {
            note = why;
            return row;
        }
        molvex::SearchOptions options;
        options.threads = 1;
        options.cancel = &cancel_;
        options.maxRows = query_.rowBudget;
        options.account = &account_;
        molvex::ResultTable table;
        try {
            table = molvex::runAdductSearch(query_.rows, settings, *adduct, options);
        } catch (const molvex::RowBudgetExceeded& stop) {
            note = stop.what();
            return row;
        } catch (const std::bad_alloc&) {
            note = "out of memory: narrow the elements, their maxima or the tolerance";
            return row;
        }
        if (cancel_)
            return row; // a partial search; the run shows nothing
        try {
            rank(spectrum, settings, *adduct, table, row);
        } catch (const std::bad_alloc&) {
            note = "out of memory while ranking the candidates";
        }
        return row;
    }

    /// The candidates of `table` (those that pass the rules when they are
    /// on) ranked against the spectrum, as molvex-search --sort score does.
    void rank(const molvex::Spectrum& spectrum, const molvex::SearchSettings& settings,
              const molvex::Adduct& adduct, const molvex::ResultTable& table, SummaryRow& row) {
        std::vector<std::size_t> candidates;
        if (query_.rules) {
            candidates = molvex::rowsPassingChemicalRules(rules_, table.rowCount(),
                                                          molvex::tableRowCounts(table), 0, 1);
        } else {
            candidates.resize(table.rowCount());
            for (std::size_t i = 0; i < candidates.size(); ++i)
                candidates[i] = i;
        }
        row[CANDIDATES] = std::to_string(candidates.size());
        if (candidates.empty()) {
            row[NOTE] = query_.rules && table.rowCount() > 0
                            ? "no candidate passes the chemical rules"
                            : "no candidate";
            return;
        }
        molvex::RankingQuery ranking;
        ranking.columns = columns_;
        ranking.names = names_;
        ranking.adduct = &adduct;
        ranking.precursorMz = spectrum.precursorMz;
        ranking.window = settings.tolerance();
        ranking.peaks = spectrum.peaks;
        ranking.envelope = spectrum.ms1Envelope; // the fragments at their default tolerance
        const molvex::RankingResult ranked = molvex::rankCandidates(table, candidates, ranking);
        const auto width = static_cast<std::size_t>(table.elementCount);
        auto formula = [&](const molvex::RankedCandidate& candidate) {
            return molvex::formulaText(
                layout_, std::span(table.counts.data() + candidate.row * width, width));
        };
        const molvex::RankedCandidate& best = ranked.ranked.front();
        row[FORMULA] = formula(best);
        row[SCORE] = molvex::formatFixed(best.score, 3);
        row[PROBABILITY] = molvex::formatFixed(best.probability, 4);
        if (ranked.ranked.size() > 1) {
            row[RUNNER_UP] = formula(ranked.ranked[1]);
            row[RUNNER_UP_PROBABILITY] = molvex::formatFixed(ranked.ranked[1].probability, 4);
        }
        if (candidates.size() > molvex::MOST_ANNOTATED_CANDIDATES)
            row[NOTE] = "more than " + std::to_string(molvex::MOST_ANNOTATED_CANDIDATES) +
                        " candidates: those beyond the " +
                        std::to_string(molvex::MOST_ANNOTATED_CANDIDATES) +
                        " of best prior and error ranked without their fragments";
    }

    const std::string path_;
    const molvex::SpectrumFormat format_;
    const AllSpectraQuery& query_;
    const std::atomic<bool>& cancel_;
    std::atomic<int>& percent_;
    std::vector<molvex::ColumnElement> columns_;
    std::vector<std::string> names_;
    molvex::FormulaLayout layout_;
    molvex::ChemicalRules rules_;
    molvex::RowAccount account_;

    std::mutex readMutex_; // the reader and what follows
    std::unique_ptr<molvex::SpectrumReader> reader_;
    std::size_t taken_ = 0;
    bool ended_ = false;
    bool failed_ = false;
    molvex::Failure failure_;

    std::mutex rowsMutex_;
    std::vector<SummaryRow> rows_;
};

// ---------------------------------------------------------------------------
// The window

struct Window {
    int panel = 0;
    std::vector<SummaryRow> rows; ///< what its table shows, in the file's order
};
Window window;

// The rows as CSV: the column labels, then one line per spectrum.
std::string commaSeparated(const std::vector<SummaryRow>& rows) {
    std::string out;
    for (int c = 0; c < COLUMNS; ++c) {
        if (c > 0)
            out += ',';
        molvex::appendCsvField(out, COLUMN_LABELS[c]);
    }
    out += '\n';
    for (const SummaryRow& row : rows) {
        for (int c = 0; c < COLUMNS; ++c) {
            if (c > 0)
                out += ',';
            molvex::appendCsvField(out, row[static_cast<std::size_t>(c)]);
        }
        out += '\n';
    }
    return out;
}

void saveAsCsv() {
    const std::optional<std::string> path =
        pathToSave("Save Table as CSV", "*.csv", "The table was not saved");
    if (!path)
        return;
    if (const std::optional<molvex::Failure> failure =
            molvex::writeFileAtomically(*path, commaSeparated(window.rows)))
        reportNotDone("The table could not be saved", *failure);
}

// The picked rows, cells separated by tabs, one line each.
void copySelectedRows(int panel) {
    std::vector<int> picked;
    GetTableSelectedRows(panel, SEARCHALL_TABLE, &picked);
    std::string out;
    for (int r : picked) {
        if (r < 1 || static_cast<std::size_t>(r) > window.rows.size())
            continue;
        const SummaryRow& row = window.rows[static_cast<std::size_t>(r - 1)];
        for (int c = 0; c < COLUMNS; ++c)
            out += (c > 0 ? "\t" : "") + row[static_cast<std::size_t>(c)];
        out += '\n';
    }
    if (!out.empty())
        (void)ClipboardPutText(out.c_str()); // fails only without an application
}

enum { MENU_COPY = 1, MENU_SAVE_AS_CSV = 2 };
const TableMenuItem tableMenu[] = {
    {"Copy", VAL_COPY_SHORTCUT, 1},
    {"Save as CSV...", VAL_NO_SHORTCUT, 0},
};

void tableMenuChosen(int panel, int, int item, void*) {
    if (item == MENU_COPY)
        copySelectedRows(panel);
    else if (item == MENU_SAVE_AS_CSV)
        saveAsCsv();
}

int buttonPressed(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    if (control == SEARCHALL_SAVE)
        saveAsCsv();
    else if (control == SEARCHALL_CLOSE)
        HidePanel(panel);
    return 0;
}

int windowEvent(int panel, int event, void*, int, int) {
    if (event == EVENT_CLOSE)
        HidePanel(panel);
    return 0;
}

// The window, loaded the first time; 0 when it cannot be.
int windowPanel() {
    if (window.panel > 0)
        return window.panel;
    const int panel = LoadPanel(0, "molvex.uir", SEARCHALL);
    if (panel < 0)
        return 0;
    InstallPanelCallback(panel, windowEvent, nullptr);
    InstallCtrlCallback(panel, SEARCHALL_SAVE, buttonPressed, nullptr);
    InstallCtrlCallback(panel, SEARCHALL_CLOSE, buttonPressed, nullptr);
    SetCtrlAttribute(panel, SEARCHALL_TABLE, ATTR_TABLE_ROW_SELECTION, 1);
    SetTableContextMenu(panel, SEARCHALL_TABLE, tableMenu, tableMenuChosen, nullptr);
    window.panel = panel;
    return panel;
}

// Shows `rows` of the file `path` in the window, in place of what it held.
void showRows(const std::string& path, std::vector<SummaryRow> rows) {
    const int panel = windowPanel();
    if (panel == 0) {
        MessagePopup("Error", "The Search All Spectra window cannot be opened.");
        return;
    }
    window.rows = std::move(rows);
    int shown = 0;
    GetNumTableRows(panel, SEARCHALL_TABLE, &shown);
    if (shown > 0)
        DeleteTableRows(panel, SEARCHALL_TABLE, 1, -1);
    if (!window.rows.empty())
        // The rows' texts fill the memory long before an int of rows.
        (void)InsertTableRows(panel, SEARCHALL_TABLE, -1, static_cast<int>(window.rows.size()));
    for (std::size_t r = 0; r < window.rows.size(); ++r)
        for (int c = 0; c < COLUMNS; ++c)
            SetTableCellVal(panel, SEARCHALL_TABLE, MakePoint(c + 1, static_cast<int>(r) + 1),
                            window.rows[r][static_cast<std::size_t>(c)]);
    const std::string title =
        std::filesystem::path(path).filename().string() + " - Search All Spectra";
    SetPanelAttribute(panel, ATTR_TITLE, title.c_str());
    DisplayPanel(panel);
}

// The main panel's elements, limits, Ion and rules, refused as Go refuses
// them; nullopt after the message.
std::optional<AllSpectraQuery> readQuery() {
    AllSpectraQuery query;
    molvex::SearchSettings& settings = query.settings;
    GetCtrlVal(state.panels.panelHandle, PANEL_ERROR, &settings.tolerancePpm);
    // Each spectrum brings its own mass: Go's refusal of a mass of zero or
    // below is for the typed one, which is not searched here.
    settings.massMz = 100.0;
    int n = 0;
    GetNumTableRows(state.panels.panelHandle, PANEL_TABLE, &n);
    if (refusedBeforeSearch(n, settings))
        return std::nullopt;
    buildLL();
    readSearchLimits(settings);
    query.rows = listedRows();
    if (refusedBySearch(query.rows, settings))
        return std::nullopt;
    int ion = 0;
    GetCtrlVal(state.panels.panelHandle, PANEL_ION, &ion);
    query.ion = ion > 0 && static_cast<std::size_t>(ion) <= molvex::adducts().size()
                    ? &molvex::adducts()[static_cast<std::size_t>(ion - 1)]
                    : nullptr;
    settings.charge = 0; // every spectrum is searched as an ion of its molecule
    query.rules = state.options.chemicalRules != 0;
    query.rowBudget = state.options.searchRowBudget;
    return query;
}

// The message for a run that could not be completed.
std::string runFailureMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "The spectra ran out of memory. Narrow the elements, their maxima or the "
               "tolerance and try again.";
    } catch (const std::exception& other) {
        return sentence(other.what()) + ".";
    }
}

} // namespace

void searchAllSpectra(const std::string& path, molvex::SpectrumFormat format) {
    const std::optional<AllSpectraQuery> query = readQuery();
    if (!query)
        return;
    std::vector<SummaryRow> rows;
    std::optional<molvex::Failure> badFile;
    bool done = false;
    try {
        done = runWithProgress("Searching every spectrum...",
                               [&](const std::atomic<bool>& cancel, std::atomic<int>& percent) {
                                   AllSpectraRun run(path, format, *query, cancel, percent);
                                   if (!run.run())
                                       badFile = run.failure();
                                   else
                                       rows = std::move(run.rows());
                               });
    } catch (...) {
        MessagePopup("Error", runFailureMessage(std::current_exception()).c_str());
        return;
    }
    if (badFile) {
        reportNotDone("The spectra could not be searched", *badFile);
        return;
    }
    if (!done)
        return; // cancelled: nothing shown, the window as it was
    showRows(path, std::move(rows));
}

int searchAllSpectraPanel() {
    return window.panel;
}

void endSearchAllSpectra() {
    if (window.panel > 0)
        DiscardPanel(window.panel);
    window = Window{};
}

// Which formula is it: "Chemical rules (Kind & Fiehn)" on the main and mini
// windows' Search menus, the Results table's "Score against measured
// peaks..." and "Show isotope pattern".
#include "ui/ranking.h"

#include "core/chemistry/chemical_rules.h"
#include "core/chemistry/column_element.h"
#include "core/chemistry/formula.h"
#include "core/chemistry/ion_composition.h"
#include "core/chemistry/isotope_pattern.h"
#include "core/ranking/pattern_score.h"
#include "files/file_io.h"
#include "files/msms_record.h"
#include "files/numeric_text.h"
#include "resources/molvex.h"
#include "ui/background_work.h"
#include "ui/callbacks.h"
#include "ui/messages.h"
#include "ui/msms_plot.h"
#include "ui/msms_workspace.h"
#include "ui/results.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <map>
#include <new>
#include <span>
#include <string>

namespace {

// What the current Results panel's rows were searched with, and the
// measured peaks they were last scored against.
struct ResultsSearch {
    int panel = 0;
    std::vector<molvex::ColumnElement> columns;
    /// The ion a row stands for: the row itself at the search's charge, or
    /// the adduct's ion of its molecule M.
    const molvex::Adduct* adduct = nullptr;
    molvex::IonComposition ion;
    molvex::IsotopeModel model; ///< of the ion's columns
    molvex::FormulaLayout formula;
    int charge = 0; ///< the search's (0 with an adduct)
    double massMz = 0.0;
    double tolerancePpm = 0.0;
    bool scored = false;
    molvex::PatternScorer scorer;
    int scoreColumn = 0; ///< 0: no "Pattern Score" column yet
};
ResultsSearch search;
// The peaks entered for each query (measured m/z and ion), offered again
// when that query is scored again; a new query starts empty.
std::map<std::pair<double, std::string>, std::string> peaksOfQuery;

std::pair<double, std::string> queryKey() {
    return {search.massMz, search.adduct != nullptr ? search.adduct->name
                                                    : "charge " + std::to_string(search.charge)};
}

// The counts of a row's ion: the row itself, or the adduct's ion of M (all 0
// when M lacks atoms the adduct takes away: no pattern).
std::span<const std::int32_t> ionOf(std::span<const std::int32_t> molecule,
                                    std::vector<std::int32_t>& scratch) {
    if (search.adduct == nullptr)
        return molecule;
    molvex::ionCounts(search.ion, molecule, scratch);
    return scratch;
}

// The isotope-pattern window: a panel of its own with one graph.
int patternGraph = 0;
bool patternShown = false;

constexpr int PATTERN_HEIGHT = 380, PATTERN_WIDTH = 620;
constexpr double SHOWN_PEAK_SHARE = 0.001; // peaks below 0.1 % of the largest are not drawn

int countColumns() {
    return static_cast<int>(search.columns.size());
}

// The counts of every row of the table as it stands, row after row.
std::vector<std::int32_t> tableCounts(int panel, int rows) {
    const auto n = static_cast<std::size_t>(countColumns());
    std::vector<std::int32_t> counts(static_cast<std::size_t>(rows) * n);
    std::vector<int> column(static_cast<std::size_t>(rows));
    for (std::size_t k = 0; k < n; ++k) {
        GetTableColumnValues(panel, RESULTS_TABLE, 5 + static_cast<int>(k), 1, column.data(),
                             column.size());
        for (std::size_t row = 0; row < column.size(); ++row)
            counts[row * n + k] = column[row];
    }
    return counts;
}

std::vector<std::int32_t> rowCounts(int panel, int row) {
    std::vector<std::int32_t> counts(static_cast<std::size_t>(countColumns()));
    for (int k = 0; k < countColumns(); ++k)
        GetTableCellVal(panel, RESULTS_TABLE, MakePoint(5 + k, row),
                        &counts[static_cast<std::size_t>(k)]);
    return counts;
}

int PatternPanelCallback(int panel, int event, void*, int, int) {
    if (event == EVENT_CLOSE) {
        HidePanel(panel);
        patternShown = false;
    }
    return 0;
}

// The isotope-pattern window, made the first time; false when it cannot be.
bool makePatternPanel(int resultsPanel) {
    if (state.panels.pattern_panel > 0)
        return true;
    int top = 0, left = 0;
    GetPanelAttribute(resultsPanel, ATTR_TOP, &top);
    GetPanelAttribute(resultsPanel, ATTR_LEFT, &left);
    const int made =
        NewPanel(0, "Isotope Pattern", top + 60, left + 120, PATTERN_HEIGHT, PATTERN_WIDTH);
    if (made < 0)
        return false;
    patternGraph = NewCtrl(made, CTRL_GRAPH, "", 0, 0);
    if (patternGraph < 0) {
        DiscardPanel(made);
        return false;
    }
    state.panels.pattern_panel = made;
    SetCtrlAttribute(state.panels.pattern_panel, patternGraph, ATTR_WIDTH, PATTERN_WIDTH);
    SetCtrlAttribute(state.panels.pattern_panel, patternGraph, ATTR_HEIGHT, PATTERN_HEIGHT);
    InstallPanelCallback(state.panels.pattern_panel, PatternPanelCallback, nullptr);
    return true;
}

// The pattern of the row: theoretical sticks up, the measured peaks (when
// the rows were scored) mirrored below, formula and score in the title.
void drawPattern(int panel, int row) {
    int rows = 0;
    GetNumTableRows(panel, RESULTS_TABLE, &rows);
    if (row < 1 || row > rows || !makePatternPanel(panel))
        return;
    const std::vector<std::int32_t> counts = rowCounts(panel, row);
    std::vector<std::int32_t> scratch;
    const std::span<const std::int32_t> ion = ionOf(counts, scratch);
    molvex::PatternOptions options;
    options.mergePpm = search.tolerancePpm;
    const std::vector<molvex::IsotopePeak> theoretical =
        molvex::isotopePattern(search.model, ion, search.ion.charge, options);

    DeleteGraphPlot(state.panels.pattern_panel, patternGraph, -1);
    double low = 1e300, high = -1e300;
    plotPercentSticks(state.panels.pattern_panel, patternGraph, theoretical, 1.0, VAL_BLUE,
                      "Theoretical", low, high);
    std::string title =
        "Isotope Pattern: " + molvex::formulaText(search.formula, counts, search.charge);
    if (search.adduct != nullptr)
        title += std::string(" as ") + search.adduct->name;
    if (search.scored) {
        plotPercentSticks(state.panels.pattern_panel, patternGraph, search.scorer.measured, -1.0,
                          VAL_RED, "Measured", low, high);
        title += ", Pattern Score ";
        molvex::appendFixed(title, molvex::patternScore(search.scorer, ion), 2);
    }
    if (!(low <= high))
        low = high = 0.0;
    const double margin = 0.5 / std::max(1, std::abs(search.ion.charge));
    SetGraphAxes(state.panels.pattern_panel, patternGraph, "m/z", low - margin, high + margin,
                 "Relative intensity (%)", search.scored ? -110.0 : 0.0, 110.0);
    SetPanelAttribute(state.panels.pattern_panel, ATTR_TITLE, title.c_str());
}

void PickedRowChanged(int panel, int, int row, void*) {
    if (patternShown && panel == search.panel && panel == state.panels.results_panel)
        drawPattern(panel, row);
    if (panel == state.panels.results_panel && spectrumSearchOf(panel) != nullptr)
        showSpectrumPlot(panel, row);
}

// Sorts the table by its Pattern Score column, best first, and marks it as
// the column sorted by.
void sortByScore(int panel) {
    const int column = search.scoreColumn;
    SortTableCells(panel, RESULTS_TABLE, MakeRect(1, 1, VAL_TO_EDGE, VAL_TO_EDGE), VAL_SORT_ROWS,
                   column, 1);
    if (state.sort.lastSortColumn != column) {
        SetTableColumnAttribute(panel, RESULTS_TABLE, column, ATTR_SORT_MARK, 1);
        if (state.sort.lastSortColumn != 0)
            SetTableColumnAttribute(panel, RESULTS_TABLE, state.sort.lastSortColumn, ATTR_SORT_MARK,
                                    0);
        state.sort.lastSortColumn = column;
    }
    state.sort.sortAscending = 0;
}

void addScoreColumn(int panel) {
    const int column = appendResultsColumn(panel, VAL_CELL_NUMERIC, "Pattern Score", 90);
    SetTableColumnAttribute(panel, RESULTS_TABLE, column, ATTR_DATA_TYPE, VAL_DOUBLE);
    SetTableColumnAttribute(panel, RESULTS_TABLE, column, ATTR_PRECISION, 2);
    search.scoreColumn = column;
}

bool endsWith(std::string name, const char* end) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const std::string tail(end);
    return name.size() >= tail.size() &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

void appendShortest(std::string& out, double value) {
    char digits[64];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// One spectrum of an MGF file as peak lines: the only one, or the one the
// user names (its number or title) when the file holds several. The MS1
// isotope envelope where the file gives one, else the spectrum's peaks.
bool loadMgfSpectrum(const std::string& path, std::string& text) {
    const std::unique_ptr<molvex::SpectrumReader> reader =
        molvex::openSpectrumReader(molvex::SpectrumFormat::mgf, path);
    std::vector<molvex::Spectrum> spectra;
    molvex::Spectrum one;
    molvex::SpectrumReader::Status status;
    while ((status = reader->next(one)) == molvex::SpectrumReader::Status::spectrum)
        spectra.push_back(std::move(one));
    if (status == molvex::SpectrumReader::Status::failed) {
        reportFailure(reader->failure(), " No peaks were loaded.");
        return false;
    }
    if (spectra.empty()) {
        MessagePopup("Error",
                     ("\"" + path + "\" holds no spectrum. No peaks were loaded.").c_str());
        return false;
    }
    std::size_t pick = 0;
    if (spectra.size() > 1) {
        std::string prompt = "\"" + path + "\" holds " + std::to_string(spectra.size()) +
                             " spectra. Type the number or the title of the one to load:\n";
        constexpr std::size_t LISTED = 20;
        for (std::size_t i = 0; i < std::min(spectra.size(), LISTED); ++i) {
            prompt += "\n" + std::to_string(spectra[i].number) + "  " + spectra[i].title;
            if (spectra[i].precursorMz > 0) {
                prompt += "  (precursor m/z ";
                molvex::appendFixed(prompt, spectra[i].precursorMz, 4);
                prompt += ")";
            }
        }
        if (spectra.size() > LISTED)
            prompt += "\n...";
        std::string answer = "1";
        if (TextEntryPopup("Load Measured Peaks", prompt.c_str(), &answer) != 1)
            return false;
        const std::size_t first = answer.find_first_not_of(" \t\r\n");
        const std::size_t last = answer.find_last_not_of(" \t\r\n");
        answer = first == std::string::npos ? "" : answer.substr(first, last - first + 1);
        pick = spectra.size();
        for (std::size_t i = 0; i < spectra.size() && pick == spectra.size(); ++i)
            if (answer == std::to_string(spectra[i].number) ||
                (!answer.empty() && answer == spectra[i].title))
                pick = i;
        if (pick == spectra.size()) {
            MessagePopup("Error", ("\"" + path + "\" has no spectrum \"" + answer +
                                   "\". No peaks were loaded.")
                                      .c_str());
            return false;
        }
    }
    const molvex::Spectrum& chosen = spectra[pick];
    const std::vector<molvex::SpectrumPeak>& peaks =
        chosen.ms1Envelope.empty() ? chosen.peaks : chosen.ms1Envelope;
    if (peaks.empty()) {
        MessagePopup("Error", ("Spectrum " + std::to_string(chosen.number) + " of \"" + path +
                               "\" has no peaks. No peaks were loaded.")
                                  .c_str());
        return false;
    }
    text.clear();
    for (const molvex::SpectrumPeak& peak : peaks) {
        appendShortest(text, peak.mz);
        text += ' ';
        appendShortest(text, peak.intensity);
        text += '\n';
    }
    return true;
}

// "Load..." in the peaks dialog: a peak list file, one "m/z intensity" a
// line (comma, tab, semicolon or blanks between them: CSV and TSV), a
// first line of column names left out; or one spectrum of an MGF file. The
// file's peaks replace the field's text once they read; otherwise a
// message names the file and the line, and the field keeps what it held.
bool loadPeakList(std::string& text) {
    char path[MAX_PATHNAME_LEN] = "";
    const int chosen = FileSelectPopup("", "*.csv", "*.csv;*.tsv;*.txt;*.mgf",
                                       "Load Measured Peaks", VAL_LOAD_BUTTON, 0, 0, 1, 0, path);
    if (chosen <= VAL_NO_FILE_SELECTED) {
        reportDialogFailure(chosen, "No peaks were loaded");
        return false;
    }
    if (endsWith(path, ".mgf") || endsWith(path, ".mgf.gz"))
        return loadMgfSpectrum(path, text);
    std::string contents;
    if (const std::optional<molvex::Failure> failure = molvex::readWholeFile(path, contents)) {
        reportFailure(*failure, " No peaks were loaded.");
        return false;
    }
    std::vector<molvex::IsotopePeak> peaks;
    std::string problem = molvex::parseMeasuredPeaks(contents, peaks);
    if (!problem.empty()) {
        // A header line: the first line that is no comment nor blank, and
        // holds no digit, is column names.
        std::size_t start = 0;
        while (start < contents.size()) {
            const std::size_t end = std::min(contents.find('\n', start), contents.size());
            const std::string_view line(contents.data() + start, end - start);
            const std::size_t first = line.find_first_not_of(" \t\r");
            if (first != std::string_view::npos && line[first] != '#') {
                if (line.find_first_of("0123456789") == std::string_view::npos) {
                    std::string rest = std::string(contents, 0, start) +
                                       std::string(end - start, ' ') + contents.substr(end);
                    std::vector<molvex::IsotopePeak> again;
                    if (molvex::parseMeasuredPeaks(rest, again).empty()) {
                        contents = std::move(rest);
                        problem.clear();
                    }
                }
                break;
            }
            start = end + 1;
        }
    }
    if (!problem.empty()) {
        MessagePopup(
            "Error",
            ("\"" + std::string(path) + "\": " + problem + " No peaks were loaded.").c_str());
        return false;
    }
    // The peaks as the file has them, one a line.
    text.clear();
    std::size_t start = 0;
    while (start < contents.size()) {
        const std::size_t end = std::min(contents.find('\n', start), contents.size());
        std::string line = contents.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos)
            text += line + '\n';
        start = end + 1;
    }
    return true;
}

} // namespace

void plotPercentSticks(int panel, int graph, const std::vector<molvex::IsotopePeak>& peaks,
                       double sign, int colour, const char* legend, double& low, double& high) {
    double largest = 0.0;
    for (const molvex::IsotopePeak& peak : peaks)
        largest = std::max(largest, peak.intensity);
    std::vector<double> x, y;
    for (const molvex::IsotopePeak& peak : peaks) {
        if (!(largest > 0.0) || peak.intensity < SHOWN_PEAK_SHARE * largest)
            continue;
        x.push_back(peak.mz);
        y.push_back(sign * 100.0 * peak.intensity / largest);
        low = std::min(low, peak.mz);
        high = std::max(high, peak.mz);
    }
    (void)PlotXY(panel, graph, x.data(), y.data(), x.size(), VAL_STICKS, colour,
                 legend); // removed with the others (-1)
}

void ChemicalRulesMenu(int menuBar, int menuItem, void*, int) {
    int checked = 0;
    GetMenuBarAttribute(menuBar, menuItem, ATTR_CHECKED, &checked);
    state.options.chemicalRules = checked != 0 ? 1 : 0;
    // The main and the mini window show the same setting.
    SetMenuBarAttribute(GetPanelMenuBar(state.panels.panelHandle), MENUBAR_RULES, ATTR_CHECKED,
                        state.options.chemicalRules);
    SetMenuBarAttribute(GetPanelMenuBar(state.panels.mini_panel), MENUBAR_2_RULES, ATTR_CHECKED,
                        state.options.chemicalRules);
}

molvex::ResultTable rowsPassingRules(const molvex::ResultTable& table,
                                     const std::vector<molvex::ElementRow>& rows, int charge) {
    const molvex::ChemicalRules rules = molvex::prepareChemicalRules(molvex::columnElements(rows));
    const std::vector<std::size_t> kept = molvex::rowsPassingChemicalRules(
        rules, table.rowCount(), molvex::tableRowCounts(table), charge);
    molvex::ResultTable out;
    out.elementCount = table.elementCount;
    const auto n = static_cast<std::size_t>(table.elementCount);
    out.numbers.reserve(4 * kept.size());
    out.counts.reserve(n * kept.size());
    for (std::size_t row : kept) {
        out.numbers.insert(out.numbers.end(), table.numbers.begin() + 4 * row,
                           table.numbers.begin() + 4 * row + 4);
        out.counts.insert(out.counts.end(), table.counts.begin() + row * n,
                          table.counts.begin() + (row + 1) * n);
    }
    return out;
}

void rememberSearch(int panel, const std::vector<molvex::ElementRow>& rows,
                    const molvex::SearchSettings& settings, const molvex::Adduct* adduct) {
    hideIsotopePattern();
    search = {};
    search.panel = panel;
    search.columns = molvex::columnElements(rows);
    search.adduct = adduct;
    search.ion = molvex::ionComposition(search.columns, adduct, settings.charge);
    search.model = molvex::prepareIsotopeModel(search.ion.columns);
    search.massMz = settings.massMz;
    std::vector<std::string> names;
    for (const molvex::ElementRow& row : rows)
        names.push_back(row.name);
    search.formula = molvex::makeFormulaLayout(names);
    search.charge = settings.charge;
    search.tolerancePpm = settings.tolerancePpm;
}

void scoreAgainstMeasuredPeaks(int panel) {
    if (panel != search.panel)
        return;
    std::string text;
    if (auto known = peaksOfQuery.find(queryKey()); known != peaksOfQuery.end())
        text = known->second;
    if (TextEntryPopup("Score Against Measured Peaks",
                       "The measured peaks of the ion, one \"m/z intensity\" per line, the "
                       "monoisotopic peak first:",
                       &text, "__Load...", loadPeakList) != 1)
        return;
    peaksOfQuery[queryKey()] = text;
    std::vector<molvex::IsotopePeak> peaks;
    std::string problem = molvex::parseMeasuredPeaks(text, peaks);
    molvex::PatternScorer scorer;
    if (problem.empty())
        problem = molvex::preparePatternScorer(search.ion.columns, peaks, search.ion.charge,
                                               {search.tolerancePpm, 0.0}, scorer);
    if (!problem.empty()) {
        MessagePopup("Error", (problem + " The rows were not scored.").c_str());
        return;
    }

    int rows = 0;
    GetNumTableRows(panel, RESULTS_TABLE, &rows);
    std::vector<double> scores;
    bool done = false;
    try {
        const std::vector<std::int32_t> counts = tableCounts(panel, rows);
        const auto n = static_cast<std::size_t>(countColumns());
        done = runWithProgress("Scoring isotope patterns...", [&](const std::atomic<bool>& cancel,
                                                                  std::atomic<int>& percent) {
            molvex::ScoreBatchOptions options;
            options.cancel = &cancel;
            options.progress = [&](double fraction) { percent = static_cast<int>(fraction * 100); };
            scores = molvex::scoreRows(
                scorer, static_cast<std::size_t>(rows),
                [&](std::size_t row, std::vector<std::int32_t>& scratch) {
                    return ionOf(std::span<const std::int32_t>(counts.data() + row * n, n),
                                 scratch);
                },
                options);
        });
    } catch (const std::bad_alloc&) {
        MessagePopup("Error", "Scoring ran out of memory. The rows were not scored.");
        return;
    }
    if (!done)
        return; // cancelled: the table stays as it was

    if (search.scoreColumn == 0)
        addScoreColumn(panel);
    SetTableColumnValues(panel, RESULTS_TABLE, search.scoreColumn, 1, scores.data(), scores.size());
    search.scorer = std::move(scorer);
    search.scored = true;
    sortByScore(panel);
    if (patternShown) {
        Point cell{0, 0};
        GetActiveTableCell(panel, RESULTS_TABLE, &cell);
        drawPattern(panel, cell.y);
    }
}

void showIsotopePattern(int panel) {
    if (panel != search.panel)
        return;
    std::vector<int> picked;
    GetTableSelectedRows(panel, RESULTS_TABLE, &picked);
    Point cell{0, 0};
    GetActiveTableCell(panel, RESULTS_TABLE, &cell);
    const int row = picked.empty() ? cell.y : picked.front();
    if (row < 1)
        return;
    if (!makePatternPanel(panel)) {
        MessagePopup("Error", "The Isotope Pattern window cannot be opened.");
        return;
    }
    drawPattern(panel, row);
    DisplayPanel(state.panels.pattern_panel);
    patternShown = true;
}

void hideIsotopePattern() {
    if (state.panels.pattern_panel > 0)
        HidePanel(state.panels.pattern_panel);
    patternShown = false;
}

bool isPatternScoreColumn(int panel, int column) {
    return panel == search.panel && search.scoreColumn != 0 && column == search.scoreColumn;
}

void followPickedRow(int panel) {
    SetTableActiveRowCallback(panel, RESULTS_TABLE, PickedRowChanged, nullptr);
}

void endRanking() {
    if (state.panels.pattern_panel > 0)
        DiscardPanel(state.panels.pattern_panel);
    state.panels.pattern_panel = 0;
    patternGraph = 0;
    patternShown = false;
    search = {};
    peaksOfQuery.clear();
}

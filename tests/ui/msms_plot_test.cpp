// The spectrum plot of a Results panel that a spectrum search filled: its
// labels against the core's explanation of each peak, the picked row
// relabelling it, the MS1 envelope beside the theoretical pattern, and
// "Export Annotation...".
#include "results_helpers.h"

#include "core/chemistry/adduct.h"
#include "core/chemistry/catalogue.h"
#include "core/chemistry/column_element.h"
#include "core/ranking/candidate_ranking.h"
#include "files/file_io.h"
#include "files/numeric_text.h"
#include "ui/msms_plot.h"
#include "ui/msms_workspace.h"
#include "ui/results.h"

#include <QFile>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace {

// MassBank records (release 2025.05.1, CC BY), peaks as recorded:
// MSBNK-AAFC-AC000277, C15H11NO2 as [M+H]+ (LC-ESI-ITFT), its precursor
// peak among them; and MSBNK-RIKEN-PR300004, C22H28N2O4 as [M+H]+, a
// crowded spectrum for the screenshot.
struct Record {
    const char* title;
    // Serves both as the mass the candidate search runs on and as the precursor of the ranking
    // query.
    double precursorMz;
    // In ascending m/z. The tests pair peaks, answers and labels by index, so this order carries
    // through to the expected values.
    std::vector<molvex::SpectrumPeak> peaks;
};
// The precursor peak comes last and is also the largest. The label test takes the last answer as
// the ion itself, and the export test divides by 436249312, so a new peak must keep both true.
const Record kAc000277 = {"MSBNK-AAFC-AC000277",
                          238.086469,
                          {{105.0335, 34453796.0},
                           {132.0444, 124516120.0},
                           {165.0699, 82192128.0},
                           {182.0964, 19146848.0},
                           {192.0808, 291952480.0},
                           {220.0757, 57531596.0},
                           {238.0863, 436249312.0}}};
// Here a small peak at 385.26913 follows the precursor peak, so checks that take the last peak as
// the precursor do not carry over to this record.
const Record kPr300004 = {
    "MSBNK-RIKEN-PR300004",
    385.213187,
    {{122.09467, 9.0},  {136.11241, 32.0}, {148.10985, 7.0},    {174.0916, 28.0},
     {186.09102, 14.0}, {187.08986, 5.0},  {198.09216, 8.0},    {200.10876, 6.0},
     {201.10509, 8.0},  {210.08525, 6.0},  {210.09453, 11.0},   {244.09569, 6.0},
     {246.11449, 5.0},  {251.11909, 8.0},  {279.14856, 6.0},    {292.15735, 9.0},
     {293.16226, 8.0},  {307.18253, 44.0}, {308.17407, 8.0},    {308.18338, 16.0},
     {335.1748, 61.0},  {336.17999, 8.0},  {367.2016, 151.0},   {368.20596, 40.0},
     {369.20694, 6.0},  {385.14966, 8.0},  {385.21191, 1000.0}, {385.26913, 28.0}}};
// An MS1 envelope made by hand for C15H12NO2+ (monoisotopic 238.0863;
// 13C and 15N/18O shares of C15H12NO2), within 1 ppm and a few per cent.
const std::vector<molvex::SpectrumPeak> kEnvelope = {
    {238.0865, 1000.0}, {239.0898, 168.0}, {240.0928, 22.0}};

// The symbol must be one the catalogue knows, since the entry found is dereferenced straight away.
molvex::ElementRow rowOf(const char* symbol) {
    const molvex::PeriodicEntry* entry = molvex::findCatalogueElement(symbol);
    return {entry->name, entry->valence, entry->exactMassU, 0, -1};
}

// One type for what the graph reports and for what the ranking predicts, so that expectSameLabels
// can compare them field by field.
struct Label {
    double x;
    double y;
    std::string text;
    bool shown;
};

// A test first calls loadSpectrumResults, then showSpectrumPlot for a row, and then compares what
// the graphs report with values worked out from the same remembered search.
class SpectrumPlot : public ResultsPanelTest {
  public:
    // Clearing the save observer here covers an export test that stops at a failed assertion while
    // its observer is still set; otherwise the next test's saves would run into it.
    void TearDown() override {
        forgetSpectrumSearches();
        molvex::setSaveObserverForTests({});
        ResultsPanelTest::TearDown();
    }

    /// What a spectrum search leaves: C H N O at 5 ppm as [M+H]+, every
    /// candidate ranked, a Results panel holding them best first (values
    /// and counts), remembered as that panel's spectrum search.
    void loadSpectrumResults(const Record& record, bool withEnvelope) {
        // The search is put together directly from the record, without driving the search window.
        SpectrumSearch search;
        search.spectrum.number = 1;
        search.spectrum.title = record.title;
        search.spectrum.precursorMz = record.precursorMz;
        search.spectrum.charge = 1;
        search.spectrum.adduct = "[M+H]+";
        search.spectrum.peaks = record.peaks;
        // Without this the envelope stays empty, which is what expectedTitle and the envelope
        // graph's visibility turn on.
        if (withEnvelope)
            search.spectrum.ms1Envelope = kEnvelope;
        // This order decides the order of the counts in the table, and so of the element columns.
        // formulaOfRow reads the columns back as C, H, N, O and must change along with it.
        search.rows = {rowOf("C"), rowOf("H"), rowOf("N"), rowOf("O")};
        search.adduct = molvex::findAdduct("[M+H]+");
        molvex::SearchSettings settings;
        settings.massMz = record.precursorMz;
        // At m/z 238.086469, 5 ppm is a window of about 0.0012 to either side.
        settings.tolerancePpm = 5;
        search.table = molvex::runAdductSearch(search.rows, settings, *search.adduct);
        // Indices 0, 1, 2 and so on for the whole table, so that no candidate is left out before
        // the ranking.
        std::vector<std::size_t> all(search.table.rowCount());
        std::iota(all.begin(), all.end(), std::size_t{0});
        const std::vector<molvex::ColumnElement> columns = molvex::columnElements(search.rows);
        std::vector<std::string> names;
        for (const molvex::ElementRow& row : search.rows)
            names.push_back(row.name);
        // The ranking takes its own peak type, so m/z and intensity are copied over in the same
        // order; the answers can then be matched to the spectrum's peaks by index.
        std::vector<molvex::Peak> peaks, envelope;
        for (const molvex::SpectrumPeak& peak : search.spectrum.peaks)
            peaks.push_back({peak.mz, peak.intensity});
        for (const molvex::SpectrumPeak& peak : search.spectrum.ms1Envelope)
            envelope.push_back({peak.mz, peak.intensity});
        molvex::RankingQuery query;
        query.columns = columns;
        query.names = names;
        query.adduct = search.adduct;
        query.precursorMz = record.precursorMz;
        // The ranking gets the same tolerance as the mass search, so changing the ppm above
        // changes both.
        query.window = settings.tolerance();
        query.peaks = peaks;
        query.envelope = envelope;
        search.ranking = molvex::rankCandidates(search.table, all, query);
        // The tests pick row 2 and compare the last row with the first. A fatal assertion leaves
        // just this helper, with spectrum still null, which is why callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_GE(search.ranking.ranked.size(), 2u);

        // The rows best first, as the Results table shows a spectrum search.
        molvex::ResultTable shown;
        const std::size_t width = search.rows.size();
        shown.elementCount = static_cast<int>(width);
        // Rows are appended in ranked order, so Results row 1 is the best candidate, while
        // candidate.row still points into the unsorted search table.
        for (const molvex::RankedCandidate& candidate : search.ranking.ranked) {
            // Both arrays are flat: four numbers a row, and one count per element a row. With four
            // elements, candidate row 3 takes entries 12 to 15 of each.
            shown.numbers.insert(shown.numbers.end(),
                                 search.table.numbers.begin() + 4 * candidate.row,
                                 search.table.numbers.begin() + 4 * candidate.row + 4);
            shown.counts.insert(shown.counts.end(),
                                search.table.counts.begin() + candidate.row * width,
                                search.table.counts.begin() + (candidate.row + 1) * width);
        }
        state.panels.results_panel = LoadPanel(0, "molvex.uir", RESULTS);
        ASSERT_GT(state.panels.results_panel, 0);
        setUpResultsTable(state.panels.results_panel);
        // Index -1 appends the element columns after those already there. With four elements they
        // become columns 5 to 8.
        ASSERT_EQ(InsertTableColumns(state.panels.results_panel, RESULTS_TABLE, -1,
                                     static_cast<int>(width), VAL_CELL_NUMERIC),
                  0);
        // The new columns are made integer before the table is filled, since they hold atom counts
        // and formulaOfRow reads them as integers.
        for (int column = 5; column < 5 + static_cast<int>(width); ++column)
            SetTableColumnAttribute(state.panels.results_panel, RESULTS_TABLE, column,
                                    ATTR_DATA_TYPE, VAL_INTEGER);
        ASSERT_TRUE(fillResultsTable(state.panels.results_panel, shown));
        HidePanel(state.panels.panelHandle);
        DisplayPanel(state.panels.results_panel);
        // The search is moved from here, so this has to come after the loops above that read its
        // table and ranking.
        rememberSpectrumSearch(state.panels.results_panel, std::move(search));
        spectrum = spectrumSearchOf(state.panels.results_panel);
    }

    // Points to the remembered search and is not owned here. It stays null until
    // loadSpectrumResults has run to its end, so the expected values below need a successful load
    // first.
    const SpectrumSearch* spectrum = nullptr;

    // Asked afresh on each call, because the window does not exist until a plot is first shown;
    // the typed-mass test expects 0 here.
    int plotPanel() { return spectrumPlotControls().panel; }
    int graph() { return spectrumPlotControls().spectrumGraph; }
    int envelopeGraph() { return spectrumPlotControls().envelopeGraph; }

    std::string title() {
        std::string text;
        GetPanelAttribute(plotPanel(), ATTR_TITLE, &text);
        return text;
    }

    std::vector<Label> labels() {
        int count = 0;
        GetGraphLabelCount(plotPanel(), graph(), &count);
        std::vector<Label> out;
        for (int i = 0; i < count; ++i) {
            GraphLabelInfo info;
            GetGraphLabel(plotPanel(), graph(), i, &info);
            // Kept in the graph's index order, which expectSameLabels relies on, and with the
            // shown flag so that a test can tell whether a label is hidden.
            out.push_back({info.x, info.y, info.text, info.shown});
        }
        return out;
    }

    /// The plot with that legend: its points' x and y, and its colour.
    struct Plot {
        std::vector<double> x, y;
        // Starts at a value that matches none of the expected colours, so a plot that was not
        // found cannot pass a colour check.
        int colour = -1;
    };
    // Plots are keyed by legend, so two with the same legend would collapse into the later one;
    // the size of the map counts distinct legends, not plots.
    std::map<std::string, Plot> plotsOf(int g) {
        int count = 0;
        GetGraphPlotCount(plotPanel(), g, &count);
        std::map<std::string, Plot> out;
        for (int i = 0; i < count; ++i) {
            std::string legend;
            Plot plot;
            GetGraphPlotAttributes(plotPanel(), g, i, nullptr, &plot.colour, &legend);
            GetGraphPlotPoints(plotPanel(), g, i, &plot.x, &plot.y);
            out[legend] = plot;
        }
        return out;
    }

    /// The core's answer for the candidate of a Results row, peak by peak.
    std::vector<molvex::PeakAnswer> answersOfRow(int row) {
        const molvex::RankedCandidate* candidate =
            candidateOfResultsRow(state.panels.results_panel, row);
        EXPECT_NE(candidate, nullptr);
        // candidate->row is the index in the search table, not the Results row. The answers line
        // up with the spectrum's peaks, and an empty formula marks a peak the candidate does not
        // explain.
        return molvex::explainPeaks(spectrum->ranking, spectrum->table, candidate->row,
                                    spectrum->spectrum.peaks.size());
    }

    /// The labels the plot should show for that row: the explained peaks'
    /// m/z, relative intensity and ion formula.
    std::vector<Label> expectedLabels(int row) {
        const std::vector<molvex::PeakAnswer> answers = answersOfRow(row);
        // The largest of all the peaks, explained or not, so the percentages do not shift from one
        // candidate to another.
        double largest = 0;
        for (const molvex::SpectrumPeak& peak : spectrum->spectrum.peaks)
            largest = std::max(largest, peak.intensity);
        std::vector<Label> out;
        for (std::size_t i = 0; i < answers.size(); ++i)
            if (!answers[i].formula.empty())
                out.push_back({spectrum->spectrum.peaks[i].mz,
                               100.0 * spectrum->spectrum.peaks[i].intensity / largest,
                               answers[i].formula, true});
        return out;
    }

    static void expectSameLabels(const std::vector<Label>& got, const std::vector<Label>& want) {
        // Fatal, because the loop indexes both lists by the same i. Labels must also come in the
        // same order; their shown flags are not compared.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(want[i].x);
            // The m/z is passed through unchanged and must match exactly, whereas the height is
            // the result of a division and may differ in the last bits.
            EXPECT_EQ(got[i].x, want[i].x);
            EXPECT_DOUBLE_EQ(got[i].y, want[i].y);
            EXPECT_EQ(got[i].text, want[i].text);
        }
    }

    std::string expectedTitle(int row) {
        const molvex::RankedCandidate* candidate =
            candidateOfResultsRow(state.panels.results_panel, row);
        std::string score;
        molvex::appendFixed(score, candidate->score, 2);
        // The record's title is written out here, so this works just for results loaded from
        // kAc000277.
        std::string title =
            "Spectrum MSBNK-AAFC-AC000277: " + formulaOfRow(row) + " as [M+H]+, Score " + score;
        // The pattern part needs both a measured envelope and a ranking that scored it; otherwise
        // the title ends after the score.
        if (!spectrum->spectrum.ms1Envelope.empty() && spectrum->ranking.patternScored) {
            title += ", Pattern Score ";
            molvex::appendFixed(title, candidate->patternScore, 1);
        }
        return title;
    }

    // Reads the counts from the table cells rather than from the ranking, so the title check also
    // proves that the table row and the plotted candidate are the same.
    std::string formulaOfRow(int row) {
        std::string formula;
        static const char* const symbols[] = {"C", "H", "N", "O"};
        for (int k = 0; k < 4; ++k) {
            const int count = cellInteger(state.panels.results_panel, RESULTS_TABLE, 5 + k, row);
            // A zero count drops the element and a count of one drops the number: 15, 11, 1, 2
            // becomes C15H11NO2.
            if (count > 0)
                formula += symbols[k] + (count > 1 ? std::to_string(count) : std::string());
        }
        return formula;
    }
};

TEST_F(SpectrumPlot, LabelsTheExplainedPeaksAndFollowsThePickedRow) {
    ASSERT_NO_FATAL_FAILURE(loadSpectrumResults(kAc000277, false));
    showSpectrumPlot(state.panels.results_panel, 1);
    ASSERT_GT(plotPanel(), 0);
    EXPECT_TRUE(visible(plotPanel()));
    EXPECT_EQ(formulaOfRow(1), "C15H11NO2"); // the record's compound ranks first
    EXPECT_EQ(title(), expectedTitle(1));

    // Kept until after the last row is picked, to show that the number of labels really changes.
    const std::vector<Label> first = labels();
    ASSERT_NO_FATAL_FAILURE(expectSameLabels(first, expectedLabels(1)));
    for (const Label& label : first)
        EXPECT_TRUE(label.shown) << label.text; // seven peaks leave room for every label
    // The precursor peak is the ion itself, orange; the other explained
    // peaks blue; the rest grey.
    const std::vector<molvex::PeakAnswer> answers = answersOfRow(1);
    std::map<std::string, Plot> plots = plotsOf(graph());
    // Checked before indexing, because operator[] on the map would quietly insert a blank plot for
    // a missing legend.
    ASSERT_EQ(plots.count("Precursor"), 1u);
    EXPECT_EQ(plots["Precursor"].x, std::vector<double>{238.0863});
    EXPECT_DOUBLE_EQ(plots["Precursor"].y.front(), 100.0);
    EXPECT_EQ(plots["Precursor"].colour, VAL_ORANGE);
    EXPECT_EQ(answers.back().formula, "[C15H12NO2]+");
    std::vector<double> explained, unexplained;
    // Stops one short of the end: the last peak is the precursor, which has a plot of its own and
    // must not appear among the explained ones.
    for (std::size_t i = 0; i + 1 < answers.size(); ++i)
        (answers[i].formula.empty() ? unexplained : explained)
            .push_back(spectrum->spectrum.peaks[i].mz);
    ASSERT_FALSE(explained.empty());
    EXPECT_EQ(plots["Explained"].x, explained);
    EXPECT_EQ(plots["Explained"].colour, VAL_BLUE);
    if (unexplained.empty()) {
        // A group without peaks should have no plot at all. Counting avoids operator[], which
        // would create the entry being tested for.
        EXPECT_EQ(plots.count("Unexplained"), 0u);
    } else {
        EXPECT_EQ(plots["Unexplained"].x, unexplained);
        EXPECT_EQ(plots["Unexplained"].colour, VAL_GRAY);
    }
    // No MS1 envelope: the spectrum alone.
    int shown = -1;
    // The variable starts at -1, so a call that sets nothing cannot pass as hidden.
    GetCtrlAttribute(plotPanel(), envelopeGraph(), ATTR_VISIBLE, &shown);
    EXPECT_EQ(shown, 0);

    // Another row picked: the plot shows its candidate's explanation.
    int lastRow = rowCount(state.panels.results_panel, RESULTS_TABLE);
    clickCell(2, lastRow);
    EXPECT_EQ(title(), expectedTitle(lastRow));
    const std::vector<Label> last = labels();
    ASSERT_NO_FATAL_FAILURE(expectSameLabels(last, expectedLabels(lastRow)));
    // The lowest-ranked candidate explains fewer peaks than the best one, so a plot that failed to
    // follow the click could not pass.
    EXPECT_LT(last.size(), first.size());
    clickCell(2, 1);
    EXPECT_EQ(title(), expectedTitle(1));
    ASSERT_NO_FATAL_FAILURE(expectSameLabels(labels(), expectedLabels(1)));

    // Its close box hides it; picking a row shows it again; leaving the
    // Results panel hides it.
    closeWindow(plotPanel());
    // The window is hidden yet still has a panel to ask about, and the next pick brings it back.
    EXPECT_FALSE(visible(plotPanel()));
    clickCell(2, 2);
    EXPECT_TRUE(visible(plotPanel()));
    EXPECT_EQ(title(), expectedTitle(2));
    click(state.panels.results_panel, RESULTS_BACK);
    EXPECT_FALSE(visible(plotPanel()));
}

TEST_F(SpectrumPlot, ResultsOfATypedMassShowNoPlot) {
    // These results come from the ordinary search window, so no spectrum search is remembered for
    // the panel.
    addRows({"Carbon", "Hydrogen", "Nitrogen", "Oxygen"});
    typeValue(state.panels.panelHandle, PANEL_CHARGE, "1");
    ASSERT_NO_FATAL_FAILURE(search("238.0865", "5"));
    ASSERT_GE(rowCount(state.panels.results_panel, RESULTS_TABLE), 2);
    clickCell(2, 2);
    // Neither picking a row nor asking for the plot outright may open a window here.
    showSpectrumPlot(state.panels.results_panel, 1);
    EXPECT_EQ(plotPanel(), 0);
    EXPECT_EQ(visiblePanels(), std::vector<int>{state.panels.results_panel});
}

TEST_F(SpectrumPlot, TheEnvelopeStandsBesideTheTheoreticalPattern) {
    ASSERT_NO_FATAL_FAILURE(loadSpectrumResults(kAc000277, true));
    showSpectrumPlot(state.panels.results_panel, 1);
    int shown = 0;
    GetCtrlAttribute(plotPanel(), envelopeGraph(), ATTR_VISIBLE, &shown);
    EXPECT_EQ(shown, 1);
    std::map<std::string, Plot> plots = plotsOf(envelopeGraph());
    ASSERT_EQ(plots.size(), 2u);
    // A copy, so that it survives the erase below, which leaves the theoretical plot as the sole
    // entry whatever the map's order.
    const Plot measured = plots["Measured (MS1)"];
    EXPECT_EQ(measured.x, (std::vector<double>{238.0865, 239.0898, 240.0928}));
    EXPECT_DOUBLE_EQ(measured.y[0], -100.0); // mirrored below
    // Scaled to the envelope's own largest peak: 168 of 1000 is 16.8 %, negative because it is
    // drawn downwards.
    EXPECT_DOUBLE_EQ(measured.y[1], -16.8);
    EXPECT_EQ(measured.colour, VAL_RED);
    plots.erase("Measured (MS1)");
    // The theoretical pattern of [C15H12NO2]+; the candidate's Pattern
    // Score in the title.
    const molvex::RankedCandidate* top = candidateOfResultsRow(state.panels.results_panel, 1);
    // Without this, expectedTitle would leave out the pattern part and the title comparison would
    // no longer test it.
    ASSERT_TRUE(spectrum->ranking.patternScored);
    EXPECT_EQ(title(), expectedTitle(1));
    EXPECT_NE(title().find(", Pattern Score "), std::string::npos) << title();
    ASSERT_EQ(plots.begin()->first, "Theoretical");
    const Plot theoretical = plots.begin()->second;
    EXPECT_EQ(theoretical.colour, VAL_BLUE);
    ASSERT_GE(theoretical.x.size(), 3u);
    EXPECT_NEAR(theoretical.x[0], 238.08626, 1e-4);
    EXPECT_DOUBLE_EQ(theoretical.y[0], 100.0);
    // Resolved at the fragment window, the M+1 peak's 15N and 13C
    // isotopologues stand apart; the 13C one near the measured 16.8 %.
    double carbon13 = 0.0;
    for (std::size_t i = 0; i < theoretical.x.size(); ++i)
        if (std::fabs(theoretical.x[i] - 239.0896) < 0.001)
            carbon13 = theoretical.y[i];
    EXPECT_NEAR(carbon13, 16.8, 1.0);
    EXPECT_GT(top->patternScore, 80.0);
}

TEST_F(SpectrumPlot, ExportAnnotationWritesWhatThePlotShows) {
    ASSERT_NO_FATAL_FAILURE(loadSpectrumResults(kAc000277, false));
    showSpectrumPlot(state.panels.results_panel, 1);
    const std::string folder = ::testing::TempDir() + "msms_plot_export";
    // Clears what an interrupted earlier run may have left, so that the file read back comes from
    // this export.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/annotation.csv";

    // The expected text: one line a peak, as given.
    const std::vector<molvex::PeakAnswer> answers = answersOfRow(1);
    std::string expected = "Spectrum,Formula,Ion,m/z,Intensity,Relative Intensity (%),Ion "
                           "Formula,Error (ppm)\n";
    const std::vector<molvex::SpectrumPeak>& peaks = spectrum->spectrum.peaks;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        expected += "MSBNK-AAFC-AC000277,C15H11NO2,[C15H12NO2]+,";
        // Six decimals whatever the record gives, so 192.0808 is written as 192.080800.
        molvex::appendFixed(expected, peaks[i].mz, 6);
        char digits[64];
        // Without a precision, std::to_chars gives the shortest text that reads back as the same
        // number, so 291952480.0 comes out as 291952480.
        expected +=
            ',' +
            std::string(digits,
                        std::to_chars(digits, digits + sizeof digits, peaks[i].intensity).ptr);
        expected += ',';
        // The divisor is the precursor peak's intensity, the largest in this record.
        molvex::appendFixed(expected, 100.0 * peaks[i].intensity / 436249312.0, 2);
        expected += ',' + answers[i].formula + ',';
        // An unexplained peak keeps its two last columns empty, so its line ends in two commas and
        // the column count stays the same.
        if (!answers[i].formula.empty())
            molvex::appendFixed(expected, answers[i].errorPpm, 3);
        expected += '\n';
    }
    // The answer has to be queued before the click, because the click opens the file dialog that
    // uses it up.
    fileAnswers.push_back({VAL_NEW_FILE_SELECTED, path});
    click(plotPanel(), SPECTRUMPLOT_EXPORT);
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_TRUE(messages.empty());
    std::string written;
    ASSERT_EQ(molvex::readWholeFile(path, written), std::nullopt);
    EXPECT_EQ(written, expected);
    // A line written out by hand, so that the check does not rest on explainPeaks alone, which
    // supplies the expected formulas above.
    EXPECT_NE(written.find(",192.080800,291952480,66.92,[C14H10N]+,"), std::string::npos)
        << written;

    // A write that fails before the file is in place: a message naming the
    // file and why, and the file exported before stays whole.
    molvex::setSaveObserverForTests([](const std::string& temporary) {
        // The temporary file must go first, since a directory cannot be created under a name that
        // a file still holds.
        std::filesystem::remove(temporary);
        std::filesystem::create_directory(temporary); // the rename over the file fails
    });
    // With another row picked, a second export would write different text, so finding the old text
    // afterwards proves the file was not replaced.
    clickCell(2, 2);
    fileAnswers.push_back({VAL_EXISTING_FILE_SELECTED, path});
    click(plotPanel(), SPECTRUMPLOT_EXPORT);
    // Removed before the assertions, so that a failing one does not leave it in place.
    molvex::setSaveObserverForTests({});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Error");
    // rfind with position 0 tests for a prefix: it returns 0 just when the message starts with
    // this text.
    EXPECT_EQ(messages[0].text.rfind("The annotation could not be exported: ", 0), 0u)
        << messages[0].text;
    EXPECT_NE(messages[0].text.find(path), std::string::npos) << messages[0].text;
    ASSERT_EQ(molvex::readWholeFile(path, written), std::nullopt);
    EXPECT_EQ(written, expected);

    // Cancelled: nothing written, nothing said.
    messages.clear();
    // No answer is queued this time, so the file dialog counts as cancelled.
    click(plotPanel(), SPECTRUMPLOT_EXPORT);
    EXPECT_TRUE(messages.empty());
    std::filesystem::remove_all(folder);
}

// Alt+A exports, Esc closes, without the mouse.
TEST_F(SpectrumPlot, TheWindowAnswersTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(loadSpectrumResults(kAc000277, false));
    showSpectrumPlot(state.panels.results_panel, 1);
    QWidget* window = GetPanelWindow(plotPanel());
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // Keys go to the widget that has the focus, as they would for a user, or to the window
        // itself if none has it.
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, key, modifiers);
        processEvents();
    };
    press(Qt::Key_A, Qt::AltModifier);
    // The button's animated click lands a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileRequests.empty(); }, 2000));
    ASSERT_EQ(fileRequests.size(), 1u); // cancelled: no file answer queued
    EXPECT_EQ(fileRequests[0].title, "Export Annotation");
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(visible(plotPanel()));
    press(Qt::Key_Escape, {});
    EXPECT_FALSE(visible(plotPanel()));
}

// Run by hand (--gtest_also_run_disabled_tests); pictures go to
// $MOLVEX_SCREENSHOTS or /tmp.
TEST_F(SpectrumPlot, DISABLED_ScreenshotOfThePlotWindow) {
    const char* folder = std::getenv("MOLVEX_SCREENSHOTS");
    const std::string dir = folder != nullptr ? folder : "/tmp";
    ASSERT_NO_FATAL_FAILURE(loadSpectrumResults(kAc000277, true));
    showSpectrumPlot(state.panels.results_panel, 1);
    // Lets pending layout and painting finish, so that the grabbed picture shows the final state.
    processEvents();
    EXPECT_TRUE(
        GetPanelWindow(plotPanel())->grab().save(QString::fromStdString(dir + "/msms_plot.png")));
    // Starts over by hand so that the second record gets a fresh Results panel within the same
    // test; the framework's own TearDown still follows at the end.
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(loadSpectrumResults(kPr300004, false));
    showSpectrumPlot(state.panels.results_panel, 1);
    processEvents();
    EXPECT_TRUE(GetPanelWindow(plotPanel())
                    ->grab()
                    .save(QString::fromStdString(dir + "/msms_plot_crowded.png")));
}

} // namespace

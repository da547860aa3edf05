// File > "Open Spectra...": the Spectra window's list, a chosen spectrum
// searched and ranked into the Results panel as molvex-search ranks it,
// bad and empty files, an mzML with retention times, the keyboard.
#include "results_helpers.h"

#include "../files/test_folder.h"
#include "ui/msms_plot.h"
#include "ui/msms_window.h"
#include "ui/msms_workspace.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QScrollBar>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "pwiz/data/msdata/MSDataFile.hpp"

namespace {

using molvex::testing::TestFolder;

const std::string kMassBank = std::string(MOLVEX_TEST_DATA) + "/msms_massbank.mgf";

// The Results columns of a spectrum search after the value, count,
// Adduct and Formula columns of the six elements C H N O P S.
constexpr int kFormula = 4 + 6 + 2;
constexpr int kScore = kFormula + 1;
constexpr int kProbability = kFormula + 2;
constexpr int kExplained = kFormula + 3;

std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    return fields;
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class Spectra : public ResultsPanelTest {
  protected:
    TestFolder folder;

    /// File > "Open Spectra..." on the main window, the dialog answered with `path`.
    void openSpectra(const std::string& path, int panel = 0, int item = MENUBAR_OPEN_SPECTRA) {
        fileAnswers.push_back({VAL_EXISTING_FILE_SELECTED, path});
        chooseMenuItem(panel != 0 ? panel : state.panels.panelHandle, item);
    }

    void addChnops() {
        addRows({"Carbon", "Hydrogen", "Nitrogen", "Oxygen", "Phosphorus", "Sulphur"});
        typeValue(state.panels.panelHandle, PANEL_ERROR, "5");
        chooseMenuItem(state.panels.panelHandle, MENUBAR_FORMULA);
    }

    QTableView* spectraView() {
        return qobject_cast<QTableView*>(GetCtrlWidget(spectraPanel(), SPECTRA_TABLE));
    }

    /// Picks row `row` of the Spectra list with the arrow keys from the
    /// first, and presses Enter.
    void searchRowByKeys(int row) {
        QTableView* view = spectraView();
        ASSERT_NE(view, nullptr);
        view->setFocus();
        selectCell(spectraPanel(), SPECTRA_TABLE, 1, 1);
        for (int r = 1; r < row; ++r)
            QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        processEvents();
    }

    std::string title(int panel) {
        std::string text;
        GetPanelAttribute(panel, ATTR_TITLE, &text);
        return text;
    }

    std::string lastMessage() {
        return messages.empty() ? std::string("(none)") : messages.back().text;
    }
};

// ---------------------------------------------------------------------------
// The list

TEST_F(Spectra, OpensAnMgfFromEitherWindowsFileMenuAndListsItsSpectra) {
    ASSERT_NO_FATAL_FAILURE(openSpectra(kMassBank));
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].title, "Open Spectra");
    EXPECT_NE(fileRequests[0].fileTypeList.find("*.mzXML.gz"), std::string::npos);
    ASSERT_GT(spectraPanel(), 0) << lastMessage();
    EXPECT_TRUE(visible(spectraPanel()));
    EXPECT_EQ(title(spectraPanel()), "Spectra: msms_massbank.mgf (4 spectra)");
    const int p = spectraPanel();
    ASSERT_EQ(rowCount(p, SPECTRA_TABLE), 4);
    const std::vector<std::string> labels = {"Name / Scan", "RT (min)", "Precursor m/z",
                                             "Charge",      "Adduct",   "Peaks"};
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(columnLabel(p, SPECTRA_TABLE, c), labels[static_cast<std::size_t>(c - 1)]);
    const std::vector<std::vector<std::string>> rows = {
        {"MSBNK-AAFC-AC000165", "", "285.206235", "1+", "[M+H]+", "19"},
        {"MSBNK-AAFC-AC000277", "", "238.086469", "1+", "[M+H]+", "7"},
        {"MSBNK-AAFC-AC000414", "", "395.111445", "1+", "[M+Na]+", "15"},
        {"MSBNK-Antwerp_Univ-AN116725", "", "209.094557", "1-", "[M-H]-", "7"},
    };
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 6; ++c)
            EXPECT_EQ(cellText(p, SPECTRA_TABLE, c, r),
                      rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)])
                << "row " << r << " column " << c;
    EXPECT_TRUE(messages.empty()) << lastMessage();

    // From the mini window too; a file of another format replaces the list.
    const std::string other = folder.file("Two.MGF");
    writeText(other, "BEGIN IONS\nTITLE=a\nPEPMASS=100.5\nRTINMINUTES=2.5\nCHARGE=2-\n"
                     "50 1\nEND IONS\nBEGIN IONS\nPEPMASS=90.25\nSCANS=17\nRTINSECONDS=30\n"
                     "END IONS\n");
    SwitchToMini(0, 0, nullptr, 0);
    ASSERT_NO_FATAL_FAILURE(openSpectra(other, state.panels.mini_panel, MENUBAR_2_OPEN_SPECTRA));
    EXPECT_EQ(title(p), "Spectra: Two.MGF (2 spectra)");
    ASSERT_EQ(rowCount(p, SPECTRA_TABLE), 2);
    EXPECT_EQ(cellText(p, SPECTRA_TABLE, 1, 1), "a");
    EXPECT_EQ(cellText(p, SPECTRA_TABLE, 2, 1), "2.50");
    EXPECT_EQ(cellText(p, SPECTRA_TABLE, 4, 1), "2-");
    EXPECT_EQ(cellText(p, SPECTRA_TABLE, 1, 2), "scan 17");
    EXPECT_EQ(cellText(p, SPECTRA_TABLE, 2, 2), "0.50");
    EXPECT_EQ(cellText(p, SPECTRA_TABLE, 4, 2), "");
    EXPECT_EQ(cellText(p, SPECTRA_TABLE, 6, 2), "0");
}

TEST_F(Spectra, ABadOrEmptyFileIsToldAndTheListShownStaysAsItWas) {
    ASSERT_NO_FATAL_FAILURE(openSpectra(kMassBank));
    const int p = spectraPanel();
    ASSERT_GT(p, 0);
    selectCell(p, SPECTRA_TABLE, 1, 3);

    struct Case {
        const char* name;
        const char* text;
        std::string message; // after the file's quoted path
    };
    const Case cases[] = {
        {"bad.mgf", "BEGIN IONS\nPEPMASS=200\n50 1\n60 x\nEND IONS\n", " line 4"},
        {"unended.mgf", "BEGIN IONS\nPEPMASS=200\n50 1\n", " line 1"},
        {"empty.mgf", "# no spectra\n", " holds no spectra."},
        {"empty.msp", "", " holds no spectra."},
        {"peaks.txt", "50 1\n", " is not a spectrum file Molvex reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        writeText(path, c.text);
        messages.clear();
        ASSERT_NO_FATAL_FAILURE(openSpectra(path));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].text.find("\"" + path + "\"" + c.message), std::string::npos)
            << messages[0].text;
        EXPECT_EQ(title(p), "Spectra: msms_massbank.mgf (4 spectra)");
        EXPECT_EQ(rowCount(p, SPECTRA_TABLE), 4);
        EXPECT_EQ(cellText(p, SPECTRA_TABLE, 1, 3), "MSBNK-AAFC-AC000414");
        Point active = {};
        GetActiveTableCell(p, SPECTRA_TABLE, &active);
        EXPECT_EQ(active.y, 3);
    }
    // The message of a bad line names what is wrong there.
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(openSpectra(folder.file("bad.mgf")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.rfind(
                  "The spectra could not be read: \"" + folder.file("bad.mgf") + "\" line 4", 0),
              0u)
        << messages[0].text;
    // A file that is not there at all.
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(openSpectra(folder.file("gone.mzML")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("gone.mzML"), std::string::npos) << messages[0].text;
    EXPECT_EQ(rowCount(p, SPECTRA_TABLE), 4);
}

// An mzML written here: MS1 then MS2 scans, retention times in minutes.
TEST_F(Spectra, ListsTheMs2ScansOfAnMzmlWithTheirRetentionTimes) {
    namespace pw = pwiz::msdata;
    namespace cv = pwiz::cv;
    pw::MSData data;
    data.id = "fixture";
    data.run.id = "run";
    boost::shared_ptr<pw::SpectrumListSimple> list(new pw::SpectrumListSimple);
    data.run.spectrumListPtr = list;
    struct Scan {
        const char* id;
        int level;
        double minutes;
        double precursor;
    };
    for (const Scan& s : {Scan{"scan=1", 1, 1.5, 0}, Scan{"scan=2", 2, 1.52, 195.08765},
                          Scan{"scan=3", 1, 2.0, 0}, Scan{"scan=4", 2, 2.25, 166.08626}}) {
        pw::SpectrumPtr scan(new pw::Spectrum);
        scan->index = list->spectra.size();
        scan->id = s.id;
        scan->set(cv::MS_ms_level, s.level);
        scan->set(cv::MS_centroid_spectrum);
        scan->set(cv::MS_positive_scan);
        scan->scanList.scans.push_back(pw::Scan());
        scan->scanList.scans.back().set(cv::MS_scan_start_time, s.minutes, cv::UO_minute);
        std::vector<double> mz = {100.0, 150.0}, intensity = {10.0, 20.0};
        if (s.precursor > 0) {
            pw::Precursor precursor;
            pw::SelectedIon ion;
            ion.set(cv::MS_selected_ion_m_z, s.precursor, cv::MS_m_z);
            precursor.selectedIons.push_back(ion);
            scan->precursors.push_back(precursor);
            mz.push_back(s.precursor);
            intensity.push_back(30.0);
        } else {
            mz = {195.08765, 196.09101};
            intensity = {100.0, 9.0};
        }
        scan->setMZIntensityArrays(mz, intensity, cv::MS_number_of_detector_counts);
        list->spectra.push_back(scan);
    }
    const std::string path = folder.file("run.mzML");
    pw::MSDataFile::WriteConfig config(pw::MSDataFile::Format_mzML);
    config.useWorkerThreads = false;
    pw::MSDataFile::write(data, path, config);

    ASSERT_NO_FATAL_FAILURE(openSpectra(path));
    const int p = spectraPanel();
    ASSERT_GT(p, 0) << lastMessage();
    ASSERT_EQ(rowCount(p, SPECTRA_TABLE), 2);
    EXPECT_EQ(title(p), "Spectra: run.mzML (2 spectra)");
    EXPECT_EQ(cellText(p, SPECTRA_TABLE, 1, 1), "scan=2");
    EXPECT_EQ(cellText(p, SPECTRA_TABLE, 2, 1), "1.52");
    EXPECT_EQ(cellText(p, SPECTRA_TABLE, 3, 1), "195.087650");
    EXPECT_EQ(cellText(p, SPECTRA_TABLE, 4, 1), "1+");
    EXPECT_EQ(cellText(p, SPECTRA_TABLE, 6, 1), "3");
    EXPECT_EQ(cellText(p, SPECTRA_TABLE, 1, 2), "scan=4");
    EXPECT_EQ(cellText(p, SPECTRA_TABLE, 2, 2), "2.25");
    EXPECT_EQ(listedSpectra().spectra[0].spectrum.ms1Envelope.size(), 2u)
        << "the MS1 envelope kept in the list";
}

// ---------------------------------------------------------------------------
// A chosen spectrum searched and ranked

struct Chosen {
    const char* what;
    int row;
    const char* adduct;
};

class ChosenSpectrum : public Spectra, public ::testing::WithParamInterface<Chosen> {};

TEST_P(ChosenSpectrum, RanksTheCandidatesAsMolvexSearchDoes) {
    const Chosen& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(addChnops());
    ASSERT_NO_FATAL_FAILURE(openSpectra(kMassBank));
    ASSERT_GT(spectraPanel(), 0);
    ASSERT_NO_FATAL_FAILURE(searchRowByKeys(c.row));
    ASSERT_GT(state.panels.results_panel, 0) << lastMessage();
    EXPECT_TRUE(visible(state.panels.results_panel));
    EXPECT_FALSE(visible(state.panels.panelHandle));

    // The main panel holds the spectrum's mass and ion.
    const molvex::Spectrum& listed =
        listedSpectra().spectra[static_cast<std::size_t>(c.row - 1)].spectrum;
    EXPECT_EQ(number(state.panels.panelHandle, PANEL_MASS), listed.precursorMz);
    EXPECT_EQ(number(state.panels.mini_panel, MINI_PANEL_MASS), listed.precursorMz);
    std::string ion;
    GetCtrlVal(state.panels.panelHandle, PANEL_ION, &ion);
    EXPECT_EQ(ion, c.adduct);
    EXPECT_TRUE(dimmed(state.panels.panelHandle, PANEL_CHARGE));

    // Its columns, in order, after the Formula column.
    ASSERT_EQ(columnCount(state.panels.results_panel, RESULTS_TABLE), kExplained);
    EXPECT_EQ(columnLabel(state.panels.results_panel, RESULTS_TABLE, kFormula - 1), "Adduct");
    EXPECT_EQ(columnLabel(state.panels.results_panel, RESULTS_TABLE, kFormula), "Formula");
    EXPECT_EQ(columnLabel(state.panels.results_panel, RESULTS_TABLE, kScore), "Score");
    EXPECT_EQ(columnLabel(state.panels.results_panel, RESULTS_TABLE, kProbability), "Probability");
    EXPECT_EQ(columnLabel(state.panels.results_panel, RESULTS_TABLE, kExplained),
              "Explained Peaks");
    const std::vector<double> scores = columnValues(kScore);
    ASSERT_FALSE(scores.empty());
    EXPECT_TRUE(std::is_sorted(scores.rbegin(), scores.rend())) << "best first";

    // The rows molvex-search writes for the same spectrum, in its order.
    const std::string title = listed.title;
    const std::string cliText = runMolvexSearch(
        "--range \"C H N O P S\" --ppm 5 --formula --sort score --mgf " + kMassBank);
    std::stringstream cli(cliText);
    std::vector<std::vector<std::string>> expected;
    std::string line;
    while (std::getline(cli, line)) {
        std::vector<std::string> fields = splitCsv(line);
        if (fields.size() == 18 && fields[12] == title)
            expected.push_back(fields);
    }
    ASSERT_EQ(expected.size(),
              static_cast<std::size_t>(rowCount(state.panels.results_panel, RESULTS_TABLE)));
    EXPECT_EQ(integer(state.panels.results_panel, RESULTS_TOTAL),
              static_cast<int>(expected.size()));
    for (std::size_t r = 0; r < expected.size() && r < 5; ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        const int row = static_cast<int>(r) + 1;
        EXPECT_EQ(cellText(state.panels.results_panel, RESULTS_TABLE, 1, row), expected[r][0]);
        EXPECT_EQ(cellText(state.panels.results_panel, RESULTS_TABLE, 2, row), expected[r][1]);
        EXPECT_EQ(cellText(state.panels.results_panel, RESULTS_TABLE, kFormula, row),
                  expected[r][11]);
        EXPECT_EQ(cellText(state.panels.results_panel, RESULTS_TABLE, kExplained, row),
                  expected[r][13]);
        EXPECT_EQ(cellText(state.panels.results_panel, RESULTS_TABLE, kScore, row),
                  expected[r][16]);
        EXPECT_EQ(cellText(state.panels.results_panel, RESULTS_TABLE, kProbability, row),
                  expected[r][17]);
    }

    // File > Save Results writes these rows as molvex-search does, MS/MS
    // columns included, in the order shown.
    const std::string saved = folder.file("saved.csv");
    fileAnswers.push_back({VAL_NEW_FILE_SELECTED, saved});
    chooseMenuItem(state.panels.results_panel, RES_MENU_SAVE_RESULTS);
    EXPECT_TRUE(messages.empty()) << lastMessage();
    std::string wanted = cliText.substr(0, cliText.find('\n') + 1);
    for (std::stringstream lines(cliText); std::getline(lines, line);)
        if (splitCsv(line).size() == 18 && splitCsv(line)[12] == title)
            wanted += line + "\n";
    EXPECT_EQ(molvex::testing::readBytes(saved), wanted);

    // What the plot reads: the spectrum, and the candidate of each row.
    const SpectrumSearch* search = spectrumSearchOf(state.panels.results_panel);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->spectrum.peaks.size(), listed.peaks.size());
    EXPECT_STREQ(search->adduct->name, c.adduct);
    const molvex::RankedCandidate* top = candidateOfResultsRow(state.panels.results_panel, 1);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top, &search->ranking.ranked.front());
    // And the plot of the top row is shown.
    ASSERT_GT(spectrumPlotControls().panel, 0);
    EXPECT_TRUE(visible(spectrumPlotControls().panel));
}

INSTANTIATE_TEST_SUITE_P(MassBank, ChosenSpectrum,
                         ::testing::Values(Chosen{"protonated", 1, "[M+H]+"},
                                           Chosen{"sodium_close_scores", 3, "[M+Na]+"},
                                           Chosen{"deprotonated", 4, "[M-H]-"}),
                         [](const auto& name_info) { return std::string(name_info.param.what); });

TEST_F(Spectra, TheRankingColumnsSortAndLeavingTheResultsForgetsTheSearch) {
    ASSERT_NO_FATAL_FAILURE(addChnops());
    typeValue(state.panels.panelHandle, PANEL_ERROR, "30"); // more candidates
    ASSERT_NO_FATAL_FAILURE(openSpectra(kMassBank));
    ASSERT_NO_FATAL_FAILURE(searchRowByKeys(1));
    ASSERT_GT(state.panels.results_panel, 0) << lastMessage();
    resultsView()->scrollTo(resultsView()->model()->index(0, kExplained - 1));
    processEvents();
    // Explained Peaks sorts by the number explained, not as text ("10/19"
    // after "9/19").
    ASSERT_NO_FATAL_FAILURE(clickColumnLabel(kExplained));
    std::vector<long> explained;
    for (const std::string& text : columnTexts(kExplained))
        explained.push_back(std::strtol(text.c_str(), nullptr, 10));
    EXPECT_TRUE(std::is_sorted(explained.begin(), explained.end()))
        << ::testing::PrintToString(columnTexts(kExplained));
    EXPECT_LT(explained.front(), 10);
    EXPECT_GT(explained.back(), 9) << "a two-digit count, to tell a numeric sort from a text one";
    // The candidate of a row follows it through the sort.
    const molvex::RankedCandidate* first = candidateOfResultsRow(state.panels.results_panel, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cellNumber(state.panels.results_panel, RESULTS_TABLE, kScore, 1), first->score);
    ASSERT_NO_FATAL_FAILURE(clickColumnLabel(kProbability));
    const std::vector<double> probabilities = columnValues(kProbability);
    EXPECT_TRUE(std::is_sorted(probabilities.begin(), probabilities.end()) ||
                std::is_sorted(probabilities.rbegin(), probabilities.rend()));

    // Back: the search is forgotten; Go then shows no ranking columns.
    const int panel = state.panels.results_panel;
    ASSERT_GT(spectrumPlotControls().panel, 0);
    click(state.panels.results_panel, RESULTS_BACK);
    EXPECT_EQ(spectrumSearchOf(panel), nullptr);
    EXPECT_FALSE(visible(spectrumPlotControls().panel));
    click(state.panels.panelHandle, PANEL_GO);
    ASSERT_GT(state.panels.results_panel, 0) << lastMessage();
    EXPECT_EQ(columnCount(state.panels.results_panel, RESULTS_TABLE), kFormula);
    EXPECT_EQ(spectrumSearchOf(state.panels.results_panel), nullptr);
}

TEST_F(Spectra, AChosenSpectrumReplacesTheResultsShownAndGoesWhereTheyStood) {
    ASSERT_NO_FATAL_FAILURE(addChnops());
    ASSERT_NO_FATAL_FAILURE(openSpectra(kMassBank));
    ASSERT_NO_FATAL_FAILURE(searchRowByKeys(1));
    ASSERT_GT(state.panels.results_panel, 0) << lastMessage();
    const int first = state.panels.results_panel;
    SetPanelPos(first, 120, 140);
    const auto where = position(first);
    ASSERT_NO_FATAL_FAILURE(searchRowByKeys(2));
    ASSERT_GT(state.panels.results_panel, 0) << lastMessage();
    EXPECT_NE(state.panels.results_panel, first);
    EXPECT_EQ(spectrumSearchOf(first), nullptr);
    EXPECT_EQ(position(state.panels.results_panel), where);
    EXPECT_EQ(visiblePanels(), std::vector<int>{state.panels.results_panel});
    EXPECT_EQ(cellString(state.panels.results_panel, RESULTS_TABLE, kFormula, 1), "C15H11NO2");
}

TEST_F(Spectra, ASpectrumWithoutAnIonAsksForOneAndRefusalsAreGos) {
    const std::string path = folder.file("no_ion.mgf");
    writeText(path, "BEGIN IONS\nTITLE=unknown ion\nPEPMASS=195.08765\n"
                    "110.07128 35\n138.06619 100\nEND IONS\n"
                    "BEGIN IONS\nTITLE=caffeine\nPEPMASS=195.08765\nCHARGE=1+\n"
                    "110.07128 35\n138.06619 100\nEND IONS\n");
    ASSERT_NO_FATAL_FAILURE(openSpectra(path));
    ASSERT_GT(spectraPanel(), 0);
    // No elements yet: Go's own refusal, nothing searched.
    ASSERT_NO_FATAL_FAILURE(searchRowByKeys(2));
    EXPECT_EQ(state.panels.results_panel, 0);
    EXPECT_EQ(lastMessage(), "There are no items in table. Please enter values and try again.");
    ASSERT_NO_FATAL_FAILURE(addChnops());

    messages.clear();
    ASSERT_NO_FATAL_FAILURE(searchRowByKeys(1));
    EXPECT_EQ(state.panels.results_panel, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Spectrum 1 (\"unknown ion\") gives no adduct and no charge. "
                                "Please choose the Ion on the main window and search the "
                                "spectrum again.");
    EXPECT_EQ(number(state.panels.panelHandle, PANEL_MASS), 195.08765);
    // The user chooses the Ion; searched again, the spectrum takes it.
    // (The ring shows the ion of the spectrum searched before.)
    auto* ring = qobject_cast<QComboBox*>(widget(state.panels.panelHandle, PANEL_ION));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->currentText().toStdString(), "[M+H]+");
    ring->setFocus();
    QTest::keyClick(ring, Qt::Key_Down);
    processEvents();
    ASSERT_EQ(ring->currentText().toStdString(), "[M+Na]+");
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(searchRowByKeys(1));
    ASSERT_GT(state.panels.results_panel, 0) << lastMessage();
    EXPECT_STREQ(spectrumSearchOf(state.panels.results_panel)->adduct->name, "[M+Na]+");
}

TEST_F(Spectra, ADoubleClickOnASpectrumSearchesIt) {
    ASSERT_NO_FATAL_FAILURE(addChnops());
    ASSERT_NO_FATAL_FAILURE(openSpectra(kMassBank));
    QTableView* view = spectraView();
    ASSERT_NE(view, nullptr);
    const QPoint at = view->visualRect(view->model()->index(3, 2)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    processEvents();
    ASSERT_GT(state.panels.results_panel, 0) << lastMessage();
    EXPECT_EQ(cellString(state.panels.results_panel, RESULTS_TABLE, kFormula, 1), "C8H19O4P");
    EXPECT_EQ(rowCount(spectraPanel(), SPECTRA_TABLE), 4);
}

TEST_F(Spectra, TheWindowIsKeyboardComplete) {
    ASSERT_NO_FATAL_FAILURE(openSpectra(kMassBank));
    const int p = spectraPanel();
    ASSERT_GT(p, 0);
    // Tab order: Search, Search All Spectra, Close, the table (which Tab
    // walks cell by cell, and Ctrl+Tab leaves).
    QWidget* table = widget(p, SPECTRA_TABLE);
    widget(p, SPECTRA_SEARCH)->setFocus();
    processEvents();
    std::vector<QWidget*> visited = {QApplication::focusWidget()};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        processEvents();
        visited.push_back(QApplication::focusWidget());
    }
    QTest::keyClick(table, Qt::Key_Tab, Qt::ControlModifier);
    processEvents();
    visited.push_back(QApplication::focusWidget());
    EXPECT_EQ(visited,
              (std::vector<QWidget*>{widget(p, SPECTRA_SEARCH), widget(p, SPECTRA_SEARCHALL),
                                     widget(p, SPECTRA_CLOSE), table, widget(p, SPECTRA_SEARCH)}));
    // Esc closes it.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Escape);
    processEvents();
    EXPECT_FALSE(visible(p));
}

// Run by hand (--gtest_also_run_disabled_tests); pictures go to
// $MOLVEX_SCREENSHOTS or /tmp.
TEST_F(Spectra, DISABLED_ScreenshotOfTheSpectraWindowAndTheRankedResults) {
    const char* where = std::getenv("MOLVEX_SCREENSHOTS");
    const std::string dir = where != nullptr ? where : "/tmp";
    ASSERT_NO_FATAL_FAILURE(addChnops());
    ASSERT_NO_FATAL_FAILURE(openSpectra(kMassBank));
    ASSERT_NO_FATAL_FAILURE(searchRowByKeys(3));
    ASSERT_GT(state.panels.results_panel, 0) << lastMessage();
    selectCell(spectraPanel(), SPECTRA_TABLE, 1, 3);
    EXPECT_TRUE(GetPanelWindow(spectraPanel())
                    ->grab()
                    .save(QString::fromStdString(dir + "/msms_window.png")));
    QScrollBar* bar = resultsView()->horizontalScrollBar();
    bar->setValue(bar->maximum());
    processEvents();
    EXPECT_TRUE(GetPanelWindow(state.panels.results_panel)
                    ->grab()
                    .save(QString::fromStdString(dir + "/spectrum_results.png")));
    ASSERT_GT(spectrumPlotControls().panel, 0);
    EXPECT_TRUE(GetPanelWindow(spectrumPlotControls().panel)
                    ->grab()
                    .save(QString::fromStdString(dir + "/spectrum_results_plot.png")));
}

} // namespace

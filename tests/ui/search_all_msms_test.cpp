// Search All Spectra: every spectrum of a file searched with the main
// panel's elements and ranked as molvex-search ranks it, one row per
// spectrum in its window; the spectra it cannot search noted, the table
// saved as CSV, a bad file told, a run cancelled.
#include "results_helpers.h"

#include "ui/search_all_msms.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Five MassBank records of C H N O P S compounds (CC BY, see the file).
const std::string kFive = std::string(MOLVEX_TEST_DATA) + "/search_all_five.mgf";

enum Col {
    kSpectrum = 1,
    kRt,
    kPrecursor,
    kAdduct,
    kFormula,
    kScore,
    kProbability,
    kRunnerUp,
    kRunnerUpProbability,
    kCandidates,
    kNote
};

// One spectrum's rows as molvex-search writes them, best first.
struct CliRanking {
    std::vector<std::string> formulas, scores, probabilities;
};

// molvex-search --mgf FILE --sort score --formula with the extra options:
// each spectrum's rows, by spectrum name.
std::map<std::string, CliRanking> molvexSearch(const std::string& file, const std::string& extra) {
    const std::string arguments =
        "--range \"C H N O P S\" --mgf \"" + file + "\" --sort score --formula " + extra;
    std::map<std::string, CliRanking> out;
    int status = 0;
    const std::string text = runMolvexSearch(arguments, &status);
    EXPECT_EQ(status, 0) << arguments;
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> header;
    auto split = [](const std::string& s) {
        std::vector<std::string> fields;
        std::stringstream in(s);
        for (std::string field; std::getline(in, field, ',');)
            fields.push_back(field);
        return fields;
    };
    std::getline(lines, line);
    header = split(line);
    auto at = [&](const char* name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                        header.begin());
    };
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = split(line);
        CliRanking& r = out[f.at(at("Spectrum"))];
        r.formulas.push_back(f.at(at("Formula")));
        r.scores.push_back(f.at(at("Score")));
        r.probabilities.push_back(f.at(at("Probability")));
    }
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SearchAllSpectra : public ResultsPanelTest {
  protected:
    void TearDown() override {
        for (const std::string& file : written)
            fs::remove(file);
        ResultsPanelTest::TearDown();
    }

    /// A spectrum file the test writes, removed after it.
    std::string writeFile(const std::string& name, const std::string& text) {
        const std::string path = (fs::temp_directory_path() / ("molvex_" + name)).string();
        std::ofstream(path, std::ios::binary) << text;
        written.push_back(path);
        return path;
    }

    void addChnops() {
        addRows({"Carbon", "Hydrogen", "Nitrogen", "Oxygen", "Phosphorus", "Sulphur"});
    }

    int panel() { return searchAllSpectraPanel(); }
    std::string cell(int column, int row) {
        return cellText(panel(), SEARCHALL_TABLE, column, row);
    }
    std::string title() {
        std::string text;
        GetPanelAttribute(panel(), ATTR_TITLE, &text);
        return text;
    }

    std::vector<std::string> written;
};

// Each spectrum's best candidate, runner-up, their Score and Probability and
// the number of candidates are molvex-search's for the same elements and
// settings: with each spectrum's own adduct, with the chemical rules on, and
// with an Ion chosen, which does not override the ions the spectra name.
TEST_F(SearchAllSpectra, EachRowIsTheRankingOfMolvexSearch) {
    struct Case {
        const char* name;
        bool rules;
        const char* ion; // "" : the spectra's own
        const char* options;
    };
    const Case cases[] = {
        {"own adducts", false, "", ""},
        {"chemical rules", true, "", "--rules golden"},
        {"an Ion chosen", false, "[M+H]+", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        addChnops();
        if (c.rules)
            chooseMenuItem(state.panels.panelHandle, MENUBAR_RULES);
        if (*c.ion) {
            ASSERT_NO_FATAL_FAILURE(chooseIon(state.panels.panelHandle, PANEL_ION, c.ion));
        }
        searchAllSpectra(kFive, molvex::SpectrumFormat::mgf);
        ASSERT_TRUE(messages.empty()) << messages.front().text;
        ASSERT_GT(panel(), 0);
        EXPECT_TRUE(visible(panel()));
        EXPECT_EQ(title(), "search_all_five.mgf - Search All Spectra");
        ASSERT_EQ(rowCount(panel(), SEARCHALL_TABLE), 5);
        const std::map<std::string, CliRanking> cli = molvexSearch(kFive, c.options);
        ASSERT_EQ(cli.size(), 5u);
        for (int row = 1; row <= 5; ++row) {
            const std::string name = cell(kSpectrum, row);
            SCOPED_TRACE(name);
            ASSERT_EQ(cli.count(name), 1u);
            const CliRanking& want = cli.at(name);
            ASSERT_GE(want.formulas.size(), 2u);
            EXPECT_EQ(cell(kFormula, row), want.formulas[0]);
            EXPECT_EQ(cell(kScore, row), want.scores[0]);
            EXPECT_EQ(cell(kProbability, row), want.probabilities[0]);
            EXPECT_EQ(cell(kRunnerUp, row), want.formulas[1]);
            EXPECT_EQ(cell(kRunnerUpProbability, row), want.probabilities[1]);
            EXPECT_EQ(cell(kCandidates, row), std::to_string(want.formulas.size()));
            EXPECT_EQ(cell(kNote, row), "");
        }
    }
    // In the file's order, with the spectrum's m/z and ion.
    EXPECT_EQ(cell(kSpectrum, 1), "MSBNK-AAFC-AC000277");
    EXPECT_EQ(cell(kPrecursor, 1), "238.086469");
}

// The true formulas of these records come first (at the default 10 ppm),
// with the probabilities the core gives them. Not the third's: its own
// formula, C20H34N4, lies 5.8 ppm off and explains 2 of its 5 peaks, and
// C19H38O4 (2.0 ppm, 4 of 5) is the formula its evidence supports.
TEST_F(SearchAllSpectra, TheBestCandidatesAreTheFormulasTheirSpectraSupport) {
    addChnops();
    searchAllSpectra(kFive, molvex::SpectrumFormat::mgf);
    ASSERT_GT(panel(), 0);
    const std::vector<std::pair<std::string, std::string>> want = {{"C15H11NO2", "[M+H]+"},
                                                                   {"C8H19O4P", "[M-H]-"},
                                                                   {"C19H38O4", "[M+Na]+"},
                                                                   {"C7H6N4S", "[M-H]-"},
                                                                   {"C9H8O3", "[M+H-H2O]+"}};
    for (int row = 1; row <= 5; ++row) {
        EXPECT_EQ(cell(kFormula, row), want[static_cast<std::size_t>(row - 1)].first) << row;
        EXPECT_EQ(cell(kAdduct, row), want[static_cast<std::size_t>(row - 1)].second) << row;
    }
    EXPECT_EQ(cell(kProbability, 1), "1.0000");
    EXPECT_EQ(cell(kProbability, 2), "0.9902");
}

// A spectrum without an ion (none chosen, none written, no usual ion of its
// charge) is listed with why, not searched; the others are.
TEST_F(SearchAllSpectra, ASpectrumWithoutAnIonIsNotedAndTheRunGoesOn) {
    addChnops();
    const std::string file =
        writeFile("no_ion.mgf", "BEGIN IONS\nTITLE=no ion\nRTINSECONDS=90\nPEPMASS=238.086469\n"
                                "192.0808 100\nEND IONS\n"
                                "BEGIN IONS\nTITLE=triply\nPEPMASS=238.086469\nCHARGE=3+\n"
                                "192.0808 100\nEND IONS\n"
                                "BEGIN IONS\nTITLE=searched\nPEPMASS=238.086469\nCHARGE=1+\n"
                                "192.0808 100\nEND IONS\n");
    searchAllSpectra(file, molvex::SpectrumFormat::mgf);
    ASSERT_TRUE(messages.empty()) << messages.front().text;
    ASSERT_EQ(rowCount(panel(), SEARCHALL_TABLE), 3);
    EXPECT_EQ(cell(kRt, 1), "1.50");
    EXPECT_EQ(cell(kPrecursor, 1), "238.086469");
    const char* notes[] = {"no adduct and no charge: choose the Ion to search it",
                           "no adduct, and no usual ion of charge 3: choose the Ion to search it"};
    for (int row = 1; row <= 2; ++row) {
        EXPECT_EQ(cell(kNote, row), notes[row - 1]);
        EXPECT_EQ(cell(kAdduct, row), "");
        EXPECT_EQ(cell(kFormula, row), "");
        EXPECT_EQ(cell(kCandidates, row), "");
    }
    EXPECT_EQ(cell(kAdduct, 3), "[M+H]+");
    EXPECT_EQ(cell(kFormula, 3), molvexSearch(file, "--adduct [M+H]+")["searched"].formulas[0]);
    EXPECT_EQ(cell(kNote, 3), "");
    // With an Ion chosen, the spectra that name no ion are searched as it.
    ASSERT_NO_FATAL_FAILURE(chooseIon(state.panels.panelHandle, PANEL_ION, "[M+H]+"));
    searchAllSpectra(file, molvex::SpectrumFormat::mgf);
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(cell(kAdduct, row), "[M+H]+");
        EXPECT_EQ(cell(kFormula, row), cell(kFormula, 3)) << row;
        EXPECT_EQ(cell(kNote, row), "");
    }
}

// More candidates than the row budget: that spectrum says so, the others
// are searched. No candidate at all: said too.
TEST_F(SearchAllSpectra, ABudgetPassedOrNoCandidateIsTheSpectrumsNote) {
    addChnops();
    const std::string file =
        writeFile("budget.mgf", "BEGIN IONS\nTITLE=large\nPEPMASS=900.5\nCHARGE=1+\n"
                                "192.0808 100\nEND IONS\n"
                                "BEGIN IONS\nTITLE=none\nPEPMASS=16.5\nCHARGE=1+\n"
                                "10.0 100\nEND IONS\n");
    state.options.searchRowBudget = 50;
    searchAllSpectra(file, molvex::SpectrumFormat::mgf);
    state.options.searchRowBudget = 0;
    ASSERT_TRUE(messages.empty()) << messages.front().text;
    ASSERT_EQ(rowCount(panel(), SEARCHALL_TABLE), 2);
    EXPECT_EQ(cell(kNote, 1),
              "more than 50 compositions fit; narrow the elements, their maxima or the tolerance");
    EXPECT_EQ(cell(kFormula, 1), "");
    EXPECT_EQ(cell(kNote, 2), "no candidate");
    EXPECT_EQ(cell(kCandidates, 2), "0");
}

// "Save as CSV..." (the button, or the table's menu) writes the table as
// it shows, one line per spectrum after the column labels, through the
// crash-safe writer.
TEST_F(SearchAllSpectra, SaveAsCsvWritesTheTable) {
    addChnops();
    const std::string file =
        writeFile("csv.mgf", std::string("BEGIN IONS\nTITLE=triply\nPEPMASS=238.086469\n"
                                         "CHARGE=3+\n192.0808 100\nEND IONS\n") +
                                 readFile(kFive));
    searchAllSpectra(file, molvex::SpectrumFormat::mgf);
    ASSERT_EQ(rowCount(panel(), SEARCHALL_TABLE), 6);
    const std::string out = (fs::temp_directory_path() / "molvex_search_all.csv").string();
    written.push_back(out);
    fileAnswers.push_back({VAL_NEW_FILE_SELECTED, out});
    click(panel(), SEARCHALL_SAVE);
    ASSERT_TRUE(messages.empty()) << messages.front().text;
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].defaultFileSpec, "*.csv");
    std::istringstream lines(readFile(out));
    std::string line;
    std::vector<std::string> got;
    while (std::getline(lines, line))
        got.push_back(line);
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0], "Spectrum,RT (min),Precursor m/z,Adduct,Formula,Score,Probability,"
                      "Runner-up,Runner-up Probability,Candidates,Note");
    // A field with a comma is quoted.
    EXPECT_EQ(got[1], "triply,,238.086469,,,,,,,,\"no adduct, and no usual ion of charge 3: "
                      "choose the Ion to search it\"");
    const CliRanking first = molvexSearch(kFive, "")["MSBNK-AAFC-AC000277"];
    EXPECT_EQ(got[2], "MSBNK-AAFC-AC000277,,238.086469,[M+H]+," + first.formulas[0] + "," +
                          first.scores[0] + "," + first.probabilities[0] + "," + first.formulas[1] +
                          "," + first.probabilities[1] + "," +
                          std::to_string(first.formulas.size()) + ",");
    for (int row = 2; row <= 6; ++row) {
        std::string shown;
        for (int c = kSpectrum; c <= kNote; ++c)
            shown += (c > 1 ? "," : "") + cell(c, row);
        EXPECT_EQ(got[static_cast<std::size_t>(row)], shown);
    }
    // Through the table's menu, with the same bytes.
    const std::string again = out + ".2.csv";
    written.push_back(again);
    fileAnswers.push_back({VAL_NEW_FILE_SELECTED, again});
    QTableView* view = qobject_cast<QTableView*>(widget(panel(), SEARCHALL_TABLE));
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(rightClickCell(1, 1, view), "Save as CSV..."));
    EXPECT_EQ(readFile(again), readFile(out));
    // A save the user cancels writes nothing and says nothing.
    click(panel(), SEARCHALL_SAVE);
    EXPECT_TRUE(messages.empty());
}

// A file that cannot be read says which and where; the window and its
// table stay as they were. So do refusals of the element table and the
// tolerance, in Go's own words.
TEST_F(SearchAllSpectra, ABadFileOrABadInputIsToldAndChangesNothing) {
    // Refused before a file is opened: no window.
    searchAllSpectra(kFive, molvex::SpectrumFormat::mgf);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "There are no items in table. Please enter values and try again.");
    EXPECT_EQ(panel(), 0);
    addChnops();
    typeValue(state.panels.panelHandle, PANEL_ERROR, "-1");
    searchAllSpectra(kFive, molvex::SpectrumFormat::mgf);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, "The tolerance -1.00000 ppm must not be negative. Please enter the "
                                "Error (ppm) and try again.");
    EXPECT_EQ(panel(), 0);
    typeValue(state.panels.panelHandle, PANEL_ERROR, "10");

    searchAllSpectra(kFive, molvex::SpectrumFormat::mgf);
    ASSERT_EQ(messages.size(), 2u);
    ASSERT_EQ(rowCount(panel(), SEARCHALL_TABLE), 5);
    const std::string before = title();
    const std::string bad = writeFile("bad.mgf", "BEGIN IONS\nTITLE=fine\nPEPMASS=238.086469\n"
                                                 "CHARGE=1+\n192.0808 100\nEND IONS\n"
                                                 "BEGIN IONS\nTITLE=broken\nPEPMASS=238.086469\n"
                                                 "CHARGE=1+\n192.0808 abc\nEND IONS\n");
    const std::string missing = (fs::temp_directory_path() / "molvex_no_such.mgf").string();
    for (const std::string& file : {bad, missing}) {
        SCOPED_TRACE(file);
        const std::size_t count = messages.size();
        searchAllSpectra(file, molvex::SpectrumFormat::mgf);
        ASSERT_EQ(messages.size(), count + 1);
        EXPECT_EQ(messages.back().title, "Error");
        EXPECT_NE(messages.back().text.find("The spectra could not be searched: \"" + file + "\""),
                  std::string::npos)
            << messages.back().text;
        EXPECT_EQ(rowCount(panel(), SEARCHALL_TABLE), 5);
        EXPECT_EQ(cell(kSpectrum, 1), "MSBNK-AAFC-AC000277");
        EXPECT_EQ(title(), before);
    }
    EXPECT_NE(messages[2].text.find("line 11, spectrum 2 \"broken\""), std::string::npos)
        << messages[2].text;
}

// A long run shows its progress; Cancel stops it and shows nothing: the
// window keeps what it showed.
TEST_F(SearchAllSpectra, CancelStopsTheRunAndShowsNothing) {
    addRows({"Carbon", "Hydrogen", "Nitrogen", "Oxygen", "Phosphorus", "Sulphur", "Chlorine",
             "Bromine", "Fluorine", "Silicon", "Iodine"});
    searchAllSpectra(kFive, molvex::SpectrumFormat::mgf);
    ASSERT_EQ(rowCount(panel(), SEARCHALL_TABLE), 5);
    std::string heavy;
    for (int i = 0; i < 40; ++i)
        heavy += "BEGIN IONS\nTITLE=heavy " + std::to_string(i) +
                 "\nPEPMASS=" + std::to_string(2500 - i) + ".0\nCHARGE=1+\n500.0 100\nEND IONS\n";
    const std::string file = writeFile("heavy.mgf", heavy);
    bool sawDialog = false;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible()) {
                sawDialog = true;
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    QTest::mouseClick(button, Qt::LeftButton);
            }
    });
    presser.start(50);
    searchAllSpectra(file, molvex::SpectrumFormat::mgf);
    presser.stop();
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(rowCount(panel(), SEARCHALL_TABLE), 5);
    EXPECT_EQ(title(), "search_all_five.mgf - Search All Spectra");
}

// The keyboard alone: Alt+S saves, Esc closes the window, and so does its
// close box.
TEST_F(SearchAllSpectra, SaveAndCloseWithTheKeyboard) {
    addChnops();
    searchAllSpectra(kFive, molvex::SpectrumFormat::mgf);
    ASSERT_TRUE(visible(panel()));
    QWidget* table = widget(panel(), SEARCHALL_TABLE);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileRequests.size() == 1; }, 2000))
        << "Alt+S: Save as CSV...";
    QTest::keyClick(table, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !visible(panel()); }, 2000)) << "Esc closes";
    searchAllSpectra(kFive, molvex::SpectrumFormat::mgf);
    EXPECT_TRUE(visible(panel()));
    closeWindow(panel());
    EXPECT_FALSE(visible(panel()));
}

TEST_F(SearchAllSpectra, DISABLED_Screenshot) {
    const char* folder = std::getenv("MOLVEX_SCREENSHOTS");
    const std::string dir = folder != nullptr ? folder : "/tmp";
    addChnops();
    const std::string file =
        writeFile("shot.mgf", readFile(kFive) + "BEGIN IONS\nTITLE=no ion given\nRTINSECONDS="
                                                "312.6\nPEPMASS=195.08765\n138.06619 100\n"
                                                "END IONS\n");
    searchAllSpectra(file, molvex::SpectrumFormat::mgf);
    ASSERT_GT(panel(), 0);
    processEvents();
    EXPECT_TRUE(
        GetPanelWindow(panel())->grab().save(QString::fromStdString(dir + "/search_all_msms.png")));
}

} // namespace

/*
 * Checks the way from typed peaks to ranked formulas. Text is parsed into peaks,
 * preparePatternScorer turns the peaks, a charge and a tolerance into a scorer, and the scorer
 * then rates element counts one composition at a time or a whole search table at once. The
 * measured patterns of known ions are computed by the isotope model itself through measuredFrom,
 * then shifted or distorted on purpose. A scorer has to be prepared before it scores, and the
 * counts given to it must follow the column order it was prepared with.
 */
#include "core/ranking/pattern_score.h"

#include "core/chemistry/chemical_rules.h"
#include "core/search/search.h"
#include "formula_columns.h"

#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace molvex {
namespace {

using testing::countsOf;
using testing::makeColumns;
using testing::TestColumns;

// ---- Reading measured peaks ----

struct ParseCase {
    const char* title;
    const char* text;
    std::vector<IsotopePeak> peaks; ///< expected when message is ""
    // Compared word for word with what the parser returns, so a changed wording there has to be
    // changed here too.
    const char* message;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ParseCase; failures then show the title instead of raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.title;
}

class MeasuredPeakText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MeasuredPeakText, IsReadOrRefusedWithItsLine) {
    const ParseCase& c = GetParam();
    // A marker peak that no case contains. A refused text must leave it in place, and an accepted
    // one must replace it rather than append to it.
    const std::vector<IsotopePeak> before{{1.0, 2.0}};
    std::vector<IsotopePeak> peaks = before;
    EXPECT_EQ(parseMeasuredPeaks(c.text, peaks), c.message);
    const std::vector<IsotopePeak>& expected = std::string(c.message).empty() ? c.peaks : before;
    // Fatal, because the loop below indexes both lists with the same i.
    ASSERT_EQ(peaks.size(), expected.size());
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        // Exact equality is meant: text and literal that denote the same decimal number must give
        // the same double, as 6.41e1 and 64.1 do.
        EXPECT_EQ(peaks[i].mz, expected[i].mz);
        EXPECT_EQ(peaks[i].intensity, expected[i].intensity);
    }
}

// Accepted peaks come back sorted by m/z: the last case gives 182.07 before 181.07 and expects
// them the other way round. The first peak stays first, as it is the monoisotopic one and nothing
// may lie below it.
INSTANTIATE_TEST_SUITE_P(
    Good, MeasuredPeakText,
    ::testing::Values(
        ParseCase{"blank separated",
                  "296.0240 100\n298.0210 64.1\n",
                  {{296.024, 100}, {298.021, 64.1}},
                  ""},
        ParseCase{
            "comma, tab, semicolon, CRLF, comments and blank lines",
            "# m/z, intensity\r\n296.0240,100\r\n\r\n297.027\t15.2\r\n  298.0210 ; 6.41e1\r\n",
            {{296.024, 100}, {297.027, 15.2}, {298.021, 64.1}},
            ""},
        ParseCase{"no final newline, zero intensity",
                  "180.0634 100\n181.0667 0",
                  {{180.0634, 100}, {181.0667, 0}},
                  ""},
        ParseCase{"a byte-order mark, lone carriage returns",
                  "\xEF\xBB\xBF"
                  "296.024 100\r297.03 5\r\r298.02\t1",
                  {{296.024, 100}, {297.03, 5}, {298.02, 1}},
                  ""},
        ParseCase{"later peaks in any order",
                  "180.06 100\n182.07 1.2\n181.07 6.7",
                  {{180.06, 100}, {181.07, 6.7}, {182.07, 1.2}},
                  ""}),
    molvex::testing::PrintedName());

INSTANTIATE_TEST_SUITE_P(
    Bad, MeasuredPeakText,
    ::testing::Values(
        ParseCase{"empty",
                  "",
                  {},
                  "No peaks given: one \"m/z intensity\" per line, the monoisotopic peak first."},
        ParseCase{"only comments",
                  "# nothing\n\n",
                  {},
                  "No peaks given: one \"m/z intensity\" per line, the monoisotopic peak first."},
        ParseCase{"text",
                  "296.024 100\n298.021 abc\n",
                  {},
                  "Line 2: the intensity \"abc\" is not a number."},
        ParseCase{"a header line",
                  "m/z intensity\n296.024 100\n",
                  {},
                  "Line 1: the m/z \"m/z\" is not a number."},
        ParseCase{"number with a unit",
                  "296.024u 100\n",
                  {},
                  "Line 1: the m/z \"296.024u\" is not a number."},
        ParseCase{"negative intensity",
                  "296.024 100\n\n297.03 -5\n",
                  {},
                  "Line 3: the intensity -5 is negative."},
        ParseCase{"one field",
                  "296.024\n",
                  {},
                  "Line 1: expected two numbers, m/z and intensity, but found 1 fields."},
        ParseCase{"three fields",
                  "296.024 100 1\n",
                  {},
                  "Line 1: expected two numbers, m/z and intensity, but found 3 fields."},
        ParseCase{"m/z zero", "0 100\n", {}, "Line 1: the m/z 0 must be above 0."},
        ParseCase{
            "infinite", "296.024 inf\n", {}, "Line 1: m/z and intensity must be finite numbers."},
        ParseCase{"monoisotopic intensity zero",
                  "296.024 0\n297.03 5\n",
                  {},
                  "Line 1: the monoisotopic peak (the first) needs an intensity above 0."},
        ParseCase{
            "below the first",
            "296.024 100\n295.02 5\n",
            {},
            "Line 2: the m/z 295.02 lies below the monoisotopic peak (the first, m/z 296.024)."},
        ParseCase{"twice",
                  "296.024 100\n297.03 5\n297.03 6\n",
                  {},
                  "Line 3: the m/z 297.03 is given twice."},
        ParseCase{"the first repeat in input order",
                  "100 5\n102 1\n101 1\n102 2\n101 3\n",
                  {},
                  "Line 4: the m/z 102 is given twice."},
        ParseCase{"lone carriage returns count lines",
                  "296.024 100\r297.03 x\r",
                  {},
                  "Line 2: the intensity \"x\" is not a number."},
        ParseCase{
            "a long field quoted in part",
            "296.024 1000000000000000000000000000000000000000000000000000000000000000000000abc\n",
            {},
            "Line 1: the intensity "
            "\"100000000000000000000000000000000000000000000000000000000...\" "
            "is not a number."}),
    molvex::testing::PrintedName());

// Peaks that did not come from text have no line, so the message gives their position counted from
// 1: the element at index 1 is "Peak 2".
TEST(MeasuredPeaks, CheckNamesPeaksByNumber) {
    const std::vector<IsotopePeak> peaks{{300, 100}, {301, -1}};
    EXPECT_EQ(checkMeasuredPeaks(peaks), "Peak 2: the intensity -1 is negative.");
    EXPECT_EQ(checkMeasuredPeaks({}),
              "No peaks given: one \"m/z intensity\" per line, the monoisotopic peak first.");
}

// The repeat check sorts once: 300,000 peaks are checked in well under a
// second (a pairwise check took a minute), and the first repeat in input
// order is still the one named.
TEST(MeasuredPeaks, ALongListIsCheckedWholeAndItsFirstRepeatNamed) {
    std::vector<IsotopePeak> peaks;
    // 7919 shares no factor with 300000, so the remainders run through 0 to 299999 without a
    // repeat, and i = 0 gives the lowest m/z, as the first peak must have. The 64-bit index is
    // needed: 299999 * 7919 is 2,375,692,081, more than a signed 32-bit integer holds.
    for (std::int64_t i = 0; i < 300000; ++i) // every m/z from 100 to 399.999 once, shuffled
        peaks.push_back(
            {100.0 + 0.001 * static_cast<double>((i * 7919) % 300000), i == 0 ? 100.0 : 1.0});
    ASSERT_EQ(peaks[0].mz, 100.0);
    EXPECT_EQ(checkMeasuredPeaks(peaks), "");
    // Written with the same expression as in the loop, so the double is identical to the earlier
    // one and counts as a repeat. It lands at index 300000, which is peak 300001; the copy of
    // peaks[5] after it is a second repeat that must not be the one named.
    peaks.push_back({100.0 + 0.001 * 264, 2.0}); // the m/z of an earlier peak
    peaks.push_back(peaks[5]);
    EXPECT_EQ(checkMeasuredPeaks(peaks), "Peak 300001: the m/z 100.264 is given twice.");
}

// Each refusal must leave the scorer as it was, so one object serves all the failing calls and is
// inspected after them. The smallest int is among the refused charges because its magnitude does
// not fit an int, so a limit check that simply negates it would overflow.
TEST(PatternScorer, RefusesBadPeaksAndNoTolerance) {
    const TestColumns columns = makeColumns({"C", "H"});
    PatternScorer scorer;
    EXPECT_EQ(preparePatternScorer(columns.columns, {}, 0, {5, 0}, scorer),
              "No peaks given: one \"m/z intensity\" per line, the monoisotopic peak first.");
    EXPECT_EQ(preparePatternScorer(columns.columns, {{100, 1}}, 0, {0, 0}, scorer),
              "The tolerance must be above 0 to score isotope patterns.");
    // |z| enters the scorer as a step count: no charge beyond an ion's.
    for (const int charge : {101, -101, std::numeric_limits<int>::min()})
        EXPECT_EQ(preparePatternScorer(columns.columns, {{100, 1}}, charge, {5, 0}, scorer),
                  "The charge " + std::to_string(charge) +
                      " is beyond what an ion can carry (at most 100 either way).");
    EXPECT_TRUE(scorer.measured.empty()); // unchanged
    // The limit itself is allowed: -100 passes where -101 was refused.
    EXPECT_EQ(preparePatternScorer(columns.columns, {{100, 1}}, -100, {5, 0}, scorer), "");
}

// ---- Scores ----

// The measured pattern of a known ion, as an instrument that does not
// resolve the fine structure reports it: the first clusters above 0.1 %,
// shifted by `shiftPpm` and with intensities off by up to `intensityError`.
std::vector<IsotopePeak> measuredFrom(const TestColumns& columns, const char* formula, int charge,
                                      double shiftPpm = 0, double intensityError = 0,
                                      std::size_t most = 5) {
    // The wide merge folds the fine structure into one peak per cluster. The coverage is set
    // higher than the 99.9 % that the scorer's own pattern reaches, so a formula scored against
    // its own pattern ends slightly below 100.
    PatternOptions unit;
    unit.mergeMda = 100;
    unit.coverage = 0.99999;
    std::vector<IsotopePeak> peaks = isotopePattern(prepareIsotopeModel(columns.columns),
                                                    countsOf(columns, formula), charge, unit);
    // The first peak is not always the largest: with two bromines, as in C7H2Br2NO, M+2 is about
    // twice as high as M. The cut-off and the scaling to 100 therefore need the true maximum.
    double largest = 0;
    for (const IsotopePeak& peak : peaks)
        largest = std::max(largest, peak.intensity);
    std::vector<IsotopePeak> measured;
    for (std::size_t i = 0; i < peaks.size() && measured.size() < most; ++i) {
        // Stops at the first weak cluster instead of skipping it, so the result is an unbroken run
        // from the monoisotopic peak.
        if (peaks[i].intensity < 1e-3 * largest)
            break;
        // The error alternates in sign because a common factor would leave the ratios between
        // peaks unchanged. With 0.02 the first peak is multiplied by 1.02 and the second by 0.98,
        // which lowers their ratio by about 4 %. The m/z shift, in contrast, has the same sign for
        // the whole pattern, like a calibration error.
        const double sign = i % 2 == 0 ? 1.0 : -1.0;
        measured.push_back({peaks[i].mz * (1 + shiftPpm / PPM_SCALE),
                            100 * peaks[i].intensity / largest * (1 + sign * intensityError)});
    }
    return measured;
}

// Every composition within the window, whatever its electron state.
ResultTable candidates(const std::vector<ElementRow>& rows, double mz, double ppm, int charge) {
    SearchSettings settings;
    settings.massMz = mz;
    settings.tolerancePpm = ppm;
    settings.charge = charge;
    settings.showAll = true;
    return runSearch(rows, settings);
}

TEST(PatternScore, AMeasuredPatternScoresItsOwnFormula100) {
    // One set of columns serves all four formulas, so elements with a count of 0 are scored as
    // well, such as bromine in C8H10N4O2.
    const TestColumns columns = makeColumns({"C", "H", "N", "O", "S", "Cl", "Br"});
    for (const char* formula : {"C14H11Cl2NO2", "C14H10BrN3O", "C10H11N3O3S", "C8H10N4O2"}) {
        PatternScorer scorer;
        ASSERT_EQ(preparePatternScorer(columns.columns, measuredFrom(columns, formula, 0), 0,
                                       {5, 0}, scorer),
                  "");
        // Not quite 100: the pattern scored covers 99.9 % of the molecules.
        EXPECT_GT(patternScore(scorer, countsOf(columns, formula)), 99.9) << formula;
    }
}

TEST(PatternScore, AMissingChlorineOrAWrongM1Costs) {
    const TestColumns columns = makeColumns({"C", "H", "N", "O", "S", "Cl"});
    std::vector<IsotopePeak> measured = measuredFrom(columns, "C9H10ClNO", 0);
    PatternScorer scorer;
    ASSERT_EQ(preparePatternScorer(columns.columns, measured, 0, {5, 0}, scorer), "");
    EXPECT_GT(patternScore(scorer, countsOf(columns, "C9H10ClNO")), 99.9);
    // Every composition without chlorine at this mass (M+2 near 5 % at most
    // instead of 33 %) scores near 0.
    const TestColumns noChlorine = makeColumns({"C", "H", "N", "O", "S"});
    const ResultTable table = candidates(noChlorine.rows, measured[0].mz, 5, 0);
    // Without a candidate the loop below would check nothing and still pass.
    ASSERT_GT(table.rowCount(), 0u);
    PatternScorer without;
    ASSERT_EQ(preparePatternScorer(noChlorine.columns, measured, 0, {5, 0}, without), "");
    // The table keeps its counts row after row with one entry per element, here five, so row 2
    // starts at entry 10. The span only views the table, which must outlive it.
    for (std::size_t row = 0; row < table.rowCount(); ++row)
        EXPECT_LT(patternScore(without, std::span(table.counts).subspan(row * 5, 5)), 1.0);
    // An M+1 measured 20 % too high (two carbons' worth) costs some, not all.
    measured[1].intensity *= 1.2;
    // The scorer has to be prepared again for the changed intensity to count.
    ASSERT_EQ(preparePatternScorer(columns.columns, measured, 0, {5, 0}, scorer), "");
    const double score = patternScore(scorer, countsOf(columns, "C9H10ClNO"));
    EXPECT_LT(score, 95);
    EXPECT_GT(score, 50);
}

TEST(PatternScore, NoTheoreticalMonoisotopicPeakScoresZero) {
    const TestColumns columns = makeColumns({"C", "H", "O"});
    PatternScorer scorer;
    ASSERT_EQ(preparePatternScorer(columns.columns, {{100.0, 100}}, 0, {5, 0}, scorer), "");
    const PatternMatch match = matchPattern(scorer, countsOf(columns, "C6H12O6")); // 180 u
    EXPECT_EQ(match.score, 0.0);
    // NaN marks a measured peak without a theoretical partner. It compares unequal even to itself,
    // so it has to be tested with isnan.
    EXPECT_TRUE(std::isnan(match.theoreticalMz[0]));
}

TEST(PatternScore, AMonoisotopicErrorOfOneWindowCostsLikeOneStandardError) {
    const TestColumns columns = makeColumns({"C", "H", "O"});
    // Keeping a single peak leaves no intensity ratio to judge, so the m/z error alone decides the
    // score.
    std::vector<IsotopePeak> measured = measuredFrom(columns, "C6H12O6", 0, 0, 0, 1);
    ASSERT_EQ(measured.size(), 1u);
    // At m/z 180.06 a window of 5 ppm is about 0.0009. Shifting the peak by exactly that much must
    // give 100 * exp(-0.5), about 60.65.
    const double window = measured[0].mz * 5 / PPM_SCALE;
    measured[0].mz += window;
    PatternScorer scorer;
    ASSERT_EQ(preparePatternScorer(columns.columns, measured, 0, {5, 0}, scorer), "");
    EXPECT_NEAR(patternScore(scorer, countsOf(columns, "C6H12O6")), 100 * std::exp(-0.5), 1e-3);
}

// ---- The known formula ranks first among the search's candidates ----

struct KnownCompound {
    const char* name;
    // The composition of the ion itself, with the proton already added or removed: diclofenac has
    // 11 hydrogens and its [M+H]+ has 12. The charge alone does not change the counts.
    const char* ionFormula;
    int charge;
};

void PrintTo(const KnownCompound& c, std::ostream* os) {
    *os << c.name;
}

class KnownCompoundRanking : public ::testing::TestWithParam<KnownCompound> {};

// Returns rowCount() when no row matches, so the result must be checked before it is used as an
// index. The counts must be in the table's column order.
std::size_t rowOf(const ResultTable& table, const std::vector<std::int32_t>& counts) {
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        bool same = true;
        for (int k = 0; k < table.elementCount; ++k)
            same = same && table.count(row, k) == counts[static_cast<std::size_t>(k)];
        if (same)
            return row;
    }
    return table.rowCount();
}

// Used for failure messages only. Elements appear in column order and a count of 1 is written out,
// so bromazepam reads C14H10N3O1Br1.
std::string formulaOf(const TestColumns& columns, const ResultTable& table, std::size_t row) {
    std::string text;
    for (int k = 0; k < table.elementCount; ++k)
        if (table.count(row, k) != 0)
            text +=
                columns.tokens[static_cast<std::size_t>(k)] + std::to_string(table.count(row, k));
    return text;
}

TEST_P(KnownCompoundRanking, IsFirstAtOneAndFivePpm) {
    const KnownCompound& compound = GetParam();
    const TestColumns columns = makeColumns({"C", "H", "N", "O", "S", "Cl", "Br"});
    const std::vector<std::int32_t> known = countsOf(columns, compound.ionFormula);
    struct Measurement {
        double ppm;
        double shiftPpm;
        double intensityError;
    };
    // Exact, and as measured: the m/z off by half the tolerance, the
    // intensities by 2 % either way.
    for (const Measurement m :
         {Measurement{1, 0, 0}, Measurement{5, 0, 0}, Measurement{1, 0.5, 0.02},
          Measurement{1, -0.5, -0.02}, Measurement{5, 2.5, 0.02}, Measurement{5, -2.5, -0.02}}) {
        const std::vector<IsotopePeak> measured = measuredFrom(
            columns, compound.ionFormula, compound.charge, m.shiftPpm, m.intensityError);
        // The search is centred on the shifted peak, as it would be with real data. The shifts are
        // half the tolerance, so the true composition still lies inside the window.
        const ResultTable table = candidates(columns.rows, measured[0].mz, m.ppm, compound.charge);
        const std::size_t knownRow = rowOf(table, known);
        // If the search misses the known formula, there is nothing to rank, and scores[knownRow]
        // further down would read past the end.
        ASSERT_LT(knownRow, table.rowCount()) << m.ppm << " ppm";
        PatternScorer scorer;
        ASSERT_EQ(
            preparePatternScorer(columns.columns, measured, compound.charge, {m.ppm, 0}, scorer),
            "");
        const std::vector<double> scores =
            scoreRows(scorer, table.rowCount(), tableRowCounts(table));
        const std::vector<std::size_t> ranking = rankByScore(scores);
        // Not fatal, so one run reports each of the six measurements that fails. In a tie the
        // earlier row comes first, so the known formula may tie only with rows after it.
        EXPECT_EQ(ranking.front(), knownRow)
            << m.ppm << " ppm, shift " << m.shiftPpm << " ppm, intensity error " << m.intensityError
            << ": " << table.rowCount() << " candidates; known scores " << scores[knownRow]
            << ", best " << scores[ranking.front()] << " "
            << formulaOf(columns, table, ranking.front());
    }
}

// The set mixes ions with a strong chlorine or bromine pattern with compounds such as glucose and
// caffeine, which have none of Cl, Br or S. For those the ranking rests on mass and on the small
// carbon-13 peak, about 1.1 % per carbon.
INSTANTIATE_TEST_SUITE_P(Compounds, KnownCompoundRanking,
                         ::testing::Values(KnownCompound{"diclofenac", "C14H11Cl2NO2", 0},
                                           KnownCompound{"diclofenac [M+H]+", "C14H12Cl2NO2", 1},
                                           KnownCompound{"triclosan [M-H]-", "C12H6Cl3O2", -1},
                                           KnownCompound{"bromazepam", "C14H10BrN3O", 0},
                                           KnownCompound{"bromoxynil [M-H]-", "C7H2Br2NO", -1},
                                           KnownCompound{"sulfamethoxazole [M+H]+", "C10H12N3O3S",
                                                         1},
                                           KnownCompound{"methionine", "C5H11NO2S", 0},
                                           KnownCompound{"caffeine [M+H]+", "C8H11N4O2", 1},
                                           KnownCompound{"glucose", "C6H12O6", 0},
                                           KnownCompound{"tryptophan", "C11H12N2O2", 0},
                                           KnownCompound{"reserpine [M+H]+", "C33H41N2O9", 1}),
                         molvex::testing::PrintedName());

// ---- The bound and the batch ----

TEST(PatternScoreBound, IsNeverBelowTheScore) {
    const TestColumns columns =
        makeColumns({"C", "H", "N", "O", "P", "S", "Cl", "Br", "[13C]", "{X:150.1:2}"});
    // A fixed seed makes a failure repeatable. The generator's sequence is set by the C++ standard
    // but the distribution's is not, so another standard library may pick other rows.
    std::mt19937_64 random(20240611);
    std::size_t bounded = 0, rows = 0;
    for (const char* formula : {"C14H11Cl2NO2", "C20H30BrN3O4S", "C30H50N5O10P", "C9H10ClNO"}) {
        for (const int charge : {0, 1, -2}) {
            for (const double ppm : {1.0, 5.0}) {
                const std::vector<IsotopePeak> measured =
                    measuredFrom(columns, formula, charge, 0.5, 0.05);
                std::vector<ElementRow> elementRows = columns.rows;
                // Columns 8 and 9 are the last two given above, the labelled carbon and the custom
                // element. At most one of each keeps the number of candidates down; inserting a
                // column before them means changing these indices.
                elementRows[8].max = 1;
                elementRows[9].max = 1;
                // The search window is four times the scorer's tolerance, so the sample also holds
                // rows whose monoisotopic peak the scorer should find too far off.
                const ResultTable table = candidates(elementRows, measured[0].mz, ppm * 4, charge);
                PatternScorer scorer;
                ASSERT_EQ(preparePatternScorer(columns.columns, measured, charge, {ppm, 0}, scorer),
                          "");
                ASSERT_TRUE(scorer.boundUsable);
                // For an empty table the upper limit wraps round to the largest size_t. That is
                // still a valid range, and the loop condition prevents a draw from it.
                std::uniform_int_distribution<std::size_t> pick(0, table.rowCount() - 1);
                for (int i = 0; i < 300 && table.rowCount() > 0; ++i) {
                    const std::size_t row = pick(random);
                    const RowCountsFunction counts = tableRowCounts(table);
                    // The row function may put the counts in this buffer and return a span over
                    // it, so the buffer must live as long as c is used.
                    std::vector<std::int32_t> scratch;
                    const std::span<const std::int32_t> c = counts(row, scratch);
                    const double bound = patternScoreBound(scorer, c);
                    ASSERT_GE(bound, patternScore(scorer, c)) << formula << " row " << row;
                    // An infinite bound is above any score and would pass without proving
                    // anything, so only finite ones are counted.
                    bounded += std::isfinite(bound) ? 1 : 0;
                    ++rows;
                }
            }
        }
    }
    EXPECT_GT(bounded, rows / 2); // the bound applies to most rows
}

TEST(ScoreRows, KeepingTheBestGivesTheSameBestRowsInTheSameOrder) {
    const TestColumns columns = makeColumns({"C", "H", "N", "O", "S", "Cl", "Br"});
    const std::vector<IsotopePeak> measured = measuredFrom(columns, "C20H30BrN3O4S", 0, 0.5, 0.05);
    // Searched at 20 ppm but scored at 5, so the table also holds many rows that match poorly.
    const ResultTable table = candidates(columns.rows, measured[0].mz, 20, 0);
    ASSERT_GT(table.rowCount(), 500u);
    PatternScorer scorer;
    ASSERT_EQ(preparePatternScorer(columns.columns, measured, 0, {5, 0}, scorer), "");
    // One thread and a keep of 0, which sets no limit on the rows scored: this is the reference
    // for the limited runs below.
    const std::vector<double> all =
        scoreRows(scorer, table.rowCount(), tableRowCounts(table), {1, 0, nullptr, {}});
    const std::vector<std::size_t> full = rankByScore(all);
    std::size_t matching = 0;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        // Every row scored, those below the floor by their bound alone.
        ASSERT_EQ(all[row], patternScore(scorer, std::span(table.counts).subspan(row * 7, 7)));
        matching += all[row] > 0 ? 1 : 0;
    }
    ASSERT_LT(matching, 2000u); // so that keeping 2000 keeps rows scored 0 too
    for (const unsigned threads : {1u, 4u}) {
        for (const std::size_t keep : {1u, 10u, 100u, 2000u}) {
            const std::vector<double> some = scoreRows(
                scorer, table.rowCount(), tableRowCounts(table), {threads, keep, nullptr, {}});
            const std::vector<std::size_t> ranking = rankByScore(some);
            for (std::size_t row = 0; row < table.rowCount(); ++row) {
                // NaN stands for a row that was left unscored. The test does not say how many
                // there are, only that a score that is present equals the full one exactly.
                if (!std::isnan(some[row])) {
                    ASSERT_EQ(some[row], all[row]);
                }
            }
            for (std::size_t i = 0; i < keep; ++i) {
                // Compares row numbers, not just scores, so ties must also be settled as in the
                // full ranking, whatever the number of threads.
                ASSERT_EQ(ranking[i], full[i])
                    << threads << " threads, keep " << keep << ", place " << i;
                // Also fails if a kept row was left unscored, because NaN equals nothing.
                EXPECT_EQ(some[ranking[i]], all[full[i]]);
            }
        }
    }
}

TEST(ScoreRows, AnExceptionInARowReachesTheCaller) {
    const TestColumns columns = makeColumns({"C", "H"});
    PatternScorer scorer;
    // The peak lies at the mass of CH4, and the row function below returns one carbon and four
    // hydrogens, so the other rows score normally and only row 700 fails.
    ASSERT_EQ(preparePatternScorer(columns.columns, {{16.0313, 100}}, 0, {5, 0}, scorer), "");
    const RowCountsFunction failing =
        [](std::size_t row, std::vector<std::int32_t>& scratch) -> std::span<const std::int32_t> {
        if (row == 700)
            throw std::runtime_error("row 700 unreadable");
        // The counts are stored in the caller's buffer; a span over a local vector would dangle as
        // soon as the lambda returns.
        scratch = {1, 4};
        return scratch;
    };
    for (const unsigned threads : {1u, 4u})
        EXPECT_THROW(scoreRows(scorer, 1000, failing, {threads, 0, nullptr, {}}),
                     std::runtime_error);
}

TEST(RankByScore, BestFirstTiesKeepTheirOrderUnscoredLast) {
    // The two 90s at 2 and 5 come first, then the 50s at 0 and 3, then the 10 at 4. The NaN at 1
    // needs its own rule: comparisons with it are false, which a plain greater-than sort cannot
    // order.
    const std::vector<double> scores{50, std::nan(""), 90, 50, 10, 90};
    EXPECT_EQ(rankByScore(scores), (std::vector<std::size_t>{2, 5, 0, 3, 4, 1}));
}

} // namespace
} // namespace molvex

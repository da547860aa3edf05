#include "core/chemistry/isotope_pattern.h"

#include "core/search/search.h"
#include "formula_columns.h"

#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace molvex {
namespace {

using testing::countsOf;
using testing::makeColumns;
using testing::TestColumns;

// Natural abundances (IUPAC) with which the expected ratios are derived by
// hand; IsoSpec's table agrees with them to this many parts.
constexpr double kAbundanceTolerance = 2e-4;
constexpr double kCarbon13 = 0.0107, kChlorine37 = 0.2424, kBromine81 = 0.4931;

// Masses from IsoSpec's table compared with the catalogue's, u (they differ
// by up to 4e-8 u, for 37Cl).
constexpr double kMassToleranceU = 1e-7;

// Peaks a nominal mass apart, each cluster summed (a wide resolving width).
std::vector<IsotopePeak> nominalPattern(const TestColumns& columns, const char* formula,
                                        int charge = 0) {
    PatternOptions options;
    options.mergeMda = 200; // 0.2 u: every cluster is one peak
    options.coverage = 0.99999;
    return isotopePattern(prepareIsotopeModel(columns.columns), countsOf(columns, formula), charge,
                          options);
}

struct RatioCase {
    const char* formula;
    std::size_t peak; ///< cluster index over the first
    double ratio;     ///< its intensity over the first peak's
    double tolerance;
};

void PrintTo(const RatioCase& c, std::ostream* os) {
    *os << c.formula << " M+" << c.peak << " at " << c.ratio;
}

class HandDerivedRatios : public ::testing::TestWithParam<RatioCase> {};

TEST_P(HandDerivedRatios, MatchTheBinomialOfTheAbundances) {
    const RatioCase& c = GetParam();
    const TestColumns columns = makeColumns({"C", "H", "Cl", "Br", "[13C]", "{X:250.5:1}"});
    const std::vector<IsotopePeak> peaks = nominalPattern(columns, c.formula);
    ASSERT_GT(peaks.size(), c.peak);
    EXPECT_NEAR(peaks[c.peak].intensity / peaks[0].intensity, c.ratio, c.tolerance);
}

const double kCl = kChlorine37 / (1 - kChlorine37);
const double kBr = kBromine81 / (1 - kBromine81);
const double kC = kCarbon13 / (1 - kCarbon13);

INSTANTIATE_TEST_SUITE_P(Isotopes, HandDerivedRatios,
                         ::testing::Values(
                             // Two chlorines: M+2/M = 2 * 37Cl/35Cl = 0.64, M+4/M = (37Cl/35Cl)^2.
                             RatioCase{"Cl2", 1, 2 * kCl, 2 * kAbundanceTolerance * 10},
                             RatioCase{"Cl2", 2, kCl* kCl, kAbundanceTolerance * 10},
                             RatioCase{"Cl2", 1, 0.64, 0.005},
                             // One bromine: 79Br and 81Br nearly 1:1; two: 1:2:1.
                             RatioCase{"Br", 1, kBr, kAbundanceTolerance * 10},
                             RatioCase{"Br", 1, 1.0, 0.03},
                             RatioCase{"Br2", 1, 2 * kBr, 2 * kAbundanceTolerance * 10},
                             RatioCase{"Br2", 2, kBr* kBr, kAbundanceTolerance * 10},
                             // C60: M+1/M = 60 * 13C/12C, M+2/M = C(60,2) (13C/12C)^2.
                             RatioCase{"C60", 1, 60 * kC, 60 * kAbundanceTolerance},
                             RatioCase{"C60", 2, 1770 * kC* kC, 0.01},
                             // Isotopes and custom elements add no peaks of their own.
                             RatioCase{"[13C]60", 0, 1.0, 0.0},
                             RatioCase{"C60[13C]3{X}2", 1, 60 * kC, 60 * kAbundanceTolerance}),
                         molvex::testing::PrintedName());

TEST(IsotopePattern, CarbonHasIsoSpecsMassesAndAbundances) {
    const TestColumns columns = makeColumns({"C"});
    const std::vector<IsotopePeak> peaks = nominalPattern(columns, "C");
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0].mz, 12.0);
    EXPECT_NEAR(peaks[1].mz, 13.00335483507, kMassToleranceU);
    EXPECT_NEAR(peaks[1].intensity, kCarbon13, kAbundanceTolerance);
    EXPECT_NEAR(peaks[0].intensity + peaks[1].intensity, 1.0, 1e-12);
}

TEST(IsotopePattern, AnIsotopeColumnIsThatIsotopeOnly) {
    const TestColumns columns = makeColumns({"[13C]", "[37Cl]", "[2H]"});
    const std::vector<IsotopePeak> peaks = nominalPattern(columns, "[13C]2[37Cl][2H]3");
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_NEAR(peaks[0].mz, 2 * 13.00335483507 + 36.965902602 + 3 * 2.01410177812,
                kMassToleranceU);
    EXPECT_DOUBLE_EQ(peaks[0].intensity, 1.0);
}

TEST(IsotopePattern, ACustomElementIsOnePeakAtItsExactMass) {
    const TestColumns columns = makeColumns({"{Xyz:100.25:2}"});
    const std::vector<IsotopePeak> peaks = nominalPattern(columns, "{Xyz}3");
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_DOUBLE_EQ(peaks[0].mz, 300.75);
    EXPECT_DOUBLE_EQ(peaks[0].intensity, 1.0);
}

TEST(IsotopePattern, AnIonLosesOrGainsElectronsAndIsDividedByItsCharge) {
    const TestColumns columns = makeColumns({"C", "H", "O"});
    const IsotopeModel model = prepareIsotopeModel(columns.columns);
    const std::vector<std::int32_t> counts = countsOf(columns, "C6H13O6");
    const double neutral = nominalPattern(columns, "C6H13O6")[0].mz;
    EXPECT_NEAR(neutral, 6 * 12.0 + 13 * 1.00782503223 + 6 * 15.99491461957, kMassToleranceU);
    EXPECT_DOUBLE_EQ(nominalPattern(columns, "C6H13O6", 1)[0].mz, neutral - ELECTRON_MASS_U);
    EXPECT_DOUBLE_EQ(nominalPattern(columns, "C6H13O6", -1)[0].mz, neutral + ELECTRON_MASS_U);
    const std::vector<IsotopePeak> doubly = nominalPattern(columns, "C6H13O6", 2);
    EXPECT_DOUBLE_EQ(doubly[0].mz, (neutral - 2 * ELECTRON_MASS_U) / 2);
    EXPECT_NEAR(doubly[1].mz - doubly[0].mz, 0.5017, 0.0002); // half a 13C step
    EXPECT_DOUBLE_EQ(lightestPeakMz(model, counts, 2), doubly[0].mz);
}

TEST(IsotopePattern, PeaksWithinTheResolvingWidthMergeAtTheirCentroid) {
    const TestColumns columns = makeColumns({"C", "H", "N", "O", "S"});
    const IsotopeModel model = prepareIsotopeModel(columns.columns);
    const std::vector<std::int32_t> counts = countsOf(columns, "C10H17N3O6S"); // glutathione
    PatternOptions fine;
    fine.coverage = 0.99999;
    const std::vector<IsotopePeak> resolved = isotopePattern(model, counts, 0, fine);
    PatternOptions unit = fine;
    unit.mergeMda = 100;
    const std::vector<IsotopePeak> merged = isotopePattern(model, counts, 0, unit);
    // M+2 holds 34S, 18O, 13C2, 15N13C ... apart by milli-u: all resolved at
    // width 0, one peak at 0.1 u.
    ASSERT_GE(merged.size(), 3u);
    double intensity = 0, weighted = 0;
    std::size_t parts = 0;
    for (const IsotopePeak& peak : resolved)
        if (std::abs(peak.mz - merged[2].mz) < 0.1) {
            intensity += peak.intensity;
            weighted += peak.mz * peak.intensity;
            ++parts;
        }
    EXPECT_GE(parts, 4u);
    EXPECT_NEAR(merged[2].intensity, intensity, 1e-12);
    EXPECT_NEAR(merged[2].mz, weighted / intensity, 1e-9);
    // 34S (33.96787 - 31.97207 = 1.99580 u) and 13C2 (2.00671 u) are 11 mDa
    // apart: resolved at 5 ppm of m/z 309 (1.5 mDa), merged at 50 ppm (15 mDa).
    PatternOptions fivePpm = fine, fiftyPpm = fine;
    fivePpm.mergePpm = 5;
    fiftyPpm.mergePpm = 50;
    auto peaksNearMPlus2 = [&](const std::vector<IsotopePeak>& peaks) {
        std::size_t found = 0;
        for (const IsotopePeak& peak : peaks)
            if (std::abs(peak.mz - merged[2].mz) < 0.1 && peak.intensity > 1e-3)
                ++found;
        return found;
    };
    EXPECT_GE(peaksNearMPlus2(isotopePattern(model, counts, 0, fivePpm)), 2u);
    EXPECT_EQ(peaksNearMPlus2(isotopePattern(model, counts, 0, fiftyPpm)), 1u);
}

TEST(IsotopePattern, CoversTheRequestedShareOfMolecules) {
    const TestColumns columns = makeColumns({"C", "H", "N", "O", "S", "Cl", "Br"});
    const IsotopeModel model = prepareIsotopeModel(columns.columns);
    for (double coverage : {0.99, 0.999, 0.9999}) {
        PatternOptions options;
        options.coverage = coverage;
        const std::vector<IsotopePeak> peaks =
            isotopePattern(model, countsOf(columns, "C80H120N20O30S3Cl2Br"), 0, options);
        double sum = 0;
        for (const IsotopePeak& peak : peaks)
            sum += peak.intensity;
        EXPECT_GE(sum, coverage);
        EXPECT_LE(sum, 1.0 + 1e-12);
        EXPECT_TRUE(
            std::is_sorted(peaks.begin(), peaks.end(),
                           [](const IsotopePeak& a, const IsotopePeak& b) { return a.mz < b.mz; }));
    }
}

TEST(IsotopePattern, NoAtomsNoPeaks) {
    const TestColumns columns = makeColumns({"C", "H"});
    EXPECT_TRUE(
        isotopePattern(prepareIsotopeModel(columns.columns), countsOf(columns, "C0"), 1).empty());
    const std::vector<std::int32_t> negative{-3, 0};
    EXPECT_TRUE(isotopePattern(prepareIsotopeModel(columns.columns), negative, 0).empty());
    // Beyond the ten million atoms of an element that IsoSpec's tables
    // hold, no pattern (it would read past them).
    const std::vector<std::int32_t> huge{20000000, 2};
    EXPECT_TRUE(isotopePattern(prepareIsotopeModel(columns.columns), huge, 0).empty());
}

TEST(IsotopePattern, AnElementIsoSpecDoesNotKnowIsOnePeakAtTheRowsMass) {
    const TestColumns columns = makeColumns({"Tc", "[14C]"});
    const IsotopeModel model = prepareIsotopeModel(columns.columns);
    ASSERT_EQ(model.column(0).size(), 1u);
    EXPECT_DOUBLE_EQ(model.column(0)[0].massU, columns.columns[0].exactMassU);
    EXPECT_EQ(model.column(1).size(), 1u);
}

} // namespace
} // namespace molvex

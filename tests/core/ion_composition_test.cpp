#include "core/chemistry/ion_composition.h"

#include "core/chemistry/isotope_pattern.h"
#include "formula_columns.h"

#include <gtest/gtest.h>

namespace molvex {
namespace {

using testing::countsOf;
using testing::makeColumns;
using testing::TestColumns;

// IsoSpec's masses against the catalogue's, over a whole ion, u.
constexpr double kIonMassToleranceU = 1e-6;

TEST(AdductAtoms, AddUpToTheAdductsMassInTheirOrder) {
    for (const Adduct& adduct : adducts()) {
        double sum = 0.0;
        for (const AdductAtoms& atoms : adductAtoms(adduct))
            sum += atoms.count * findCatalogueElement(atoms.symbol)->exactMassU;
        EXPECT_EQ(sum, adduct.atomsMassU) << adduct.name;
    }
    const Adduct* water = findAdduct("[M+H-H2O]+");
    ASSERT_EQ(adductAtoms(*water).size(), 2u);
    EXPECT_STREQ(adductAtoms(*water)[0].symbol, "H");
    EXPECT_EQ(adductAtoms(*water)[0].count, -1);
    EXPECT_EQ(adductAtoms(*water)[1].count, -1);
}

TEST(IonComposition, EveryAdductsIonHasTheMzOfItsRows) {
    const TestColumns columns = makeColumns({"C", "H", "N", "O", "[13C]"});
    const std::vector<std::int32_t> glucose = countsOf(columns, "C6H12O6");
    const double neutral = 6 * 12.0 + 12 * 1.00782503223 + 6 * 15.99491461957;
    for (const Adduct& adduct : adducts()) {
        SCOPED_TRACE(adduct.name);
        const IonComposition ion = ionComposition(columns.columns, &adduct, 0);
        EXPECT_EQ(ion.charge, adduct.charge);
        std::vector<std::int32_t> counts;
        ASSERT_TRUE(ionCounts(ion, glucose, counts));
        const std::vector<IsotopePeak> pattern =
            isotopePattern(prepareIsotopeModel(ion.columns), counts, ion.charge);
        ASSERT_FALSE(pattern.empty());
        EXPECT_NEAR(pattern.front().mz, ionMz(adduct, neutral), kIonMassToleranceU);
    }
}

TEST(IonComposition, CountsOfTheIon) {
    const TestColumns columns = makeColumns({"C", "H", "N", "O", "[2H]"});
    const std::vector<std::int32_t> glucose = countsOf(columns, "C6H12O6");
    std::vector<std::int32_t> counts;
    ASSERT_TRUE(
        ionCounts(ionComposition(columns.columns, findAdduct("[M+H-H2O]+"), 0), glucose, counts));
    EXPECT_EQ(counts, (std::vector<std::int32_t>{6, 11, 0, 5, 0}));
    ASSERT_TRUE(
        ionCounts(ionComposition(columns.columns, findAdduct("[2M+H]+"), 0), glucose, counts));
    EXPECT_EQ(counts, (std::vector<std::int32_t>{12, 25, 0, 12, 0})); // into the H column
    ASSERT_TRUE(
        ionCounts(ionComposition(columns.columns, findAdduct("[M+NH4]+"), 0), glucose, counts));
    EXPECT_EQ(counts, (std::vector<std::int32_t>{6, 16, 1, 6, 0}));
    // Sodium, which the molecule has no column of, gets one.
    const IonComposition sodium = ionComposition(columns.columns, findAdduct("[M+Na]+"), 0);
    ASSERT_EQ(sodium.columns.size(), 6u);
    EXPECT_EQ(sodium.columns[5].symbol, "Na");
    ASSERT_TRUE(ionCounts(sodium, glucose, counts));
    EXPECT_EQ(counts, (std::vector<std::int32_t>{6, 12, 0, 6, 0, 1}));
    // Without an adduct: the row itself, with the search's charge.
    const IonComposition plain = ionComposition(columns.columns, nullptr, -2);
    EXPECT_EQ(plain.charge, -2);
    ASSERT_TRUE(ionCounts(plain, glucose, counts));
    EXPECT_EQ(counts, glucose);
}

TEST(IonComposition, AnIonThatTakesAwayWhatTheMoleculeLacksIsNone) {
    const TestColumns columns = makeColumns({"C", "O", "[2H]"});
    std::vector<std::int32_t> counts;
    // No natural hydrogen column ([2H] is an isotope): [M-H]- cannot be made.
    EXPECT_FALSE(ionCounts(ionComposition(columns.columns, findAdduct("[M-H]-"), 0),
                           countsOf(columns, "C6O6[2H]2"), counts));
    EXPECT_EQ(counts, (std::vector<std::int32_t>{0, 0, 0}));
    const TestColumns withHydrogen = makeColumns({"C", "H", "O"});
    EXPECT_FALSE(ionCounts(ionComposition(withHydrogen.columns, findAdduct("[M-2H]2-"), 0),
                           countsOf(withHydrogen, "C6HO6"), counts));
    EXPECT_TRUE(ionCounts(ionComposition(withHydrogen.columns, findAdduct("[M-2H]2-"), 0),
                          countsOf(withHydrogen, "C6H2O6"), counts));
}

} // namespace
} // namespace molvex

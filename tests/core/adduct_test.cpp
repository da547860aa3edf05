#include "core/adduct.h"
#include "core/search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace molvex {
namespace {

// Reference m/z values are worked out by hand (in decimal arithmetic) from
// the periodic table's masses and the electron mass 0.00054858 u.
constexpr double kHandWorkedToleranceU = 1e-9;
constexpr double kGlucoseU = 180.06338810418; // C6H12O6

struct IonCase {
    const char* name;
    int moleculeCount;
    int charge;
    double glucoseMz; // the ion's m/z for M = glucose
};

// Every adduct the command line offers, in its order.
const IonCase kIons[] = {
    {"[M+H]+", 1, 1, 181.07066455641},       {"[M+Na]+", 1, 1, 203.05260880618},
    {"[M+K]+", 1, 1, 219.02654601058},       {"[M+NH4]+", 1, 1, 198.09721365753},
    {"[M+H-H2O]+", 1, 1, 163.06009987238},   {"[M+2H]2+", 1, 2, 91.03897050432},
    {"[M]+", 1, 1, 180.06283952418},         {"[M-H]-", 1, -1, 179.05611165195},
    {"[M+Cl]-", 1, -1, 215.03278936618},     {"[M+HCOO]-", 1, -1, 225.06159095555},
    {"[M+CH3COO]-", 1, -1, 239.07724102001}, {"[M-2H]2-", 1, -2, 89.02441759986},
    {"[M]-", 1, -1, 180.06393668418},        {"[2M+H]+", 2, 1, 361.13405266059},
    {"[2M-H]-", 2, -1, 359.11949975613},
};

TEST(Adducts, TheTableHoldsEveryIonInOrder) {
    ASSERT_EQ(adducts().size(), std::size(kIons));
    for (std::size_t i = 0; i < std::size(kIons); ++i) {
        const IonCase& want = kIons[i];
        EXPECT_EQ(std::string(adducts()[i].name), want.name);
        const Adduct* adduct = findAdduct(want.name);
        ASSERT_EQ(adduct, &adducts()[i]) << want.name;
        EXPECT_EQ(adduct->moleculeCount, want.moleculeCount) << want.name;
        EXPECT_EQ(adduct->charge, want.charge) << want.name;
    }
}

TEST(Adducts, UnknownSpellingsAreNotFound) {
    for (const char* name : {"[M+H]", "M+H", "[m+h]+", "[M+H]+ ", "[M+H]1+", "[M+2H]+", ""})
        EXPECT_EQ(findAdduct(name), nullptr) << name;
}

TEST(Adducts, GiveTheIonsHandWorkedMasses) {
    for (const IonCase& want : kIons) {
        const Adduct& adduct = *findAdduct(want.name);
        EXPECT_NEAR(ionMz(adduct, kGlucoseU), want.glucoseMz, kHandWorkedToleranceU) << want.name;
        EXPECT_NEAR(neutralMass(adduct, want.glucoseMz), kGlucoseU, kHandWorkedToleranceU)
            << want.name;
    }
}

TEST(Adducts, MeasuredMzToNeutralMassAndBack) {
    for (const Adduct& adduct : adducts()) {
        for (double mz : {50.0, 181.0707, 1234.56789, 4999.9}) {
            const double m = neutralMass(adduct, mz);
            // A few roundings of numbers near the mass: well below 1e-12 of it.
            EXPECT_NEAR(ionMz(adduct, m), mz, 1e-12 * mz) << adduct.name << " " << mz;
        }
    }
}

TEST(Adducts, ProtonatedIonIsTheChargedSearchsIonFormula) {
    // [M+H]+ of glucose is what the search gives the ion C6H13O6 at charge 1:
    // (sum of the atoms - e) / 1.
    const double ionFormula =
        (6 * 12.0 + 13 * 1.00782503223 + 6 * 15.99491461957) - ELECTRON_MASS_U;
    EXPECT_NEAR(ionMz(*findAdduct("[M+H]+"), kGlucoseU), ionFormula, 1e-11);
}

TEST(Adducts, WindowsScaleWithChargeOverMolecules) {
    const double halfWidthU = 0.001;
    EXPECT_EQ(neutralHalfWidth(*findAdduct("[M+H]+"), halfWidthU), halfWidthU);
    EXPECT_EQ(neutralHalfWidth(*findAdduct("[M+2H]2+"), halfWidthU), 2 * halfWidthU);
    EXPECT_EQ(neutralHalfWidth(*findAdduct("[M-2H]2-"), halfWidthU), 2 * halfWidthU);
    EXPECT_EQ(neutralHalfWidth(*findAdduct("[2M+H]+"), halfWidthU), halfWidthU / 2);
}

} // namespace
} // namespace molvex

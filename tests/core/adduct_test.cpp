#include "core/chemistry/adduct.h"
#include "core/chemistry/catalogue.h"
#include "core/search/search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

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

struct WrittenCase {
    const char* written;
    const char* means; // the known adduct's name; nullptr: none
};

// Ion types as spectrum files and users write them.
const WrittenCase kWritten[] = {
    {"[M+H]+", "[M+H]+"},
    {"M+H", "[M+H]+"},
    {"[M+H]", "[M+H]+"},
    {"M+H+", "[M+H]+"},
    {"[M+H]1+", "[M+H]+"},
    {"[M+H]+1", "[M+H]+"},
    {"  [M + H]+\t", "[M+H]+"},
    {"[M-H2O+H]+", "[M+H-H2O]+"},
    {"[M+H-H2O]+", "[M+H-H2O]+"},
    {"M-H2O+H", "[M+H-H2O]+"},
    {"[M+FA-H]-", "[M+HCOO]-"},
    {"[M-H+FA]-", "[M+HCOO]-"},
    {"[M+HCOO]-", "[M+HCOO]-"},
    {"[M+CHO2]-", "[M+HCOO]-"},
    {"[M+Hac-H]-", "[M+CH3COO]-"},
    {"[M+HAc-H]-", "[M+CH3COO]-"},
    {"[M+OAc]-", "[M+CH3COO]-"},
    {"[M+CH3COO]-", "[M+CH3COO]-"},
    {"[M+2H]2+", "[M+2H]2+"},
    {"[M+2H]++", "[M+2H]2+"},
    {"[M+H+H]2+", "[M+2H]2+"},
    {"M+2H", "[M+2H]2+"},
    {"[M-2H]2-", "[M-2H]2-"},
    {"[M-H]-", "[M-H]-"},
    {"M-H", "[M-H]-"},
    {"M-H-", "[M-H]-"},
    {"[M+NH4]+", "[M+NH4]+"},
    {"[M+H4N]+", "[M+NH4]+"},
    {"[M+Na]+", "[M+Na]+"},
    {"[M+K]+", "[M+K]+"},
    {"[M+Cl]-", "[M+Cl]-"},
    {"[M]+", "[M]+"},
    {"M+", "[M]+"},
    {"[M]-", "[M]-"},
    {"[2M+H]+", "[2M+H]+"},
    {"2M-H", "[2M-H]-"},
    // Known atoms with the wrong charge, unknown ions, ambiguous or broken text.
    {"[M+H]-", nullptr},
    {"[M+2H]+", nullptr},
    {"[M+H]2+", nullptr},
    {"[M]", nullptr},
    {"M", nullptr},
    {"[M+Li]+", nullptr},
    {"[M+ACN+H]+", nullptr},
    {"[3M+H]+", nullptr},
    {"[M+h]+", nullptr},
    {"[M+NA]+", nullptr},
    {"[M+Xx]+", nullptr},
    {"[M+H]+-", nullptr},
    {"[M+H]0+", nullptr},
    {"[M+H", nullptr},
    {"[M++H]+", nullptr},
    {"[M+0H]+", nullptr},
    {"[X+H]+", nullptr},
    {"[M+H]+ extra", nullptr},
    {"", nullptr},
    {"   ", nullptr},
    {"[]+", nullptr},
};

TEST(Adducts, AsWrittenInFilesAreMatchedByMoleculesAtomsAndCharge) {
    for (const WrittenCase& c : kWritten) {
        const Adduct* found = findAdductAsWritten(c.written);
        if (c.means == nullptr) {
            EXPECT_EQ(found, nullptr) << "\"" << c.written << "\" gave " << found->name;
        } else {
            ASSERT_NE(found, nullptr) << "\"" << c.written << "\"";
            EXPECT_EQ(found, findAdduct(c.means)) << "\"" << c.written << "\" gave " << found->name;
        }
    }
}

TEST(Adducts, EveryKnownNameIsFoundAsWritten) {
    for (const Adduct& adduct : adducts())
        EXPECT_EQ(findAdductAsWritten(adduct.name), &adduct) << adduct.name;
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

std::vector<ElementRow> chno() {
    std::vector<ElementRow> rows;
    for (const char* symbol : {"C", "H", "N", "O"}) {
        const PeriodicEntry* entry = findCatalogueElement(symbol);
        rows.push_back({entry->name, entry->valence, entry->exactMassU, 0, -1});
    }
    return rows;
}

bool isGlucose(const ResultTable& table, std::size_t row) {
    return table.count(row, 0) == 6 && table.count(row, 1) == 12 && table.count(row, 2) == 0 &&
           table.count(row, 3) == 6;
}

// Each adduct against the plain neutral search of the converted mass with
// the window converted alike: the same compositions in the same order, the
// ion's m/z as Formula Mass, the error on the m/z scale with the sign of the
// neutral error.
TEST(AdductSearch, IsThePlainNeutralSearchOfTheConvertedMass) {
    const std::vector<ElementRow> rows = chno();
    const double ppm = 5;
    for (const IonCase& ion : kIons) {
        const Adduct& adduct = *findAdduct(ion.name);
        // Measured 1.7 ppm above and 2.3 ppm below glucose's ion.
        for (double offsetPpm : {1.7, -2.3}) {
            const double mz = ion.glucoseMz * (1 + offsetPpm / PPM_SCALE);
            SearchSettings measured;
            measured.massMz = mz;
            measured.tolerancePpm = ppm;
            const ResultTable got = runAdductSearch(rows, measured, adduct);

            SearchSettings plain;
            plain.massMz = neutralMass(adduct, mz);
            plain.tolerancePpm = 0;
            plain.toleranceU = neutralHalfWidth(adduct, mz * ppm / PPM_SCALE);
            const ResultTable want = runSearch(rows, plain);

            const std::string context = std::string(ion.name) + " " + std::to_string(offsetPpm);
            ASSERT_EQ(got.rowCount(), want.rowCount()) << context;
            ASSERT_GT(got.rowCount(), 0u) << context;
            EXPECT_EQ(got.counts, want.counts) << context;
            bool glucose = false;
            for (std::size_t r = 0; r < got.rowCount(); ++r) {
                const double ionMass = ionMz(adduct, want.formulaMass(r));
                EXPECT_EQ(got.measuredMass(r), mz) << context;
                EXPECT_EQ(got.formulaMass(r), ionMass) << context;
                EXPECT_EQ(got.errorPpm(r), (mz - ionMass) / mz * PPM_SCALE) << context;
                EXPECT_EQ(got.dbe(r), want.dbe(r)) << context; // the molecule's DBE
                EXPECT_EQ(std::signbit(got.errorPpm(r)), std::signbit(want.errorPpm(r))) << context;
                if (isGlucose(got, r)) {
                    glucose = true;
                    // Measured above the ion: a positive error of about the offset.
                    EXPECT_NEAR(got.errorPpm(r), offsetPpm, 1e-3) << context;
                }
            }
            EXPECT_TRUE(glucose) << context;
        }
    }
}

TEST(AdductSearch, TwoMoleculesAndAProton) {
    SearchSettings measured;
    measured.massMz = 361.1340; // [2M+H]+ of glucose, 0.15 ppm below it
    measured.tolerancePpm = 1;
    const ResultTable got = runAdductSearch(chno(), measured, *findAdduct("[2M+H]+"));
    std::size_t glucoseRows = 0;
    for (std::size_t r = 0; r < got.rowCount(); ++r) {
        if (!isGlucose(got, r))
            continue;
        ++glucoseRows;
        EXPECT_NEAR(got.formulaMass(r), 361.13405266059, kHandWorkedToleranceU);
        EXPECT_NEAR(got.errorPpm(r), (361.1340 - 361.13405266059) / 361.1340 * 1e6, 1e-6);
        EXPECT_EQ(got.dbe(r), 1.0); // glucose's own
    }
    EXPECT_EQ(glucoseRows, 1u);
    // The window stays the measured m/z's (it maps to half its width around
    // M): every row's ion lies within 1 ppm of 361.1340.
    for (std::size_t r = 0; r < got.rowCount(); ++r)
        EXPECT_LT(std::fabs(got.formulaMass(r) - 361.1340), 361.1340 * 1e-6);
}

TEST(AdductSearch, TheMzWindowDecidesExactlyAtItsEdge) {
    const Adduct& adduct = *findAdduct("[M+Na]+");
    SearchSettings measured;
    measured.massMz = 203.0536;
    measured.tolerancePpm = 20;
    const ResultTable wide = runAdductSearch(chno(), measured, adduct);
    std::size_t row = 0;
    while (row < wide.rowCount() && !isGlucose(wide, row))
        ++row;
    ASSERT_LT(row, wide.rowCount());
    const double distance = std::fabs(wide.formulaMass(row) - measured.massMz);
    auto hasGlucose = [&](double halfWidthU) {
        SearchSettings s = measured;
        s.tolerancePpm = 0;
        s.toleranceU = halfWidthU;
        const ResultTable t = runAdductSearch(chno(), s, adduct);
        for (std::size_t r = 0; r < t.rowCount(); ++r)
            if (isGlucose(t, r))
                return true;
        return false;
    };
    EXPECT_FALSE(hasGlucose(distance)); // |ion - m/z| must stay below the half-width
    EXPECT_TRUE(hasGlucose(std::nextafter(distance, std::numeric_limits<double>::infinity())));
}

TEST(AdductSearch, AnMzTooSmallForTheIonHasNoRows) {
    SearchSettings measured;
    measured.massMz = 10; // M would be 10 - 17 u + ...
    const ResultTable got = runAdductSearch(chno(), measured, *findAdduct("[M+H-H2O]+"));
    EXPECT_EQ(got.rowCount(), 0u);
    EXPECT_EQ(got.elementCount, 4);
}

// The bare adduct ion is a background peak, not a molecule: a window
// around it finds molecules (if any fit) but never the row without atoms.
TEST(AdductSearch, TheBareIonIsNoMolecule) {
    struct Case {
        const char* adduct;
        double mz; // the bare ion's m/z
        double ppm;
    };
    const Case cases[] = {
        {"[M+NH4]+", 18.033826, 10}, {"[M+Na]+", 22.98922, 40}, {"[M+H]+", 1.007276, 50}};
    for (const Case& c : cases) {
        SearchSettings measured;
        measured.massMz = c.mz;
        measured.tolerancePpm = c.ppm;
        const ResultTable got = runAdductSearch(chno(), measured, *findAdduct(c.adduct));
        for (std::size_t r = 0; r < got.rowCount(); ++r) {
            int atoms = 0;
            for (int e = 0; e < got.elementCount; ++e)
                atoms += got.count(r, e);
            EXPECT_GT(atoms, 0) << c.adduct << " row " << r;
        }
    }
}

// An ion that would need a negative count of an element is no candidate:
// the molecule must hold the atoms the adduct takes away (every molecule
// of the ion together, for [2M-H]-).
TEST(AdductSearch, AnIonThatNeedsAtomsTheMoleculeLacksIsNoCandidate) {
    struct Case {
        const char* adduct;
        int c, h, o, cl; // the one molecule the rows allow
        bool listed;
    };
    const Case cases[] = {
        {"[M-H]-", 6, 0, 0, 6, false},      {"[M-H]-", 6, 1, 0, 5, true},
        {"[M+H-H2O]+", 6, 12, 0, 0, false}, {"[M+H-H2O]+", 6, 12, 1, 0, true},
        {"[M-2H]2-", 6, 1, 0, 5, false},    {"[M-2H]2-", 6, 2, 0, 4, true},
        {"[2M-H]-", 6, 0, 0, 6, false},     {"[2M-H]-", 6, 1, 0, 5, true},
        {"[M+H]+", 6, 0, 0, 6, true},       {"[M+Cl]-", 6, 0, 0, 6, true},
    };
    for (const Case& c : cases) {
        const std::vector<ElementRow> rows = {
            {"Carbon", 4, findCatalogueElement("C")->exactMassU, c.c, c.c},
            {"Hydrogen", 1, findCatalogueElement("H")->exactMassU, c.h, c.h},
            {"Oxygen", 2, findCatalogueElement("O")->exactMassU, c.o, c.o},
            {"Chlorine", 1, findCatalogueElement("Cl")->exactMassU, c.cl, c.cl}};
        const double molecule = c.c * rows[0].exactMassU + c.h * rows[1].exactMassU +
                                c.o * rows[2].exactMassU + c.cl * rows[3].exactMassU;
        const Adduct& adduct = *findAdduct(c.adduct);
        SearchSettings measured;
        measured.massMz = ionMz(adduct, molecule);
        measured.tolerancePpm = 5;
        measured.allowRadicals = true;
        measured.maxDbe = 100;
        const ResultTable got = runAdductSearch(rows, measured, adduct);
        EXPECT_EQ(got.rowCount(), c.listed ? 1u : 0u)
            << c.adduct << " of C" << c.c << "H" << c.h << "O" << c.o << "Cl" << c.cl;
    }
}

} // namespace
} // namespace molvex

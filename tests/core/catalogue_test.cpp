/*
 * Checks the element catalogue's lookups, by control and by symbol, and the fixed contents of its
 * presets and common isotopes. Most expectations are small tables typed into the tests and
 * compared exactly, doubles included, so a changed digit or a reordered entry fails. Two tests
 * also walk the whole catalogue to check what must hold for every entry. The tests share no state
 * and can run in any order.
 */
#include "core/chemistry/catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace molvex {
namespace {

struct ButtonCase {
    int control;
    const char* name;
    double massU;
    int valence;
};

// A sample across the kinds of entry: whole-number and many-digit masses, and valences of -1, 0
// and above.
TEST(Catalogue, ButtonsGiveTheirEntries) {
    const ButtonCase cases[] = {
        {78, "Carbon", 12.0, 4},
        {97, "Hydrogen", 1.00782503223, 1},
        {33, "Iron", 55.93493633, -1},
        {89, "Francium", 223, -1},
        {59, "Astatine", 210, -1},
        {54, "Radium", 226, 2},
        {90, "Helium", 4.00260325413, 0},
        {87, "Argon", 39.969989777, 0},
        {24, "Darmstadtium", 261.9, -1},
        {14, "Mercury", 201.970611572, -1},
        {72, "Phosphorus", 30.97376199842, 3},
        {60, "Iodine", 126.9044719, 1},
    };
    for (const ButtonCase& c : cases) {
        const PeriodicEntry* entry = findPeriodicEntry(c.control);
        ASSERT_NE(entry, nullptr) << c.control;
        EXPECT_STREQ(entry->name, c.name);
        EXPECT_EQ(entry->exactMassU, c.massU) << c.name; // exact: the listed double
        EXPECT_EQ(entry->valence, c.valence) << c.name;
    }
}

// 13 and 98 lie just outside the listed controls 14 to 97, and 19 is the gap within them, so a
// lookup that merely checked the range would fail on 19.
TEST(Catalogue, UnknownButtonAndOutsideIdsHaveNoEntry) {
    for (int control : {19, 13, 98, 0, -1, 1000})
        EXPECT_EQ(findPeriodicEntry(control), nullptr) << control;
}

TEST(Catalogue, ElementsFoundByTheirButtonSymbol) {
    const std::pair<const char*, int> cases[] = {
        {"C", 78}, {"H", 97}, {"Cl", 62}, {"Hg", 14}, {"Rg", 20}};
    for (const auto& [symbol, control] : cases) {
        const PeriodicEntry* entry = findCatalogueElement(symbol);
        ASSERT_NE(entry, nullptr) << symbol;
        EXPECT_EQ(entry->control, control) << symbol;
    }
    // Matching is exact: "c" and "CL" differ from "C" and "Cl" only in case, and "Carbon" is a
    // name, not a symbol.
    for (const char* symbol : {"", "c", "CL", "?", "Xx", "Carbon"})
        EXPECT_EQ(findCatalogueElement(symbol), nullptr) << symbol;
    // Round trip over every entry. If two entries shared a symbol, the search could return only
    // one of them, and the control of the other would not match.
    for (const PeriodicEntry& entry : periodicEntries()) {
        const PeriodicEntry* found = findCatalogueElement(entry.symbol);
        ASSERT_NE(found, nullptr) << entry.symbol;
        EXPECT_EQ(found->control, entry.control) << entry.symbol;
    }
}

TEST(Catalogue, EightyThreeDistinctNamesThatFitTheCurrentElement) {
    std::set<std::string> names;
    for (const PeriodicEntry& entry : periodicEntries()) {
        // At most 19 characters, so a name and its terminating zero take no more than 20 bytes.
        EXPECT_LT(std::strlen(entry.name), 20u) << entry.name;
        EXPECT_GT(entry.exactMassU, 0.0) << entry.name;
        names.insert(entry.name);
    }
    // The set drops duplicates, so two entries with the same name would give 82.
    EXPECT_EQ(names.size(), 83u);
}

// The presets carry their own masses and labels instead of the catalogue's. Hydrogen is
// 1.007825032 here but 1.00782503223 there, so reading it from the catalogue would fail the exact
// comparison.
TEST(Catalogue, PresetsInOrderWithTheirOwnValues) {
    const Preset& chons = presetChons();
    // The fixed indices below rely on this size, hence ASSERT.
    ASSERT_EQ(chons.entries.size(), 7u);
    const char* chonsNames[] = {"Carbon",  "Hydrogen", "Nitrogen", "Oxygen",
                                "Sulphur", "C13",      "S34"};
    const double chonsMasses[] = {12,          1.007825032,    14.003074005, 15.994914622,
                                  31.97207069, 13.00335483507, 33.967867004};
    const int chonsMax[] = {-1, -1, 5, 10, 3, 2, 2};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_STREQ(chons.entries[i].name, chonsNames[i]);
        EXPECT_EQ(chons.entries[i].exactMassU, chonsMasses[i]);
        EXPECT_EQ(chons.entries[i].min, 0);
        EXPECT_EQ(chons.entries[i].max, chonsMax[i]);
    }
    EXPECT_FALSE(chons.setsSearchSettings);

    const Preset& pfas = presetPfas();
    ASSERT_EQ(pfas.entries.size(), 10u);
    EXPECT_STREQ(pfas.entries[7].name, "13C");
    EXPECT_EQ(pfas.entries[1].exactMassU, 1.00782503223);
    EXPECT_EQ(pfas.entries[5].max, 25);
    const Preset& extended = presetPfasExtended();
    ASSERT_EQ(extended.entries.size(), 14u);
    // Preset labels are compared as they stand: this one and "Iodide" are spelled differently from
    // the catalogue's "Phosphorus" and "Iodine".
    EXPECT_STREQ(extended.entries[8].name, "Phosphorous");
    EXPECT_STREQ(extended.entries[9].name, "Iodide");
    EXPECT_STREQ(extended.entries[13].name, "37Cl");
    // Both PFAS presets bring the same search settings, unlike the CHONS preset, whose flag is
    // false.
    for (const Preset* preset : {&pfas, &extended}) {
        EXPECT_TRUE(preset->setsSearchSettings);
        EXPECT_EQ(preset->settings.tolerancePpm, 0.2);
        EXPECT_EQ(preset->settings.maxDbe, 6.0);
        EXPECT_EQ(preset->settings.charge, 1);
    }
    // The address must match: the search by name hands back the same object as
    // presetPfasExtended().
    EXPECT_EQ(findPreset("PFAS-Extended"), &extended);
    EXPECT_EQ(findPreset("pfas"), nullptr);
}

TEST(Catalogue, CommonIsotopesTopToBottom) {
    const auto isotopes = commonIsotopes();
    ASSERT_EQ(isotopes.size(), 7u);
    const char* names[] = {"2H", "13C", "15N", "18O", "34S", "37Cl", "81Br"};
    const int valences[] = {1, 4, 3, 2, 2, 1, 1};
    // Order matters, since names and valences are matched by index; every isotope starts with the
    // same limits, 0 and -1.
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_STREQ(isotopes[i].name, names[i]);
        EXPECT_EQ(isotopes[i].valence, valences[i]);
        EXPECT_EQ(isotopes[i].min, 0);
        EXPECT_EQ(isotopes[i].max, -1);
    }
    EXPECT_EQ(isotopes[0].exactMassU, 2.01410177812);
    EXPECT_EQ(isotopes[6].exactMassU, 80.9162897);
}

} // namespace
} // namespace molvex

// Every element button's entry, digit for digit, against the catalogue's
// published listing typed in here: a wrong digit in any mass fails.
#include "core/chemistry/catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace molvex {
namespace {

// One expected catalogue entry. The control is the lookup key, and the other fields are compared
// with whatever entry that control leads to, so the order of the rows does not matter.
struct ListedButton {
    int control;
    const char* symbol;
    const char* name;
    // Kept as text rather than as a double, so that a failed comparison can print the digits just
    // as they were typed. A whole number such as "272" is fine, since std::strtod reads it as
    // 272.0.
    const char* massText; ///< u, as listed
    int valence;
};

// The controls run from 14 to 97 with 19 left out, which gives 84 - 1 = 83 rows. A new button
// needs a row here and a change to each 83 in the test below.
constexpr ListedButton kListing[] = {
    {14, "Hg", "Mercury", "201.970611572", -1},  {15, "Cd", "Cadmium", "113.90336509", -1},
    {16, "Zn", "Zinc", "63.92914201", -1},       {17, "Au", "Gold", "196.966537476", -1},
    {18, "Ag", "Silver", "106.9050916", -1},     {20, "Rg", "Roentgnium", "272", -1},
    {21, "Cu", "Copper", "62.92959772", -1},     {22, "Pt", "Platinum", "194.964767456", -1},
    {23, "Pd", "Palladium", "105.9034804", -1},  {24, "Ds", "Darmstadtium", "261.9", -1},
    {25, "Ni", "Nickel", "57.93534241", -1},     {26, "Ir", "Iridium", "192.962921143", -1},
    {27, "Rh", "Rhodium", "102.905498", -1},     {28, "Mt", "Meitnerium", "266", -1},
    {29, "Co", "Cobalt", "58.93319429", -1},     {30, "Os", "Osmium", "191.961471558", -1},
    {31, "Ru", "Ruthenium", "101.9043441", -1},  {32, "Hs", "Hassium", "265", -1},
    {33, "Fe", "Iron", "55.93493633", -1},       {34, "Re", "Rhenium", "186.955749512", -1},
    {35, "Tc", "Technetium", "98.9062508", -1},  {36, "Bh", "Bohrium", "262", -1},
    {37, "Mn", "Manganese", "54.93804391", -1},  {38, "W", "Tungsten", "185.954360962", -1},
    {39, "Mo", "Molybdenum", "97.90540482", -1}, {40, "Sg", "Seaborgium", "263", -1},
    {41, "Cr", "Chromium", "51.94050623", -1},   {42, "Ta", "Tantalum", "180.947998047", -1},
    {43, "Nb", "Niobium", "92.906373", -1},      {44, "Db", "Dubnium", "262", -1},
    {45, "V", "Vanadium", "50.94395704", -1},    {46, "Hf", "Hafnium", "179.946557", -1},
    {47, "Zr", "Zirconium", "89.9046977", -1},   {48, "Rf", "Rutherfordium", "261", -1},
    {49, "Ti", "Titanium", "47.94794198", -1},   {50, "La", "Lanthanum", "138.9063563", -1},
    {51, "Y", "Yttrium", "88.9058403", -1},      {52, "Ac", "Actinium", "226", -1},
    {53, "Sc", "Scandium", "44.95590828", -1},   {54, "Ra", "Radium", "226", 2},
    {55, "Ba", "Barium", "137.905247", 2},       {56, "Sr", "Strontium", "87.9056125", 2},
    {57, "Mg", "Magnesium", "23.985041697", 2},  {58, "Ca", "Calcium", "39.962590863", 2},
    {59, "At", "Astatine", "210", -1},           {60, "I", "Iodine", "126.9044719", 1},
    {61, "Br", "Bromine", "78.9183376", 1},      {62, "Cl", "Chlorine", "34.968852682", 1},
    {63, "F", "Fluorine", "18.99840316273", 1},  {64, "Po", "Polonium", "210", 4},
    {65, "Te", "Tellurium", "129.906222748", 2}, {66, "Se", "Selenium", "79.9165218", 2},
    {67, "S", "Sulphur", "31.9720711744", 2},    {68, "O", "Oxygen", "15.99491461957", 2},
    {69, "Bi", "Bismuth", "208.980377197", 3},   {70, "Sb", "Antimony", "120.903812", 2},
    {71, "As", "Arsenic", "74.92159457", 3},     {72, "P", "Phosphorus", "30.97376199842", 3},
    {73, "N", "Nitrogen", "14.00307400443", 3},  {74, "Pb", "Lead", "207.976623535", 2},
    {75, "Sn", "Tin", "119.90220163", 2},        {76, "Ge", "Germanium", "73.921177761", 2},
    {77, "Si", "Silicon", "27.97692653465", 4},  {78, "C", "Carbon", "12", 4},
    {79, "Tl", "Thallium", "204.974395752", 3},  {80, "In", "Indium", "114.903878776", 3},
    {81, "Ga", "Gallium", "68.9255735", 3},      {82, "Al", "Aluminum", "26.98153853", 3},
    {83, "B", "Boron", "11.00930536", 3},        {84, "Rn", "Radon", "222", 0},
    {85, "Xe", "Xenon", "131.9041550856", 0},    {86, "Kr", "Krypton", "83.9114977282", 0},
    {87, "Ar", "Argon", "39.969989777", 0},      {88, "Ne", "Neon", "19.9924401762", 0},
    {89, "Fr", "Francium", "223", -1},           {90, "He", "Helium", "4.00260325413", 0},
    {91, "Cs", "Cesium", "132.905451961", 1},    {92, "Rb", "Rubidium", "84.9117897379", 1},
    {93, "K", "Potassium", "38.9637064864", 1},  {94, "Na", "Sodium", "22.989769282", 1},
    {95, "Be", "Beryllium", "9.012183065", 2},   {96, "Li", "Lithium", "7.0160034366", 1},
    {97, "H", "Hydrogen", "1.00782503223", 1},
};

// Walks the listing, looks each row up by control and then by symbol, and compares the two results
// with each other and with the typed values. The equal sizes together with the distinct controls
// also rule out a catalogue that has grown by an entry the listing lacks.
TEST(CatalogueListing, EveryButtonHasItsListedSymbolNameMassAndValence) {
    ASSERT_EQ(std::size(kListing), 83u);
    ASSERT_EQ(periodicEntries().size(), 83u);
    // Collects the controls seen, so that a row typed twice shows up as a set smaller than the
    // listing.
    std::set<int> controls;
    for (const ListedButton& listed : kListing) {
        // Adds the element's name to every failure in this pass of the loop, including the checks
        // that print no message of their own.
        SCOPED_TRACE(listed.name);
        controls.insert(listed.control);
        const PeriodicEntry* entry = findPeriodicEntry(listed.control);
        // ASSERT rather than EXPECT, because the lines below dereference the entry. A missing
        // button ends the whole test here, so later rows and the final set checks are not reached.
        ASSERT_NE(entry, nullptr);
        // EXPECT_STREQ compares the characters; EXPECT_EQ on two const char* would compare
        // addresses.
        EXPECT_STREQ(entry->symbol, listed.symbol);
        EXPECT_STREQ(entry->name, listed.name);
        // The listed digits fix the double: the entry must be that double.
        EXPECT_EQ(entry->exactMassU, std::strtod(listed.massText, nullptr)) << listed.massText;
        EXPECT_EQ(entry->valence, listed.valence);
        // Compares pointers: the search by symbol must return the very same entry as the search by
        // control, not merely one with equal values.
        EXPECT_EQ(findCatalogueElement(listed.symbol), entry);
    }
    // A repeated control would leave 82 or fewer here even though the listing still had 83 rows.
    EXPECT_EQ(controls.size(), 83u);
    EXPECT_EQ(controls.count(UNKNOWN_ELEMENT_BUTTON), 0u);
}

} // namespace
} // namespace molvex

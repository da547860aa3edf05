// The element catalogue: fixed data, nothing read or computed.
// Masses are written with the digits that fix their double values.
#include "core/chemistry/catalogue.h"

#include <array>
#include <cstring>

namespace molvex {
namespace {

// Indexed by control id minus 14; the "?" button (19) has no entry.
constexpr std::array<PeriodicEntry, 84> kButtons{{
    {14, "Hg", "Mercury", 201.970611572, -1},   // PANEL_HG
    {15, "Cd", "Cadmium", 113.90336509, -1},    // PANEL_CD
    {16, "Zn", "Zinc", 63.92914201, -1},        // PANEL_ZN
    {17, "Au", "Gold", 196.966537476, -1},      // PANEL_AU
    {18, "Ag", "Silver", 106.9050916, -1},      // PANEL_AG
    {19, "?", nullptr, 0.0, 0},                 // PANEL_UNKNOWN: opens the Insert Element panel
    {20, "Rg", "Roentgnium", 272, -1},          // PANEL_RG
    {21, "Cu", "Copper", 62.92959772, -1},      // PANEL_CU
    {22, "Pt", "Platinum", 194.964767456, -1},  // PANEL_PT
    {23, "Pd", "Palladium", 105.9034804, -1},   // PANEL_PD
    {24, "Ds", "Darmstadtium", 261.9, -1},      // PANEL_DS
    {25, "Ni", "Nickel", 57.93534241, -1},      // PANEL_NI
    {26, "Ir", "Iridium", 192.962921143, -1},   // PANEL_IR
    {27, "Rh", "Rhodium", 102.905498, -1},      // PANEL_RH
    {28, "Mt", "Meitnerium", 266, -1},          // PANEL_MT
    {29, "Co", "Cobalt", 58.93319429, -1},      // PANEL_CO
    {30, "Os", "Osmium", 191.961471558, -1},    // PANEL_OS
    {31, "Ru", "Ruthenium", 101.9043441, -1},   // PANEL_RU
    {32, "Hs", "Hassium", 265, -1},             // PANEL_HS
    {33, "Fe", "Iron", 55.93493633, -1},        // PANEL_FE
    {34, "Re", "Rhenium", 186.955749512, -1},   // PANEL_RE
    {35, "Tc", "Technetium", 98.9062508, -1},   // PANEL_TC
    {36, "Bh", "Bohrium", 262, -1},             // PANEL_BH
    {37, "Mn", "Manganese", 54.93804391, -1},   // PANEL_MN
    {38, "W", "Tungsten", 185.954360962, -1},   // PANEL_W
    {39, "Mo", "Molybdenum", 97.90540482, -1},  // PANEL_MO
    {40, "Sg", "Seaborgium", 263, -1},          // PANEL_SG
    {41, "Cr", "Chromium", 51.94050623, -1},    // PANEL_CR
    {42, "Ta", "Tantalum", 180.947998047, -1},  // PANEL_TA
    {43, "Nb", "Niobium", 92.906373, -1},       // PANEL_NB
    {44, "Db", "Dubnium", 262, -1},             // PANEL_DB
    {45, "V", "Vanadium", 50.94395704, -1},     // PANEL_V
    {46, "Hf", "Hafnium", 179.946557, -1},      // PANEL_HF
    {47, "Zr", "Zirconium", 89.9046977, -1},    // PANEL_ZR
    {48, "Rf", "Rutherfordium", 261, -1},       // PANEL_RF
    {49, "Ti", "Titanium", 47.94794198, -1},    // PANEL_TI
    {50, "La", "Lanthanum", 138.9063563, -1},   // PANEL_LA
    {51, "Y", "Yttrium", 88.9058403, -1},       // PANEL_Y
    {52, "Ac", "Actinium", 226, -1},            // PANEL_AC
    {53, "Sc", "Scandium", 44.95590828, -1},    // PANEL_SC
    {54, "Ra", "Radium", 226, 2},               // PANEL_RA
    {55, "Ba", "Barium", 137.905247, 2},        // PANEL_BA
    {56, "Sr", "Strontium", 87.9056125, 2},     // PANEL_SR
    {57, "Mg", "Magnesium", 23.985041697, 2},   // PANEL_MG
    {58, "Ca", "Calcium", 39.962590863, 2},     // PANEL_CA
    {59, "At", "Astatine", 210, -1},            // PANEL_AT
    {60, "I", "Iodine", 126.9044719, 1},        // PANEL_I
    {61, "Br", "Bromine", 78.9183376, 1},       // PANEL_BR
    {62, "Cl", "Chlorine", 34.968852682, 1},    // PANEL_CL
    {63, "F", "Fluorine", 18.99840316273, 1},   // PANEL_F
    {64, "Po", "Polonium", 210, 4},             // PANEL_PO
    {65, "Te", "Tellurium", 129.906222748, 2},  // PANEL_TE
    {66, "Se", "Selenium", 79.9165218, 2},      // PANEL_SE
    {67, "S", "Sulphur", 31.9720711744, 2},     // PANEL_S
    {68, "O", "Oxygen", 15.99491461957, 2},     // PANEL_O
    {69, "Bi", "Bismuth", 208.980377197, 3},    // PANEL_BI
    {70, "Sb", "Antimony", 120.903812, 2},      // PANEL_SB
    {71, "As", "Arsenic", 74.92159457, 3},      // PANEL_AS
    {72, "P", "Phosphorus", 30.97376199842, 3}, // PANEL_P
    {73, "N", "Nitrogen", 14.00307400443, 3},   // PANEL_N
    {74, "Pb", "Lead", 207.976623535, 2},       // PANEL_PB
    {75, "Sn", "Tin", 119.90220163, 2},         // PANEL_SN
    {76, "Ge", "Germanium", 73.921177761, 2},   // PANEL_GE
    {77, "Si", "Silicon", 27.97692653465, 4},   // PANEL_SI
    {78, "C", "Carbon", 12, 4},                 // PANEL_C
    {79, "Tl", "Thallium", 204.974395752, 3},   // PANEL_TL
    {80, "In", "Indium", 114.903878776, 3},     // PANEL_IN
    {81, "Ga", "Gallium", 68.9255735, 3},       // PANEL_GA
    {82, "Al", "Aluminum", 26.98153853, 3},     // PANEL_AL
    {83, "B", "Boron", 11.00930536, 3},         // PANEL_B
    {84, "Rn", "Radon", 222, 0},                // PANEL_RN
    {85, "Xe", "Xenon", 131.9041550856, 0},     // PANEL_XE
    {86, "Kr", "Krypton", 83.9114977282, 0},    // PANEL_KR
    {87, "Ar", "Argon", 39.969989777, 0},       // PANEL_AR
    {88, "Ne", "Neon", 19.9924401762, 0},       // PANEL_NE
    {89, "Fr", "Francium", 223, -1},            // PANEL_FR
    {90, "He", "Helium", 4.00260325413, 0},     // PANEL_HE
    {91, "Cs", "Cesium", 132.905451961, 1},     // PANEL_CS
    {92, "Rb", "Rubidium", 84.9117897379, 1},   // PANEL_RB
    {93, "K", "Potassium", 38.9637064864, 1},   // PANEL_K
    {94, "Na", "Sodium", 22.989769282, 1},      // PANEL_NA
    {95, "Be", "Beryllium", 9.012183065, 2},    // PANEL_BE
    {96, "Li", "Lithium", 7.0160034366, 1},     // PANEL_LI
    {97, "H", "Hydrogen", 1.00782503223, 1},    // PANEL_H
}};

constexpr std::array<PresetEntry, 7> kChons{{
    {"Carbon", 12, 4, 0, -1},
    {"Hydrogen", 1.007825032, 1, 0, -1},
    {"Nitrogen", 14.003074005, 3, 0, 5},
    {"Oxygen", 15.994914622, 2, 0, 10},
    {"Sulphur", 31.97207069, 2, 0, 3},
    {"C13", 13.00335483507, 4, 0, 2},
    {"S34", 33.967867004, 2, 0, 2},
}};

constexpr std::array<PresetEntry, 10> kPfas{{
    {"Carbon", 12, 4, 0, -1},
    {"Hydrogen", 1.00782503223, 1, 0, -1},
    {"Nitrogen", 14.00307400443, 3, 0, 1},
    {"Oxygen", 15.99491461957, 2, 0, 5},
    {"Sulphur", 31.9720711744, 2, 0, 2},
    {"Fluorine", 18.99840316273, 1, 0, 25},
    {"Chlorine", 34.968852682, 1, 0, 2},
    {"13C", 13.00335483507, 4, 0, 1},
    {"34S", 33.967867004, 2, 0, 1},
    {"37Cl", 36.965902602, 1, 0, 2},
}};

constexpr std::array<PresetEntry, 14> kPfasExtended{{
    {"Carbon", 12, 4, 0, -1},
    {"Hydrogen", 1.00782503223, 1, 0, -1},
    {"Nitrogen", 14.00307400443, 3, 0, 1},
    {"Oxygen", 15.99491461957, 2, 0, 5},
    {"Sulphur", 31.9720711744, 2, 0, 2},
    {"Fluorine", 18.99840316273, 1, 0, 25},
    {"Chlorine", 34.968852682, 1, 0, 2},
    {"Silicon", 27.97692653465, 4, 0, 1},
    {"Phosphorous", 30.97376199842, 3, 0, 1},
    {"Iodide", 126.9044719, 1, 0, 1},
    {"Bromine", 78.9183376, 1, 0, 1},
    {"13C", 13.00335483507, 4, 0, 1},
    {"34S", 33.967867004, 2, 0, 1},
    {"37Cl", 36.965902602, 1, 0, 2},
}};

constexpr std::array<CommonIsotope, 7> kIsotopes{{
    {"2H", "2H", 2.01410177812, 1, 0, -1},
    {"13C", "13C", 13.00335483507, 4, 0, -1},
    {"15N", "15N", 15.00010889888, 3, 0, -1},
    {"18O", "18O", 17.99915961286, 2, 0, -1},
    {"34S", "34S", 33.967867004, 2, 0, -1},
    {"37Cl", "37Cl", 36.965902602, 1, 0, -1},
    {"81Br", "81Br", 80.9162897, 1, 0, -1},
}};

// Tolerance 0.2 ppm, maximum DBE 6, charge 1.
constexpr PresetSettings kPfasSettings{0.2, 6.0, 1};

const Preset kChonsPreset{"CHONS", kChons, false, {0.0, 0.0, 0}};
const Preset kPfasPreset{"PFAS", kPfas, true, kPfasSettings};
const Preset kPfasExtendedPreset{"PFAS-Extended", kPfasExtended, true, kPfasSettings};

// The periodic-table entries without the "?" button, for iteration.
const std::array<PeriodicEntry, 83> kEntries = [] {
    std::array<PeriodicEntry, 83> entries{};
    std::size_t next = 0;
    for (const PeriodicEntry& button : kButtons)
        if (button.name != nullptr)
            entries[next++] = button;
    return entries;
}();

} // namespace

const PeriodicEntry* findPeriodicEntry(int control) {
    if (control < FIRST_ELEMENT_BUTTON || control > LAST_ELEMENT_BUTTON)
        return nullptr;
    const PeriodicEntry& entry = kButtons[static_cast<std::size_t>(control - FIRST_ELEMENT_BUTTON)];
    return entry.name != nullptr ? &entry : nullptr;
}

std::span<const PeriodicEntry> periodicEntries() {
    return kEntries;
}

const PeriodicEntry* findCatalogueElement(std::string_view symbol) {
    // The button's own entry, as findPeriodicEntry gives it.
    for (const PeriodicEntry& entry : kButtons)
        if (entry.name != nullptr && entry.symbol == symbol)
            return &entry;
    return nullptr;
}

const Preset& presetChons() {
    return kChonsPreset;
}
const Preset& presetPfas() {
    return kPfasPreset;
}
const Preset& presetPfasExtended() {
    return kPfasExtendedPreset;
}

const Preset* findPreset(const char* name) {
    for (const Preset* preset : {&kChonsPreset, &kPfasPreset, &kPfasExtendedPreset})
        if (std::strcmp(preset->name, name) == 0)
            return preset;
    return nullptr;
}

std::span<const CommonIsotope> commonIsotopes() {
    return kIsotopes;
}

} // namespace molvex

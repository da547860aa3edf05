// The fixed chemistry data from which elements enter the element table:
// periodic-table buttons, the three presets and the common heavy isotopes.
#pragma once

#include <span>
#include <string_view>

namespace molvex {

/// One element button of the periodic table on the main panel.
struct PeriodicEntry {
    int control;        ///< the button's control id on the main panel (14 to 97)
    const char* symbol; ///< the button's label
    const char* name;   ///< name written to the element table; the element's identity
    double exactMassU;  ///< mass of one isotope, u
    int valence;        ///< -1: no valence given, the Element panel asks for one
};

/// One element of a preset set, with its count limits (max -1: automatic).
struct PresetEntry {
    const char* name;
    double exactMassU;
    int valence;
    int min;
    int max;
};

/// Search settings that the PFAS presets write to the main panel.
struct PresetSettings {
    double tolerancePpm;
    double maxDbe;
    int charge;
};

struct Preset {
    const char* name; ///< "CHONS", "PFAS", "PFAS-Extended"
    std::span<const PresetEntry> entries;
    bool setsSearchSettings;
    PresetSettings settings; ///< meaningful only when setsSearchSettings
};

/// One row of the Common Isotopes panel.
struct CommonIsotope {
    const char* label; ///< row caption, e.g. "13C"
    const char* name;  ///< name written to the element table
    double exactMassU;
    int valence;
    int min;
    int max;
};

inline constexpr int FIRST_ELEMENT_BUTTON = 14;
inline constexpr int LAST_ELEMENT_BUTTON = 97;
inline constexpr int UNKNOWN_ELEMENT_BUTTON = 19; ///< the "?" button: no entry

/// The entry of an element button, by control id; nullptr for the "?" button
/// and for ids outside 14 to 97.
const PeriodicEntry* findPeriodicEntry(int control);

/// All 83 periodic-table entries, in control-id order (the "?" button skipped).
std::span<const PeriodicEntry> periodicEntries();

/// The periodic-table entry whose button shows `symbol` ("C", "Cl"; case
/// matters); nullptr when no button does.
const PeriodicEntry* findCatalogueElement(std::string_view symbol);

const Preset& presetChons();
const Preset& presetPfas();
const Preset& presetPfasExtended();

/// The preset called "CHONS", "PFAS" or "PFAS-Extended"; nullptr otherwise.
const Preset* findPreset(const char* name);

/// The seven Common Isotopes rows, top to bottom: 2H 13C 15N 18O 34S 37Cl 81Br.
std::span<const CommonIsotope> commonIsotopes();

} // namespace molvex

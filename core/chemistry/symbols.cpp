#include "core/chemistry/symbols.h"

#include <cstddef>
#include <map>
#include <vector>

namespace molvex {
namespace {

using SymbolIndex = std::map<std::string, FormulaSymbol, std::less<>>;

FormulaSymbol elementSymbol(const PeriodicEntry& entry) {
    return {FormulaSymbol::Kind::element, entry.symbol, entry.symbol, 0};
}

// "37Cl" is mass number 37 of Cl.
FormulaSymbol isotopeSymbol(const CommonIsotope& isotope) {
    const std::string label = isotope.label;
    std::size_t digits = 0;
    while (digits < label.size() && label[digits] >= '0' && label[digits] <= '9')
        ++digits;
    return {FormulaSymbol::Kind::isotope, "[" + label + "]", label.substr(digits),
            std::stoi(label.substr(0, digits))};
}

// The catalogue entry with exactly this mass, when only one has it.
std::vector<FormulaSymbol> symbolsOfMass(double exactMassU) {
    std::vector<FormulaSymbol> found;
    for (const PeriodicEntry& entry : periodicEntries())
        if (entry.exactMassU == exactMassU)
            found.push_back(elementSymbol(entry));
    for (const CommonIsotope& isotope : commonIsotopes())
        if (isotope.exactMassU == exactMassU)
            found.push_back(isotopeSymbol(isotope));
    return found;
}

SymbolIndex buildIndex() {
    SymbolIndex index;
    for (const PeriodicEntry& entry : periodicEntries()) {
        index.emplace(entry.name, elementSymbol(entry));
        index.emplace(entry.symbol, elementSymbol(entry));
    }
    for (const CommonIsotope& isotope : commonIsotopes()) {
        index.emplace(isotope.name, isotopeSymbol(isotope));
        index.emplace(isotope.label, isotopeSymbol(isotope));
    }
    // The presets spell some rows their own way ("Phosphorous", "Iodide",
    // "C13", "S34"); each such row carries the exact mass of the catalogue
    // entry it stands for, which identifies it.
    for (const Preset* preset : {&presetChons(), &presetPfas(), &presetPfasExtended()}) {
        for (const PresetEntry& entry : preset->entries) {
            if (index.count(entry.name) != 0)
                continue;
            const std::vector<FormulaSymbol> found = symbolsOfMass(entry.exactMassU);
            if (found.size() == 1)
                index.emplace(entry.name, found.front());
        }
    }
    return index;
}

const SymbolIndex& symbolIndex() {
    static const SymbolIndex index = buildIndex();
    return index;
}

} // namespace

FormulaSymbol formulaSymbol(std::string_view name) {
    const SymbolIndex& index = symbolIndex();
    if (const auto found = index.find(name); found != index.end())
        return found->second;
    const std::string text(name);
    return {FormulaSymbol::Kind::custom, "{" + text + "}", text, 0};
}

const CommonIsotope* findCommonIsotope(std::string_view label) {
    for (const CommonIsotope& isotope : commonIsotopes())
        if (label == isotope.label)
            return &isotope;
    return nullptr;
}

} // namespace molvex

#include "core/chemistry/ion_composition.h"

#include <algorithm>
#include <string>

namespace molvex {

IonComposition ionComposition(std::span<const ColumnElement> molecule, const Adduct* adduct,
                              int charge) {
    IonComposition ion;
    ion.columns.assign(molecule.begin(), molecule.end());
    ion.moleculeColumns = molecule.size();
    ion.charge = adduct != nullptr ? adduct->charge : charge;
    if (adduct == nullptr)
        return ion;
    ion.moleculeCount = adduct->moleculeCount;
    for (const AdductAtoms& atoms : adductAtoms(*adduct)) {
        // The molecule's natural-isotope column of the element, if it has one.
        int column = -1;
        for (std::size_t k = 0; k < molecule.size(); ++k)
            if (molecule[k].symbol == atoms.symbol && molecule[k].massNumber == 0) {
                column = static_cast<int>(k);
                break;
            }
        if (atoms.count > 0 && column < 0) {
            // An element the molecule has no column of: a column of its own.
            ColumnElement added;
            added.symbol = atoms.symbol;
            column = static_cast<int>(ion.columns.size());
            ion.columns.push_back(added);
        }
        ion.changes.push_back({column, atoms.count});
    }
    return ion;
}

bool ionCounts(const IonComposition& composition, std::span<const std::int32_t> molecule,
               std::vector<std::int32_t>& ion) {
    ion.assign(composition.columns.size(), 0);
    const std::size_t n = std::min(molecule.size(), composition.moleculeColumns);
    for (std::size_t k = 0; k < n; ++k)
        ion[k] = molecule[k] * composition.moleculeCount;
    for (const auto& [column, count] : composition.changes) {
        if (column < 0 || ion[static_cast<std::size_t>(column)] + count < 0) {
            std::fill(ion.begin(), ion.end(), 0);
            return false;
        }
        ion[static_cast<std::size_t>(column)] += count;
    }
    return true;
}

} // namespace molvex

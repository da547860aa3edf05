#include "core/adduct.h"

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "core/catalogue.h"
#include "core/search.h"
#include "core/symbols.h"

namespace molvex {
namespace {

using AtomChange = std::pair<const char*, int>; // symbol, atoms added (negative: removed)

// The mass of the atoms an ion adds, summed from 0 in the order written.
double atomsMass(std::initializer_list<AtomChange> changes) {
    double sum = 0.0;
    for (const auto& [symbol, count] : changes)
        sum += static_cast<double>(count) * findCatalogueElement(symbol)->exactMassU;
    return sum;
}

std::array<Adduct, 15> makeAdducts() {
    return {{
        {"[M+H]+", 1, 1, atomsMass({{"H", 1}})},
        {"[M+Na]+", 1, 1, atomsMass({{"Na", 1}})},
        {"[M+K]+", 1, 1, atomsMass({{"K", 1}})},
        {"[M+NH4]+", 1, 1, atomsMass({{"N", 1}, {"H", 4}})},
        {"[M+H-H2O]+", 1, 1, atomsMass({{"H", -1}, {"O", -1}})},
        {"[M+2H]2+", 1, 2, atomsMass({{"H", 2}})},
        {"[M]+", 1, 1, 0.0},
        {"[M-H]-", 1, -1, atomsMass({{"H", -1}})},
        {"[M+Cl]-", 1, -1, atomsMass({{"Cl", 1}})},
        {"[M+HCOO]-", 1, -1, atomsMass({{"C", 1}, {"H", 1}, {"O", 2}})},
        {"[M+CH3COO]-", 1, -1, atomsMass({{"C", 2}, {"H", 3}, {"O", 2}})},
        {"[M-2H]2-", 1, -2, atomsMass({{"H", -2}})},
        {"[M]-", 1, -1, 0.0},
        {"[2M+H]+", 2, 1, atomsMass({{"H", 1}})},
        {"[2M-H]-", 2, -1, atomsMass({{"H", -1}})},
    }};
}

const std::array<Adduct, 15>& adductTable() {
    static const std::array<Adduct, 15> table = makeAdducts();
    return table;
}

double chargeSize(const Adduct& adduct) {
    return static_cast<double>(std::abs(adduct.charge));
}

} // namespace

std::span<const Adduct> adducts() { return adductTable(); }

const Adduct* findAdduct(std::string_view name) {
    for (const Adduct& adduct : adductTable())
        if (name == adduct.name)
            return &adduct;
    return nullptr;
}

double ionMz(const Adduct& adduct, double neutralMassU) {
    return (static_cast<double>(adduct.moleculeCount) * neutralMassU + adduct.atomsMassU -
            static_cast<double>(adduct.charge) * ELECTRON_MASS_U) /
           chargeSize(adduct);
}

double neutralMass(const Adduct& adduct, double mz) {
    return (mz * chargeSize(adduct) - adduct.atomsMassU +
            static_cast<double>(adduct.charge) * ELECTRON_MASS_U) /
           static_cast<double>(adduct.moleculeCount);
}

double neutralHalfWidth(const Adduct& adduct, double mzHalfWidthU) {
    return mzHalfWidthU * chargeSize(adduct) / static_cast<double>(adduct.moleculeCount);
}

} // namespace molvex

#include "core/adduct.h"

#include <algorithm>
#include <array>
#include <cmath>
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

ResultTable runAdductSearch(const std::vector<ElementRow>& rows, const SearchSettings& settings,
                            const Adduct& adduct, const SearchOptions& options) {
    const double mz = settings.massMz;
    const double mzHalfWidth = windowHalfWidthU(settings);
    // The neutral search runs on a window a little wider than the m/z
    // window maps to, so that no composition is lost to the rounding of the
    // conversion; the m/z test below then decides exactly. The margin is far
    // above that rounding (a few units in the 16th digit of M).
    SearchSettings neutral = settings;
    neutral.charge = 0;
    neutral.massMz = neutralMass(adduct, mz);
    neutral.tolerancePpm = 0.0;
    neutral.toleranceU = neutralHalfWidth(adduct, mzHalfWidth) + 1e-9 * (1.0 + neutral.massMz);
    if (!(neutral.massMz > 0)) { // an m/z too small for the ion: no molecule weighs zero or less
        ResultTable none;
        none.elementCount = static_cast<int>(rows.size());
        return none;
    }
    ResultTable table = runSearch(rows, neutral, options);

    // The rows whose ion lies inside the m/z window, as ions, in place.
    const auto width = static_cast<std::size_t>(table.elementCount);
    std::size_t kept = 0;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        const double ion = ionMz(adduct, table.formulaMass(row));
        if (!(std::fabs(ion - mz) < mzHalfWidth))
            continue;
        const double numbers[4] = {mz, (mz - ion) / mz * PPM_SCALE, table.dbe(row), ion};
        std::copy(numbers, numbers + 4, table.numbers.begin() + 4 * kept);
        std::copy(table.counts.begin() + row * width, table.counts.begin() + (row + 1) * width,
                  table.counts.begin() + kept * width);
        ++kept;
    }
    table.numbers.resize(4 * kept);
    table.counts.resize(kept * width);
    return table;
}

} // namespace molvex

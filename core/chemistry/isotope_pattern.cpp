#include "core/chemistry/isotope_pattern.h"

#include "core/search/search.h"

// isoSpec++.h first: element_tables.h needs its platform macros.
#include <IsoSpec++/isoSpec++.h>

#include <IsoSpec++/element_tables.h>
#include <IsoSpec++/isoMath.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>

namespace molvex {
namespace {

// IsoSpec calls lgamma, which also writes the global signgam, in two
// places: each new marginal (one per element of a pattern) computes its
// multinomial constant with it, and the table of log factorials is filled
// lazily, on whichever thread asks first. Patterns computed on several
// threads at once would race on both. The marginals are made under one lock
// (isoSpecMarginals); the table's entries up to the largest atom count a
// pattern needs are filled here first, once, under a lock and with the
// reentrant lgamma_r (the same value), so that IsoSpec only ever reads
// them. `filledUpTo` is published after the entries.
std::mutex isoSpecMarginals;

void fillLogFactorials(int most) {
    static std::atomic<int> filledUpTo{1};
    static std::mutex filling;
    most = std::min(most, ISOSPEC_G_FACT_TABLE_SIZE - 1);
    if (most <= filledUpTo.load(std::memory_order_acquire) || IsoSpec::g_lfact_table == nullptr)
        return;
    const std::lock_guard lock(filling);
    for (int n = filledUpTo.load(std::memory_order_relaxed) + 1; n <= most; ++n) {
        int sign = 0;
        if (IsoSpec::g_lfact_table[n] == 0.0)
            IsoSpec::g_lfact_table[n] = -::lgamma_r(n + 1.0, &sign);
    }
    filledUpTo.store(std::max(most, filledUpTo.load(std::memory_order_relaxed)),
                     std::memory_order_release);
}

// IsoSpec's table also holds pseudo-elements for its own formula parser
// (the electron, a missing electron, a proton); they are no columns' atoms.
bool isPseudoElement(const std::string& symbol) {
    return symbol == "E" || symbol == "Me" || symbol == "Pn";
}

void appendColumnIsotopes(const ColumnElement& column, std::vector<IsotopeModel::Isotope>& out) {
    const std::size_t start = out.size();
    if (!column.symbol.empty() && !isPseudoElement(column.symbol)) {
        for (std::size_t i = 0; i < IsoSpec::isospec_number_of_isotopic_entries; ++i) {
            if (column.symbol != IsoSpec::elem_table_symbol[i])
                continue;
            const int massNumber = static_cast<int>(std::lround(IsoSpec::elem_table_massNo[i]));
            if (column.massNumber == 0)
                out.push_back(
                    {IsoSpec::elem_table_mass[i], IsoSpec::elem_table_probability[i], massNumber});
            else if (column.massNumber == massNumber)
                out.push_back({IsoSpec::elem_table_mass[i], 1.0, massNumber});
        }
    }
    if (out.size() == start) {
        // A custom element, or an element or isotope IsoSpec has no data for.
        out.push_back({column.exactMassU, 1.0, column.massNumber});
        return;
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
              [](const IsotopeModel::Isotope& a, const IsotopeModel::Isotope& b) {
                  return a.massU < b.massU;
              });
}

} // namespace

IsotopeModel prepareIsotopeModel(std::span<const ColumnElement> columns) {
    IsotopeModel model;
    model.isotopeStart.push_back(0);
    for (const ColumnElement& column : columns) {
        appendColumnIsotopes(column, model.isotopes);
        model.isotopeStart.push_back(model.isotopes.size());
    }
    return model;
}

double resolvingWidthU(const PatternOptions& options, double mz) {
    return std::max(std::abs(mz) * options.mergePpm / PPM_SCALE, options.mergeMda / 1000.0);
}

double ionMz(double massU, int charge) {
    if (charge == 0)
        return massU;
    const double electrons = ELECTRON_MASS_U * std::abs(charge);
    return (charge > 0 ? massU - electrons : massU + electrons) / std::abs(charge);
}

std::vector<IsotopePeak> isotopePattern(const IsotopeModel& model,
                                        std::span<const std::int32_t> counts, int charge,
                                        const PatternOptions& options) {
    // The columns present, as IsoSpec's dimensions.
    std::vector<int> isotopeNumbers, atomCounts;
    std::vector<double> masses, abundances;
    const std::size_t columns = std::min(counts.size(), model.columnCount());
    for (std::size_t k = 0; k < columns; ++k) {
        if (counts[k] <= 0)
            continue;
        const auto isotopes = model.column(k);
        isotopeNumbers.push_back(static_cast<int>(isotopes.size()));
        atomCounts.push_back(counts[k]);
        for (const IsotopeModel::Isotope& isotope : isotopes) {
            masses.push_back(isotope.massU);
            abundances.push_back(isotope.abundance);
        }
    }
    std::vector<IsotopePeak> peaks;
    if (atomCounts.empty())
        return peaks;
    // IsoSpec's log factorials stop at ISOSPEC_G_FACT_TABLE_SIZE atoms of
    // an element (ten million): beyond, it would read past its table. No
    // pattern is computed for such a molecule.
    const int mostAtoms = *std::max_element(atomCounts.begin(), atomCounts.end());
    if (mostAtoms >= ISOSPEC_G_FACT_TABLE_SIZE)
        return peaks;
    fillLogFactorials(mostAtoms);

    // Isotopologues above a threshold (relative to the most probable one),
    // lowered tenfold until they cover the requested share of molecules.
    // The threshold generator costs a few ns per isotopologue.
    for (double threshold = 1e-4;; threshold /= 10) {
        std::unique_lock lock(isoSpecMarginals);
        IsoSpec::Iso iso(static_cast<int>(atomCounts.size()), isotopeNumbers.data(),
                         atomCounts.data(), masses.data(), abundances.data());
        lock.unlock();
        IsoSpec::IsoThresholdGenerator generator(std::move(iso), threshold, false, 64, 64);
        peaks.clear();
        double covered = 0.0;
        while (generator.advanceToNextConfiguration()) {
            const double probability = generator.prob();
            covered += probability;
            peaks.push_back({ionMz(generator.mass(), charge), probability});
        }
        if (covered >= options.coverage || threshold < 1e-12)
            break;
    }
    std::sort(peaks.begin(), peaks.end(),
              [](const IsotopePeak& a, const IsotopePeak& b) { return a.mz < b.mz; });

    // Resolved peaks: neighbours no farther apart than the resolving width merge.
    std::vector<IsotopePeak> resolved;
    double groupWeightedMz = 0.0, groupIntensity = 0.0, lastMz = 0.0;
    for (const IsotopePeak& peak : peaks) {
        if (groupIntensity > 0.0 && peak.mz - lastMz > resolvingWidthU(options, lastMz)) {
            resolved.push_back({groupWeightedMz / groupIntensity, groupIntensity});
            groupWeightedMz = groupIntensity = 0.0;
        }
        groupWeightedMz += peak.mz * peak.intensity;
        groupIntensity += peak.intensity;
        lastMz = peak.mz;
    }
    if (groupIntensity > 0.0)
        resolved.push_back({groupWeightedMz / groupIntensity, groupIntensity});
    return resolved;
}

double lightestPeakMz(const IsotopeModel& model, std::span<const std::int32_t> counts, int charge) {
    double mass = 0.0;
    const std::size_t columns = std::min(counts.size(), model.columnCount());
    for (std::size_t k = 0; k < columns; ++k)
        if (counts[k] > 0)
            mass += model.column(k).front().massU * counts[k];
    return ionMz(mass, charge);
}

} // namespace molvex

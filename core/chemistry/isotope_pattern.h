// Theoretical isotope patterns of the rows of a search, computed with
// IsoSpec (isotopic fine structure, exact and fast), and summed into the
// peaks an instrument resolves.
//
// Each element column contributes:
// - a natural element (ColumnElement::massNumber 0, a symbol IsoSpec
//   knows): all its isotopes with IsoSpec's own masses and abundances;
// - an isotope (massNumber > 0, e.g. 13C): that isotope only, abundance 1,
//   with IsoSpec's mass for it (the row's exact mass if IsoSpec has none);
// - anything else (a custom element, a symbol IsoSpec does not know): one
//   peak at the row's exact mass.
//
// An ion's m/z is (M - z * electron mass) / |z| for a neutral mass sum M and
// charge z != 0 (electrons removed for z > 0, added for z < 0), as in the
// search.
//
// Peaks an instrument resolves: the isotopologues are sorted by m/z; each
// one that lies no farther than the resolving width from the previous one
// joins its group; a group becomes one peak at its intensity-weighted mean m/z
// (what centroiding reports) with the summed intensity. The resolving width
// at m/z m is max(m * mergePpm / 10^6, mergeMda / 1000) u: by default the
// tolerance window of the search, so that peaks the search could not tell
// apart are one peak.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/chemistry/column_element.h"

namespace molvex {

struct IsotopePeak {
    double mz;        ///< m/z (u for a neutral, z = 0)
    double intensity; ///< fraction of all molecules (theoretical) or as measured
};

/// The isotopes of each column, looked up once for a set of columns.
struct IsotopeModel {
    struct Isotope {
        double massU;
        double abundance; ///< 0 to 1; the abundances of one column add up to 1
        int massNumber;   ///< 0 for a custom element's one peak
    };
    /// Per column: [isotopeStart[k], isotopeStart[k + 1]) in isotopes,
    /// lightest first.
    std::vector<std::size_t> isotopeStart;
    std::vector<Isotope> isotopes;
    std::size_t columnCount() const { return isotopeStart.empty() ? 0 : isotopeStart.size() - 1; }
    std::span<const Isotope> column(std::size_t k) const {
        return {isotopes.data() + isotopeStart[k], isotopes.data() + isotopeStart[k + 1]};
    }
};

IsotopeModel prepareIsotopeModel(std::span<const ColumnElement> columns);

struct PatternOptions {
    double mergePpm = 0.0; ///< resolving width, ppm of the peak's m/z
    double mergeMda = 0.0; ///< resolving width, mDa; the wider of the two counts
    /// The isotopologues taken are those above a threshold (relative to the
    /// most probable one: 10^-4, lowered tenfold until they are enough)
    /// that together hold at least this fraction of all molecules.
    double coverage = 0.999;
};

/// The resolving width at m/z `mz`, u.
double resolvingWidthU(const PatternOptions& options, double mz);

/// The m/z of an ion of neutral mass sum `massU` and charge `charge`
/// (the mass itself for charge 0).
double ionMz(double massU, int charge);

/// The theoretical pattern of the composition with these counts (one per
/// column of the model) and charge: resolved peaks in ascending m/z, each
/// with the fraction of all molecules it holds. Empty when every count is 0,
/// and when a count reaches ten million atoms (beyond the isotope library's
/// tables). Negative counts are taken as 0.
std::vector<IsotopePeak> isotopePattern(const IsotopeModel& model,
                                        std::span<const std::int32_t> counts, int charge,
                                        const PatternOptions& options = {});

/// The m/z of the all-lightest isotopologue (the monoisotopic peak when every
/// element's lightest isotope is also its most abundant one).
double lightestPeakMz(const IsotopeModel& model, std::span<const std::int32_t> counts, int charge);

} // namespace molvex

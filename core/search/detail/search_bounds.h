// The fixed values of one search and the bounds derived from them (private
// to core/).
//
// `SearchRun` is the In and Out arrays in plain form (position 0 the
// lightest element), the settings, and what the enumerator and the inner
// table derive from them once per search: the neutral-mass window that a
// row's mass sum must reach, and the linear bounds with which a count that
// cannot lead to a row is skipped (`feasibleCounts`). `Branch` is the state
// of one path through the levels.
//
// The bounds are only ever used to skip work. Each is widened by a margin
// far above the rounding of the sums it is computed from, so a count or a
// combination is dropped only when the exact tests (`checkMass`, `OUT`)
// would reject it anyway; with the margins the rows are exactly those of
// the plain enumeration.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/search/search.h"

namespace molvex::detail {

inline constexpr std::int64_t INT32_LOWEST = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int64_t INT32_HIGHEST = std::numeric_limits<std::int32_t>::max();

/// Floor of a double as a 64-bit count, clamped a little beyond the 32-bit
/// range (4 either side) so that every comparison with 32-bit limits keeps
/// its outcome; NaN gives the low end.
inline std::int64_t floorCount(double value) {
    if (std::isnan(value))
        return INT32_LOWEST - 4;
    const double f = std::floor(value);
    if (f < static_cast<double>(INT32_LOWEST - 4))
        return INT32_LOWEST - 4;
    if (f > static_cast<double>(INT32_HIGHEST + 4))
        return INT32_HIGHEST + 4;
    return static_cast<std::int64_t>(f);
}

/// Whether the closed form, which tries the two counts of the lightest
/// element (mass m_0) nearest the missing mass, can miss a count: a window
/// of half-width `tolU` (m/z) wider than half a step of that count, m_0 /
/// |z| in m/z (m_0 for a neutral search).
inline bool windowHoldsSeveralLightestCounts(double tolU, double m0, int charge) {
    const double step = charge != 0 ? m0 / std::fabs(static_cast<double>(charge)) : m0;
    return tolU > step / 2;
}

/// The carried sums of a branch, each added to level by level in position
/// order, as the plain enumeration sums them.
struct BranchSums {
    double checkSum = 0; ///< m_0 min_0 + m_1 c_1 + ... (the bound test's sum), u
    double rowSum = 0;   ///< m_1 c_1 + ... (the evaluation's R), u
    double dbeSum = 0;   ///< beta_1 c_1 + ... (DBE pruning only)
};

/// The enumeration state of one branch: the counts so far and their sums.
struct Branch {
    std::vector<std::int64_t> count; ///< by position; levels not yet set stand at their minimum
    BranchSums sums;
};

struct SearchRun {
    // The sorted arrays, position 0 the lightest.
    int n = 0;
    std::vector<double> mass;     ///< m_k, u, ascending
    std::vector<int> valence;     ///< v_k
    std::vector<int> minCount;    ///< min_k
    std::vector<int> maxCount;    ///< max_k, the automatic maximum applied
    std::vector<int> tableColumn; ///< 0-based element-table row of position k

    // The settings.
    double M = 0;   ///< measured m/z
    double p = 0;   ///< tolerance, ppm
    int z = 0;      ///< charge
    double a = 0;   ///< |z|
    double tol = 0; ///< M p / 10^6 (or the wider absolute window): |F - M| must stay below it
    double U = 0;   ///< M + M p / 10^6 (or M + the absolute window): the bound test's top
    double maxDbe = 0;
    bool allowRadicals = false, showAll = false;
    /// A complete search whose window can hold more than the two counts of
    /// the lightest element that the closed form tries: OUT tries them all,
    /// and no inner table is used.
    bool everyLightestCount = false;

    /// Per level k: whether the levels after k all have minimum 0, so that
    /// checkMass can leave their (zero) terms out without changing its sum.
    std::vector<char> restMinZero;
    /// Per level k: sum of m_j min_j over the positions after k, u (summed
    /// from the last position: for estimates only, never for a test).
    std::vector<double> restMinMass;

    // The neutral-mass window: |F - M| < tol holds only when R + c_0 m_0
    // lies in [windowLow, windowLow + windowWidth] (u), up to rounding.
    double windowLow = 0, windowWidth = 0;
    double c0MassLow = 0, c0MassHigh = 0; ///< m_0 min_0 and m_0 max_0, u
    /// Widens every mass bound: 1e-9 of the largest magnitude in the sums
    /// (see makeRun).
    double massMargin = 0;

    // Mass pruning: the heaviest completion of a count must still reach the
    // window.
    double massLowNeeded = 0;        ///< R must reach this, minus the margin, for some c_0 to fit
    std::vector<double> restMaxMass; ///< per level k: sum of m_j max_j over the positions after k

    // DBE pruning, where no 32-bit product of the DBE can wrap. With c_0
    // tied to the window, 2D is linear in the other counts:
    // 2D = 2 + z + q_0 X / m_0 + sum beta_k c_k, q = v - 2, X in the window.
    bool dbePruning = false;
    bool needDbeNonNegative = false; ///< a negative DBE is rejected
    std::vector<double> beta;        ///< beta_k = q_k - q_0 m_k / m_0; beta_0 = 0
    std::vector<double> restBetaLow,
        restBetaHigh; ///< per level k: range of the sum of beta_j c_j after k
    double dbeConstLow = 0, dbeConstHigh = 0; ///< 2 + z + q_0 X / m_0 over the window
    double dbeMargin = 0;                     ///< 1e-6 of the DBE scale (see makeRun)
    double dbeSumLow = 0, dbeSumHigh = 0;     ///< allowed total of beta_k c_k

    /// mz(S): the mass-to-charge value of a neutral mass sum.
    double mz(double sum) const {
        if (z == 0)
            return sum;
        if (z > 0)
            return (sum - ELECTRON_MASS_U * a) / a;
        return (sum + ELECTRON_MASS_U * a) / a;
    }

    /// Counts of level k that can still lead to a row (a superset of them),
    /// from the mass and DBE bounds, given the sums of the branch before k;
    /// [lo, hi] clipped to the level's limits.
    void feasibleCounts(int k, const BranchSums& before, std::int64_t& lo, std::int64_t& hi) const;
};

inline void SearchRun::feasibleCounts(int k, const BranchSums& before, std::int64_t& lo,
                                      std::int64_t& hi) const {
    lo = minCount[k];
    hi = maxCount[k];
    // The heaviest completion must reach the bottom of the window.
    const double needed = massLowNeeded - massMargin - before.rowSum - restMaxMass[k];
    lo = std::max(lo, floorCount(needed / mass[k]));
    if (!dbePruning)
        return; // the plain case: every count up to the mass bound
    const double b = beta[k];
    const double margin = dbeMargin;
    // Lower DBE limit: 2D can reach 0 for some completion.
    if (needDbeNonNegative) {
        const double rhs = -margin - dbeConstHigh - before.dbeSum - restBetaHigh[k];
        if (b > 0)
            lo = std::max(lo, floorCount(rhs / b));
        else if (b < 0)
            hi = std::min(hi, floorCount(rhs / b) + 1);
        else if (rhs > 0)
            hi = lo - 1;
    }
    // Upper DBE limit: 2D can stay at or below 2 * maximum DBE.
    const double limit = 2.0 * maxDbe + margin - dbeConstLow - before.dbeSum - restBetaLow[k];
    if (!std::isnan(limit)) {
        if (b > 0)
            hi = std::min(hi, floorCount(limit / b) + 1);
        else if (b < 0)
            lo = std::max(lo, floorCount(limit / b));
        else if (limit < 0)
            hi = lo - 1;
    }
}

/// Everything fixed for one search. Requires validateSearch() == "" and at
/// least one row.
SearchRun makeRun(const PreparedSearch& prepared, const SearchSettings& settings);

/// The branch at which the enumeration starts: every count at its minimum.
Branch rootBranch(const SearchRun& run);

} // namespace molvex::detail

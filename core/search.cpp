// The composition search.
//
// The rows are exactly those of the plain enumeration: levels 1 to n-1 (all
// elements but the lightest) are walked depth first in ascending count
// order, each level stops at the first count whose lightest completion lies
// above the tolerance window (`checkMass`), and every surviving combination
// has the lightest element's count solved in closed form and is tested
// (`OUT`). All sums are formed in the same order as there, so the doubles
// are the same.
//
// What makes it fast never changes a row:
// - partial sums are carried down the levels instead of re-summed;
// - each level's last passing count is found from an estimate and confirmed
//   with the exact bound test, instead of testing count by count;
// - a count is skipped when no completion of it can produce a row: even the
//   heaviest completion stays below the tolerance window, or the DBE of
//   every completion is negative (where that is rejected) or above the
//   maximum DBE. Those bounds are linear in the counts and are widened by a
//   safety margin far above any rounding error, so they only drop
//   combinations that the exact test would reject;
// - the outer levels are split into many small tasks that run in parallel
//   and whose rows are joined in task order.
#include "core/search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>
#include <thread>

namespace molvex {
namespace {

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The permutation that sorts the rows by ascending exact mass; equal masses
// keep their table order.
std::vector<std::size_t> massOrder(const std::vector<ElementRow>& rows) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return rows[x].exactMassU < rows[y].exactMassU;
    });
    return order;
}

// Floor of a double as a 64-bit count, clamped a little beyond the 32-bit
// range so that every comparison with 32-bit limits keeps its outcome.
std::int64_t floorCount(double value) {
    if (std::isnan(value))
        return kInt32Min - 4;
    const double f = std::floor(value);
    if (f < static_cast<double>(kInt32Min - 4))
        return kInt32Min - 4;
    if (f > static_cast<double>(kInt32Max + 4))
        return kInt32Max + 4;
    return static_cast<std::int64_t>(f);
}

// One search in progress: the sorted arrays in plain form and every value
// derived from the settings.
struct SearchRun {
    int n = 0;
    std::vector<double> mass;     // m_k, ascending
    std::vector<int> valence;     // v_k
    std::vector<int> minCount;    // min_k
    std::vector<int> maxCount;    // max_k
    std::vector<int> tableColumn; // 0-based element-table row of position k

    double M = 0, p = 0;
    int z = 0;
    double a = 0; // |z|
    double tol = 0, U = 0;
    double maxDbe = 0;
    bool allowRadicals = false, showAll = false;

    // checkMass: whether the levels after k all have minimum 0, so their
    // (zero) terms can be left out of the sum without changing it.
    std::vector<char> restMinZero;

    // Pruning bounds, per level k: over the positions after k.
    std::vector<double> restMaxMass; // sum of m_j * max_j
    std::vector<double> beta;        // DBE slope of position k once c_0 is tied to the mass
    std::vector<double> restBetaLow, restBetaHigh;
    double massLowNeeded = 0; // R must reach this, minus the margin, for some c_0 to fit
    double massMargin = 0;
    bool dbePruning = false;
    bool needDbeNonNegative = false;
    double dbeConstLow = 0, dbeConstHigh = 0; // 2 + z + q_0 X / m_0 over the window
    double dbeMargin = 0;

    // The innermost levels [innerStart, n) are searched through a table of
    // all their count combinations sorted by mass residue modulo m_0: for a
    // given outer branch only combinations that bring the mass onto the
    // window for some whole c_0 are candidates. innerStart == n: no table.
    int innerStart = 0;
    struct InnerCombo {
        double residue; // rho(sum of m_k c_k over the inner levels)
        double massSum; // sum of m_k c_k over the inner levels (filter only)
        double dbeSum;  // sum of beta_k c_k over the inner levels (filter only)
        std::uint32_t index; // lexicographic rank of the combination
        // Parity of sum (v_k - 2) c_k over the inner levels plus (v_0 - 2) K,
        // where massSum = K m_0 + residue: with the mass window it fixes the
        // parity of twice the DBE (see searchInner).
        std::uint8_t parity;
    };
    // The table is a grid of cells: DBE bands (by dbeSum) times residue
    // buckets; within a cell by residue. `residues` repeats inner[i].residue
    // contiguously for the scans.
    std::vector<InnerCombo> inner;
    std::vector<double> residues;
    std::vector<double> massSums; // inner[i].massSum, contiguously
    // Each cell is split in two by parity; cellStart has two entries a cell.
    std::vector<std::uint32_t> cellStart; // first combination of each half cell, and the end
    bool parityUsable = false; // every mass sum small enough for K to be exact
    std::size_t bandCount = 1, bucketCount = 1;
    double bandLow = 0, bandWidth = 1;    // band b holds dbeSum in [low + b w, low + (b+1) w)

    std::size_t bandOf(double dbeSum) const {
        const double b = std::floor((dbeSum - bandLow) / bandWidth);
        return static_cast<std::size_t>(std::clamp(b, 0.0, static_cast<double>(bandCount - 1)));
    }
    std::size_t bucketOf(double residue) const {
        const double b = std::floor(residue / mass[0] * static_cast<double>(bucketCount));
        return static_cast<std::size_t>(std::clamp(b, 0.0, static_cast<double>(bucketCount - 1)));
    }
    std::vector<std::int32_t> innerCounts; // (n - innerStart) counts per combination, in table order
    double windowLow = 0, windowWidth = 0; // R + c_0 m_0 must lie in [low, low + width]
    double residueSlack = 0;
    double c0MassLow = 0, c0MassHigh = 0; // m_0 min_0 and m_0 max_0
    double dbeSumLow = 0, dbeSumHigh = 0; // allowed total of beta_k c_k

    // Mass-to-charge value of a neutral mass sum.
    double mz(double sum) const {
        if (z == 0)
            return sum;
        if (z > 0)
            return (sum - ELECTRON_MASS_U * a) / a;
        return (sum + ELECTRON_MASS_U * a) / a;
    }

    // Bound test at level k with count c, given the sum of position 0 at its
    // minimum and of positions 1 to k-1: passes when the lightest completion
    // is not above U.
    bool checkMass(int k, double sumBefore, std::int64_t c) const {
        double sum = sumBefore + mass[k] * static_cast<double>(c);
        if (!restMinZero[k])
            for (int j = k + 1; j < n; ++j)
                sum = sum + mass[j] * static_cast<double>(minCount[j]);
        const double value = mz(sum);
        return U >= value;
    }

    // The last count of level k that passes the bound test (counts pass up
    // to a point and fail from there on), or min_k - 1 when none does.
    std::int64_t lastPassingCount(int k, double sumBefore) const {
        const std::int64_t lo = minCount[k], hi = maxCount[k];
        double neutralTop = U;
        if (z > 0)
            neutralTop = U * a + ELECTRON_MASS_U * a;
        else if (z < 0)
            neutralTop = U * a - ELECTRON_MASS_U * a;
        double rest = 0;
        for (int j = k + 1; j < n; ++j)
            rest += mass[j] * static_cast<double>(minCount[j]);
        std::int64_t c = std::clamp(floorCount((neutralTop - sumBefore - rest) / mass[k]), lo, hi);
        // Walk from the estimate to the edge; a few steps at most.
        int steps = 0;
        if (checkMass(k, sumBefore, c)) {
            while (c < hi && checkMass(k, sumBefore, c + 1)) {
                ++c;
                if (++steps > 8)
                    return bisect(k, sumBefore, c, hi);
            }
            return c;
        }
        while (c > lo && !checkMass(k, sumBefore, c - 1)) {
            --c;
            if (++steps > 8)
                return bisect(k, sumBefore, lo - 1, c - 1);
        }
        return c - 1;
    }

    // Largest count in (passing, failingBound] that passes, where `passing`
    // passes (or is min_k - 1) and everything above the answer fails.
    std::int64_t bisect(int k, double sumBefore, std::int64_t passing, std::int64_t upper) const {
        std::int64_t lo = passing, hi = upper;
        if (checkMass(k, sumBefore, hi))
            return hi;
        // invariant: lo passes (or is below the range), hi fails
        while (hi - lo > 1) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            if (checkMass(k, sumBefore, mid))
                lo = mid;
            else
                hi = mid;
        }
        return lo;
    }

    // Counts of level k that can still lead to a row (a superset of them),
    // from the mass and DBE bounds; [lo, hi] clipped to the level's limits.
    void feasibleCounts(int k, double rBefore, double gBefore, std::int64_t& lo,
                        std::int64_t& hi) const {
        lo = minCount[k];
        hi = maxCount[k];
        // The heaviest completion must reach the bottom of the window.
        const double needed = massLowNeeded - massMargin - rBefore - restMaxMass[k];
        lo = std::max(lo, floorCount(needed / mass[k]));
        if (!dbePruning)
            return;
        const double b = beta[k];
        const double margin = dbeMargin;
        // Lower DBE limit: 2D can reach 0 for some completion.
        if (needDbeNonNegative) {
            const double rhs = -margin - dbeConstHigh - gBefore - restBetaHigh[k];
            if (b > 0)
                lo = std::max(lo, floorCount(rhs / b));
            else if (b < 0)
                hi = std::min(hi, floorCount(rhs / b) + 1);
            else if (rhs > 0)
                hi = lo - 1;
        }
        // Upper DBE limit: 2D can stay at or below 2 * maximum DBE.
        const double limit = 2.0 * maxDbe + margin - dbeConstLow - gBefore - restBetaLow[k];
        if (!std::isnan(limit)) {
            if (b > 0)
                hi = std::min(hi, floorCount(limit / b) + 1);
            else if (b < 0)
                lo = std::max(lo, floorCount(limit / b));
            else if (limit < 0)
                hi = lo - 1;
        }
    }
};

// Accepted rows of one task, in the order found.
struct RowBuffer {
    std::vector<double, LargeBufferAllocator<double>> numbers;
    std::vector<std::int32_t, LargeBufferAllocator<std::int32_t>> counts;
};

// The enumeration state of one branch: the counts so far and the carried sums.
struct Branch {
    std::vector<std::int64_t> count; // by position
    double checkSum = 0;             // m_0 * min_0 + m_1 c_1 + ... (bound test)
    double rowSum = 0;               // m_1 c_1 + ... (evaluation)
    double dbeSum = 0;               // beta_1 c_1 + ... (pruning only)
};

class Enumerator {
public:
    Enumerator(const SearchRun& run, RowBuffer& out, const std::atomic<bool>* cancel)
        : run_(run), out_(out), cancel_(cancel) {}

    // Walks levels k to n-1 of the branch.
    void recurse(int k, Branch& branch) {
        const SearchRun& r = run_;
        if (k == r.innerStart) {
            searchInner(branch);
            return;
        }
        const std::int64_t last = r.lastPassingCount(k, branch.checkSum);
        std::int64_t lo = 0, hi = 0;
        r.feasibleCounts(k, branch.rowSum, branch.dbeSum, lo, hi);
        hi = std::min(hi, last);
        lo = std::max<std::int64_t>(lo, r.minCount[k]);
        const double checkBefore = branch.checkSum, rowBefore = branch.rowSum,
                     dbeBefore = branch.dbeSum;
        for (std::int64_t c = lo; c <= hi; ++c) {
            const double term = r.mass[k] * static_cast<double>(c);
            branch.count[k] = c;
            branch.checkSum = checkBefore + term;
            branch.rowSum = rowBefore + term;
            branch.dbeSum = dbeBefore + r.beta[k] * static_cast<double>(c);
            if (k == r.n - 1)
                OUT(branch);
            else
                recurse(k + 1, branch);
            if (cancelled())
                break;
        }
        branch.count[k] = r.minCount[k];
        branch.checkSum = checkBefore;
        branch.rowSum = rowBefore;
        branch.dbeSum = dbeBefore;
    }

    // The inner levels of a branch through the residue table. Each candidate
    // is confirmed with the exact bound test at every inner level (so it is
    // a combination the plain enumeration visits) and evaluated exactly; the
    // accepted rows are put back into enumeration order.
    void searchInner(Branch& branch) {
        const SearchRun& r = run_;
        const int s = r.innerStart;
        const auto width = static_cast<std::size_t>(r.n - s);
        const double m0 = r.mass[0];
        const double rowBefore = branch.rowSum, checkBefore = branch.checkSum;
        const double massLow = r.windowLow - r.c0MassHigh - r.massMargin - rowBefore;
        const double massHigh = r.windowLow + r.windowWidth - r.c0MassLow + r.massMargin - rowBefore;
        const double dbeLow = r.dbeSumLow - branch.dbeSum, dbeHigh = r.dbeSumHigh - branch.dbeSum;
        const std::size_t firstRow = out_.numbers.size() / 4;
        found_.clear();

        auto visit = [&](std::size_t at) {
            const SearchRun::InnerCombo& combo = r.inner[at];
            if (combo.massSum < massLow || combo.massSum > massHigh)
                return;
            if (r.dbePruning && (combo.dbeSum < dbeLow || combo.dbeSum > dbeHigh))
                return;
            const std::int32_t* counts = &r.innerCounts[at * width];
            double row = rowBefore;
            for (int k = s; k < r.n; ++k) {
                const std::int64_t c = counts[k - s];
                row = row + r.mass[k] * static_cast<double>(c);
                branch.count[k] = c;
            }
            branch.rowSum = row;
            // The plain enumeration reaches this combination only when the
            // bound test passes at every inner level; checked once the row
            // is otherwise accepted (both must hold, the order is free).
            auto reached = [&] {
                double check = checkBefore;
                for (int k = s; k < r.n; ++k) {
                    const std::int64_t c = counts[k - s];
                    if (!r.checkMass(k, check, c))
                        return false;
                    check = check + r.mass[k] * static_cast<double>(c);
                }
                return true;
            };
            if (OUT(branch, reached))
                found_.push_back(combo.index);
        };

        // DBE bands that can hold an accepted combination; clamped like the
        // bands themselves, whose outermost ones also hold what lies beyond.
        std::size_t bandFirst = 0, bandLast = r.bandCount - 1;
        if (r.dbePruning) {
            bandFirst = r.bandOf(dbeLow);
            bandLast = r.bandOf(dbeHigh);
        }
        // Residues in [start, start + span], wrapping at m_0.
        const double span = r.windowWidth + 2 * r.residueSlack;
        const double shifted = r.windowLow - rowBefore - r.residueSlack;
        const double start = shifted - m0 * std::floor(shifted / m0);
        double windows[2][2] = {{start, start + span}, {0, -1}};
        if (span >= m0) {
            windows[0][0] = 0;
            windows[0][1] = m0;
        } else if (start + span >= m0) {
            windows[0][1] = m0;
            windows[1][1] = start + span - m0;
        }
        std::size_t buckets[2][2];
        for (int w = 0; w < 2; ++w) {
            buckets[w][0] = r.bucketOf(windows[w][0]);
            buckets[w][1] = r.bucketOf(windows[w][1]);
        }
        // Where only whole DBE values are accepted, the parity of 2D is known
        // per window: a combination in the residue window [start, start +
        // span] (span well below m_0) can only be accepted with c_0 = q - K,
        // q = floor(shifted / m_0), and in the wrapped part with c_0 = q + 1 - K
        // (K its mass sum's multiple of m_0); 2D = 2 + z + sum (v_k - 2) c_k
        // is even exactly when the parities below match. Half cells of the
        // other parity hold only half-integral DBE values.
        int wanted[2] = {-1, -1};
        const double quotient = std::floor(shifted / m0);
        if (!r.allowRadicals && !r.showAll && r.parityUsable && span < 0.4 * m0 &&
            std::fabs(quotient) < 1e15) {
            std::int64_t outer = r.z;
            for (int k = 1; k < s; ++k)
                outer += branch.count[k] * (static_cast<std::int64_t>(r.valence[k]) - 2);
            const std::int64_t q0 = static_cast<std::int64_t>(r.valence[0]) - 2;
            const auto q = static_cast<std::int64_t>(quotient);
            wanted[0] = static_cast<int>((outer + q0 * q) & 1);
            wanted[1] = static_cast<int>((outer + q0 * (q + 1)) & 1);
        }
        const double* residues = r.residues.data();
        const double* massSums = r.massSums.data();
        for (std::size_t band = bandFirst; band <= bandLast; ++band) {
            for (int w = 0; w < 2; ++w) {
                const double from = windows[w][0], to = windows[w][1];
                if (to < from)
                    continue;
                for (std::size_t cell = band * r.bucketCount + buckets[w][0];
                     cell <= band * r.bucketCount + buckets[w][1]; ++cell) {
                    for (int half = 0; half < 2; ++half) {
                        if (wanted[w] >= 0 && half != wanted[w])
                            continue;
                        // Each half cell is sorted by mass: stop at the first
                        // that is too heavy.
                        const std::size_t end = r.cellStart[2 * cell + static_cast<std::size_t>(half) + 1];
                        for (std::size_t i = r.cellStart[2 * cell + static_cast<std::size_t>(half)];
                             i < end && massSums[i] <= massHigh; ++i)
                            if (residues[i] >= from && residues[i] <= to)
                                visit(i);
                    }
                }
            }
        }
        for (int k = s; k < r.n; ++k)
            branch.count[k] = r.minCount[k];
        branch.rowSum = rowBefore;
        reorder(firstRow);
    }

    // Puts the rows found since firstRow into the order of their ranks.
    void reorder(std::size_t firstRow) {
        if (found_.size() < 2 || std::is_sorted(found_.begin(), found_.end()))
            return;
        const std::size_t n = found_.size();
        order_.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            order_[i] = i;
        std::sort(order_.begin(), order_.end(), [&](std::size_t x, std::size_t y) { return found_[x] < found_[y]; });
        const auto width = static_cast<std::size_t>(run_.n);
        scratchNumbers_.assign(out_.numbers.begin() + static_cast<std::ptrdiff_t>(4 * firstRow), out_.numbers.end());
        scratchCounts_.assign(out_.counts.begin() + static_cast<std::ptrdiff_t>(width * firstRow), out_.counts.end());
        for (std::size_t i = 0; i < n; ++i) {
            std::copy_n(scratchNumbers_.begin() + static_cast<std::ptrdiff_t>(4 * order_[i]), 4,
                        out_.numbers.begin() + static_cast<std::ptrdiff_t>(4 * (firstRow + i)));
            std::copy_n(scratchCounts_.begin() + static_cast<std::ptrdiff_t>(width * order_[i]), width,
                        out_.counts.begin() + static_cast<std::ptrdiff_t>(width * (firstRow + i)));
        }
    }

    // Evaluates the combination of positions 1 to n-1: solves c_0 from the
    // missing mass and appends the row when it is accepted (and `reached`
    // confirms the enumeration visits it).
    bool OUT(Branch& branch) {
        return OUT(branch, [] { return true; });
    }
    template <class Reached> bool OUT(Branch& branch, Reached&& reached) {
        const SearchRun& r = run_;
        const double m0 = r.mass[0];
        const double rowMz = r.mz(branch.rowSum);
        const double missing = r.M - rowMz;
        const double step = r.z != 0 ? m0 / r.a : m0;
        std::int64_t c0 = floorCount(missing / step);
        if (c0 < 0)
            c0 = c0 + 1;
        double formula = r.z != 0 ? rowMz + static_cast<double>(c0) * m0 / r.a
                                  : rowMz + static_cast<double>(c0) * m0;
        bool accepted = std::fabs(formula - r.M) < r.tol && r.minCount[0] <= c0 && c0 <= r.maxCount[0];
        if (!accepted) {
            c0 = c0 + 1;
            if (r.minCount[0] <= c0 && c0 <= r.maxCount[0]) {
                formula = formula + step;
                accepted = std::fabs(formula - r.M) < r.tol;
            }
        }
        if (!accepted)
            return false;
        branch.count[0] = c0;
        double sum = 0.0;
        for (int k = 0; k < r.n; ++k) {
            // 32-bit product, as the counts and valences are 32-bit.
            const auto product = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(branch.count[k] * (static_cast<std::int64_t>(r.valence[k]) - 2)));
            sum = sum + static_cast<double>(product);
        }
        const double dbe = (2.0 + sum) / 2.0 + static_cast<double>(r.z) / 2.0;
        if (dbe > r.maxDbe)
            return false;
        bool electronsOk;
        if (r.allowRadicals)
            electronsOk = dbe >= 0;
        else if (r.showAll)
            electronsOk = true;
        else
            electronsOk = std::floor(dbe) == dbe && dbe >= 0;
        if (!electronsOk || !reached())
            return false;
        out_.numbers.push_back(r.M);
        out_.numbers.push_back((r.M - formula) / r.M * PPM_SCALE);
        out_.numbers.push_back(dbe);
        out_.numbers.push_back(formula);
        const std::size_t base = out_.counts.size();
        out_.counts.resize(base + static_cast<std::size_t>(r.n));
        for (int k = 0; k < r.n; ++k)
            out_.counts[base + static_cast<std::size_t>(r.tableColumn[k])] =
                static_cast<std::int32_t>(branch.count[k]);
        return true;
    }

private:
    bool cancelled() const { return cancel_ != nullptr && cancel_->load(std::memory_order_relaxed); }

    const SearchRun& run_;
    RowBuffer& out_;
    const std::atomic<bool>* cancel_;
    std::vector<std::uint32_t> found_;
    std::vector<std::size_t> order_;
    std::vector<double> scratchNumbers_;
    std::vector<std::int32_t> scratchCounts_;
};

// Chooses the inner levels (as many of the last levels as fit a table of
// at most `limit` combinations, at least two) and builds the table.
// Lists, in enumeration order, the count combinations of levels [start, n)
// whose mass sum is at most `heaviest` (no lighter outer branch could use a
// heavier one), as flat rows of counts. False when there are more than `most`.
bool listInner(const SearchRun& r, int start, double heaviest, std::size_t most,
               std::vector<std::int32_t>& rows) {
    const auto width = static_cast<std::size_t>(r.n - start);
    rows.clear();
    std::vector<std::int32_t> counts(width);
    // Lightest completion of the levels after k.
    std::vector<double> restMin(width + 1, 0.0);
    for (std::size_t i = width; i-- > 0;) {
        const auto k = static_cast<std::size_t>(start) + i;
        restMin[i] = restMin[i + 1] + r.mass[k] * static_cast<double>(r.minCount[k]);
    }
    bool fits = true;
    auto walk = [&](auto&& self, std::size_t i, double massSum) -> void {
        const auto k = static_cast<std::size_t>(start) + i;
        for (std::int64_t c = r.minCount[k]; c <= r.maxCount[k] && fits; ++c) {
            const double mass = massSum + r.mass[k] * static_cast<double>(c);
            if (mass + restMin[i + 1] > heaviest)
                break; // heavier counts only get heavier
            counts[i] = static_cast<std::int32_t>(c);
            if (i + 1 < width) {
                self(self, i + 1, mass);
            } else if (rows.size() / width >= most) {
                fits = false;
            } else {
                rows.insert(rows.end(), counts.begin(), counts.end());
            }
        }
    };
    walk(walk, 0, 0.0);
    return fits;
}

// Chooses the inner levels (as many of the last levels as give a table of
// at most `limit` usable combinations, at least two levels) and builds it.
void buildInnerTable(SearchRun& r, double limit) {
    r.innerStart = r.n;
    // Balance building the table against searching it once per outer
    // branch: about the square root of all level combinations.
    double product = 1;
    for (int k = 1; k < r.n; ++k)
        product *= std::max(1.0, static_cast<double>(r.maxCount[static_cast<std::size_t>(k)]) -
                                     static_cast<double>(r.minCount[static_cast<std::size_t>(k)]) + 1);
    const auto most = static_cast<std::size_t>(std::min(limit, std::max(256.0, std::sqrt(product))));
    if (most == 0)
        return;
    const double m0 = r.mass[0];
    // R + c_0 m_0 must stay below the window's top, with c_0 >= min_0.
    const double top = r.windowLow + r.windowWidth + 2 * r.massMargin - r.c0MassLow;
    std::vector<std::int32_t> rows, best;
    int chosen = r.n;
    for (int start = r.n - 1; start >= 1; --start) {
        bool empty = false;
        double outerLightest = 0;
        for (int k = 1; k < start; ++k) {
            const auto uk = static_cast<std::size_t>(k);
            outerLightest += r.mass[uk] * static_cast<double>(r.minCount[uk]);
            empty = empty || r.minCount[uk] > r.maxCount[uk];
        }
        if (empty || r.minCount[static_cast<std::size_t>(start)] > r.maxCount[static_cast<std::size_t>(start)])
            break;
        double heaviest = top - outerLightest;
        if (std::isnan(heaviest))
            heaviest = std::numeric_limits<double>::infinity();
        if (!listInner(r, start, heaviest, most, rows))
            break;
        best.swap(rows);
        chosen = start;
    }
    if (r.n - chosen < 2)
        return;
    r.innerStart = chosen;
    const auto width = static_cast<std::size_t>(r.n - chosen);
    const std::size_t total = best.size() / width;
    r.innerCounts = std::move(best);
    r.inner.resize(total);
    bool parityUsable = true;
    const std::int64_t q0 = static_cast<std::int64_t>(r.valence[0]) - 2;
    for (std::size_t rank = 0; rank < total; ++rank) {
        double massSum = 0, dbeSum = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const auto k = static_cast<std::size_t>(chosen) + i;
            const double c = r.innerCounts[rank * width + i];
            massSum += r.mass[k] * c;
            dbeSum += r.beta[k] * c;
        }
        double residue = massSum - m0 * std::floor(massSum / m0);
        if (residue >= m0 || residue < 0)
            residue = 0; // rounding at the wrap
        const double multiple = std::round((massSum - residue) / m0);
        parityUsable = parityUsable && std::fabs(massSum) < 1e15;
        std::int64_t parity = parityUsable ? static_cast<std::int64_t>(multiple) * q0 : 0;
        for (std::size_t i = 0; i < width; ++i)
            parity += static_cast<std::int64_t>(r.innerCounts[rank * width + i]) *
                      (static_cast<std::int64_t>(r.valence[static_cast<std::size_t>(chosen) + i]) - 2);
        r.inner[rank] = {residue, massSum, dbeSum, static_cast<std::uint32_t>(rank),
                         static_cast<std::uint8_t>(parity & 1)};
    }
    r.parityUsable = parityUsable;
    // DBE bands about half as wide as the window of allowed DBE sums, so a
    // branch looks at two or three of them (one band when DBE does not
    // prune), and residue buckets holding a few combinations each.
    double low = 0, high = 0;
    for (const SearchRun::InnerCombo& combo : r.inner) {
        low = std::min(low, combo.dbeSum);
        high = std::max(high, combo.dbeSum);
    }
    r.bandLow = low;
    r.bandWidth = std::max(1.0, high - low + 1);
    r.bandCount = 1;
    const double allowed = r.dbeSumHigh - r.dbeSumLow;
    if (r.dbePruning && std::isfinite(allowed) && allowed > 0) {
        r.bandWidth = std::max(allowed / 2, (high - low) / 256);
        r.bandCount = static_cast<std::size_t>(std::min(256.0, std::floor((high - low) / r.bandWidth) + 1));
    }
    // Buckets about half as wide as the residue window, a few combinations each.
    const double span = r.windowWidth + 2 * r.residueSlack;
    double buckets = std::max(1.0, static_cast<double>(total) / static_cast<double>(r.bandCount) / 2);
    if (span > 0 && span < m0)
        buckets = std::min(buckets, 2 * m0 / span);
    r.bucketCount = static_cast<std::size_t>(std::clamp(buckets, 1.0, 65536.0));
    // Sort keys: the half cell, then the mass, then the position (ties keep
    // their order, so the table never depends on the sort routine).
    struct Key {
        std::uint32_t cell;
        std::uint32_t position;
        double mass;
    };
    std::vector<Key> order(total);
    for (std::size_t i = 0; i < total; ++i)
        order[i] = {static_cast<std::uint32_t>(2 * (r.bandOf(r.inner[i].dbeSum) * r.bucketCount +
                                                    r.bucketOf(r.inner[i].residue)) +
                                               r.inner[i].parity),
                    static_cast<std::uint32_t>(i), r.inner[i].massSum};
    std::sort(order.begin(), order.end(), [](const Key& x, const Key& y) {
        if (x.cell != y.cell)
            return x.cell < y.cell;
        if (x.mass != y.mass)
            return x.mass < y.mass;
        return x.position < y.position;
    });
    std::vector<SearchRun::InnerCombo> sorted(total);
    const std::size_t cells = 2 * r.bandCount * r.bucketCount;
    r.cellStart.assign(cells + 1, static_cast<std::uint32_t>(total));
    r.residues.resize(total);
    r.massSums.resize(total);
    // The counts follow the table's order, beside the combinations scanned.
    std::vector<std::int32_t> sortedCounts(r.innerCounts.size());
    const auto innerWidth = static_cast<std::size_t>(r.n - r.innerStart);
    for (std::size_t i = total; i-- > 0;) {
        sorted[i] = r.inner[order[i].position];
        std::copy_n(r.innerCounts.begin() + static_cast<std::ptrdiff_t>(sorted[i].index * innerWidth), innerWidth,
                    sortedCounts.begin() + static_cast<std::ptrdiff_t>(i * innerWidth));
        r.residues[i] = sorted[i].residue;
        r.massSums[i] = sorted[i].massSum;
        r.cellStart[order[i].cell] = static_cast<std::uint32_t>(i);
    }
    for (std::size_t c = cells; c-- > 0;)
        r.cellStart[c] = std::min(r.cellStart[c], r.cellStart[c + 1]);
    r.inner = std::move(sorted);
    r.innerCounts = std::move(sortedCounts);
}

SearchRun makeRun(const PreparedSearch& prepared, const SearchSettings& s) {
    SearchRun r;
    r.n = static_cast<int>(prepared.out.size());
    for (int k = 0; k < r.n; ++k) {
        const OutEntry& o = prepared.out[static_cast<std::size_t>(k)];
        const InEntry& i = prepared.in[static_cast<std::size_t>(k)];
        r.mass.push_back(o.exactMass);
        r.valence.push_back(o.valence);
        r.minCount.push_back(i.min);
        r.maxCount.push_back(i.max);
        r.tableColumn.push_back(o.tableRow - 1);
    }
    r.M = s.massMz;
    r.p = s.tolerancePpm;
    r.z = s.charge;
    r.a = std::fabs(static_cast<double>(s.charge));
    r.tol = r.M * r.p / PPM_SCALE;
    r.U = r.M + r.M * r.p / PPM_SCALE;
    r.maxDbe = s.maxDbe;
    r.allowRadicals = s.allowRadicals;
    r.showAll = s.showAll;

    const auto un = static_cast<std::size_t>(r.n);
    r.restMinZero.assign(un, 1);
    for (int k = r.n - 2; k >= 0; --k)
        r.restMinZero[static_cast<std::size_t>(k)] =
            r.restMinZero[static_cast<std::size_t>(k) + 1] && r.minCount[static_cast<std::size_t>(k) + 1] == 0;

    // Neutral-mass window that R + c_0 m_0 must fall in for |F - M| < tol.
    double neutralLow = r.M - r.tol, neutralHigh = r.M + r.tol;
    if (r.z > 0) {
        neutralLow = r.a * (r.M - r.tol) + ELECTRON_MASS_U * r.a;
        neutralHigh = r.a * (r.M + r.tol) + ELECTRON_MASS_U * r.a;
    } else if (r.z < 0) {
        neutralLow = r.a * (r.M - r.tol) - ELECTRON_MASS_U * r.a;
        neutralHigh = r.a * (r.M + r.tol) - ELECTRON_MASS_U * r.a;
    }
    const double m0 = r.mass[0];
    const double c0High = static_cast<double>(r.maxCount[0]);
    double scale = std::fabs(neutralLow) + std::fabs(neutralHigh) + m0 * std::fabs(c0High);
    for (int j = 1; j < r.n; ++j)
        scale += r.mass[static_cast<std::size_t>(j)] *
                 std::max(std::fabs(static_cast<double>(r.minCount[static_cast<std::size_t>(j)])),
                          std::fabs(static_cast<double>(r.maxCount[static_cast<std::size_t>(j)])));
    // Rounding in any sum here is below 1e-15 of the scale; the margin is 1e-9.
    r.massMargin = 1e-9 * (1.0 + scale);
    r.massLowNeeded = neutralLow - m0 * c0High;
    if (!std::isfinite(r.massLowNeeded))
        r.massLowNeeded = -std::numeric_limits<double>::infinity();

    r.restMaxMass.assign(un, 0.0);
    for (int k = r.n - 2; k >= 0; --k) {
        const auto j = static_cast<std::size_t>(k) + 1;
        r.restMaxMass[static_cast<std::size_t>(k)] =
            r.restMaxMass[j] + r.mass[j] * static_cast<double>(r.maxCount[j]);
    }

    // DBE bounds: 2D = 2 + z + q_0 c_0 + sum q_k c_k with q = v - 2, and
    // c_0 = (X - R) / m_0 for some X in the neutral window, so
    // 2D = 2 + z + q_0 X / m_0 + sum beta_k c_k, beta_k = q_k - q_0 m_k / m_0.
    // Valid only when no 32-bit product can wrap.
    r.beta.assign(un, 0.0);
    bool fits = true;
    double dbeScale = 0;
    for (int k = 0; k < r.n; ++k) {
        const auto uk = static_cast<std::size_t>(k);
        const double q = static_cast<double>(r.valence[uk]) - 2.0;
        const double extent = std::max(std::fabs(static_cast<double>(r.minCount[uk])),
                                       std::fabs(static_cast<double>(r.maxCount[uk])));
        if (extent * std::fabs(q) > static_cast<double>(kInt32Max))
            fits = false;
        dbeScale += extent * std::fabs(q);
    }
    const double q0 = static_cast<double>(r.valence[0]) - 2.0;
    for (int k = 1; k < r.n; ++k) {
        const auto uk = static_cast<std::size_t>(k);
        r.beta[uk] = (static_cast<double>(r.valence[uk]) - 2.0) - q0 * r.mass[uk] / m0;
        dbeScale += std::fabs(r.beta[uk]) *
                    std::max(std::fabs(static_cast<double>(r.minCount[uk])),
                             std::fabs(static_cast<double>(r.maxCount[uk])));
    }
    r.restBetaLow.assign(un, 0.0);
    r.restBetaHigh.assign(un, 0.0);
    for (int k = r.n - 2; k >= 0; --k) {
        const auto j = static_cast<std::size_t>(k) + 1;
        const double atMin = r.beta[j] * static_cast<double>(r.minCount[j]);
        const double atMax = r.beta[j] * static_cast<double>(r.maxCount[j]);
        r.restBetaLow[static_cast<std::size_t>(k)] = r.restBetaLow[j] + std::min(atMin, atMax);
        r.restBetaHigh[static_cast<std::size_t>(k)] = r.restBetaHigh[j] + std::max(atMin, atMax);
    }
    const double lowX = neutralLow - r.massMargin, highX = neutralHigh + r.massMargin;
    const double t1 = q0 * lowX / m0, t2 = q0 * highX / m0;
    const double base = 2.0 + static_cast<double>(r.z);
    r.dbeConstLow = base + std::min(t1, t2);
    r.dbeConstHigh = base + std::max(t1, t2);
    dbeScale += std::fabs(r.dbeConstLow) + std::fabs(r.dbeConstHigh);
    r.dbeMargin = 1e-6 * (1.0 + dbeScale);
    r.needDbeNonNegative = r.allowRadicals || !r.showAll;
    r.dbePruning = fits && dbeScale < 1e15 && std::isfinite(r.dbeConstLow) &&
                   std::isfinite(r.dbeConstHigh);

    r.windowLow = neutralLow;
    r.windowWidth = neutralHigh - neutralLow;
    r.residueSlack = r.massMargin;
    r.c0MassLow = m0 * static_cast<double>(r.minCount[0]);
    r.c0MassHigh = m0 * static_cast<double>(r.maxCount[0]);
    r.dbeSumLow = r.needDbeNonNegative ? -r.dbeMargin - r.dbeConstHigh : -std::numeric_limits<double>::infinity();
    r.dbeSumHigh = 2.0 * r.maxDbe + r.dbeMargin - r.dbeConstLow;
    if (std::isnan(r.dbeSumHigh))
        r.dbeSumHigh = std::numeric_limits<double>::infinity();
    return r;
}

// Collects the branches of the first levels as tasks, in enumeration order.
// The counts of level k worth walking for the branch, as recurse walks them.
void levelCounts(const SearchRun& r, int k, const Branch& branch, std::int64_t& lo, std::int64_t& hi) {
    const std::int64_t last = r.lastPassingCount(k, branch.checkSum);
    r.feasibleCounts(k, branch.rowSum, branch.dbeSum, lo, hi);
    hi = std::min(hi, last);
    lo = std::max<std::int64_t>(lo, r.minCount[static_cast<std::size_t>(k)]);
}

// `branch` becomes `before` with count c at level k.
void setCount(const SearchRun& r, int k, std::int64_t c, const Branch& before, Branch& branch) {
    const auto uk = static_cast<std::size_t>(k);
    const double term = r.mass[uk] * static_cast<double>(c);
    branch.count[uk] = c;
    branch.checkSum = before.checkSum + term;
    branch.rowSum = before.rowSum + term;
    branch.dbeSum = before.dbeSum + r.beta[uk] * static_cast<double>(c);
}

// Collects the branches of levels k to depth as tasks, in enumeration order.
void collectTasks(const SearchRun& r, int k, int depth, Branch& branch, std::vector<Branch>& tasks) {
    std::int64_t lo = 0, hi = 0;
    levelCounts(r, k, branch, lo, hi);
    const Branch before = branch;
    for (std::int64_t c = lo; c <= hi; ++c) {
        setCount(r, k, c, before, branch);
        if (k == depth)
            tasks.push_back(branch);
        else
            collectTasks(r, k + 1, depth, branch, tasks);
    }
    branch = before;
}

} // namespace

int automaticMaximum(double massMz, double tolerancePpm, int charge, double exactMassU) {
    double x = charge != 0 ? massMz * std::fabs(static_cast<double>(charge)) : massMz;
    x = x + x * tolerancePpm / PPM_SCALE;
    const double q = x / exactMassU;
    if (std::isnan(q))
        return 0;
    if (q >= static_cast<double>(kInt32Max))
        return static_cast<int>(kInt32Max);
    if (q <= static_cast<double>(kInt32Min))
        return static_cast<int>(kInt32Min);
    return static_cast<int>(std::lround(q));
}

std::string validateSearch(const std::vector<ElementRow>& rows, const SearchSettings& /*settings*/) {
    if (rows.empty())
        return "the element table has no rows";
    for (const ElementRow& row : rows)
        if (!(row.exactMassU > 0) || !std::isfinite(row.exactMassU))
            return "the exact mass of \"" + row.name + "\" must be a number above zero";
    return "";
}

PreparedSearch prepareSearch(const std::vector<ElementRow>& rows, const SearchSettings& settings) {
    PreparedSearch prepared;
    for (std::size_t i : massOrder(rows)) {
        const ElementRow& row = rows[i];
        const int max = row.max < 0 ? automaticMaximum(settings.massMz, settings.tolerancePpm,
                                                       settings.charge, row.exactMassU)
                                    : row.max;
        prepared.in.push_back({row.exactMassU, row.min, max, settings.charge});
        OutEntry out{};
        std::snprintf(out.name, sizeof out.name, "%s", row.name.c_str());
        out.valence = row.valence;
        out.exactMass = row.exactMassU;
        out.count = row.min;
        out.tableRow = static_cast<int>(i) + 1;
        prepared.out.push_back(out);
    }
    return prepared;
}

ResultTable runSearch(const std::vector<ElementRow>& rows, const SearchSettings& settings,
                      const SearchOptions& options) {
    const PreparedSearch prepared = prepareSearch(rows, settings);
    SearchRun run = makeRun(prepared, settings);
    buildInnerTable(run, static_cast<double>(options.innerTableLimit));
    ResultTable table;
    table.elementCount = run.n;

    // A level whose minimum exceeds its maximum yields no combination at all.
    bool empty = false;
    for (int k = 1; k < run.n; ++k)
        empty = empty || run.minCount[static_cast<std::size_t>(k)] > run.maxCount[static_cast<std::size_t>(k)];

    Branch root;
    root.count.resize(static_cast<std::size_t>(run.n));
    for (int k = 0; k < run.n; ++k)
        root.count[static_cast<std::size_t>(k)] = run.minCount[static_cast<std::size_t>(k)];
    root.checkSum = 0.0 + run.mass[0] * static_cast<double>(run.minCount[0]);
    root.rowSum = 0.0;

    const unsigned threads =
        options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    std::vector<RowBuffer> buffers;
    auto cancelled = [&] { return options.cancel != nullptr && options.cancel->load(); };
    if (!empty && run.n == 1) {
        // A lone element: its count is solved directly from the whole mass.
        buffers.resize(1);
        Enumerator(run, buffers[0], options.cancel).OUT(root);
    } else if (!empty) {
        // The calling thread walks the counts of the first level in order.
        // When that takes more than a few milliseconds and more threads are
        // allowed, the counts not yet walked are split further and shared
        // with helper threads; small searches pay nothing for threads.
        const int deepest = std::min(run.n - 2, run.innerStart - 1);
        const auto started = std::chrono::steady_clock::now();
        auto lastReport = started;
        auto report = [&](double fraction) {
            const auto now = std::chrono::steady_clock::now();
            if (options.progress && now - lastReport > std::chrono::milliseconds(50)) {
                options.progress(fraction);
                lastReport = now;
            }
        };
        buffers.emplace_back(); // the rows of the counts walked here, in order
        Enumerator walker(run, buffers.front(), options.cancel);
        std::vector<Branch> first; // counts of level 1 left to share
        int firstDepth = 0;
        std::int64_t lo = 0, hi = -1, c = 0;
        if (deepest >= 1 && threads > 1) {
            levelCounts(run, 1, root, lo, hi);
            Branch branch = root;
            for (c = lo; c <= hi && !cancelled(); ++c) {
                if (c > lo && std::chrono::steady_clock::now() - started > std::chrono::milliseconds(3))
                    break;
                setCount(run, 1, c, root, branch);
                walker.recurse(2, branch);
                report(static_cast<double>(c - lo + 1) / static_cast<double>(hi - lo + 1));
            }
            for (; c <= hi && !cancelled(); ++c) {
                setCount(run, 1, c, root, branch);
                first.push_back(branch);
            }
            firstDepth = 1;
        } else {
            walker.recurse(1, root);
        }
        if (!first.empty() && !cancelled()) {
            // Split the rest until there are enough tasks to share.
            const std::size_t tasksAtLevel1 = first.size();
            std::vector<Branch> tasks = std::move(first);
            int depth = firstDepth;
            while (depth < deepest && tasks.size() < 16u * threads) {
                std::vector<Branch> deeper;
                for (Branch& task : tasks)
                    collectTasks(run, depth + 1, depth + 1, task, deeper);
                tasks = std::move(deeper);
                ++depth;
            }
            const std::size_t base = buffers.size();
            buffers.resize(base + tasks.size());
            std::atomic<std::size_t> next{0}, done{0};
            auto work = [&] {
                for (std::size_t t; (t = next.fetch_add(1)) < tasks.size();) {
                    if (!cancelled())
                        Enumerator(run, buffers[base + t], options.cancel).recurse(depth + 1, tasks[t]);
                    done.fetch_add(1);
                }
            };
            std::vector<std::thread> pool;
            const auto helpers = std::min<std::size_t>(threads - 1, tasks.size());
            for (std::size_t h = 0; h < helpers; ++h)
                pool.emplace_back(work);
            // The calling thread works too, reporting progress between tasks.
            const double before =
                hi > lo ? static_cast<double>(hi - lo + 1 - static_cast<std::int64_t>(tasksAtLevel1)) /
                              static_cast<double>(hi - lo + 1)
                        : 0.0;
            for (std::size_t t; (t = next.fetch_add(1)) < tasks.size();) {
                if (!cancelled())
                    Enumerator(run, buffers[base + t], options.cancel).recurse(depth + 1, tasks[t]);
                done.fetch_add(1);
                report(before + (1 - before) * static_cast<double>(done.load()) / static_cast<double>(tasks.size()));
            }
            for (std::thread& t : pool)
                t.join();
        }
        if (options.progress)
            options.progress(1.0);
    }

    // Join in enumeration order, then turn around: newest first.
    const auto width = static_cast<std::size_t>(run.n);
    if (buffers.size() == 1) {
        // One buffer: turned around where it stands.
        table.numbers = std::move(buffers[0].numbers);
        table.counts = std::move(buffers[0].counts);
        const std::size_t found = table.numbers.size() / 4;
        for (std::size_t i = 0, j = found; i + 1 < j; ++i, --j) {
            std::swap_ranges(table.numbers.begin() + static_cast<std::ptrdiff_t>(4 * i),
                             table.numbers.begin() + static_cast<std::ptrdiff_t>(4 * i + 4),
                             table.numbers.begin() + static_cast<std::ptrdiff_t>(4 * (j - 1)));
            std::swap_ranges(table.counts.begin() + static_cast<std::ptrdiff_t>(width * i),
                             table.counts.begin() + static_cast<std::ptrdiff_t>(width * (i + 1)),
                             table.counts.begin() + static_cast<std::ptrdiff_t>(width * (j - 1)));
        }
        return table;
    }
    std::size_t total = 0;
    for (const RowBuffer& b : buffers)
        total += b.numbers.size() / 4;
    table.numbers.resize(total * 4);
    table.counts.resize(total * width);
    std::size_t row = total;
    for (const RowBuffer& b : buffers) {
        const std::size_t rowsHere = b.numbers.size() / 4;
        for (std::size_t i = 0; i < rowsHere; ++i) {
            --row;
            std::copy_n(b.numbers.begin() + static_cast<std::ptrdiff_t>(4 * i), 4,
                        table.numbers.begin() + static_cast<std::ptrdiff_t>(4 * row));
            std::copy_n(b.counts.begin() + static_cast<std::ptrdiff_t>(width * i), width,
                        table.counts.begin() + static_cast<std::ptrdiff_t>(width * row));
        }
    }
    return table;
}

} // namespace molvex

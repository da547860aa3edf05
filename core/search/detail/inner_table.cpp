// The inner table: listing the inner levels' combinations, sorting them into
// cells, and scanning the cells an outer branch can use (see inner_table.h).
#include "core/search/detail/inner_table.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace molvex::detail {
namespace {

// R + c_0 m_0 must stay below the window's top, with c_0 >= min_0, and the
// outer levels 1 to start-1 weigh at least their minima.
double heaviestInner(const SearchRun& r, int start) {
    const double top = r.windowLow + r.windowWidth + 2 * r.massMargin - r.c0MassLow;
    double outerLightest = 0.0;
    for (int k = 1; k < start; ++k)
        outerLightest =
            outerLightest + r.mass[static_cast<std::size_t>(k)] *
                                static_cast<double>(r.minCount[static_cast<std::size_t>(k)]);
    const double heaviest = top - outerLightest;
    return std::isnan(heaviest) ? std::numeric_limits<double>::infinity() : heaviest;
}

constexpr std::size_t TOO_MANY = static_cast<std::size_t>(-1);

// listInner: lists, in enumeration order, the count combinations of levels
// [start, n) whose mass sum is at most `heaviest` (no lighter outer branch
// could use a heavier one), as flat rows of counts appended to `rows`, or
// only counts them where `rows` is null. Returns how many there are, or
// TOO_MANY when there are more than `most`, or when their counts would pass
// `mostCounts`.
std::size_t listInner(const SearchRun& r, int start, double heaviest, std::size_t most,
                      std::size_t mostCounts, std::vector<std::int32_t>* rows) {
    const auto width = static_cast<std::size_t>(r.n - start);
    std::size_t listed = 0;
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
            } else if (listed >= most || (listed + 1) * width > mostCounts) {
                fits = false;
            } else {
                ++listed;
                if (rows != nullptr)
                    rows->insert(rows->end(), counts.begin(), counts.end());
            }
        }
    };
    walk(walk, 0, 0.0);
    return fits ? listed : TOO_MANY;
}

// The first inner level: the lowest start whose levels [start, n) still list
// within `most` combinations; their counts are left in `best`. n when none
// does, or when a level has no count at all (the search then has no row).
//
// The combinations only grow as start goes down. The last eight levels are
// tried one by one, as every search of a few elements needs; beyond them the
// start is found by galloping and bisection, so that a table of thousands of
// elements is counted a few dozen times rather than once per level (which
// grew with the cube of the element count). Each try only counts; the
// chosen levels are listed once. The counts listed are bounded too (eight
// per combination allowed, which only tables over more than eight levels
// can reach), so the table's memory stays within a few MiB of counts.
int chooseLevels(const SearchRun& r, std::size_t most, std::vector<std::int32_t>& best) {
    for (int k = 1; k < r.n; ++k)
        if (r.minCount[static_cast<std::size_t>(k)] > r.maxCount[static_cast<std::size_t>(k)])
            return r.n;
    const std::size_t mostCounts = 8 * most;
    auto list = [&](int start, std::vector<std::int32_t>* rows) {
        return listInner(r, start, heaviestInner(r, start), most, mostCounts, rows);
    };
    std::size_t chosenCount = 0;
    auto fits = [&](int start) {
        const std::size_t count = list(start, nullptr);
        if (count == TOO_MANY)
            return false;
        chosenCount = count; // the start is taken whenever it fits
        return true;
    };
    int chosen = r.n;
    int start = r.n - 1;
    for (; start >= 1 && r.n - start <= 8 && fits(start); --start)
        chosen = start;
    if (start >= 1 && r.n - start > 8) {
        // Galloping down (one level more, then two, four...) to the first
        // start that does not fit, then bisection between it and the last
        // that did.
        int below = 0;
        for (int step = 1; chosen - step >= 1; step *= 2) {
            if (!fits(chosen - step)) {
                below = chosen - step;
                break;
            }
            chosen -= step;
        }
        while (chosen - below > 1) {
            const int middle = below + (chosen - below) / 2;
            if (fits(middle))
                chosen = middle;
            else
                below = middle;
        }
    }
    if (chosen < r.n) {
        best.clear();
        best.reserve(chosenCount * static_cast<std::size_t>(r.n - chosen));
        list(chosen, &best);
    }
    return chosen;
}

} // namespace

// One listed combination while the table is built.
struct InnerTable::Combination {
    double residue;      // massSum - K m_0
    double massSum;      // sum of m_k c_k over the inner levels
    double dbeSum;       // sum of beta_k c_k over the inner levels
    std::uint32_t rank;  // lexicographic rank: its place in `listed`
    std::uint8_t parity; // of sum (v_k - 2) c_k + (v_0 - 2) K
};

namespace {

// floor(x) as an index in [0, count - 1]; NaN (which std::clamp would pass
// on, and which no cast may take) gives `ifNan`.
std::size_t clampedIndex(double x, std::size_t count, std::size_t ifNan) {
    const double b = std::floor(x);
    if (std::isnan(b))
        return ifNan;
    return static_cast<std::size_t>(std::clamp(b, 0.0, static_cast<double>(count - 1)));
}

} // namespace

inline std::size_t InnerTable::bandOf(double dbeSum, bool highEnd) const {
    return clampedIndex((dbeSum - bandLow_) / bandWidth_, bandCount_, highEnd ? bandCount_ - 1 : 0);
}

inline std::size_t InnerTable::bucketOf(double residue, bool highEnd) const {
    return clampedIndex(residue / m0_ * static_cast<double>(bucketCount_), bucketCount_,
                        highEnd ? bucketCount_ - 1 : 0);
}

void InnerTable::build(const SearchRun& r, double limit, double searches) {
    start_ = r.n;
    if (r.everyLightestCount)
        return; // the table's residue windows assume the closed form's counts
    // Balance building the table once against searching it once per outer
    // branch of each search: building costs about the table's size, each
    // search about all level combinations over it, so the best size is the
    // square root of all level combinations times the searches; at least
    // 256, below which a table costs next to nothing.
    double product = 1;
    for (int k = 1; k < r.n; ++k)
        product *=
            std::max(1.0, static_cast<double>(r.maxCount[static_cast<std::size_t>(k)]) -
                              static_cast<double>(r.minCount[static_cast<std::size_t>(k)]) + 1);
    const auto most = static_cast<std::size_t>(
        std::min(limit, std::max(256.0, std::sqrt(product * std::max(1.0, searches)))));
    if (most == 0)
        return;
    std::vector<std::int32_t> listed;
    const int chosen = chooseLevels(r, most, listed);
    if (r.n - chosen < 2)
        return; // one level gains nothing over walking it
    start_ = chosen;
    mass_ = r.mass;
    valence_ = r.valence;
    minCount_ = r.minCount;
    maxCount_ = r.maxCount;
    heaviest_ = heaviestInner(r, chosen);
    width_ = static_cast<std::size_t>(r.n - chosen);
    m0_ = r.mass[0];
    std::vector<Combination> combinations;
    describe(r, listed, combinations);
    chooseGrid(r, combinations);
    sortIntoCells(combinations, listed);
}

bool InnerTable::serves(const SearchRun& r) const {
    if (start_ >= r.n || r.n != static_cast<int>(mass_.size()) || r.everyLightestCount)
        return false;
    for (int k = 0; k < r.n; ++k) {
        const auto uk = static_cast<std::size_t>(k);
        // The same rows in the same order (so the same slopes and parities),
        // the same minima, and no count allowed that the table lacks.
        if (r.mass[uk] != mass_[uk] || r.valence[uk] != valence_[uk] ||
            r.minCount[uk] != minCount_[uk])
            return false;
        if (k >= start_ && r.maxCount[uk] > maxCount_[uk])
            return false;
    }
    // Every combination light enough for this search is listed.
    return heaviestInner(r, start_) <= heaviest_;
}

// The residue, mass sum, slope sum and parity of every listed combination.
void InnerTable::describe(const SearchRun& r, std::vector<std::int32_t>& listed,
                          std::vector<Combination>& combinations) {
    const std::size_t total = listed.size() / width_;
    combinations.resize(total);
    bool parityUsable = true;
    const auto q0 = static_cast<std::uint64_t>(static_cast<std::int64_t>(r.valence[0]) - 2);
    for (std::size_t rank = 0; rank < total; ++rank) {
        double massSum = 0, dbeSum = 0;
        for (std::size_t i = 0; i < width_; ++i) {
            const auto k = static_cast<std::size_t>(start_) + i;
            const double c = listed[rank * width_ + i];
            massSum += r.mass[k] * c;
            dbeSum += r.beta[k] * c;
        }
        double residue = massSum - m0_ * std::floor(massSum / m0_);
        if (residue >= m0_ || residue < 0)
            residue = 0; // rounding at the wrap
        // The parity in unsigned 64-bit arithmetic, which wraps without
        // changing the lowest bit; K is exact only for mass sums below 1e15
        // (and converts to an integer only within range).
        const double multiple = std::round((massSum - residue) / m0_);
        parityUsable = parityUsable && std::fabs(massSum) < 1e15 && std::fabs(multiple) < 1e15;
        std::uint64_t parity =
            parityUsable ? static_cast<std::uint64_t>(static_cast<std::int64_t>(multiple)) * q0 : 0;
        for (std::size_t i = 0; i < width_; ++i)
            parity +=
                static_cast<std::uint64_t>(static_cast<std::int64_t>(listed[rank * width_ + i])) *
                static_cast<std::uint64_t>(
                    static_cast<std::int64_t>(r.valence[static_cast<std::size_t>(start_) + i]) - 2);
        combinations[rank] = {residue, massSum, dbeSum, static_cast<std::uint32_t>(rank),
                              static_cast<std::uint8_t>(parity & 1)};
    }
    parityUsable_ = parityUsable;
}

// DBE bands about half as wide as the window of allowed slope sums, so that
// a branch looks at two or three of them (one band when DBE does not prune),
// at most 256; residue buckets about half as wide as the residue window and
// holding a few combinations each, at most 65536.
void InnerTable::chooseGrid(const SearchRun& r, const std::vector<Combination>& combinations) {
    double low = 0, high = 0;
    for (const Combination& combination : combinations) {
        low = std::min(low, combination.dbeSum);
        high = std::max(high, combination.dbeSum);
    }
    bandLow_ = low;
    bandWidth_ = std::max(1.0, high - low + 1);
    bandCount_ = 1;
    const double allowed = r.dbeSumHigh - r.dbeSumLow;
    if (r.dbePruning && std::isfinite(allowed) && allowed > 0) {
        bandWidth_ = std::max(allowed / 2, (high - low) / 256);
        bandCount_ =
            static_cast<std::size_t>(std::min(256.0, std::floor((high - low) / bandWidth_) + 1));
    }
    const double span = r.windowWidth + 2 * r.massMargin;
    double buckets = std::max(1.0, static_cast<double>(combinations.size()) /
                                       static_cast<double>(bandCount_) / 2);
    if (span > 0 && span < m0_)
        buckets = std::min(buckets, 2 * m0_ / span);
    bucketCount_ = static_cast<std::size_t>(std::clamp(buckets, 1.0, 65536.0));
}

// Sorts the combinations into their half cells, by mass within each, and
// lays the table out in that order: counted into their cells first, then
// each cell sorted by mass (ties in listing order, so the table never
// depends on the sort routine).
void InnerTable::sortIntoCells(const std::vector<Combination>& combinations,
                               const std::vector<std::int32_t>& listed) {
    const std::size_t total = combinations.size();
    const std::size_t cells = 2 * bandCount_ * bucketCount_;
    std::vector<std::uint32_t> cellOf(total);
    cellStart_.assign(cells + 1, 0);
    for (std::size_t i = 0; i < total; ++i) {
        const Combination& c = combinations[i];
        cellOf[i] = static_cast<std::uint32_t>(
            2 * (bandOf(c.dbeSum) * bucketCount_ + bucketOf(c.residue)) + c.parity);
        ++cellStart_[cellOf[i] + 1];
    }
    for (std::size_t c = 0; c < cells; ++c)
        cellStart_[c + 1] += cellStart_[c];
    // Positions in cell order, each cell's in listing order.
    std::vector<std::uint32_t> order(total);
    {
        std::vector<std::uint32_t> next(cellStart_.begin(), cellStart_.end() - 1);
        for (std::size_t i = 0; i < total; ++i)
            order[next[cellOf[i]]++] = static_cast<std::uint32_t>(i);
    }
    for (std::size_t c = 0; c < cells; ++c) {
        const auto first = order.begin() + static_cast<std::ptrdiff_t>(cellStart_[c]);
        const auto last = order.begin() + static_cast<std::ptrdiff_t>(cellStart_[c + 1]);
        if (last - first > 1)
            std::sort(first, last, [&](std::uint32_t x, std::uint32_t y) {
                const double mx = combinations[x].massSum, my = combinations[y].massSum;
                return mx != my ? mx < my : x < y;
            });
    }
    residues_.resize(total);
    massSums_.resize(total);
    dbeSums_.resize(total);
    ranks_.resize(total);
    counts_.resize(listed.size());
    // Each combination written to its place, read in listing order: the
    // writes need not wait for one another, as reads from scattered places
    // would.
    std::vector<std::uint32_t>& place = cellOf; // no longer needed as such
    for (std::size_t i = 0; i < total; ++i)
        place[order[i]] = static_cast<std::uint32_t>(i);
    for (std::size_t i = 0; i < total; ++i) {
        const Combination& c = combinations[i];
        const std::size_t at = place[i];
        const std::int32_t* from = listed.data() + i * width_;
        std::int32_t* to = counts_.data() + at * width_;
        for (std::size_t j = 0; j < width_; ++j)
            to[j] = from[j];
        residues_[at] = c.residue;
        massSums_[at] = c.massSum;
        dbeSums_[at] = c.dbeSum;
        ranks_[at] = c.rank;
    }
}

// The residue windows of a branch: the residues modulo m_0 that bring its
// row sum onto the neutral window with a whole c_0. [start, start + span]
// wraps at m_0: the first segment is [start, min(start + span, m_0)], the
// second the stretch past the wrap, [0, start + span - m_0] (empty when to < from). A window as
// wide as m_0 tests nothing.
inline InnerTable::ResidueWindows InnerTable::residueWindows(const SearchRun& r,
                                                             double rowBefore) const {
    ResidueWindows w;
    const double m0 = m0_;
    w.span = r.windowWidth + 2 * r.massMargin;
    w.shifted = r.windowLow - rowBefore - r.massMargin;
    const double start = w.shifted - m0 * std::floor(w.shifted / m0);
    w.segment[0] = {start, start + w.span};
    w.segment[1] = {0, -1};
    if (w.span >= m0) {
        w.segment[0] = {0, m0};
    } else if (start + w.span >= m0) {
        w.segment[0].to = m0;
        w.segment[1].to = start + w.span - m0;
    }
    return w;
}

// The parity halves. Where only whole DBE values are accepted, the parity of
// 2D is known per residue window segment: a combination in the first segment
// can only be accepted with c_0 = q - K, q = floor(shifted / m_0), and in the
// second with
// c_0 = q + 1 - K (K its mass sum's multiple of m_0), because (c_0 + K - q)
// m_0 then lies within span of 0 (or of m_0), and span < m_0 leaves one
// multiple there. 2D = 2 + z + sum (v_k - 2) c_k is even exactly when the
// combination's parity bit matches the one computed here, so the half cells
// of the other parity hold only half-integral DBE values and are not
// scanned. The argument needs span < m_0; the test asks for span < 0.4 m_0,
// so that at least 0.6 m_0 separates the window from the next multiple and
// no rounding of a residue, of K or of the window can change which c_0 is
// meant. Windows that wide (0.4 u with hydrogen as m_0) lie far beyond any
// tolerance in use. Everywhere else both halves are scanned (-1), the plain
// case: with radicals or show-all, and where K is not exact.
inline void InnerTable::wantedParities(const SearchRun& r, const Branch& branch,
                                       const ResidueWindows& w, int wanted[2]) const {
    wanted[0] = wanted[1] = -1;
    const double quotient = std::floor(w.shifted / m0_);
    if (r.allowRadicals || r.showAll || !parityUsable_ || !(w.span < 0.4 * m0_) ||
        !(std::fabs(quotient) < 1e15))
        return;
    assert(w.span < m0_);
    // Unsigned 64-bit arithmetic: it wraps without changing the lowest bit,
    // and every product of 32-bit counts and valences is defined in it.
    auto wrapped = [](std::int64_t value) { return static_cast<std::uint64_t>(value); };
    std::uint64_t outer = wrapped(r.z);
    for (int k = 1; k < start_; ++k)
        outer += wrapped(branch.count[static_cast<std::size_t>(k)]) *
                 wrapped(static_cast<std::int64_t>(r.valence[static_cast<std::size_t>(k)]) - 2);
    const std::uint64_t q0 = wrapped(static_cast<std::int64_t>(r.valence[0]) - 2);
    const std::uint64_t q = wrapped(static_cast<std::int64_t>(quotient));
    wanted[0] = static_cast<int>((outer + q0 * q) & 1);
    wanted[1] = static_cast<int>((outer + q0 * (q + 1)) & 1);
}

void InnerTable::searchInner(const SearchRun& r, const Branch& branch,
                             std::vector<std::uint32_t>& candidates) const {
    const double rowBefore = branch.sums.rowSum;
    // The mass sums that leave room for a whole c_0 in [min_0, max_0].
    const double massLow = r.windowLow - r.c0MassHigh - r.massMargin - rowBefore;
    const double massHigh = r.windowLow + r.windowWidth - r.c0MassLow + r.massMargin - rowBefore;
    const double dbeLow = r.dbeSumLow - branch.sums.dbeSum,
                 dbeHigh = r.dbeSumHigh - branch.sums.dbeSum;
    // DBE bands that can hold an accepted combination; clamped like the
    // bands themselves, whose outermost ones also hold what lies beyond.
    std::size_t bandFirst = 0, bandLast = bandCount_ - 1;
    if (r.dbePruning) {
        bandFirst = bandOf(dbeLow);
        bandLast = bandOf(dbeHigh, true);
    }
    const ResidueWindows windows = residueWindows(r, rowBefore);
    int wanted[2];
    wantedParities(r, branch, windows, wanted);
    std::size_t buckets[2][2];
    for (int w = 0; w < 2; ++w) {
        buckets[w][0] = bucketOf(windows.segment[w].from);
        buckets[w][1] = bucketOf(windows.segment[w].to, true);
    }
    for (std::size_t band = bandFirst; band <= bandLast; ++band) {
        for (int w = 0; w < 2; ++w) {
            const double from = windows.segment[w].from, to = windows.segment[w].to;
            if (to < from)
                continue;
            for (std::size_t cell = band * bucketCount_ + buckets[w][0];
                 cell <= band * bucketCount_ + buckets[w][1]; ++cell) {
                for (std::size_t half = 0; half < 2; ++half) {
                    if (wanted[w] >= 0 && half != static_cast<std::size_t>(wanted[w]))
                        continue;
                    // Each half cell is sorted by mass: stop at the first
                    // that is too heavy.
                    const std::size_t end = cellStart_[2 * cell + half + 1];
                    for (std::size_t i = cellStart_[2 * cell + half];
                         i < end && massSums_[i] <= massHigh; ++i) {
                        if (!(residues_[i] >= from && residues_[i] <= to) || massSums_[i] < massLow)
                            continue;
                        if (r.dbePruning && (dbeSums_[i] < dbeLow || dbeSums_[i] > dbeHigh))
                            continue;
                        candidates.push_back(static_cast<std::uint32_t>(i));
                    }
                }
            }
        }
    }
}

} // namespace molvex::detail

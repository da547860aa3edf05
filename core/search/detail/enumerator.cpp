// The enumerator: the walk over the levels, the bound test's fast path, the
// evaluation of a combination and the inner levels through the inner table
// (see enumerator.h).
#include "core/search/detail/enumerator.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <functional>

#include "core/search/detail/large_buffer.h"

namespace molvex::detail {
namespace {

// Largest count in (passing, upper] that passes, where `passing` passes (or
// is min_k - 1) and everything above the answer fails: the plain fallback
// of lastPassingCount.
std::int64_t bisect(const SearchRun& r, int k, double sumBefore, std::int64_t passing,
                    std::int64_t upper) {
    std::int64_t lo = passing, hi = upper;
    if (checkMass(r, k, sumBefore, hi))
        return hi;
    // invariant: lo passes (or is below the range), hi fails
    while (hi - lo > 1) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (checkMass(r, k, sumBefore, mid))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// The estimate walked to the edge.
std::int64_t walkToLastPassing(const SearchRun& r, int k, double sumBefore) {
    const auto uk = static_cast<std::size_t>(k);
    const std::int64_t lo = r.minCount[uk], hi = r.maxCount[uk];
    // The estimate: the count at which the lightest completion reaches U,
    // solved in neutral mass. It differs from the exact edge only by the
    // rounding of that division and of the sums, one count or two.
    double neutralTop = r.U;
    if (r.z > 0)
        neutralTop = r.U * r.a + ELECTRON_MASS_U * r.a;
    else if (r.z < 0)
        neutralTop = r.U * r.a - ELECTRON_MASS_U * r.a;
    const double rest = r.restMinMass[uk];
    std::int64_t c = std::clamp(floorCount((neutralTop - sumBefore - rest) / r.mass[uk]), lo, hi);
    // Walk from the estimate to the edge. Past eight steps the estimate is
    // off by more than rounding explains (extreme masses or counts), and
    // bisection bounds the cost.
    int steps = 0;
    if (checkMass(r, k, sumBefore, c)) {
        while (c < hi && checkMass(r, k, sumBefore, c + 1)) {
            ++c;
            if (++steps > 8)
                return bisect(r, k, sumBefore, c, hi);
        }
        return c;
    }
    while (c > lo && !checkMass(r, k, sumBefore, c - 1)) {
        --c;
        if (++steps > 8)
            return bisect(r, k, sumBefore, lo - 1, c - 1);
    }
    return c - 1;
}

} // namespace

RowBuffer::RowBuffer() : numbers(largeBufferResource()), counts(largeBufferResource()) {}

std::int64_t lastPassingCount(const SearchRun& r, int k, double sumBefore) {
    const std::int64_t last = walkToLastPassing(r, k, sumBefore);
    // Where the counts pass up to a point, that point.
    assert(last < r.minCount[static_cast<std::size_t>(k)] || checkMass(r, k, sumBefore, last));
    assert(last >= r.maxCount[static_cast<std::size_t>(k)] ||
           !checkMass(r, k, sumBefore, last + 1));
    return last;
}

void levelCounts(const SearchRun& r, int k, const BranchSums& sums, std::int64_t& lo,
                 std::int64_t& hi) {
    const std::int64_t last = lastPassingCount(r, k, sums.checkSum);
    r.feasibleCounts(k, sums, lo, hi);
    hi = std::min(hi, last);
    lo = std::max<std::int64_t>(lo, r.minCount[static_cast<std::size_t>(k)]);
}

namespace {

// One level's term of the DBE sum: the 32-bit product of its count and its
// valence minus 2, as the counts and valences are 32-bit.
std::int64_t dbeTerm(std::int64_t count, int valence) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(count * (static_cast<std::int64_t>(valence) - 2)));
}

} // namespace

template <class Reached>
bool Enumerator::OUT(Branch& branch, Reached&& reached, int firstLevel, std::int64_t dbeTerms) {
    const SearchRun& r = run_;
    const double m0 = r.mass[0];
    const double rowMz = r.mz(branch.sums.rowSum);
    const double missing = r.M - rowMz;
    const double step = r.z != 0 ? m0 / r.a : m0;
    if (r.everyLightestCount) {
        // A window wider than one step of c_0 can hold several counts:
        // each is tried, its formula mass computed afresh. The range below
        // holds every count whose mass can lie within the window (one count
        // of slack each side for the rounding of the quotients).
        const std::int64_t from =
            std::max<std::int64_t>(r.minCount[0], floorCount((missing - r.tol) / step) - 1);
        const std::int64_t to =
            std::min<std::int64_t>(r.maxCount[0], floorCount((missing + r.tol) / step) + 2);
        bool any = false;
        const std::int64_t count = to >= from ? to - from + 1 : 0;
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int64_t c0 = newestFirst_ ? to - i : from + i;
            const double formula = r.z != 0 ? rowMz + static_cast<double>(c0) * m0 / r.a
                                            : rowMz + static_cast<double>(c0) * m0;
            if (std::fabs(formula - r.M) < r.tol)
                any = acceptRow(branch, c0, formula, reached, firstLevel, dbeTerms) || any;
        }
        return any;
    }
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
    return acceptRow(branch, c0, formula, reached, firstLevel, dbeTerms);
}

template <class Reached>
bool Enumerator::acceptRow(Branch& branch, std::int64_t c0, double formula, Reached&& reached,
                           int firstLevel, std::int64_t dbeTerms) {
    const SearchRun& r = run_;
    branch.count[0] = c0;
    // The plain enumeration adds the terms as doubles from level 0 on; each
    // is a 32-bit whole number and every partial sum of at most 2^21 of them
    // lies below 2^53, so those additions are exact and equal to this sum
    // of whole numbers in any order.
    std::int64_t terms = dbeTerms + dbeTerm(c0, r.valence[0]);
    for (int k = firstLevel; k < r.n; ++k)
        terms += dbeTerm(branch.count[static_cast<std::size_t>(k)],
                         r.valence[static_cast<std::size_t>(k)]);
    const double sum = static_cast<double>(terms);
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
    const auto width = static_cast<std::size_t>(r.n);
    if (4 * (staged_ + 1) > stagedNumbers_.size()) {
        const std::size_t rows = std::max<std::size_t>(64, 2 * staged_);
        stagedNumbers_.resize(4 * rows);
        stagedCounts_.resize(width * rows);
    }
    double* numbers = stagedNumbers_.data() + 4 * staged_;
    numbers[0] = r.M;
    numbers[1] = (r.M - formula) / r.M * PPM_SCALE;
    numbers[2] = dbe;
    numbers[3] = formula;
    std::int32_t* counts = stagedCounts_.data() + width * staged_;
    for (std::size_t k = 0; k < width; ++k)
        counts[r.tableColumn[k]] = static_cast<std::int32_t>(branch.count[k]);
    ++staged_;
    if (++uncounted_ >= control_.batchRows())
        countRows();
    return true;
}

bool Enumerator::OUT(Branch& branch) {
    const bool accepted = OUT(branch, [] { return true; });
    flushStaged();
    return accepted;
}

void Enumerator::recurse(int k, Branch& branch) {
    const SearchRun& r = run_;
    if (k == table_.start()) {
        innerLevels(branch);
        return;
    }
    std::int64_t lo = 0, hi = 0;
    levelCounts(r, k, branch.sums, lo, hi);
    const BranchSums before = branch.sums;
    // Counts in walking order: lo to hi, or hi to lo for the newest first.
    const std::int64_t first = newestFirst_ ? hi : lo, step = newestFirst_ ? -1 : 1;
    const std::int64_t count = hi >= lo ? hi - lo + 1 : 0;
    if (k == r.n - 1) {
        for (std::int64_t i = 0, c = first; i < count; ++i, c += step) {
            setCount(r, k, c, before, branch);
            OUT(branch, [] { return true; });
            if (cancelled())
                break;
        }
        flushStaged();
    } else {
        for (std::int64_t i = 0, c = first; i < count; ++i, c += step) {
            setCount(r, k, c, before, branch);
            recurse(k + 1, branch);
            if (cancelled())
                break;
        }
    }
    branch.count[static_cast<std::size_t>(k)] = r.minCount[static_cast<std::size_t>(k)];
    branch.sums = before;
}

// The inner levels of a branch through the inner table. Each candidate is
// confirmed with the exact bound test at every inner level (so it is a
// combination the plain enumeration visits) and evaluated exactly, in
// enumeration order.
void Enumerator::innerLevels(Branch& branch) {
    const SearchRun& r = run_;
    const int s = table_.start();
    const double rowBefore = branch.sums.rowSum, checkBefore = branch.sums.checkSum;
    std::int64_t outerDbeTerms = 0; // the DBE terms of the levels above the table
    for (int k = 1; k < s; ++k)
        outerDbeTerms += dbeTerm(branch.count[static_cast<std::size_t>(k)],
                                 r.valence[static_cast<std::size_t>(k)]);
    candidates_.clear();
    table_.searchInner(r, branch, candidates_);
    // The table lists combinations by cell, not in enumeration order: the
    // candidates are taken in the order of their ranks (sorted as whole
    // numbers, the rank above the position), so that the rows come out in
    // enumeration order (or its reverse).
    order_.resize(candidates_.size());
    for (std::size_t i = 0; i < candidates_.size(); ++i)
        order_[i] = (std::uint64_t{table_.rank(candidates_[i])} << 32) | candidates_[i];
    if (newestFirst_) {
        if (!std::is_sorted(order_.begin(), order_.end(), std::greater<>()))
            std::sort(order_.begin(), order_.end(), std::greater<>());
    } else if (!std::is_sorted(order_.begin(), order_.end())) {
        std::sort(order_.begin(), order_.end());
    }
    for (const std::uint64_t key : order_) {
        const auto at = static_cast<std::uint32_t>(key & 0xffffffffu);
        const std::int32_t* counts = table_.counts(at);
        double row = rowBefore;
        for (int k = s; k < r.n; ++k) {
            const std::int64_t c = counts[k - s];
            row = row + r.mass[static_cast<std::size_t>(k)] * static_cast<double>(c);
            branch.count[static_cast<std::size_t>(k)] = c;
        }
        branch.sums.rowSum = row;
        // The plain enumeration reaches this combination only when every
        // count lies within its level's limits (a table shared by a batch
        // also holds counts beyond them) and the bound test passes at every
        // inner level.
        auto reached = [&] {
            double check = checkBefore;
            for (int k = s; k < r.n; ++k) {
                const std::int64_t c = counts[k - s];
                const auto uk = static_cast<std::size_t>(k);
                if (c < r.minCount[uk] || c > r.maxCount[uk] || !checkMass(r, k, check, c))
                    return false;
                check = check + r.mass[static_cast<std::size_t>(k)] * static_cast<double>(c);
            }
            return true;
        };
        OUT(branch, reached, s, outerDbeTerms);
    }
    for (int k = s; k < r.n; ++k)
        branch.count[static_cast<std::size_t>(k)] = r.minCount[static_cast<std::size_t>(k)];
    branch.sums.rowSum = rowBefore;
    flushStaged();
}

void Enumerator::flushStaged() {
    if (staged_ == 0)
        return;
    // Grown, then copied as bytes: inserting a range would construct the
    // numbers one by one through the buffer's allocator.
    const auto width = static_cast<std::size_t>(run_.n);
    const std::size_t numbersBefore = out_.numbers.size(), countsBefore = out_.counts.size();
    out_.numbers.resize(numbersBefore + 4 * staged_);
    out_.counts.resize(countsBefore + width * staged_);
    std::memcpy(out_.numbers.data() + numbersBefore, stagedNumbers_.data(),
                4 * staged_ * sizeof(double));
    std::memcpy(out_.counts.data() + countsBefore, stagedCounts_.data(),
                width * staged_ * sizeof(std::int32_t));
    staged_ = 0;
}

} // namespace molvex::detail

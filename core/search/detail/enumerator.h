// The enumerator: `recurse`, `checkMass` and `OUT`, the plain enumeration's
// three operations, with the shortcuts that make them fast (private to
// core/).
//
// The rows are exactly those of the plain enumeration: levels 1 to n-1 (all
// elements but the lightest) are walked depth first in ascending count
// order, each level stops at the first count whose lightest completion lies
// above the tolerance window (`checkMass`), and every surviving combination
// has the lightest element's count solved in closed form and is tested
// (`OUT`). All sums are formed in the same order as there, so the doubles
// are the same. What is fast here:
// - partial sums are carried down the levels (`BranchSums`) instead of
//   re-summed for every count;
// - each level's last passing count is estimated from the missing mass and
//   confirmed with the exact bound test (`lastPassingCount`), instead of
//   testing count by count; a bisection is the fallback when the estimate
//   is off by more than a few counts;
// - counts that cannot lead to a row are skipped (`feasibleCounts`, in the
//   bounds);
// - the innermost levels are looked up in the inner table instead of walked
//   (`innerLevels`); each candidate's bound tests run only once its row is
//   otherwise accepted, since both must hold and their order is free.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

#include "core/search/detail/inner_table.h"
#include "core/search/detail/search_bounds.h"

namespace molvex::detail {

/// Accepted rows of one task, in the order found: four numbers (as in the
/// ResultTable) and one count per element in element-table order per row.
struct RowBuffer {
    RowBuffer();
    std::pmr::vector<double> numbers;
    std::pmr::vector<std::int32_t> counts;
    std::size_t rowCount() const { return numbers.size() / 4; }
};

/// Thrown where a search is to step back from a full RowAccount: its rows
/// are given up and the walk (or part, or task) starts again once
/// RowAccount::waitTurn returns. Never reaches the search's caller.
struct StepBack {};

/// One search's place in a RowAccount (or none): entered for the whole
/// search, its ticket kept across every step back.
class AccountEntry {
  public:
    explicit AccountEntry(RowAccount* account)
        : account_(account), ticket_(account != nullptr ? account->enter() : 0) {}
    ~AccountEntry() {
        if (account_ != nullptr)
            account_->leave(ticket_);
    }
    AccountEntry(const AccountEntry&) = delete;
    AccountEntry& operator=(const AccountEntry&) = delete;
    RowAccount* account() const { return account_; }
    std::uint64_t ticket() const { return ticket_; }
    /// Runs `walk` until it ends without stepping back, waiting for the
    /// search's turn after each step back.
    template <class Walk> auto untilDone(Walk&& walk) const {
        for (;;) {
            try {
                return walk();
            } catch (const StepBack&) {
                account_->waitTurn(ticket_);
            }
        }
    }

  private:
    RowAccount* account_;
    std::uint64_t ticket_;
};

/// What the enumerators of one search share: the caller's cancel flag, the
/// row budget (and the account it is charged to, if any), and the flag
/// that abandons the search once any part of it has failed, so that the
/// other threads stop early too. Rows charged to the account are given back
/// when the control goes, unless takeCharge() has handed them to a table.
class SearchControl {
  public:
    SearchControl(const std::atomic<bool>* cancel, std::size_t maxRows, unsigned threads,
                  const AccountEntry* entry = nullptr)
        : cancel_(cancel),
          entry_(entry != nullptr && entry->account() != nullptr ? entry : nullptr),
          maxRows_(maxRows),
          // Each enumerator counts its rows here in batches, so that threads
          // do not contend for one counter per row. A batch is small beside
          // the budget (at most a quarter of a thread's share, and 4096
          // rows, 300 KB with ten elements), so few rows are held beyond the
          // budget before the search notices.
          batchRows_(std::clamp<std::size_t>(
              maxRows_ / (4 * std::size_t{threads == 0 ? 1u : threads}), 1, 4096)) {}
    ~SearchControl() {
        if (entry_ != nullptr && charged_.load() != 0)
            entry_->account()->release(charged_.load());
    }
    SearchControl(const SearchControl&) = delete;
    SearchControl& operator=(const SearchControl&) = delete;

    /// Cancelled by the caller, or abandoned.
    bool stopped() const {
        return abandoned_.load(std::memory_order_relaxed) ||
               (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed));
    }
    void abandon() { abandoned_.store(true, std::memory_order_relaxed); }
    std::size_t batchRows() const { return batchRows_; }
    /// Counts `rows` more rows held. Once the rows held pass the budget,
    /// abandons the search and throws RowBudgetExceeded. The count is of
    /// rows found, so "more than N compositions fit" is always true.
    /// With an account the rows are charged to it too; where the search is
    /// to step back from it, abandons the search and throws StepBack.
    void addRows(std::size_t rows) {
        if (held_.fetch_add(rows) + rows > maxRows_) {
            abandon();
            throw RowBudgetExceeded(maxRows_);
        }
        if (entry_ == nullptr)
            return;
        if (!entry_->account()->charge(entry_->ticket(), rows)) {
            abandon();
            throw StepBack{};
        }
        charged_.fetch_add(rows);
    }
    /// The rows charged so far, as a share that gives them back when its
    /// last holder goes (for ResultTable::charge); empty without an account.
    std::shared_ptr<const void> takeCharge();

  private:
    const std::atomic<bool>* cancel_;
    const AccountEntry* entry_;
    std::atomic<std::size_t> charged_{0};
    std::size_t maxRows_;
    std::size_t batchRows_;
    std::atomic<std::size_t> held_{0};
    std::atomic<bool> abandoned_{false};
};

/// checkMass: the bound test at level k with count c, given the sum of
/// position 0 at its minimum and of positions 1 to k-1: passes when the
/// lightest completion is not above U (NaN fails). The sum is the plain
/// enumeration's, term by term; the trailing terms are left out only where
/// they are all zero (restMinZero), which does not change a double sum.
inline bool checkMass(const SearchRun& r, int k, double sumBefore, std::int64_t c) {
    const auto uk = static_cast<std::size_t>(k);
    double sum = sumBefore + r.mass[uk] * static_cast<double>(c);
    if (!r.restMinZero[uk])
        for (int j = k + 1; j < r.n; ++j)
            sum = sum + r.mass[static_cast<std::size_t>(j)] *
                            static_cast<double>(r.minCount[static_cast<std::size_t>(j)]);
    const double value = r.mz(sum);
    return r.U >= value;
}

/// The last count of level k that passes the bound test (counts pass up to
/// a point and fail from there on), or min_k - 1 when none does.
std::int64_t lastPassingCount(const SearchRun& r, int k, double sumBefore);

/// The counts [lo, hi] of level k worth walking for a branch with these
/// sums, as recurse walks them: up to the last passing count, within the
/// feasible ones. Empty when hi < lo.
void levelCounts(const SearchRun& r, int k, const BranchSums& sums, std::int64_t& lo,
                 std::int64_t& hi);

/// `branch` becomes the branch with sums `before` and count c at level k.
inline void setCount(const SearchRun& r, int k, std::int64_t c, const BranchSums& before,
                     Branch& branch) {
    const auto uk = static_cast<std::size_t>(k);
    const double term = r.mass[uk] * static_cast<double>(c);
    branch.count[uk] = c;
    branch.sums.checkSum = before.checkSum + term;
    branch.sums.rowSum = before.rowSum + term;
    branch.sums.dbeSum = before.dbeSum + r.beta[uk] * static_cast<double>(c);
}

/// Walks branches and appends their accepted rows, in enumeration order, to
/// one RowBuffer.
class Enumerator {
  public:
    /// `newestFirst`: every level is walked from its last count to its
    /// first, so the rows come in the reverse of enumeration order (the
    /// Results table's order) and need not be turned around.
    Enumerator(const SearchRun& run, const InnerTable& table, RowBuffer& out,
               SearchControl& control, bool newestFirst = false)
        : run_(run), table_(table), out_(out), control_(control), newestFirst_(newestFirst) {}

    /// recurse: walks levels k to n-1 of the branch, whose levels before k
    /// are set. Leaves the counts of levels k and deeper at their minimum.
    void recurse(int k, Branch& branch);

    /// OUT: evaluates the combination of positions 1 to n-1: solves c_0
    /// from the missing mass and appends the row when it is accepted. In a
    /// complete search whose window is wider than a step of c_0
    /// (SearchRun::everyLightestCount) every c_0 in the window is tried,
    /// and each accepted one is a row (in ascending c_0, or descending for
    /// the newest first).
    bool OUT(Branch& branch);

    /// Counts the rows not yet counted against the budget (see
    /// SearchControl::addRows); called once a walk has ended.
    void countRows() {
        const std::size_t rows = uncounted_;
        uncounted_ = 0;
        if (rows != 0)
            control_.addRows(rows);
    }

  private:
    /// OUT, with `reached()` (whether the plain enumeration visits the
    /// combination) asked only once everything else accepts the row.
    /// `dbeTerms` is the sum of the DBE terms of levels 1 to firstLevel - 1,
    /// which the caller has formed once for all its combinations.
    template <class Reached>
    bool OUT(Branch& branch, Reached&& reached, int firstLevel = 1, std::int64_t dbeTerms = 0);
    /// The rest of OUT for one solved count c_0 and its formula mass: the
    /// DBE and electron-state tests, `reached()`, and the row staged.
    template <class Reached>
    bool acceptRow(Branch& branch, std::int64_t c0, double formula, Reached&& reached,
                   int firstLevel, std::int64_t dbeTerms);
    void innerLevels(Branch& branch);
    /// The staged rows to the buffer, in the order found.
    void flushStaged();
    bool cancelled() const { return control_.stopped(); }

    const SearchRun& run_;
    const InnerTable& table_;
    RowBuffer& out_;
    SearchControl& control_;
    bool newestFirst_;
    std::size_t uncounted_ = 0; ///< rows appended, not yet counted against the budget
    // The rows OUT accepts are staged here, written in place, and go to the
    // buffer a walk of the last level (or one lookup of the inner levels)
    // at a time: one copy per batch instead of a growth check per number.
    // The vectors only grow; `staged_` rows of them are in use.
    std::size_t staged_ = 0;
    std::vector<double> stagedNumbers_;
    std::vector<std::int32_t> stagedCounts_;
    // Scratch, reused from one branch to the next.
    std::vector<std::uint32_t> candidates_;
    std::vector<std::uint64_t> order_; ///< candidates by rank: rank << 32 | position
};

} // namespace molvex::detail

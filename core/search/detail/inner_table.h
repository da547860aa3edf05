// The inner table: the innermost levels of the search looked up by mass
// residue instead of walked (private to core/).
//
// What it holds. Every count combination of the last levels [start, n) that
// is light enough to fit at all (its mass sum at most the window's top less
// the lightest outer branch), listed once per search. For each: its mass
// sum, its residue modulo m_0 (the mass sum less the whole multiple K m_0
// below it), its sum of DBE slopes beta_k c_k, its rank in enumeration order
// and the parity of sum (v_k - 2) c_k + (v_0 - 2) K. The combinations lie in
// a grid of cells: DBE bands (by the slope sum) times residue buckets, each
// cell split into two halves by the parity, each half sorted by mass sum.
//
// Why it is exact. An outer branch with row sum R gives a row with an inner
// combination only when R + massSum + c_0 m_0 lies in the neutral window for
// a whole c_0 in [min_0, max_0]: the combination's residue must lie in the
// window shifted by R, taken modulo m_0, and its mass sum between the window
// less m_0 max_0 and the window less m_0 min_0. `searchInner` lists every
// combination that meets those tests, widened by the mass margin, in a
// superset of the cells that can hold one; the enumerator then puts each
// through the plain enumeration's own tests: `checkMass` at every inner
// level (so it is a combination the enumeration visits) and `OUT`. The rows
// found are put back in rank order, the enumeration's order.
//
// Shared by a batch. A table built for the largest mass of a batch serves
// its other masses (`serves`): their automatic maxima and window tops are
// at most the largest's, so the table lists a superset of what their own
// tables would, and the enumerator tests each candidate's counts against
// the search's own limits. A batch affords a larger table than one search:
// its size balances one build against the searches of every mass.
//
// Its limits. At least two levels and at most SearchOptions::innerTableLimit
// combinations (fewer when the levels' ranges are small: building costs about
// what one scan per outer branch saves at the square root of all their
// combinations); otherwise every level is walked, the plain case. The residue
// test only helps while the window is narrow against m_0, the DBE bands only
// where DBE pruning holds, the parity halves only where whole DBE values are
// wanted (see searchInner). Ranks and cell offsets are 32-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/search/detail/search_bounds.h"

namespace molvex::detail {

class InnerTable {
  public:
    /// buildInnerTable: chooses the inner levels (as many of the last levels
    /// as give a table of at most `limit` usable combinations, at least two)
    /// and builds the table, sized for `searches` searches that share it.
    /// Without one, start() is n.
    void build(const SearchRun& run, double limit, double searches = 1);

    /// The first inner level; n when there is no table.
    int start() const { return start_; }

    /// Whether the table, built for another run, serves `run` too: the same
    /// rows in the same order with the same minima, maxima of the inner
    /// levels at most the table's, and a window whose top leaves room for
    /// no heavier inner combination than the table's did. It then lists
    /// every combination that `run`'s own table would, and every candidate
    /// still goes through the enumerator's exact tests (the levels' limits,
    /// `checkMass`, `OUT`), so the rows are the same. False when there is
    /// no table.
    bool serves(const SearchRun& run) const;

    /// searchInner: appends to `candidates` the table positions of every
    /// combination that may complete `branch` (whose levels before start()
    /// are set) into a row, in the order scanned; a superset of those that
    /// do. Leaves `candidates` as it is when there are none.
    void searchInner(const SearchRun& run, const Branch& branch,
                     std::vector<std::uint32_t>& candidates) const;

    /// The counts of levels [start(), n) of the combination at `position`.
    const std::int32_t* counts(std::uint32_t position) const { return &counts_[position * width_]; }
    /// Its rank in enumeration order (lexicographic in the counts).
    std::uint32_t rank(std::uint32_t position) const { return ranks_[position]; }

  private:
    struct Combination;
    void describe(const SearchRun& run, std::vector<std::int32_t>& listed,
                  std::vector<Combination>& combinations);
    void chooseGrid(const SearchRun& run, const std::vector<Combination>& combinations);
    void sortIntoCells(const std::vector<Combination>& combinations,
                       const std::vector<std::int32_t>& listed);

    struct ResidueWindow {
        double from = 0, to = -1; ///< residues in [from, to], u; empty when to < from
    };
    struct ResidueWindows {
        ResidueWindow segment[2];
        double span = 0;    ///< the window's width with its margins, u
        double shifted = 0; ///< its bottom less the branch's row sum, before the wrap, u
    };
    ResidueWindows residueWindows(const SearchRun& run, double rowBefore) const;
    void wantedParities(const SearchRun& run, const Branch& branch, const ResidueWindows& windows,
                        int wanted[2]) const;

    /// DBE band b holds slope sums in [bandLow_ + b bandWidth_, bandLow_ + (b+1) bandWidth_);
    /// the outermost bands also hold what lies beyond them. A sum that is
    /// not a number lies in the first band, or the last where it is the
    /// high end of a range (`highEnd`), so that a range scans every band.
    std::size_t bandOf(double dbeSum, bool highEnd = false) const;
    /// Residue bucket of a residue in [0, m_0); not a number as in bandOf.
    std::size_t bucketOf(double residue, bool highEnd = false) const;

    int start_ = 0;
    // What the table was built for (see serves).
    std::vector<double> mass_;
    std::vector<int> valence_, minCount_, maxCount_;
    double heaviest_ = 0; ///< the heaviest inner combination listed could weigh, u

    std::size_t width_ = 0; ///< inner levels
    double m0_ = 1;         ///< m_0, u
    /// Every mass sum below 1e15, so that K is exact and the parity halves mean what they say.
    bool parityUsable_ = false;
    std::size_t bandCount_ = 1, bucketCount_ = 1;
    double bandLow_ = 0, bandWidth_ = 1;

    // The table, in cell order: each cell's two halves (even parity first),
    // each sorted by mass sum. Columns kept apart so that a scan reads only
    // what it tests.
    std::vector<std::uint32_t> cellStart_; ///< first position of each half cell, and the end
    std::vector<double> residues_;         ///< massSum - K m_0, in [0, m_0), u
    std::vector<double> massSums_;         ///< sum of m_k c_k over the inner levels, u
    std::vector<double> dbeSums_;          ///< sum of beta_k c_k over the inner levels
    std::vector<std::uint32_t> ranks_;
    std::vector<std::int32_t> counts_; ///< width_ counts per position
};

} // namespace molvex::detail

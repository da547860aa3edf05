// The composition search: every elemental composition within the count
// limits whose mass-to-charge value matches a measured m/z within a
// tolerance, filtered by the double-bond-equivalent (DBE) and
// electron-state rules.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/model/constants.h"
#include "core/model/element_row.h"
#include "core/model/search_settings.h"

namespace molvex {

inline constexpr int OUT_NAME_CAPACITY = 20; ///< 19 characters and the terminator

/// Limits of one element in the search order (ascending exact mass).
struct InEntry {
    double exactMass;
    int min;
    int max; ///< the automatic maximum already applied
    int charge;
};

/// The running composition of one element in the search order.
struct OutEntry {
    char name[OUT_NAME_CAPACITY];
    int valence;
    double exactMass;
    int count;
    int tableRow; ///< 1-based element-table row; its Results column is tableRow + 4
};

/// The In and Out arrays of one search, sorted by ascending exact mass
/// (a stable sort, so equal masses keep their table order in both).
struct PreparedSearch {
    std::vector<InEntry> in;
    std::vector<OutEntry> out;
};

/// Accepted rows, newest first (the Results table's order): four numbers per
/// row (measured mass, error ppm, DBE, formula mass) and one count per
/// element in element-table order.
///
/// Every ResultTable, a copy included, keeps its rows in the search's own
/// memory (large blocks in huge pages), so the search's rows move into it
/// without a copy.
struct ResultTable {
    ResultTable();
    ResultTable(const ResultTable& other);
    ResultTable(ResultTable&&) = default;
    ResultTable& operator=(const ResultTable&) = default;
    ResultTable& operator=(ResultTable&&) = default;

    int elementCount = 0;
    /// The share of a RowAccount that these rows hold (see
    /// SearchOptions::account), given back when the last table sharing it
    /// goes; empty for a search without an account.
    std::shared_ptr<const void> charge;
    std::pmr::vector<double> numbers;      ///< 4 per row
    std::pmr::vector<std::int32_t> counts; ///< elementCount per row
    std::size_t rowCount() const { return numbers.size() / 4; }
    double measuredMass(std::size_t row) const { return numbers[4 * row]; }
    double errorPpm(std::size_t row) const { return numbers[4 * row + 1]; }
    double dbe(std::size_t row) const { return numbers[4 * row + 2]; }
    double formulaMass(std::size_t row) const { return numbers[4 * row + 3]; }
    /// Count of the element in table row `tableRow0` (0-based).
    std::int32_t count(std::size_t row, int tableRow0) const {
        return counts[row * static_cast<std::size_t>(elementCount) +
                      static_cast<std::size_t>(tableRow0)];
    }
};

class RowAccount;

struct SearchOptions {
    unsigned threads = 0;                      ///< 0: all cores
    const std::atomic<bool>* cancel = nullptr; ///< set to stop early (the result is then partial)
    /// Called now and then from the calling thread with the fraction done (0 to 1).
    std::function<void(double)> progress;
    /// Largest table of innermost count combinations searched by mass
    /// residue (0: none, every level is walked). A tuning knob: the rows
    /// do not depend on it.
    std::size_t innerTableLimit = 262144;
    /// The most rows the search may hold (0: defaultRowBudget()). A search
    /// that finds more stops early with RowBudgetExceeded.
    std::size_t maxRows = 0;
    /// A row budget shared with other searches (none: each search has
    /// maxRows of its own). Every search given it charges the rows it holds
    /// to it, so that all of them together, on however many threads, hold
    /// at most account->budget() rows; maxRows is then not used. See
    /// RowAccount.
    RowAccount* account = nullptr;
};

/// Thrown by runSearch when more rows fit than its budget allows; what()
/// says so in plain words: "more than N compositions fit; narrow the
/// elements, their maxima or the tolerance".
class RowBudgetExceeded : public std::runtime_error {
  public:
    explicit RowBudgetExceeded(std::size_t budget);
    std::size_t budget() const { return budget_; }

  private:
    std::size_t budget_;
};

/// One row budget for many searches at once, such as the searches of a
/// batch on several threads: the rows they hold together stay within
/// budget() (up to one batch of a few thousand rows per thread).
///
/// A search's rows never depend on the others. A search whose own rows
/// pass the budget stops with RowBudgetExceeded(budget()), exactly as it
/// would alone with maxRows = budget(). A search that only finds the
/// account full of other searches' rows does not fail: the oldest search
/// (the first to start) waits for room, and a younger one steps back,
/// gives up the rows it found, waits until it is the oldest and starts
/// again, so that the oldest always gets the whole budget, every search
/// ends, and searches that cannot share the budget run one after another
/// in the order they started. Should the oldest wait a second without any rows being
/// given back (their holders waiting in turn for it), it takes the room
/// anyway: the budget is then passed for a while rather than waited for
/// forever.
///
/// Rows are charged as they are found and given back when the search
/// fails, or when the last ResultTable holding them (ResultTable::charge,
/// copies included) goes; rows streamed to a sink once the sink returns.
/// Safe to use from many threads; it must outlive the searches and tables.
class RowAccount {
  public:
    explicit RowAccount(std::size_t budget);
    ~RowAccount();
    RowAccount(const RowAccount&) = delete;
    RowAccount& operator=(const RowAccount&) = delete;

    std::size_t budget() const { return budget_; }
    /// Rows charged now.
    std::size_t held() const;
    /// The most rows charged at once so far.
    std::size_t mostHeld() const;

    // The search's side (core/search only).

    /// A place for a new search: tickets rise, the lowest in is the oldest.
    std::uint64_t enter();
    void leave(std::uint64_t ticket);
    /// Charges `rows` for the search holding `ticket` and returns true, or
    /// returns false when that search is to step back (see above). The
    /// oldest search waits here for room.
    bool charge(std::uint64_t ticket, std::size_t rows);
    void release(std::size_t rows);
    /// After a step back: waits until the search may start again, that is
    /// until it is the oldest.
    void waitTurn(std::uint64_t ticket);
    /// How many times rows were given back so far.
    std::uint64_t releases() const;

  private:
    struct State;
    std::size_t budget_;
    std::unique_ptr<State> state_;
};

/// The row budget of a search over `elementCount` elements when none is
/// given: as many rows as a quarter of the memory this process may use
/// (the least of the machine's physical memory, the address-space limit
/// and the memory limit of the process's control group) holds
/// three times over (the search's buffers, the joined table and a caller's
/// copy of it, such as the Results table's cells). At least 1.
std::size_t defaultRowBudget(int elementCount);

/// The widest tolerance searched, ppm: a window as wide as the mass itself.
inline constexpr double MAX_TOLERANCE_PPM = 1000000.0;

/// Half-width of the search window, u of m/z: M x p / 10^6, or toleranceU
/// where that is wider.
double windowHalfWidthU(const SearchSettings& settings);

/// Whether the window of `settings` is wider than the plain search's closed
/// form covers: a half-width (windowHalfWidthU) above half the mass of the
/// lightest element of `rows` (over |z| for an ion). Such a search may then
/// miss rows unless settings.complete is set. False for no rows.
bool searchMayMissRows(const std::vector<ElementRow>& rows, const SearchSettings& settings);

/// The automatic maximum of an element whose Max is negative: the top of
/// the tolerance window (times |z| for an ion) over the element's mass,
/// rounded to the nearest whole number, halves away from zero. The window
/// is the ppm one, or M +- toleranceU where that is wider.
int automaticMaximum(double massMz, double tolerancePpm, int charge, double exactMassU,
                     double toleranceU = 0.0);

/// Why a search cannot run ("" when it can): no rows, an exact mass of
/// zero or below (or not a number) or above MAX_MASS_U, a tolerance above
/// MAX_TOLERANCE_PPM, a measured m/z or an absolute window above MAX_MASS_U
/// (or not a number), a charge beyond MAX_ION_CHARGE either way.
std::string validateSearch(const std::vector<ElementRow>& rows, const SearchSettings& settings);

/// Builds and sorts the In and Out arrays. Requires validateSearch() == "".
PreparedSearch prepareSearch(const std::vector<ElementRow>& rows, const SearchSettings& settings);

/// Runs the whole search. Requires validateSearch() == "". Output is the
/// same for any thread count. Throws RowBudgetExceeded when more rows fit
/// than options.maxRows allow, and std::bad_alloc when memory runs out; an
/// exception in a helper thread reaches the caller the same way.
ResultTable runSearch(const std::vector<ElementRow>& rows, const SearchSettings& settings,
                      const SearchOptions& options = {});

/// Runs the search and hands its rows to `sink` in parts, in the Results
/// table's order: the parts joined are runSearch's table, row for row. A
/// search within options.maxRows comes in one part, found on every thread
/// allowed. A larger one is walked again from its last count to its first,
/// in parts of at most maxRows rows each (each part's rows found in
/// enumeration order and turned around), so that only one part is held at
/// a time; a part that cannot be split below the budget (one lookup of the
/// innermost levels) throws RowBudgetExceeded after the parts before it
/// went to the sink.
void streamSearch(const std::vector<ElementRow>& rows, const SearchSettings& settings,
                  const SearchOptions& options,
                  const std::function<void(const ResultTable&)>& sink);

/// Receives the rows of a search streamed as found (streamSearchAsFound).
/// The search is split into tasks, numbered from 0 in the Results table's
/// order: the rows of tasks 0, 1, 2 ... joined in that order are runSearch's
/// table, row for row. Tasks are walked on several threads at once, and a
/// task's calls all come on the thread that walks it, in the order begin,
/// rows (none, once, or several times), end; a task begins only after every
/// task before it has begun. The sink puts the tasks in order itself and
/// must be safe to call from several threads at once.
class StreamSink {
  public:
    virtual ~StreamSink() = default;
    /// Task `task` is about to be walked. The sink may wait here (until
    /// earlier tasks are written, say) to bound what is held.
    virtual void begin(std::size_t task) = 0;
    /// Rows of task `task`, in the Results table's order, never empty. A
    /// task whose rows pass its share of the row budget comes in several
    /// parts, in order.
    virtual void rows(std::size_t task, const ResultTable& part) = 0;
    /// Task `task` has ended: all its rows were given (`complete`), or the
    /// search stops within it (cancelled, or an exception follows from the
    /// stream call, after the parts of the task before the stop).
    virtual void end(std::size_t task, bool complete) = 0;
};

/// What streamSearchAsFound did, for tests and benchmarks: the tasks the
/// search was split into, the threads it walked them on, and the most tasks
/// and rows held at once (walked and not yet handed to the sink).
struct StreamReport {
    std::size_t tasks = 0;
    std::size_t threads = 0;
    std::size_t mostTasksHeld = 0;
    std::size_t mostRowsHeld = 0;
};

/// Runs the search on every thread allowed and hands its rows to `sink`
/// task by task as each is walked (see StreamSink), so that only the rows
/// of the tasks being walked are held: one task per thread. The tasks are
/// the branches of the first levels, in the reverse of enumeration order;
/// how many there are depends on the threads and the inner table. A search
/// that ends within a few milliseconds is walked on the calling thread
/// alone. A task whose rows pass its share of options.maxRows is walked
/// again in smaller parts, as streamSearch cuts a search larger than its
/// budget, and a part that cannot be cut below the budget ends its task
/// incomplete and throws RowBudgetExceeded: every task before it has then
/// ended complete. Once options.cancel is set no further rows are handed
/// over and no task begins. An exception from the sink ends its task
/// incomplete and reaches the caller.
StreamReport streamSearchAsFound(const std::vector<ElementRow>& rows,
                                 const SearchSettings& settings, const SearchOptions& options,
                                 StreamSink& sink);

/// Searches of many masses over the same element rows (a batch, such as a
/// peak list): the rows sorted by mass and the inner table of their
/// innermost count combinations are prepared once, for the batch's largest
/// search, and shared by all its searches. Each search gives exactly the
/// rows of runSearch (or streamSearch) with the batch's rows and its own
/// settings; a search that the shared table cannot serve (a larger
/// automatic maximum or window than the largest's, other minima) builds its
/// own table first, as runSearch does. A batch is immutable: its searches
/// may run on several threads at once, and copies share what is prepared.
class SearchBatch {
  public:
    /// Prepares the searches of `rows` whose largest (highest window top)
    /// has `largest` as settings; `searches` of them are expected, which
    /// sizes the shared table (each search then walks fewer outer counts),
    /// at most options.innerTableLimit combinations. Requires
    /// validateSearch(rows, largest) == "".
    SearchBatch(const std::vector<ElementRow>& rows, const SearchSettings& largest,
                std::size_t searches, const SearchOptions& options = {});

    const std::vector<ElementRow>& rows() const;

    /// runSearch(rows(), settings, options). Requires validateSearch() == "".
    /// options.innerTableLimit counts only where the search builds its own
    /// table.
    ResultTable search(const SearchSettings& settings, const SearchOptions& options = {}) const;

    /// streamSearch(rows(), settings, options, sink): the same parts. A
    /// search larger than its budget is cut into parts as streamSearch cuts
    /// it, on a table of its own.
    void stream(const SearchSettings& settings, const SearchOptions& options,
                const std::function<void(const ResultTable&)>& sink) const;

    /// streamSearchAsFound(rows(), settings, options, sink): the same rows,
    /// walked on the shared table where it serves the search (the parts
    /// may then fall elsewhere than streamSearchAsFound's).
    StreamReport streamAsFound(const SearchSettings& settings, const SearchOptions& options,
                               StreamSink& sink) const;

    struct Shared; ///< what is prepared (private to the search)

  private:
    std::shared_ptr<const Shared> shared_;
};

} // namespace molvex

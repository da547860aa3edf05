#include "cli/execute.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <unistd.h>

#include "cli/msms_run.h"
#include "cli/ordered_output.h"
#include "cli/progress.h"
#include "cli/row_writer.h"
#include "core/chemistry/adduct.h"
#include "core/threads/worker_pool.h"

namespace molvex::cli {
namespace {

/// Pieces of output under way at once per thread: enough that no thread
/// waits for the writer while the output keeps up, few enough that the text
/// held stays small.
constexpr std::size_t PIECES_A_THREAD = 4;
/// Rows of one piece when one search's rows are formatted on many threads.
constexpr std::size_t FEWEST_ROWS_A_PIECE = 1024;
constexpr std::size_t MOST_ROWS_A_PIECE = 16384;

/// Text of one piece written as it grows past this, once it is due: a task
/// walked again in parts (larger than its share of the row budget) could
/// otherwise hold its whole text.
constexpr std::size_t WRITE_AS_IT_GROWS_BYTES = std::size_t{8} << 20;

/// All the rows of the search of `query`.
ResultTable searchAll(const Plan& plan, const Query& query, const SearchOptions& options) {
    const SearchSettings settings = plan.settingsOf(query);
    const SearchBatch& batch = plan.batches[query.batch];
    return query.adduct != nullptr ? runAdductSearch(batch, settings, *query.adduct, options)
                                   : batch.search(settings, options);
}

/// Whether the rows `selection` writes of `query` are its `limit` closest
/// in |error|, which can be kept while the search streams.
bool keepsBestByError(const Query& query, const RowSelection& selection) {
    return query.adduct == nullptr && selection.sortByError && selection.limit &&
           !selection.score && !selection.sortByScore;
}

/// The rows --sort error --limit N writes of the search of `query`: its N
/// rows closest in |error| that pass the filters, ties in the Results
/// table's order, kept while the search hands its rows over task by task
/// (streamAsFound), so that what is held is about N rows and the tasks
/// being walked, not the whole search. The same rows in the same order as
/// sorting them all (selectRows).
class BestByError final : public StreamSink {
  public:
    BestByError(const RowSelection& selection, int elementCount) : limit_(*selection.limit) {
        filters_.minDbe = selection.minDbe;
        filters_.rules = selection.rules;
        filters_.rulesCharge = selection.rulesCharge;
        kept_.elementCount = elementCount;
    }

    void begin(std::size_t) override {}
    void end(std::size_t, bool) override {}

    void rows(std::size_t task, const ResultTable& part) override {
        const std::vector<std::size_t> passing = selectRows(part, filters_).rows;
        const auto width = static_cast<std::size_t>(part.elementCount);
        std::lock_guard lock(mutex_);
        std::uint64_t& seen = seenInTask_[task];
        for (std::size_t row : passing) {
            kept_.numbers.insert(kept_.numbers.end(), part.numbers.begin() + 4 * row,
                                 part.numbers.begin() + 4 * (row + 1));
            kept_.counts.insert(kept_.counts.end(), part.counts.begin() + row * width,
                                part.counts.begin() + (row + 1) * width);
            order_.push_back({task, seen + row});
        }
        seen += part.rowCount();
        if (order_.size() > 2 * limit_ + 4096)
            trim();
    }

    /// The kept rows, best first.
    ResultTable take() {
        trim();
        return std::move(kept_);
    }

  private:
    /// Keeps the `limit_` best of the kept rows, sorted.
    void trim() {
        std::vector<std::size_t> index(order_.size());
        for (std::size_t i = 0; i < index.size(); ++i)
            index[i] = i;
        auto better = [&](std::size_t a, std::size_t b) {
            const double ea = std::fabs(kept_.errorPpm(a)), eb = std::fabs(kept_.errorPpm(b));
            return ea < eb || (!(eb < ea) && order_[a] < order_[b]);
        };
        if (index.size() > limit_) {
            std::nth_element(index.begin(), index.begin() + static_cast<std::ptrdiff_t>(limit_),
                             index.end(), better);
            index.resize(limit_);
        }
        std::sort(index.begin(), index.end(), better);
        ResultTable best;
        best.elementCount = kept_.elementCount;
        const auto width = static_cast<std::size_t>(kept_.elementCount);
        std::vector<std::pair<std::size_t, std::uint64_t>> bestOrder;
        for (std::size_t i : index) {
            best.numbers.insert(best.numbers.end(), kept_.numbers.begin() + 4 * i,
                                kept_.numbers.begin() + 4 * (i + 1));
            best.counts.insert(best.counts.end(), kept_.counts.begin() + i * width,
                               kept_.counts.begin() + (i + 1) * width);
            bestOrder.push_back(order_[i]);
        }
        kept_ = std::move(best);
        order_ = std::move(bestOrder);
    }

    std::size_t limit_;
    RowSelection filters_; // those of --min-dbe and --rules, no order
    std::mutex mutex_;
    ResultTable kept_;
    std::vector<std::pair<std::size_t, std::uint64_t>>
        order_; ///< (task, row in task) of each kept row
    std::map<std::size_t, std::uint64_t> seenInTask_;
};

ResultTable bestByError(const Plan& plan, const Query& query, const RowSelection& selection,
                        const SearchOptions& options) {
    BestByError sink(selection, static_cast<int>(plan.rows.size()));
    plan.batches[query.batch].streamAsFound(plan.settingsOf(query), options, sink);
    return sink.take();
}

/// The rows of the search of `query` that `selection` picks from, and the
/// selection that then picks them: the N best by |error| kept as found
/// (bestByError, written in order as they are), or every row.
ResultTable searchFor(const Plan& plan, const Query& query, const RowSelection& selection,
                      const SearchOptions& options, RowSelection& toWrite) {
    if (keepsBestByError(query, selection)) {
        toWrite = RowSelection();
        return bestByError(plan, query, selection, options);
    }
    toWrite = selection;
    return searchAll(plan, query, options);
}

/// Why a search stopped, from the exception it threw: the row budget or
/// the memory.
template <class Search> std::string stopReason(Search&& search) {
    try {
        search();
    } catch (const RowBudgetExceeded& stop) {
        return stop.what();
    } catch (const std::bad_alloc&) {
        return OUT_OF_MEMORY;
    }
    return "";
}

/// Writes the rows of one search that `selection` picks as pieces of a few
/// thousand rows, formatted on up to `threads` threads and written in order
/// after the pieces before `nextPiece`; returns how many.
std::size_t writeRowsInPieces(const ResultTable& table, const RowSelection& selection,
                              const RowWriter& writer, unsigned threads, OrderedOutput& output,
                              std::size_t& nextPiece) {
    SelectedRows selected;
    if (!selection.everyRowInOrder())
        selected = selectRows(table, selection);
    const std::size_t rowCount =
        selection.everyRowInOrder() ? table.rowCount() : selected.rows.size();
    const std::size_t perPiece = std::clamp<std::size_t>(rowCount / (PIECES_A_THREAD * threads),
                                                         FEWEST_ROWS_A_PIECE, MOST_ROWS_A_PIECE);
    const std::size_t pieces = (rowCount + perPiece - 1) / perPiece;
    const std::size_t firstPiece = nextPiece;
    nextPiece += pieces;
    runTasks(pieces, threads, [&](std::size_t p) {
        OutputPiece piece(output, firstPiece + p);
        if (output.dropped(firstPiece + p))
            return;
        const std::size_t first = p * perPiece;
        const std::size_t count = std::min(rowCount, first + perPiece) - first;
        RowWriter pieceWriter = writer; // its scratch text is this thread's own
        if (selection.everyRowInOrder()) {
            pieceWriter.appendRange(table, first, first + count, piece.text());
        } else {
            const std::span<const double> scores =
                selected.scores.empty() ? std::span<const double>()
                                        : std::span(selected.scores).subspan(first, count);
            pieceWriter.appendRows(table, std::span(selected.rows).subspan(first, count), scores,
                                   piece.text());
        }
    });
    return rowCount;
}

/// The rows of one search streamed as found (every row, in the Results
/// table's order), written in order after the pieces before `firstPiece`:
/// each task of the search is one piece, formatted by the thread that
/// walked it. Once the output fails the search is cancelled.
class StreamedRows final : public StreamSink {
  public:
    StreamedRows(OrderedOutput& output, std::size_t firstPiece, const RowWriter& writer,
                 std::atomic<bool>& cancel, ProgressLine& progress)
        : output_(output), firstPiece_(firstPiece), writer_(writer), cancel_(cancel),
          progress_(progress) {}

    void begin(std::size_t task) override { output_.start(firstPiece_ + task); }

    void rows(std::size_t task, const ResultTable& part) override {
        const std::size_t piece = firstPiece_ + task;
        if (output_.dropped(piece)) {
            cancel_ = true;
            return;
        }
        RowWriter writer = writer_; // its scratch text is this thread's own
        TextBuffer& text = output_.text(piece);
        writer.appendRange(part, 0, part.rowCount(), text);
        progress_.addRows(part.rowCount());
        if (text.size() >= WRITE_AS_IT_GROWS_BYTES)
            output_.writeWhenDue(piece);
    }

    void end(std::size_t task, bool complete) override {
        // A task that stops part-way keeps the rows it gave before the stop.
        if (!complete)
            output_.dropFrom(firstPiece_ + task + 1);
        output_.finish(firstPiece_ + task);
    }

  private:
    OrderedOutput& output_;
    std::size_t firstPiece_;
    const RowWriter& writer_;
    std::atomic<bool>& cancel_;
    ProgressLine& progress_;
};

/// The output of a run: its ordered pieces and the progress line.
struct Run {
    explicit Run(const Plan& planToRun)
        : plan(planToRun), output(STDOUT_FILENO, PIECES_A_THREAD * planToRun.threads),
          progress(planToRun.inputCount, planToRun.progress, ProgressLine::masses) {}

    /// Progress counts query masses; the searches of one mass share its step.
    void report(std::size_t query, double fraction) {
        const std::size_t perInput = plan.queriesPerInput;
        progress.update(plan.queries[query].input,
                        (static_cast<double>(query % perInput) + fraction) /
                            static_cast<double>(perInput));
    }

    void writeHeader() {
        std::string header;
        appendHeader(plan.layout, header);
        OutputPiece piece(output, nextPiece++);
        piece.text().append(header);
    }

    const Plan& plan;
    OrderedOutput output;
    std::size_t nextPiece = 0;
    ProgressLine progress;
};

/// One search at a time, each on every thread allowed; its rows formatted
/// in pieces on every thread too.
class OneAtATime {
  public:
    explicit OneAtATime(Run& run) : run_(run), plan_(run.plan) {
        options_.threads = plan_.threads;
        options_.maxRows = plan_.maxRows;
    }

    void runAll() {
        for (std::size_t i = 0; i < plan_.queries.size() && !run_.output.failed(); ++i) {
            options_.progress = [this, i](double fraction) { run_.report(i, fraction); };
            const std::string why = stopReason([&] { runQuery(plan_.queries[i]); });
            if (!why.empty())
                throw SearchStopped{{why, "", 0, ""}}; // the rows before it are written
            run_.report(i, 1.0);
        }
    }

  private:
    void runQuery(const Query& query) {
        const RowWriter writer(plan_.layout, plan_.rowContext(query));
        // With measured peaks, scored on the threads of the run.
        const RowSelection selection = plan_.selectionFor(query, plan_.threads);
        if (plan_.streams(query, selection)) {
            // Every row in the Results table's order: the rows are written
            // part by part as they become ready, so a search larger than
            // the budget streams in bounded memory.
            std::atomic<bool> outputFailed{false};
            SearchOptions streamOptions = options_;
            streamOptions.cancel = &outputFailed;
            StreamedRows sink(run_.output, run_.nextPiece, writer, outputFailed, run_.progress);
            run_.nextPiece += plan_.batches[query.batch]
                                  .streamAsFound(plan_.settingsOf(query), streamOptions, sink)
                                  .tasks;
        } else {
            // Sorting, limits and adducts need all the rows of the search
            // (but for the N closest in |error|, kept as found).
            RowSelection toWrite;
            const ResultTable table = searchFor(plan_, query, selection, options_, toWrite);
            run_.progress.addRows(writeRowsInPieces(table, toWrite, writer, plan_.threads,
                                                    run_.output, run_.nextPiece));
        }
    }

    Run& run_;
    const Plan& plan_;
    SearchOptions options_;
};

/// A batch: one search per thread, several masses (and adducts) at once,
/// each search's rows formatted by the thread that ran it and written in
/// input order. A search of every row in order that finds more rows than it
/// may hold is walked again in parts on its thread and written as it grows,
/// as on one thread; one that still cannot be held (or that needs all its
/// rows at once) stops the run after the rows before it.
class OnePerThread {
  public:
    explicit OnePerThread(Run& run)
        : run_(run), plan_(run.plan), firstPiece_(run.nextPiece),
          // One row budget for all the threads' searches together.
          account_(plan_.maxRows != 0 ? plan_.maxRows
                                      : defaultRowBudget(static_cast<int>(plan_.rows.size()))),
          stoppedQuery_(plan_.queries.size()) {}

    void runAll() {
        runTasks(
            plan_.queries.size(), plan_.threads, [&](std::size_t j) { runQuery(j); },
            [&](std::size_t done) { run_.report(done - 1, 1.0); });
        if (stoppedQuery_ < plan_.queries.size() && !run_.output.failed())
            throw SearchStopped{{stopMessage_, "", 0, ""}};
    }

  private:
    void runQuery(std::size_t j) {
        OutputPiece piece(run_.output, firstPiece_ + j);
        if (run_.output.dropped(firstPiece_ + j))
            return;
        const Query& query = plan_.queries[j];
        SearchOptions options{1, nullptr, {}};
        options.maxRows = plan_.maxRows;
        options.account = &account_;
        RowWriter writer(plan_.layout, plan_.rowContext(query));
        // One query a thread: its scores on that thread.
        const RowSelection selection = plan_.selectionFor(query, 1);
        ResultTable table;
        RowSelection toWrite;
        std::string why =
            stopReason([&] { table = searchFor(plan_, query, selection, options, toWrite); });
        if (why.empty()) {
            run_.progress.addRows(writeTable(table, toWrite, writer, piece));
            return;
        }
        if (!plan_.streams(query, selection)) {
            piece.dropFromHere();
            stopAt(j, why);
            return;
        }
        // Its rows so far stay in the piece: the output stops after them.
        why = stopReason([&] { streamInParts(j, options, writer, piece); });
        if (!why.empty()) {
            run_.output.dropFrom(firstPiece_ + j + 1);
            stopAt(j, why);
        }
    }

    /// Returns how many rows it wrote.
    static std::size_t writeTable(const ResultTable& table, const RowSelection& selection,
                                  RowWriter& writer, OutputPiece& piece) {
        if (selection.everyRowInOrder()) {
            writer.appendRange(table, 0, table.rowCount(), piece.text());
            return table.rowCount();
        }
        const SelectedRows selected = selectRows(table, selection);
        writer.appendRows(table, selected.rows, selected.scores, piece.text());
        return selected.rows.size();
    }

    /// The search of query `j` walked again in parts within its budget.
    void streamInParts(std::size_t j, const SearchOptions& options, RowWriter& writer,
                       OutputPiece& piece) {
        const Query& query = plan_.queries[j];
        plan_.batches[query.batch].stream(
            plan_.settingsOf(query), options, [&](const ResultTable& part) {
                writer.appendRange(part, 0, part.rowCount(), piece.text());
                run_.progress.addRows(part.rowCount());
                if (piece.text().size() >= WRITE_AS_IT_GROWS_BYTES)
                    run_.output.writeWhenDue(firstPiece_ + j);
            });
    }

    /// The run stops after the rows of the queries before the first that stopped.
    void stopAt(std::size_t query, const std::string& why) {
        std::lock_guard lock(stopMutex_);
        if (query < stoppedQuery_) {
            stoppedQuery_ = query;
            stopMessage_ = why;
        }
    }

    Run& run_;
    const Plan& plan_;
    std::size_t firstPiece_;
    RowAccount account_;
    std::mutex stopMutex_;
    std::size_t stoppedQuery_;
    std::string stopMessage_;
};

} // namespace

int finishOutput(int writeError) {
    errno = 0;
    if (std::fflush(stdout) != 0 || writeError != 0 || std::ferror(stdout)) {
        const int reason = writeError != 0 ? writeError : errno != 0 ? errno : EIO;
        // A reader that stopped reading (head) is no fault to report.
        if (reason == EPIPE)
            return EXIT_RUN_FAILED;
        std::fprintf(stderr, "%s: cannot write the output: %s\n", PROGRAM, std::strerror(reason));
        return EXIT_RUN_FAILED;
    }
    return 0;
}

int execute(const Plan& plan) {
    if (plan.spectra != nullptr)
        return executeSpectra(plan);
    Run run(plan);
    if (plan.header) {
        // At once, so that a long run shows at least its columns.
        run.writeHeader();
        run.output.flush();
    }
    if (plan.searchPerThread)
        OnePerThread(run).runAll();
    else
        OneAtATime(run).runAll();
    run.output.flush();
    if (!run.output.failed())
        run.progress.finish();
    return finishOutput(run.output.failed() ? run.output.error() : 0);
}

} // namespace molvex::cli

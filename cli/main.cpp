// molvex-search: the Go button's search, once per query mass, as CSV.
//
// Every input is read and checked before the first row is written, so a bad
// input gives exit status 2, one line on standard error and no output.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/options.h"
#include "cli/ordered_output.h"
#include "cli/output.h"
#include "cli/row_writer.h"
#include "core/chemistry/adduct.h"
#include "core/chemistry/catalogue.h"
#include "core/chemistry/chemical_rules.h"
#include "core/chemistry/column_element.h"
#include "core/chemistry/element_range.h"
#include "core/chemistry/ion_composition.h"
#include "core/ranking/pattern_score.h"
#include "core/search/search.h"
#include "core/threads/worker_pool.h"
#include "files/element_table_file.h"
#include "files/file_io.h"
#include "files/numeric_text.h"
#include "molvex_version.h"

namespace molvex::cli {
namespace {

constexpr int EXIT_BAD_INPUT = 2;
constexpr int EXIT_RUN_FAILED = 1; ///< out of memory, or the output could not be written
constexpr const char* PROGRAM = "molvex-search";

/// Thrown for bad input; main() turns it into the one-line message.
struct BadInput {
    std::string message;
};

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

void addRow(std::vector<ElementRow>& rows, const ElementRow& row) {
    for (const ElementRow& present : rows)
        if (present.name == row.name)
            return;
    rows.push_back(row);
}

/// The element rows in option order, a name already present skipped, and
/// the defaults that the last PFAS preset sets.
std::vector<ElementRow> loadElements(const Options& options, SearchSettings& defaults) {
    std::vector<ElementRow> rows;
    for (const ElementSource& source : options.elements) {
        if (source.kind == ElementSource::Kind::preset) {
            const Preset* preset = findPreset(source.value.c_str());
            if (preset->setsSearchSettings) {
                defaults.tolerancePpm = preset->settings.tolerancePpm;
                defaults.maxDbe = preset->settings.maxDbe;
                defaults.charge = preset->settings.charge;
            }
            for (const PresetEntry& entry : preset->entries)
                addRow(rows, {entry.name, entry.valence, entry.exactMassU, entry.min, entry.max});
            continue;
        }
        if (source.kind == ElementSource::Kind::range) {
            std::vector<ElementRow> parsed;
            parseElementRange(source.value, parsed); // checked when the options were read
            for (const ElementRow& row : parsed)
                addRow(rows, row);
            continue;
        }
        ElementTableReadResult file;
        std::string error;
        if (!readElementTableFile(source.value, file, error))
            throw BadInput{error};
        if (!file.malformed.empty())
            throw BadInput{quoted(source.value) + " " + describe(file.malformed.front())};
        for (const ElementRow& row : file.rows)
            addRow(rows, row);
    }
    return rows;
}

bool readStandardInput(std::string& text, std::string& error) {
    text.clear();
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
        text.append(buffer, got);
    if (std::ferror(stdin)) {
        error = std::string("cannot read standard input: ") + std::strerror(errno);
        return false;
    }
    return true;
}

double checkedMass(const std::string& text, const std::string& where) {
    const std::optional<double> mass = parseWholeDouble(text);
    if (!mass)
        throw BadInput{where + "mass " + quoted(text) + " is not a number"};
    if (!(*mass > 0))
        throw BadInput{where + "mass " + text + " must be above zero"};
    return *mass;
}

std::vector<double> loadMasses(const Options& options) {
    std::vector<double> masses;
    for (const MassSource& source : options.masses) {
        if (source.kind == MassSource::Kind::value) {
            masses.push_back(checkedMass(source.text, ""));
            continue;
        }
        const bool standardInput = source.text == "-";
        const std::string shownName = standardInput ? "standard input" : quoted(source.text);
        std::string text, error;
        if (!(standardInput ? readStandardInput(text, error)
                            : readWholeFile(source.text, text, error)))
            throw BadInput{error};
        // A byte-order mark is no part of the first mass.
        std::size_t start = withoutByteOrderMark(text).size() != text.size() ? 3 : 0;
        for (int lineNumber = 1; start < text.size(); ++lineNumber) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            start = end + 1;
            const std::size_t first = line.find_first_not_of(" \t\r\v\f");
            if (first == std::string::npos || line[first] == '#')
                continue;
            const std::size_t last = line.find_last_not_of(" \t\r\v\f");
            line = line.substr(first, last - first + 1);
            masses.push_back(
                checkedMass(line, shownName + " line " + std::to_string(lineNumber) + ": "));
        }
    }
    if (masses.empty())
        throw BadInput{"no query masses given (MASS arguments or --masses FILE)"};
    return masses;
}

/// A message of the core ("Line 3: the intensity ... is negative.") as one
/// of this program's: lower case first, no final full stop.
std::string plainMessage(std::string message) {
    if (!message.empty() && message.front() >= 'A' && message.front() <= 'Z')
        message.front() = static_cast<char>(message.front() - 'A' + 'a');
    if (!message.empty() && message.back() == '.')
        message.pop_back();
    return message;
}

/// The measured peaks of --pattern FILE.
std::vector<IsotopePeak> loadPeaks(const std::string& path) {
    std::string text, error;
    if (!readWholeFile(path, text, error))
        throw BadInput{error};
    std::vector<IsotopePeak> peaks;
    const std::string problem = parseMeasuredPeaks(text, peaks);
    if (!problem.empty())
        throw BadInput{quoted(path) + " " + plainMessage(problem)};
    return peaks;
}

/// The shortest text that reads back as `value`, without an exponent where
/// the number is of an ordinary size.
std::string shortest(double value) {
    char text[64];
    const double size = std::fabs(value);
    const std::to_chars_result end =
        size >= 1e-4 && size < 1e15
            ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
            : std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

/// One search of the run: a query mass, the ion it is read as (none: the
/// plain search at --charge), and the batch that runs it.
struct Query {
    double mass;
    const Adduct* adduct;
    const SearchBatch* batch;
};

/// "mass 3 of 40" on a terminal's standard error, only once a batch has run
/// for a while; erased again at the end.
class ProgressLine {
  public:
    explicit ProgressLine(std::size_t total)
        : total_(total), enabled_(::isatty(STDERR_FILENO) == 1), start_(Clock::now()),
          last_(start_) {}
    ~ProgressLine() {
        if (shown_)
            std::fprintf(stderr, "\r%*s\r", static_cast<int>(width_), "");
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(std::size_t index, double fraction) {
        if (!enabled_)
            return;
        const Clock::time_point now = Clock::now();
        if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200))
            return;
        last_ = now;
        const double done = (static_cast<double>(index) + fraction) / static_cast<double>(total_);
        char text[128];
        const int length = std::snprintf(text, sizeof text, "\r%s: mass %zu of %zu, %d%% done",
                                         PROGRAM, index + 1, total_, static_cast<int>(done * 100));
        if (length > 0 && static_cast<std::size_t>(length) > width_)
            width_ = static_cast<std::size_t>(length);
        std::fputs(text, stderr);
        std::fflush(stderr);
        shown_ = true;
    }

  private:
    using Clock = std::chrono::steady_clock;
    std::size_t total_;
    bool enabled_;
    bool shown_ = false;
    std::size_t width_ = 0;
    Clock::time_point start_;
    Clock::time_point last_;
};

/// Thrown when a search cannot be held in memory; main() writes the message
/// after the rows already written and exits with EXIT_BAD_INPUT.
struct SearchStopped {
    std::string message;
};

constexpr const char* OUT_OF_MEMORY =
    "out of memory; narrow the elements, their maxima or the tolerance (or give --max-rows)";

/// Flushes standard output: 0, or EXIT_RUN_FAILED with a one-line message
/// when anything written to it did not arrive (`writeError`: the errno of
/// an earlier write that failed, 0 for none).
int finishOutput(int writeError) {
    errno = 0;
    if (std::fflush(stdout) != 0 || writeError != 0 || std::ferror(stdout)) {
        const int reason = writeError != 0 ? writeError : errno != 0 ? errno : EIO;
        std::fprintf(stderr, "%s: cannot write the output: %s\n", PROGRAM, std::strerror(reason));
        return EXIT_RUN_FAILED;
    }
    return 0;
}

/// Pieces of output under way at once per thread: enough that no thread
/// waits for the writer while the output keeps up, few enough that the text
/// held stays small.
constexpr std::size_t PIECES_A_THREAD = 4;
/// Rows of one piece when one search's rows are formatted on many threads.
constexpr std::size_t FEWEST_ROWS_A_PIECE = 1024;
constexpr std::size_t MOST_ROWS_A_PIECE = 16384;

/// Writes the rows of one search that `selection` picks as pieces of a few
/// thousand rows, formatted on up to `threads` threads and written in order
/// after the pieces before `nextPiece`.
void writeRowsInPieces(const ResultTable& table, const RowSelection& selection,
                       const RowWriter& writer, unsigned threads, OrderedOutput& output,
                       std::size_t& nextPiece) {
    SelectedRows selected;
    if (!selection.everyRowInOrder())
        selected = selectRows(table, selection);
    const std::size_t rowCount =
        selection.everyRowInOrder() ? table.rowCount() : selected.rows.size();
    const std::size_t perPiece = std::clamp<std::size_t>(
        rowCount / (PIECES_A_THREAD * threads), FEWEST_ROWS_A_PIECE, MOST_ROWS_A_PIECE);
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
}

/// Text of one piece written as it grows past this, once it is due: a task
/// walked again in parts (larger than its share of the row budget) could
/// otherwise hold its whole text.
constexpr std::size_t WRITE_AS_IT_GROWS_BYTES = std::size_t{8} << 20;

/// The rows of one search streamed as found (every row, in the Results
/// table's order), written in order after the pieces before `firstPiece`:
/// each task of the search is one piece, formatted by the thread that
/// walked it. Once the output fails the search is cancelled.
class StreamedRows final : public StreamSink {
  public:
    StreamedRows(OrderedOutput& output, std::size_t firstPiece, const RowWriter& writer,
                 std::atomic<bool>& cancel)
        : output_(output), firstPiece_(firstPiece), writer_(writer), cancel_(cancel) {}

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
};

int run(const std::vector<std::string>& arguments) {
    Options options;
    const std::string problem = parseOptions(arguments, options);
    if (!problem.empty())
        throw BadInput{problem};
    if (options.help) {
        // A text longer than the stream's buffer fails while it is written:
        // its reason is that write's.
        errno = 0;
        const bool failed = std::fputs(usageText(), stdout) == EOF;
        return finishOutput(failed ? (errno != 0 ? errno : EIO) : 0);
    }
    if (options.version) {
        std::printf("%s %s\n", PROGRAM, VERSION);
        return finishOutput(0);
    }

    SearchSettings settings; // the main window's defaults, or a PFAS preset's
    settings.tolerancePpm = 10.0;
    settings.charge = 0;
    settings.maxDbe = 100.0;
    const std::vector<ElementRow> rows = loadElements(options, settings);
    if (rows.empty())
        throw BadInput{"no element rows (give --elements FILE or --preset NAME)"};
    if (options.tolerancePpm)
        settings.tolerancePpm = *options.tolerancePpm;
    if (options.charge)
        settings.charge = *options.charge;
    if (options.maxDbe)
        settings.maxDbe = *options.maxDbe;
    settings.allowRadicals = options.allowRadicals;
    settings.showAll = options.showAll;
    if (options.toleranceMda) {
        // Alone it replaces the ppm window (a preset's too); with --ppm the
        // wider of the two counts.
        settings.toleranceU = *options.toleranceMda / 1000.0;
        if (!options.tolerancePpm)
            settings.tolerancePpm = 0.0;
    }
    if (!options.adducts.empty())
        settings.charge = 0; // the adduct's ion carries the charge

    // The measured peaks of the one query ion: without MASS arguments the
    // query mass is the monoisotopic peak's m/z.
    std::vector<IsotopePeak> peaks;
    if (!options.patternFile.empty())
        peaks = loadPeaks(options.patternFile);
    const std::vector<double> masses = !peaks.empty() && options.masses.empty()
                                           ? std::vector<double>{peaks.front().mz}
                                           : loadMasses(options);
    if (!peaks.empty() && masses.size() > 1)
        throw BadInput{"--pattern holds the peaks of one ion: give one query mass at most (" +
                       std::to_string(masses.size()) + " given)"};
    for (double mass : masses) {
        settings.massMz = mass;
        const std::string why = validateSearch(rows, settings);
        if (!why.empty())
            throw BadInput{why};
        if (settings.toleranceU > mass)
            throw BadInput{"--mda: a window of " + shortest(*options.toleranceMda) +
                           " mDa is wider than the mass " + shortest(mass)};
    }

    // What the searches of all masses share, prepared once for the largest
    // mass: one batch for the plain search, or one per adduct (whose
    // neutral searches differ). A batch running one search per thread
    // sizes its table for the searches each thread runs.
    const unsigned threads = workerThreads(options.threads);
    const std::size_t perMass = std::max<std::size_t>(1, options.adducts.size());
    const bool searchPerThread = masses.size() * perMass > 1 && threads > 1;
    const std::size_t searchesEach = searchPerThread ? (masses.size() + threads - 1) / threads
                                                     : masses.size();
    SearchSettings largest = settings;
    largest.massMz = *std::max_element(masses.begin(), masses.end());
    std::vector<SearchBatch> batches;
    batches.reserve(perMass);
    if (options.adducts.empty())
        batches.emplace_back(rows, largest, searchesEach);
    for (const Adduct* adduct : options.adducts)
        batches.emplace_back(rows, adductNeutralSettings(largest, *adduct), searchesEach);

    // One search per mass, or per mass and adduct in option order.
    std::vector<Query> queries;
    for (double mass : masses) {
        if (options.adducts.empty())
            queries.push_back({mass, nullptr, &batches.front()});
        for (std::size_t a = 0; a < options.adducts.size(); ++a)
            queries.push_back({mass, options.adducts[a], &batches[a]});
    }
    auto search = [&](const Query& query, const SearchOptions& searchOptions) {
        SearchSettings one = settings;
        one.massMz = query.mass;
        return query.adduct != nullptr
                   ? runAdductSearch(*query.batch, one, *query.adduct, searchOptions)
                   : query.batch->search(one, searchOptions);
    };
    // With an adduct the formula is the neutral molecule's.
    auto contextOf = [&](const Query& query) {
        return RowContext{query.adduct != nullptr ? query.adduct->name : nullptr,
                          query.adduct != nullptr ? 0 : settings.charge};
    };

    const OutputLayout layout = makeOutputLayout(options, rows);
    RowSelection selection;
    selection.sortByError = options.sortByError;
    selection.minDbe = options.minDbe;
    selection.limit = options.limit;
    const std::vector<ColumnElement> columns = columnElements(rows);
    const ChemicalRules rules = prepareChemicalRules(columns);
    if (options.chemicalRules) {
        selection.rules = &rules;
        selection.rulesCharge = settings.charge;
    }
    // The measured peaks scored against each ion searched: the rows as
    // they are with the search's charge, or each adduct's ion of them.
    struct IonScorer {
        const Adduct* adduct;
        IonComposition ion;
        PatternScorer scorer;
    };
    std::vector<IonScorer> ionScorers;
    if (!peaks.empty()) {
        std::vector<const Adduct*> ions(options.adducts.begin(), options.adducts.end());
        if (ions.empty())
            ions.push_back(nullptr);
        for (const Adduct* adduct : ions) {
            IonScorer one{adduct, ionComposition(columns, adduct, settings.charge), {}};
            const std::string why = preparePatternScorer(
                one.ion.columns, peaks, one.ion.charge,
                {settings.tolerancePpm, options.toleranceMda.value_or(0.0)}, one.scorer);
            if (!why.empty())
                throw BadInput{plainMessage(why)};
            ionScorers.push_back(std::move(one));
        }
    }
    // The rows of one query to write: with measured peaks, scored against
    // that query's ion on `scoreThreads` threads.
    auto selectionFor = [&](const Query& query, unsigned scoreThreads) {
        RowSelection chosen = selection;
        const IonScorer* ion = nullptr;
        for (const IonScorer& candidate : ionScorers)
            if (candidate.adduct == query.adduct)
                ion = &candidate;
        if (ion == nullptr)
            return chosen;
        chosen.sortByScore = options.sortByScore;
        chosen.score = [ion, scoreThreads](const ResultTable& table,
                                           const std::vector<std::size_t>& rowsToScore,
                                           std::size_t keepBest) {
            const auto width = static_cast<std::size_t>(table.elementCount);
            ScoreBatchOptions batch;
            batch.threads = scoreThreads;
            batch.keepBest = keepBest;
            return scoreRows(
                ion->scorer, rowsToScore.size(),
                [&](std::size_t i, std::vector<std::int32_t>& scratch) {
                    const std::span<const std::int32_t> molecule(
                        table.counts.data() + rowsToScore[i] * width, width);
                    if (ion->adduct == nullptr)
                        return molecule;
                    ionCounts(ion->ion, molecule, scratch); // none: all 0, no pattern
                    return std::span<const std::int32_t>(scratch);
                },
                batch);
        };
        return chosen;
    };
    OrderedOutput output(STDOUT_FILENO, PIECES_A_THREAD * threads);
    std::size_t nextPiece = 0;
    if (options.header) {
        std::string header;
        appendHeader(layout, header);
        OutputPiece piece(output, nextPiece++);
        piece.text().append(header);
    }

    ProgressLine progress(masses.size());
    // Progress counts masses; the searches of one mass share its step.
    auto report = [&](std::size_t query, double fraction) {
        progress.update(query / perMass,
                        (static_cast<double>(query % perMass) + fraction) / static_cast<double>(perMass));
    };
    if (!searchPerThread) {
        // One search at a time, each on every thread allowed; its rows
        // formatted in pieces on every thread too.
        SearchOptions searchOptions;
        searchOptions.threads = threads;
        searchOptions.maxRows = options.maxRows;
        for (std::size_t i = 0; i < queries.size() && !output.failed(); ++i) {
            searchOptions.progress = [&report, i](double fraction) { report(i, fraction); };
            const RowWriter writer(layout, contextOf(queries[i]));
            const RowSelection querySelection = selectionFor(queries[i], options.threads);
            try {
                if (queries[i].adduct == nullptr && querySelection.everyRowInOrder()) {
                    // Every row in the Results table's order: the rows are
                    // written part by part as they become ready, so a search
                    // larger than the budget streams in bounded memory.
                    SearchSettings one = settings;
                    one.massMz = queries[i].mass;
                    std::atomic<bool> outputFailed{false};
                    SearchOptions streamOptions = searchOptions;
                    streamOptions.cancel = &outputFailed;
                    StreamedRows sink(output, nextPiece, writer, outputFailed);
                    nextPiece += queries[i].batch->streamAsFound(one, streamOptions, sink).tasks;
                } else {
                    // Sorting, limits and adducts need all the rows of the search.
                    const ResultTable table = search(queries[i], searchOptions);
                    writeRowsInPieces(table, querySelection, writer, threads, output, nextPiece);
                }
            } catch (const RowBudgetExceeded& stop) {
                throw SearchStopped{stop.what()}; // the rows before it are written
            } catch (const std::bad_alloc&) {
                throw SearchStopped{OUT_OF_MEMORY};
            }
            report(i, 1.0);
        }
    } else {
        // A batch: one search per thread, several masses (and adducts) at
        // once, each search's rows formatted by the thread that ran it and
        // written in input order. A search of every row in order that finds
        // more rows than it may hold is walked again in parts on its
        // thread and written as it grows, as on one thread; one that still
        // cannot be held (or that needs all its rows at once) stops the run
        // after the rows before it.
        const std::size_t firstPiece = nextPiece;
        std::mutex stopMutex;
        std::size_t stoppedQuery = queries.size();
        std::string stopMessage;
        runTasks(
            queries.size(), threads,
            [&](std::size_t j) {
                OutputPiece piece(output, firstPiece + j);
                if (output.dropped(firstPiece + j))
                    return;
                SearchOptions searchOptions{1, nullptr, {}};
                searchOptions.maxRows = options.maxRows;
                RowWriter writer(layout, contextOf(queries[j]));
                // One query a thread: its scores on that thread.
                const RowSelection querySelection = selectionFor(queries[j], 1);
                const bool streamable = queries[j].adduct == nullptr && querySelection.everyRowInOrder();
                auto stopAt = [&](std::size_t query, const std::string& why) {
                    std::lock_guard lock(stopMutex);
                    if (query < stoppedQuery) {
                        stoppedQuery = query;
                        stopMessage = why;
                    }
                };
                ResultTable table;
                std::string why;
                try {
                    table = search(queries[j], searchOptions);
                } catch (const RowBudgetExceeded& stop) {
                    why = stop.what();
                } catch (const std::bad_alloc&) {
                    why = OUT_OF_MEMORY;
                }
                if (!why.empty() && streamable) {
                    // Its rows so far stay in the piece: the output stops after them.
                    try {
                        SearchSettings one = settings;
                        one.massMz = queries[j].mass;
                        queries[j].batch->stream(one, searchOptions, [&](const ResultTable& part) {
                            writer.appendRange(part, 0, part.rowCount(), piece.text());
                            if (piece.text().size() >= WRITE_AS_IT_GROWS_BYTES)
                                output.writeWhenDue(firstPiece + j);
                        });
                        return;
                    } catch (const RowBudgetExceeded& stop) {
                        why = stop.what();
                    } catch (const std::bad_alloc&) {
                        why = OUT_OF_MEMORY;
                    }
                    output.dropFrom(firstPiece + j + 1);
                    stopAt(j, why);
                    return;
                }
                if (!why.empty()) {
                    piece.dropFromHere();
                    stopAt(j, why);
                    return;
                }
                if (querySelection.everyRowInOrder()) {
                    writer.appendRange(table, 0, table.rowCount(), piece.text());
                } else {
                    const SelectedRows selected = selectRows(table, querySelection);
                    writer.appendRows(table, selected.rows, selected.scores, piece.text());
                }
            },
            [&](std::size_t done) { report(done - 1, 1.0); });
        if (stoppedQuery < queries.size() && !output.failed())
            throw SearchStopped{stopMessage};
    }
    output.flush();
    return finishOutput(output.failed() ? output.error() : 0);
}

} // namespace
} // namespace molvex::cli

namespace molvex::cli {
namespace {

/// `message` on one line of standard error after the program's name: every
/// control character and NUL escaped (\x1b, \0), nothing cut, so that no
/// input quoted in it can move the cursor or hide the rest.
void reportLine(const std::string& message) {
    std::string line = std::string(PROGRAM) + ": ";
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            line += "\\0";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace
} // namespace molvex::cli

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    try {
        return molvex::cli::run(arguments);
    } catch (const molvex::cli::BadInput& bad) {
        molvex::cli::reportLine(bad.message);
        return molvex::cli::EXIT_BAD_INPUT;
    } catch (const molvex::cli::SearchStopped& stopped) {
        molvex::cli::reportLine(stopped.message);
        return molvex::cli::EXIT_BAD_INPUT;
    } catch (const std::bad_alloc&) {
        molvex::cli::reportLine(molvex::cli::OUT_OF_MEMORY);
        return molvex::cli::EXIT_BAD_INPUT;
    } catch (const std::exception& failure) {
        molvex::cli::reportLine(failure.what());
        return molvex::cli::EXIT_RUN_FAILED;
    }
}

#include "cli/msms_run.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/ordered_output.h"
#include "cli/progress.h"
#include "cli/row_writer.h"
#include "core/ranking/candidate_ranking.h"
#include "core/threads/worker_pool.h"
#include "files/numeric_text.h"

namespace molvex::cli {
namespace {

/// Pieces under way at once per thread: a spectrum's rows are a few lines,
/// and a slow spectrum (thousands of candidates) must not hold up the
/// threads behind it while its turn to be written comes.
constexpr std::size_t PIECES_A_THREAD = 64;

void appendJsonText(std::string& out, std::string_view text) {
    appendTextValue(OutputFormat::jsonl, out, text);
}

void appendJsonNumber(std::string& out, double value, int decimals) {
    char text[64];
    out.append(text, static_cast<std::size_t>(writeFixed(text, value, decimals) - text));
}

/// The --annotate line of one written row: the spectrum, the formula and,
/// per peak of the spectrum (by m/z), what explains it.
void appendAnnotation(const SpectrumPlan& plan, const SpectrumQuery& query,
                      const ResultTable& table, const RankingResult& ranking,
                      const RankedCandidate& candidate, const FormulaLayout& layout,
                      std::string& out) {
    const Spectrum& spectrum = plan.spectra[query.spectrum];
    const auto width = static_cast<std::size_t>(table.elementCount);
    const SpectrumAnnotation& annotation = ranking.annotation;
    std::vector<std::int32_t> ion;
    candidateIonCounts(ranking, table, candidate.row, ion);
    const std::vector<PeakAnswer> answers =
        explainPeaks(ranking, table, candidate.row, spectrum.peaks.size());

    out += "{\"Spectrum\":";
    appendJsonText(out, spectrum.name());
    out += ",\"Adduct\":";
    appendJsonText(out, query.adduct->name);
    out += ",\"Formula\":";
    appendJsonText(
        out, formulaText(layout, std::span(table.counts.data() + candidate.row * width, width)));
    out += ",\"Ion\":";
    appendJsonText(out, formulaText(annotation.layout, ion, annotation.charge));
    out += ",\"Peaks\":[";
    for (std::size_t i = 0; i < spectrum.peaks.size(); ++i) {
        const SpectrumPeak& peak = spectrum.peaks[i];
        out += i == 0 ? "{\"mz\":" : ",{\"mz\":";
        appendJsonNumber(out, peak.mz, 6);
        out += ",\"intensity\":";
        appendJsonNumber(out, peak.intensity, 4);
        const PeakAnswer& answer = answers[i];
        out += ",\"formula\":";
        if (answer.formula.empty())
            out += "null,\"error_ppm\":null}";
        else {
            appendJsonText(out, answer.formula);
            out += ",\"error_ppm\":";
            appendJsonNumber(out, answer.errorPpm, 3);
            out += '}';
        }
    }
    out += "]}\n";
}

/// The file --annotate names, written beside it first and moved over it
/// once complete, so that a failed run leaves an older file whole.
class AnnotationFile {
  public:
    explicit AnnotationFile(const std::string& path) : path_(path) {
        if (path.empty())
            return;
        temporary_ = path + ".unfinished-XXXXXX";
        fd_ = ::mkstemp(temporary_.data());
        if (fd_ < 0)
            throw SearchStopped{
                {std::string("cannot write: ") + std::strerror(errno), path, 0, ""}};
    }
    ~AnnotationFile() {
        if (fd_ >= 0) {
            ::close(fd_);
            ::unlink(temporary_.c_str());
        }
    }
    AnnotationFile(const AnnotationFile&) = delete;
    AnnotationFile& operator=(const AnnotationFile&) = delete;

    int fd() const { return fd_; }

    /// Moves the complete file into place; false (errno set) on failure.
    bool commit() {
        const bool written = ::fchmod(fd_, 0644) == 0 && ::fsync(fd_) == 0;
        const int closed = ::close(fd_);
        fd_ = -1;
        if (!written || closed != 0 || ::rename(temporary_.c_str(), path_.c_str()) != 0) {
            const int reason = errno;
            ::unlink(temporary_.c_str());
            errno = reason;
            return false;
        }
        return true;
    }

  private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
};

class SpectrumRun {
  public:
    SpectrumRun(const Plan& plan, OrderedOutput& output, OrderedOutput* annotations,
                std::size_t firstPiece, ProgressLine& progress)
        : plan_(plan), spectra_(*plan.spectra), output_(output), annotations_(annotations),
          firstPiece_(firstPiece), progress_(progress),
          // One row budget for the candidates of all the threads' searches.
          account_(plan.maxRows != 0 ? plan.maxRows
                                     : defaultRowBudget(static_cast<int>(plan.rows.size()))),
          stopped_(spectra_.queries.size()) {
        moleculeLayout_ = makeFormulaLayout(spectra_.names);
    }

    void runAll() {
        runTasks(
            spectra_.queries.size(), plan_.threads, [&](std::size_t j) { runQuery(j); },
            [&](std::size_t done) { progress_.update(spectra_.queries[done - 1].spectrum, 1.0); });
        if (stopped_ < spectra_.queries.size() && !output_.failed())
            throw SearchStopped{{stopMessage_, "", 0, ""}};
    }

  private:
    void runQuery(std::size_t j) {
        OutputPiece piece(output_, firstPiece_ + j);
        std::optional<OutputPiece> annotationPiece;
        if (annotations_ != nullptr)
            annotationPiece.emplace(*annotations_, j);
        if (output_.dropped(firstPiece_ + j))
            return;
        const SpectrumQuery& query = spectra_.queries[j];
        const Spectrum& spectrum = spectra_.spectra[query.spectrum];
        // Queries run side by side, each on one thread; a lone query takes
        // every thread for its search and ranking.
        const unsigned threads = spectra_.queries.size() == 1 ? plan_.threads : 1;
        SearchOptions options{threads, nullptr, {}};
        options.maxRows = plan_.maxRows;
        options.account = &account_;
        SearchSettings settings = plan_.settings;
        settings.massMz = spectrum.precursorMz;
        ResultTable table;
        try {
            table =
                runAdductSearch(spectra_.batches[query.batch], settings, *query.adduct, options);
        } catch (const RowBudgetExceeded& stop) {
            return stopAt(j, stop.what(), piece);
        } catch (const std::bad_alloc&) {
            return stopAt(j, OUT_OF_MEMORY, piece);
        }
        // The candidates: the rows that pass --min-dbe and --rules.
        RowSelection filters;
        filters.minDbe = plan_.selection.minDbe;
        filters.rules = plan_.selection.rules;
        filters.rulesCharge = 0;
        const std::vector<std::size_t> candidates = selectRows(table, filters).rows;
        if (candidates.empty())
            return;

        RankingQuery rankingQuery = rankingQueryOf(spectra_, query, settings.tolerance());
        rankingQuery.threads = threads;
        const RankingResult ranking = rankCandidates(table, candidates, rankingQuery);

        const std::vector<const RankedCandidate*> written = rowsToWrite(table, candidates, ranking);
        progress_.addRows(written.size());
        RowWriter writer(plan_.layout, RowContext{query.adduct->name, 0});
        const std::string name = spectrum.name();
        for (const RankedCandidate* candidate : written) {
            const MsmsValues msms = msmsValues(name, *candidate);
            writer.append(table, candidate->row, piece.text(), candidate->patternScore, &msms);
            if (annotationPiece) {
                std::string line;
                appendAnnotation(spectra_, query, table, ranking, *candidate, moleculeLayout_,
                                 line);
                annotationPiece->text().append(line);
            }
        }
    }

    /// The candidates in the order asked for (--sort score or error, else
    /// the Results table's), at most --limit of them.
    std::vector<const RankedCandidate*> rowsToWrite(const ResultTable& table,
                                                    const std::vector<std::size_t>& candidates,
                                                    const RankingResult& ranking) const {
        std::vector<const RankedCandidate*> order;
        order.reserve(ranking.ranked.size());
        for (const RankedCandidate& candidate : ranking.ranked)
            order.push_back(&candidate);
        if (!plan_.sortByScore) {
            // Back in the candidates' order, then by |error| when asked.
            std::vector<std::size_t> position(table.rowCount(), 0);
            for (std::size_t i = 0; i < candidates.size(); ++i)
                position[candidates[i]] = i;
            std::sort(order.begin(), order.end(),
                      [&](const RankedCandidate* a, const RankedCandidate* b) {
                          return position[a->row] < position[b->row];
                      });
            if (plan_.selection.sortByError)
                std::stable_sort(order.begin(), order.end(),
                                 [&](const RankedCandidate* a, const RankedCandidate* b) {
                                     return std::fabs(table.errorPpm(a->row)) <
                                            std::fabs(table.errorPpm(b->row));
                                 });
        }
        if (plan_.selection.limit && order.size() > *plan_.selection.limit)
            order.resize(*plan_.selection.limit);
        return order;
    }

    /// The run stops after the rows of the queries before the first that stopped.
    void stopAt(std::size_t query, const std::string& why, OutputPiece& piece) {
        piece.dropFromHere();
        std::lock_guard lock(stopMutex_);
        if (query < stopped_) {
            stopped_ = query;
            stopMessage_ = why;
        }
    }

    const Plan& plan_;
    const SpectrumPlan& spectra_;
    OrderedOutput& output_;
    OrderedOutput* annotations_;
    std::size_t firstPiece_;
    ProgressLine& progress_;
    FormulaLayout moleculeLayout_;
    RowAccount account_;
    std::mutex stopMutex_;
    std::size_t stopped_;
    std::string stopMessage_;
};

} // namespace

int executeSpectra(const Plan& plan) {
    // Each spectrum's candidates and fragment formulas come and go in
    // blocks of megabytes on every thread; with an allocator arena per
    // thread the freed blocks stay with the arena that made them and the
    // run's memory grows with the threads (100,000 spectra on 15 threads:
    // 1.2 GB and rising). Two arenas hold it near one thread's share.
    mallopt(M_ARENA_MAX, 2);
    // Blocks of 4 MB and more (a large query's tables) are mapped apart and
    // given back when freed. By default the threshold rises to the largest
    // block freed, and those tables then come from the arenas, which keep
    // the space between them (20,000 spectra on 15 threads: 818 MB peak
    // with it, 666 MB fixed at 4 MB, about the same time).
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    OrderedOutput output(STDOUT_FILENO, PIECES_A_THREAD * plan.threads);
    ProgressLine progress(plan.inputCount, plan.progress, ProgressLine::spectra);
    std::size_t firstPiece = 0;
    if (plan.header) {
        std::string header;
        appendHeader(plan.layout, header);
        {
            OutputPiece piece(output, firstPiece++);
            piece.text().append(header);
        }
        output.flush(); // at once, so that a long run shows at least its columns
    }
    AnnotationFile annotationFile(plan.spectra->annotateFile);
    std::optional<OrderedOutput> annotations;
    if (annotationFile.fd() >= 0)
        annotations.emplace(annotationFile.fd(), PIECES_A_THREAD * plan.threads);
    SpectrumRun(plan, output, annotations ? &*annotations : nullptr, firstPiece, progress).runAll();
    output.flush();
    if (annotations) {
        annotations->flush();
        if (annotations->failed() || !annotationFile.commit())
            throw SearchStopped{
                {std::string("cannot write: ") +
                     std::strerror(annotations->failed() ? annotations->error() : errno),
                 plan.spectra->annotateFile, 0, ""}};
    }
    if (!output.failed())
        progress.finish();
    return finishOutput(output.failed() ? output.error() : 0);
}

} // namespace molvex::cli

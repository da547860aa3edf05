#include "core/ranking/candidate_ranking.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <utility>

#include "core/ranking/isotopologue_prior.h"
#include "core/threads/parallel.h"

namespace molvex {

void candidateIonCounts(const RankingResult& result, const ResultTable& table, std::size_t row,
                        std::vector<std::int32_t>& ion) {
    const auto width = static_cast<std::size_t>(table.elementCount);
    ionCounts(result.ion, std::span(table.counts.data() + row * width, width), ion);
}

std::vector<PeakAnswer> explainPeaks(const RankingResult& result, const ResultTable& table,
                                     std::size_t row, std::size_t peakCount) {
    const SpectrumAnnotation& annotation = result.annotation;
    std::vector<std::int32_t> ion;
    candidateIonCounts(result, table, row, ion);
    std::vector<PeakExplanation> explanations;
    annotateCandidate(annotation, ion, &explanations);
    std::vector<PeakAnswer> answers(peakCount);
    for (std::size_t p = 0; p < annotation.peaks.size(); ++p) {
        const FragmentPeak& peak = annotation.peaks[p];
        if (peak.index >= peakCount)
            continue;
        PeakAnswer& answer = answers[peak.index];
        answer.counted = true;
        const PeakExplanation& e = explanations[p];
        if (e.precursor) {
            answer.precursor = true;
            answer.formula = formulaText(annotation.layout, ion, annotation.charge);
            answer.errorPpm = (peak.mz - table.formulaMass(row)) / peak.mz * PPM_SCALE;
        } else if (e.formula >= 0) {
            const auto f = static_cast<std::size_t>(e.formula);
            answer.formula = fragmentFormulaText(annotation, f);
            answer.errorPpm = annotation.formulas[f].errorPpm;
        }
    }
    return answers;
}

RankingResult rankCandidates(const ResultTable& table, std::span<const std::size_t> rows,
                             const RankingQuery& query) {
    RankingResult result;
    result.ion = ionComposition(query.columns, query.adduct, query.charge);
    const std::size_t ionWidth = result.ion.columns.size();

    // The ion's names: the molecule's, then the symbols of added atoms.
    std::vector<std::string> ionNames(query.names.begin(), query.names.end());
    for (std::size_t c = ionNames.size(); c < ionWidth; ++c)
        ionNames.push_back(result.ion.columns[c].symbol);

    const FormulaPriorColumns prior = prepareFormulaPrior(query.columns);
    const IsotopologuePriorColumns isotopologues = prepareIsotopologuePrior(query.columns);
    const double windowPpm =
        query.window.halfWidthU(query.precursorMz) / query.precursorMz * PPM_SCALE;
    const auto width = static_cast<std::size_t>(table.elementCount);

    // Loops over candidates on the query's threads; on one, a single
    // chunk on the calling thread.
    // How far it is: each step's end, the annotation (the longest) as it goes.
    auto report = [&](double percent) {
        if (query.percent != nullptr)
            query.percent->store(static_cast<int>(percent), std::memory_order_relaxed);
    };
    auto forCandidates = [&](std::size_t count, std::size_t chunk, const auto& body,
                             std::function<void(double)> progress = {}) {
        ParallelOptions parallel;
        parallel.threads = query.threads;
        parallel.chunk = query.threads == 1 ? count : chunk;
        parallel.cancel = query.cancel;
        parallel.progress = std::move(progress);
        parallelFor(count, parallel, body);
    };
    auto cancelled = [&] {
        return query.cancel != nullptr && query.cancel->load(std::memory_order_relaxed);
    };

    // The prior and precursor terms of every candidate, and which are annotated.
    result.ranked.resize(rows.size());
    forCandidates(rows.size(), 4096, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            RankedCandidate& candidate = result.ranked[i];
            candidate.row = rows[i];
            const std::span<const std::int32_t> molecule(table.counts.data() + rows[i] * width,
                                                         width);
            candidate.terms.prior =
                formulaPrior(prior, molecule) + isotopologuePrior(isotopologues, molecule);
            candidate.terms.precursor = precursorErrorTerm(table.errorPpm(rows[i]), windowPpm);
        }
    });
    report(5);
    if (cancelled())
        return {};
    std::vector<std::size_t> annotated(result.ranked.size());
    for (std::size_t i = 0; i < annotated.size(); ++i)
        annotated[i] = i;
    if (annotated.size() > MOST_ANNOTATED_CANDIDATES) {
        // The best by prior and precursor error, the earlier of `rows` on a
        // tie: only which they are matters, not their order.
        std::vector<double> cheap(result.ranked.size());
        for (std::size_t i = 0; i < cheap.size(); ++i)
            cheap[i] = result.ranked[i].terms.total();
        std::nth_element(annotated.begin(), annotated.begin() + MOST_ANNOTATED_CANDIDATES,
                         annotated.end(), [&](std::size_t a, std::size_t b) {
                             return cheap[a] > cheap[b] || (cheap[a] == cheap[b] && a < b);
                         });
        for (std::size_t i = MOST_ANNOTATED_CANDIDATES; i < annotated.size(); ++i)
            result.ranked[annotated[i]].annotated = false;
        annotated.resize(MOST_ANNOTATED_CANDIDATES);
        std::sort(annotated.begin(), annotated.end());
    }

    // The largest count of each ion column over the annotated candidates
    // bounds the fragments' formulas.
    std::vector<std::int32_t> ion;
    std::vector<int> maxCounts(ionWidth, 0);
    for (std::size_t i : annotated) {
        candidateIonCounts(result, table, result.ranked[i].row, ion);
        for (std::size_t c = 0; c < ionWidth; ++c)
            maxCounts[c] = std::max(maxCounts[c], static_cast<int>(ion[c]));
    }
    result.annotation =
        prepareSpectrumAnnotation(result.ion.columns, ionNames, maxCounts, result.ion.charge,
                                  query.precursorMz, query.peaks, query.fragments, query.threads);
    report(35);
    if (cancelled())
        return {};

    // How closely the candidates explain each peak: the floor of every
    // candidate's chance rate there (fragment_annotation.cpp). Each chunk
    // of candidates collects apart; sharePeaks sorts each peak's errors,
    // so the order they are joined in does not matter.
    std::vector<std::vector<float>> errors(result.annotation.peaks.size());
    std::mutex joining;
    forCandidates(annotated.size(), 256, [&](std::size_t begin, std::size_t end) {
        std::vector<std::vector<float>> own(result.annotation.peaks.size());
        std::vector<std::int32_t> counts;
        for (std::size_t k = begin; k < end; ++k) {
            candidateIonCounts(result, table, result.ranked[annotated[k]].row, counts);
            collectPeakErrors(result.annotation, counts, own);
        }
        const std::lock_guard<std::mutex> lock(joining);
        if (begin == 0 && end == annotated.size()) {
            errors = std::move(own);
            return;
        }
        for (std::size_t p = 0; p < own.size(); ++p)
            errors[p].insert(errors[p].end(), own[p].begin(), own[p].end());
    });
    report(50);
    if (cancelled())
        return {};
    sharePeaks(result.annotation, std::move(errors), annotated.size());

    // The precursor is measured by the same instrument as its fragments:
    // where they show it more accurate than the search window allows, the
    // precursor's error is narrowed alike (in ppm, which errors of
    // time-of-flight and orbital-trap analysers keep about constant over
    // m/z; the fragments' ppm errors are if anything the larger, their
    // absolute errors weighing more at low m/z).
    const double fragmentSigmaPpm = result.annotation.errorScale * query.fragments.tolerance.ppm /
                                    query.fragments.weights.errorSigmas;
    if (result.annotation.errorScale < 1.0 && windowPpm > 0 && fragmentSigmaPpm > 0) {
        const double precursorScale = std::clamp(
            fragmentSigmaPpm / (windowPpm / PRECURSOR_WINDOW_SIGMAS), MOST_ERROR_NARROWING, 1.0);
        for (RankedCandidate& candidate : result.ranked)
            candidate.terms.precursor =
                precursorErrorTerm(table.errorPpm(candidate.row), windowPpm, precursorScale);
    }

    PatternScorer pattern;
    if (!query.envelope.empty()) {
        std::vector<IsotopePeak> peaks;
        for (const Peak& peak : query.envelope)
            peaks.push_back({peak.mz, peak.intensity});
        result.patternScored =
            checkMeasuredPeaks(peaks).empty() &&
            preparePatternScorer(result.ion.columns, peaks, result.ion.charge,
                                 {query.window.ppm, query.window.u * 1000.0}, pattern)
                .empty();
    }
    forCandidates(
        annotated.size(), 64,
        [&](std::size_t begin, std::size_t end) {
            std::vector<std::int32_t> counts;
            for (std::size_t k = begin; k < end; ++k) {
                RankedCandidate& candidate = result.ranked[annotated[k]];
                candidateIonCounts(result, table, candidate.row, counts);
                candidate.evidence = annotateCandidate(result.annotation, counts);
                candidate.terms.msms = candidate.evidence.score;
            }
        },
        [&](double done) { report(50 + 45 * done); });
    if (cancelled())
        return {};
    double leastMsms = 0.0;
    for (std::size_t k = 0; k < annotated.size(); ++k) {
        const double msms = result.ranked[annotated[k]].terms.msms;
        leastMsms = k == 0 ? msms : std::min(leastMsms, msms);
    }
    for (RankedCandidate& candidate : result.ranked) {
        if (!candidate.annotated) {
            // Ranked after the annotated ones: no better than the least MS/MS evidence.
            candidate.terms.msms = leastMsms;
            candidate.evidence.considered = result.annotation.peaks.size();
        }
        if (result.patternScored) {
            candidateIonCounts(result, table, candidate.row, ion);
            candidate.patternScore = patternScore(pattern, ion);
            candidate.terms.pattern = patternTerm(candidate.patternScore, pattern.measured.size());
        }
        candidate.score = candidate.terms.total();
    }
    std::vector<double> scores;
    scores.reserve(result.ranked.size());
    for (const RankedCandidate& candidate : result.ranked)
        scores.push_back(candidate.score);
    const std::vector<double> p = probabilities(scores);
    for (std::size_t i = 0; i < p.size(); ++i)
        result.ranked[i].probability = p[i];
    // Annotated first, best score first, ties in the order of `rows`: an
    // order of indices, then the candidates moved once.
    std::vector<std::size_t> order(result.ranked.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const RankedCandidate& x = result.ranked[a];
        const RankedCandidate& y = result.ranked[b];
        if (x.annotated != y.annotated)
            return x.annotated;
        return x.score > y.score;
    });
    std::vector<RankedCandidate> sorted;
    sorted.reserve(order.size());
    for (std::size_t i : order)
        sorted.push_back(result.ranked[i]);
    result.ranked = std::move(sorted);
    report(100);
    return result;
}

} // namespace molvex

#include "core/ranking/pattern_score.h"

#include "core/model/constants.h"
#include "core/model/failure.h"
#include "core/threads/parallel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <numeric>
#include <queue>

namespace molvex {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A measured peak whose distance from the monoisotopic peak lies within this
// many u of a whole number of isotope steps is taken as that nominal cluster.
constexpr double kClusterSlackU = 0.1;
// Theoretical clusters stay within this many u of their whole-number place
// when the bound applies (see patternScoreBound).
constexpr double kClusterSpreadU = 0.3;
// Resolving widths at most this many u (times 1/|z|) keep each resolved
// peak inside its nominal cluster.
constexpr double kMaxBoundResolvingWidthU = 0.05;

std::string formatNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// The checks of checkMeasuredPeaks, with each peak named by `where`.
std::string checkPeaks(std::span<const IsotopePeak> peaks,
                       const std::function<std::string(std::size_t)>& where) {
    if (peaks.empty())
        return "No peaks given: one \"m/z intensity\" per line, the monoisotopic peak first.";
    // Which peaks repeat the m/z of an earlier one: the peaks sorted once by
    // m/z (ties in input order), so that a long list costs n log n, not n^2.
    // Only finite m/z values are sorted; the loop stops at any other first.
    std::vector<std::size_t> byMz;
    byMz.reserve(peaks.size());
    for (std::size_t i = 0; i < peaks.size(); ++i)
        if (std::isfinite(peaks[i].mz))
            byMz.push_back(i);
    std::sort(byMz.begin(), byMz.end(), [&](std::size_t x, std::size_t y) {
        return peaks[x].mz != peaks[y].mz ? peaks[x].mz < peaks[y].mz : x < y;
    });
    std::vector<char> repeated(peaks.size(), 0);
    for (std::size_t k = 1; k < byMz.size(); ++k)
        if (peaks[byMz[k]].mz == peaks[byMz[k - 1]].mz)
            repeated[byMz[k]] = 1;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        const IsotopePeak& peak = peaks[i];
        if (!std::isfinite(peak.mz) || !std::isfinite(peak.intensity))
            return where(i) + ": m/z and intensity must be finite numbers.";
        if (peak.mz <= 0.0)
            return where(i) + ": the m/z " + formatNumber(peak.mz) + " must be above 0.";
        if (peak.intensity < 0.0)
            return where(i) + ": the intensity " + formatNumber(peak.intensity) + " is negative.";
        if (i == 0 && peak.intensity <= 0.0)
            return where(i) + ": the monoisotopic peak (the first) needs an intensity above 0.";
        if (i > 0 && peak.mz < peaks[0].mz)
            return where(i) + ": the m/z " + formatNumber(peak.mz) +
                   " lies below the monoisotopic peak (the first, m/z " +
                   formatNumber(peaks[0].mz) + ").";
        if (repeated[i])
            return where(i) + ": the m/z " + formatNumber(peak.mz) + " is given twice.";
    }
    return "";
}

bool parseNumber(std::string_view field, double& value) {
    const char* end = field.data() + field.size();
    const auto [ptr, ec] = std::from_chars(field.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';';
}

std::size_t nearestMeasured(const std::vector<IsotopePeak>& measured, double mz) {
    const auto above =
        std::lower_bound(measured.begin(), measured.end(), mz,
                         [](const IsotopePeak& peak, double value) { return peak.mz < value; });
    if (above == measured.begin())
        return 0;
    if (above == measured.end())
        return measured.size() - 1;
    const auto below = above - 1;
    return static_cast<std::size_t>(mz - below->mz <= above->mz - mz ? below - measured.begin()
                                                                     : above - measured.begin());
}

// Per column: the lightest isotope, the log series of its abundance
// polynomial f(x) = sum_j (p_j / p_0) x^(A_j - A_0) up to x^maxCluster, and
// the largest deviation of an isotope step from whole neutrons, per neutron.
void prepareBound(PatternScorer& scorer) {
    const std::size_t columns = scorer.model.columnCount();
    const auto K = static_cast<std::size_t>(scorer.maxCluster);
    scorer.logSeries.assign(columns * K, 0.0);
    scorer.logLightest.assign(columns, 0.0);
    scorer.lightestMassU.assign(columns, 0.0);
    scorer.defectPerNeutron.assign(columns, 0.0);
    std::vector<double> a(K + 1);
    for (std::size_t c = 0; c < columns; ++c) {
        const auto isotopes = scorer.model.column(c);
        const IsotopeModel::Isotope& lightest = isotopes.front();
        scorer.logLightest[c] = std::log(lightest.abundance);
        scorer.lightestMassU[c] = lightest.massU;
        std::fill(a.begin(), a.end(), 0.0);
        for (std::size_t j = 1; j < isotopes.size(); ++j) {
            const int neutrons = isotopes[j].massNumber - lightest.massNumber;
            if (neutrons <= 0) {
                scorer.defectPerNeutron[c] = kInfinity;
                break;
            }
            const double step = isotopes[j].massU - lightest.massU;
            scorer.defectPerNeutron[c] =
                std::max(scorer.defectPerNeutron[c], std::abs(step - neutrons) / neutrons);
            if (static_cast<std::size_t>(neutrons) <= K)
                a[static_cast<std::size_t>(neutrons)] += isotopes[j].abundance / lightest.abundance;
        }
        // log f: L_k = a_k - (1/k) sum_{j=1}^{k-1} j L_j a_{k-j}.
        double* L = scorer.logSeries.data() + c * K;
        for (std::size_t k = 1; k <= K; ++k) {
            double sum = 0.0;
            for (std::size_t j = 1; j < k; ++j)
                sum += static_cast<double>(j) * L[j - 1] * a[k - j];
            L[k - 1] = a[k] - sum / static_cast<double>(k);
        }
    }
}

} // namespace

std::string checkMeasuredPeaks(std::span<const IsotopePeak> peaks) {
    return checkPeaks(peaks, [](std::size_t i) { return "Peak " + std::to_string(i + 1); });
}

std::string parseMeasuredPeaks(std::string_view text, std::vector<IsotopePeak>& peaks) {
    std::vector<IsotopePeak> read;
    std::vector<std::size_t> lineOf;
    std::size_t lineNumber = 0;
    // A byte-order mark (some editors write one) is no part of the first m/z.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    while (!text.empty()) {
        // A line ends at "\n", "\r\n" or a lone "\r".
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        if (end == std::string_view::npos)
            text = {};
        else
            text.remove_prefix(
                end +
                (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1));
        ++lineNumber;
        std::vector<std::string_view> fields;
        std::size_t pos = 0;
        while (pos < line.size()) {
            while (pos < line.size() && (isSeparator(line[pos]) || line[pos] == '\r'))
                ++pos;
            std::size_t stop = pos;
            while (stop < line.size() && !isSeparator(line[stop]) && line[stop] != '\r')
                ++stop;
            if (stop > pos)
                fields.push_back(line.substr(pos, stop - pos));
            pos = stop;
        }
        if (fields.empty() || fields.front().front() == '#')
            continue;
        const std::string where = "Line " + std::to_string(lineNumber);
        if (fields.size() != 2)
            return where + ": expected two numbers, m/z and intensity, but found " +
                   std::to_string(fields.size()) + " fields.";
        IsotopePeak peak{};
        if (!parseNumber(fields[0], peak.mz))
            return where + ": the m/z \"" + excerpt(fields[0]) + "\" is not a number.";
        if (!parseNumber(fields[1], peak.intensity))
            return where + ": the intensity \"" + excerpt(fields[1]) + "\" is not a number.";
        read.push_back(peak);
        lineOf.push_back(lineNumber);
    }
    const std::string problem =
        checkPeaks(read, [&](std::size_t i) { return "Line " + std::to_string(lineOf[i]); });
    if (!problem.empty())
        return problem;
    std::stable_sort(read.begin(), read.end(),
                     [](const IsotopePeak& a, const IsotopePeak& b) { return a.mz < b.mz; });
    peaks = std::move(read);
    return "";
}

std::string preparePatternScorer(std::span<const ColumnElement> columns,
                                 std::vector<IsotopePeak> peaks, int charge,
                                 ScoreTolerance tolerance, PatternScorer& scorer) {
    const std::string problem = checkMeasuredPeaks(peaks);
    if (!problem.empty())
        return problem;
    if (!(tolerance.ppm > 0.0) && !(tolerance.mda > 0.0))
        return "The tolerance must be above 0 to score isotope patterns.";
    if (charge < -MAX_ION_CHARGE || charge > MAX_ION_CHARGE)
        return "The charge " + std::to_string(charge) +
               " is beyond what an ion can carry (at most " + std::to_string(MAX_ION_CHARGE) +
               " either way).";
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const IsotopePeak& a, const IsotopePeak& b) { return a.mz < b.mz; });

    PatternScorer s;
    s.model = prepareIsotopeModel(columns);
    s.charge = charge;
    s.pattern.mergePpm = std::max(0.0, tolerance.ppm);
    s.pattern.mergeMda = std::max(0.0, tolerance.mda);
    s.measured = std::move(peaks);
    const double stepsPerU = std::max(1, std::abs(charge));
    s.assignRadius = 0.5 / stepsPerU;
    double largest = 0.0;
    for (const IsotopePeak& peak : s.measured)
        largest = std::max(largest, peak.intensity);
    for (const IsotopePeak& peak : s.measured) {
        const double r = peak.intensity / largest;
        s.relative.push_back(r);
        s.sigma.push_back(INTENSITY_RELATIVE_ERROR * r + INTENSITY_FLOOR_ERROR);
        s.window.push_back(resolvingWidthU(s.pattern, peak.mz));
        s.mzWeight.push_back(std::sqrt(r));
    }

    // The bound needs measured peaks a whole number of isotope steps apart.
    s.boundUsable = resolvingWidthU(s.pattern, s.measured.back().mz + 1.0) * stepsPerU <=
                    kMaxBoundResolvingWidthU;
    int previous = -1;
    for (const IsotopePeak& peak : s.measured) {
        const double offsetU = (peak.mz - s.measured.front().mz) * stepsPerU;
        const double k = std::round(offsetU);
        if (std::abs(offsetU - k) > kClusterSlackU || k <= previous || k > 64) {
            s.boundUsable = false;
            break;
        }
        previous = static_cast<int>(k);
        s.cluster.push_back(previous);
    }
    if (s.boundUsable) {
        s.maxCluster = s.cluster.back();
        prepareBound(s);
    } else {
        s.cluster.clear();
    }
    scorer = std::move(s);
    return "";
}

PatternMatch matchPattern(const PatternScorer& scorer, std::span<const std::int32_t> counts) {
    const std::size_t n = scorer.measured.size();
    PatternMatch match;
    match.theoreticalRelative.assign(n, 0.0);
    match.theoreticalMz.assign(n, kNaN);
    const std::vector<IsotopePeak> theoretical =
        isotopePattern(scorer.model, counts, scorer.charge, scorer.pattern);
    std::vector<double> gathered(n, 0.0), weightedMz(n, 0.0);
    for (const IsotopePeak& peak : theoretical) {
        const std::size_t i = nearestMeasured(scorer.measured, peak.mz);
        if (std::abs(peak.mz - scorer.measured[i].mz) > scorer.assignRadius)
            continue;
        gathered[i] += peak.intensity;
        weightedMz[i] += peak.mz * peak.intensity;
    }
    if (!(gathered[0] > 0.0))
        return match;
    const double largest = *std::max_element(gathered.begin(), gathered.end());
    for (std::size_t i = 0; i < n; ++i) {
        match.theoreticalRelative[i] = gathered[i] / largest;
        if (gathered[i] > 0.0)
            match.theoreticalMz[i] = weightedMz[i] / gathered[i];
    }

    const double m0 = scorer.measured[0].mz, mu0 = match.theoreticalMz[0];
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = (match.theoreticalRelative[i] - scorer.relative[i]) / scorer.sigma[i];
        sum += d * d;
        if (std::isnan(match.theoreticalMz[i]))
            continue;
        const double deviation =
            i == 0 ? m0 - mu0 : (scorer.measured[i].mz - m0) - (match.theoreticalMz[i] - mu0);
        const double e = deviation * scorer.mzWeight[i] / scorer.window[i];
        sum += e * e;
    }
    match.score = 100.0 * std::exp(-sum / (2.0 * static_cast<double>(n)));
    if (match.score < PATTERN_SCORE_FLOOR)
        match.score = 0.0;
    return match;
}

double patternScore(const PatternScorer& scorer, std::span<const std::int32_t> counts) {
    return matchPattern(scorer, counts).score;
}

// Why this is an upper bound. With the conditions checked below, every
// theoretical peak of nominal cluster k (k extra neutrons over the
// all-lightest isotopologue) lies within kClusterSpreadU / |z| of its place
// and so goes to the measured peak of cluster k, or to none when that
// cluster was not measured. The gathered intensity t_i then lies between
// T_i - D and T_i, where T_i = P0 * R_k is the whole cluster's share of the
// molecules (P0 the all-lightest isotopologue's, R_k the x^k coefficient of
// the product of the columns' abundance polynomials, computed exactly as
// exp(sum n_c log f_c)) and D = 1 - coverage what the pattern leaves out.
// So s_i lies in [(T_i - D) / max T, T_i / (max T - D)], and each intensity
// term is at least the distance of r_i from that interval. The monoisotopic
// peak's mu_0 is the all-lightest isotopologue's m/z. The other m/z terms
// are left out (>= 0). Rounding is covered by margins far above it.
double patternScoreBound(const PatternScorer& scorer, std::span<const std::int32_t> counts) {
    if (!scorer.boundUsable)
        return kInfinity;
    const std::size_t columns = std::min(counts.size(), scorer.model.columnCount());
    const auto K = static_cast<std::size_t>(scorer.maxCluster);
    const double stepsPerU = std::max(1, std::abs(scorer.charge));

    double series[65]; // B_k, k = 1 .. K (only those are set)
    std::fill(series, series + K + 1, 0.0);
    double logP0 = 0.0, defect = 0.0, lightestMassU = 0.0;
    for (std::size_t c = 0; c < columns; ++c) {
        const std::int32_t count = counts[c];
        if (count <= 0)
            continue;
        defect = std::max(defect, scorer.defectPerNeutron[c]);
        logP0 += count * scorer.logLightest[c];
        lightestMassU += scorer.lightestMassU[c] * count;
        const double* L = scorer.logSeries.data() + c * K;
        for (std::size_t k = 1; k <= K; ++k)
            series[k] += count * L[k - 1];
    }
    if (!(static_cast<double>(K + 2) * defect < kClusterSpreadU))
        return kInfinity;
    const double m0 = scorer.measured[0].mz;
    const double lightest = ionMz(lightestMassU, scorer.charge);
    if (!(std::abs(m0 - lightest) * stepsPerU <= kClusterSlackU))
        return kInfinity;

    // R = exp(series): R_0 = 1, R_k = (1/k) sum_{j=1}^k j B_j R_{k-j}.
    double R[65];
    R[0] = 1.0;
    for (std::size_t k = 1; k <= K; ++k) {
        double sum = 0.0;
        for (std::size_t j = 1; j <= k; ++j)
            sum += static_cast<double>(j) * series[j] * R[k - j];
        R[k] = sum / static_cast<double>(k);
    }
    constexpr double kRelativeMargin = 1e-9;
    const double P0 = std::exp(logP0);
    const double left = 1.0 - scorer.pattern.coverage + 1e-9;
    const std::size_t n = scorer.measured.size();
    double largest = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        largest = std::max(largest, P0 * R[scorer.cluster[i]]);
    largest *= 1.0 + kRelativeMargin;
    if (!(largest > left))
        return kInfinity;

    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double T = P0 * R[scorer.cluster[i]];
        const double low = std::max(0.0, T * (1.0 - kRelativeMargin) - left) / largest;
        const double high = std::min(1.0, T * (1.0 + kRelativeMargin) / (largest - left));
        const double r = scorer.relative[i];
        const double distance = std::max({0.0, low - r, r - high});
        const double d = distance / scorer.sigma[i];
        sum += d * d;
    }
    const double e = std::max(0.0, std::abs(m0 - lightest) - 1e-9 * std::abs(m0)) *
                     scorer.mzWeight[0] / scorer.window[0];
    sum += e * e;
    return 100.0 * std::exp(-sum / (2.0 * static_cast<double>(n))) * (1.0 + 1e-6);
}

std::vector<double> scoreRows(const PatternScorer& scorer, std::size_t rowCount,
                              const RowCountsFunction& rowCounts,
                              const ScoreBatchOptions& options) {
    std::vector<double> scores(rowCount, kNaN);
    ParallelOptions parallel;
    parallel.threads = options.threads;
    parallel.cancel = options.cancel;
    parallel.chunk = 64;

    // A row whose bound lies below the score floor scores 0 without its
    // pattern: that is its score.
    auto scoreBelow = [&](double bound, std::span<const std::int32_t> counts) {
        return bound < PATTERN_SCORE_FLOOR ? 0.0 : patternScore(scorer, counts);
    };

    if (options.keepBest == 0 || options.keepBest >= rowCount || !scorer.boundUsable) {
        parallel.progress = options.progress;
        parallelFor(rowCount, parallel, [&](std::size_t begin, std::size_t end) {
            std::vector<std::int32_t> scratch;
            for (std::size_t row = begin; row < end; ++row) {
                const std::span<const std::int32_t> counts = rowCounts(row, scratch);
                scores[row] = scoreBelow(patternScoreBound(scorer, counts), counts);
            }
        });
        return scores;
    }

    // Bounds of every row, cheap; rows that cannot reach the floor are done.
    std::vector<double> bounds(rowCount);
    parallel.chunk = 4096;
    parallelFor(rowCount, parallel, [&](std::size_t begin, std::size_t end) {
        std::vector<std::int32_t> scratch;
        for (std::size_t row = begin; row < end; ++row) {
            bounds[row] = patternScoreBound(scorer, rowCounts(row, scratch));
            if (bounds[row] < PATTERN_SCORE_FLOOR)
                scores[row] = 0.0;
        }
    });
    parallel.chunk = 16;
    if (options.progress)
        options.progress(0.5);

    // The N rows of highest bound are scored first; the N-th best of their
    // scores is a floor of the final N-th best, which only rises.
    const std::size_t N = options.keepBest;
    std::vector<std::size_t> order(rowCount);
    std::iota(order.begin(), order.end(), std::size_t{0});
    auto higherBound = [&](std::size_t a, std::size_t b) {
        return bounds[a] > bounds[b] || (bounds[a] == bounds[b] && a < b);
    };
    std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(N), order.end(),
                     higherBound);
    std::vector<std::size_t> seed(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(N));
    parallelFor(seed.size(), parallel, [&](std::size_t begin, std::size_t end) {
        std::vector<std::int32_t> scratch;
        for (std::size_t i = begin; i < end; ++i)
            scores[seed[i]] = scoreBelow(bounds[seed[i]], rowCounts(seed[i], scratch));
    });

    std::priority_queue<double, std::vector<double>, std::greater<double>> best;
    for (std::size_t row : seed)
        best.push(std::isnan(scores[row]) ? -kInfinity : scores[row]);
    std::atomic<double> floor{best.top()};
    std::mutex bestMutex;

    std::vector<std::size_t> rest;
    for (auto it = order.begin() + static_cast<std::ptrdiff_t>(N); it != order.end(); ++it)
        if (!(bounds[*it] < floor.load()) && std::isnan(scores[*it]))
            rest.push_back(*it);
    std::sort(rest.begin(), rest.end(), higherBound);
    parallelFor(rest.size(), parallel, [&](std::size_t begin, std::size_t end) {
        std::vector<std::int32_t> scratch;
        for (std::size_t i = begin; i < end; ++i) {
            const std::size_t row = rest[i];
            if (bounds[row] < floor.load(std::memory_order_relaxed))
                continue;
            const double score = patternScore(scorer, rowCounts(row, scratch));
            scores[row] = score;
            const std::lock_guard<std::mutex> lock(bestMutex);
            if (score > best.top()) {
                best.pop();
                best.push(score);
                floor.store(best.top(), std::memory_order_relaxed);
            }
        }
    });
    if (options.progress)
        options.progress(1.0);
    return scores;
}

std::vector<std::size_t> rankByScore(std::span<const double> scores) {
    std::vector<std::size_t> order(scores.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const bool aScored = !std::isnan(scores[a]), bScored = !std::isnan(scores[b]);
        if (aScored != bScored)
            return aScored;
        return aScored && scores[a] > scores[b];
    });
    return order;
}

} // namespace molvex

#include "core/ranking/fragment_annotation.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <numbers>
#include <optional>
#include <utility>

#include "core/chemistry/catalogue.h"
#include "core/ranking/formula_prior.h"
#include "core/search/search.h"
#include "core/threads/parallel.h"

// The MS/MS log-likelihood of a candidate: for each peak that counts, the
// log of how much likelier what the candidate says of it (explained or
// not) is if the candidate is the right formula than if its explanations
// were chance. Two hypotheses per peak (the mixture model of peak
// explanation behind fragmentation-tree scoring, Böcker & Rasche 2008,
// Böcker & Dührkop 2016):
//
//   right formula: the peak is a real fragment with probability pi, and a
//     real fragment is explained (with a Gaussian mass error, the fragment
//     window holding errorSigmas standard errors); otherwise it is noise,
//     explained by chance with probability q;
//   chance: the peak is explained with probability q, its error uniform in
//     the window.
//
//   explained:   ln((pi + (1 - pi) q) / q) + ln(2 errorSigmas / sqrt(2 pi)) - e^2 / 2
//                - fittingFormulas ln k
//   unexplained: ln(1 - pi)
//
// q, the chance that the candidate explains a mass it has no fragment at,
// is measured on the candidate itself: the share of decoy masses (each
// counted peak moved by whole units, DECOY_SHIFTS_U) that its formulas
// explain, smoothed as (hits + 1/2) / (trials + 1) (the Jeffreys estimate
// of a rate). So a candidate rich in N, S or P, whose many subformulas
// explain any mass, earns little for each peak it explains, and a sparse
// one that still explains the spectrum earns much: the decoy idea of
// target-decoy scoring (Elias & Gygi, Nat. Methods 4, 207, 2007) applied to
// one formula.
//
// A wrong candidate of the same precursor mass explains the real peaks
// far more often than the decoy masses, though: candidates of one mass
// share most small compositions (C5H9+, C7H7+ are subformulas of nearly
// all of them), so a sparse wrong formula earns ln(pi / q) for fragments
// it holds only because every candidate does. At peak p the chance rate is
// therefore at least the share of the query's candidates that explain p
// at least as closely (|error| no larger) as this candidate does
// (SpectrumAnnotation::peakErrors, smoothed as q is): a peak that all
// candidates explain as well tells them nothing apart, one that few
// explain, or that the others explain only at the window's edge, tells
// much (the empirical null of Efron, J. Am. Stat. Assoc. 99, 96, 2004,
// here per peak over the competing hypotheses).
//
// Near one peak the candidate may hold k formulas that fit; the
// likelihood of the peak given the candidate spreads over them, so an
// explanation among many says less than a lone one (Occam's factor). The
// formulas are not equally likely (the best fit takes the larger share),
// so each explanation counts about 1/sqrt(k): less fittingFormulas x ln k,
// fittingFormulas = 1/2. This is the local density of the candidate's
// formulas at the peak; q above is their density over the whole spectrum.
//
// pi grows with the peak's intensity, from leastSignalShare for the
// faintest peak counted to mostSignalShare for the largest (on the
// logarithm of the intensity): faint peaks are noise more often, while
// the intense peaks of a curated MS/MS spectrum are nearly always
// fragments of the ion (0.95: an unexplained base peak costs ln(0.05) =
// -3, a peak of 0.5 % still only ln(0.8)).
//
// The explaining formula is the one with the best error fit (averaged
// over the error scales, as the score is: see annotateCandidate) plus its
// prior and penalties: oddElectron for an odd-electron fragment of an even-
// electron ion (even-electron ions mostly lose neutral molecules: the
// even-electron rule, McLafferty & Turecek, Interpretation of Mass
// Spectra, 1993), and the term of the edge it hangs from. Each fragment
// hangs from the ion or from a heavier fragment already explained (a
// fragmentation tree, built greedily from the heaviest peak down: Böcker
// & Rasche 2008), by the loss that scores best: commonLoss for one of the
// common losses or two of them; otherwise impossibleLoss when the loss has
// a negative RDBE. The RDBE is judged on the edge, not on the loss from the
// ion: two losses in turn, H2O and then NH3, add up to H5NO of RDBE -1,
// though each is a plain molecule. The precursor peak is explained by
// every candidate's ion and adds nothing to tell them apart.

namespace molvex {
namespace {

/// Rings plus double bonds of a formula: 1 + sum n (v - 2) / 2.
double rdbeOf(std::span<const std::int32_t> counts, const std::vector<int>& valences) {
    double sum = 0.0;
    for (std::size_t c = 0; c < counts.size(); ++c)
        sum += static_cast<double>(counts[c]) * (valences[c] - 2);
    return 1.0 + sum / 2.0;
}

/// True for an ion with an odd number of electrons: the valences of the
/// common elements have the parity of their atomic numbers, so the parity
/// of sum n v - z is that of the electrons.
bool oddElectrons(std::span<const std::int32_t> counts, const std::vector<int>& valences,
                  int charge) {
    long long sum = -charge;
    for (std::size_t c = 0; c < counts.size(); ++c)
        sum += static_cast<long long>(counts[c]) * valences[c];
    return (sum % 2 + 2) % 2 == 1;
}

/// The share of real fragments among peaks of this relative intensity.
double signalShare(double relative, const MsmsWeights& weights) {
    // log10 of the relative intensity, from MIN_RELATIVE_INTENSITY (0) to 1 (1).
    const double low = std::log10(MIN_RELATIVE_INTENSITY);
    const double t = std::clamp((std::log10(relative) - low) / -low, 0.0, 1.0);
    return weights.leastSignalShare + t * (weights.mostSignalShare - weights.leastSignalShare);
}

/// The fragment prior as a mixture: with probability `share` a fragment's
/// composition follows fragmentPrior() (formula_prior.h), otherwise it is
/// whatever the molecule's own groups make it. A molecule's CF3 group, its
/// sulfonamide or its four nitrogens stay in most of its fragments, and a
/// prior of independent fragments charges them again at every peak: -2 to
/// -3 a peak, which put the true formula of a spectrum of 25 such
/// fragments behind two hundred CHNO candidates that explain the same
/// peaks. The mixture charges an improbable
/// composition no more than ln(1 / (1 - share)) (3.0 for 0.95), and a
/// plain one nearly as before (the robust likelihood of a contaminated
/// model: Huber, Robust Statistics, 1981; Box & Tiao, Biometrika 55, 119,
/// 1968).
double robustFragmentPrior(double prior, double share) {
    if (!(share < 1.0))
        return prior;
    return std::log(share * std::exp(prior) + (1.0 - share));
}

/// True when a formula of `counts` lies within the candidate ion's.
bool within(const std::int32_t* counts, std::span<const std::int32_t> ion) {
    for (std::size_t c = 0; c < ion.size(); ++c)
        if (counts[c] > ion[c])
            return false;
    return true;
}

/// The share of the fragment window a mass is first decomposed in
/// (prepareSpectrumAnnotation).
constexpr double NARROW_WINDOW_SHARE = 0.125;

/// Errors this close (ppm) are one: the same formula, or as good a fit.
constexpr float ERROR_TIE_PPM = 1e-3f;

// Counts packed a byte a column into two words: with every byte of a
// below 128, (a | HIGH) - b keeps each byte's high bit exactly where
// a's byte >= b's (no borrow crosses a byte), so one subtraction tests
// eight columns at once.
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ull;
constexpr std::size_t PACKED_COLUMNS = 16;
constexpr std::int32_t PACKED_MOST = 127;

/// Packs `counts` (at most PACKED_COLUMNS, each 0 .. PACKED_MOST after
/// `saturate` clamps them) into out[0], out[1].
void pack(std::span<const std::int32_t> counts, std::uint64_t* out, bool saturate) {
    out[0] = out[1] = 0;
    for (std::size_t c = 0; c < counts.size(); ++c) {
        const std::int32_t n = saturate ? std::clamp(counts[c], 0, PACKED_MOST) : counts[c];
        out[c / 8] |= static_cast<std::uint64_t>(n) << (8 * (c % 8));
    }
}

bool packedWithin(const std::uint64_t* formula, const std::uint64_t* ion) {
    return (((ion[0] | HIGH_BITS) - formula[0]) & HIGH_BITS) == HIGH_BITS &&
           (((ion[1] | HIGH_BITS) - formula[1]) & HIGH_BITS) == HIGH_BITS;
}

/// Packs every formula of `counts` (width columns each), or leaves `out`
/// empty when one does not fit.
bool packAll(const std::vector<std::int32_t>& counts, std::size_t width,
             std::vector<std::uint64_t>& out) {
    out.clear();
    if (width == 0 || width > PACKED_COLUMNS)
        return false;
    for (std::int32_t n : counts)
        if (n < 0 || n > PACKED_MOST)
            return false;
    out.resize(2 * (counts.size() / width));
    for (std::size_t f = 0; f < counts.size() / width; ++f)
        pack(std::span(counts.data() + f * width, width), out.data() + 2 * f, false);
    return true;
}

int valenceOf(const ColumnElement& column) {
    if (column.valence >= 0)
        return column.valence;
    if (const PeriodicEntry* entry = findCatalogueElement(column.symbol))
        if (entry->valence >= 0)
            return entry->valence;
    return 2; // unknown: adds nothing to the RDBE
}

double massOf(const ColumnElement& column) {
    if (column.exactMassU > 0)
        return column.exactMassU;
    const PeriodicEntry* entry = findCatalogueElement(column.symbol);
    return entry != nullptr ? entry->exactMassU : 0.0;
}

/// The counts of a Hill formula ("C2H4O2") in `columns` (natural-isotope
/// columns by symbol); false when an element has no such column.
bool countsOfFormula(std::string_view formula, std::span<const ColumnElement> columns,
                     std::vector<std::int32_t>& counts) {
    counts.assign(columns.size(), 0);
    for (std::size_t i = 0; i < formula.size();) {
        std::size_t end = i + 1;
        while (end < formula.size() && formula[end] >= 'a' && formula[end] <= 'z')
            ++end;
        const std::string_view symbol = formula.substr(i, end - i);
        int number = 0;
        for (i = end; i < formula.size() && formula[i] >= '0' && formula[i] <= '9'; ++i)
            number = 10 * number + (formula[i] - '0');
        long column = -1;
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (columns[c].symbol == symbol && columns[c].massNumber == 0)
                column = static_cast<long>(c);
        if (column < 0)
            return false;
        counts[static_cast<std::size_t>(column)] += number == 0 ? 1 : number;
    }
    return true;
}

/// The common losses, and every sum of two, in `columns`, sorted.
std::vector<std::vector<std::int32_t>> commonLossesIn(std::span<const ColumnElement> columns) {
    std::vector<std::vector<std::int32_t>> single;
    std::vector<std::int32_t> counts;
    for (const char* loss : COMMON_LOSSES)
        if (countsOfFormula(loss, columns, counts))
            single.push_back(counts);
    std::vector<std::vector<std::int32_t>> losses = single;
    for (std::size_t a = 0; a < single.size(); ++a)
        for (std::size_t b = a; b < single.size(); ++b) {
            counts = single[a];
            for (std::size_t c = 0; c < counts.size(); ++c)
                counts[c] += single[b][c];
            losses.push_back(counts);
        }
    std::sort(losses.begin(), losses.end());
    losses.erase(std::unique(losses.begin(), losses.end()), losses.end());
    return losses;
}

/// The columns a formula holds, a bit each (every bit where there are
/// more than 64 columns, so that no group is skipped).
std::uint64_t columnsHeld(const std::int32_t* counts, std::size_t width) {
    if (width > 64)
        return 0;
    std::uint64_t held = 0;
    for (std::size_t c = 0; c < width; ++c)
        if (counts[c] > 0)
            held |= std::uint64_t{1} << c;
    return held;
}

/// Orders the rows of each range [first[r], first[r + 1]) of `counts`
/// (`width` columns a row) by the columns they hold, keeping their order
/// within a group, and records the groups (SpectrumAnnotation::ColumnGroup)
/// with, per range, where its groups start in `groups` (`groupFirst`).
/// `payload`, when not null, is reordered alike.
template <typename Payload>
void groupByColumns(std::vector<std::int32_t>& counts, std::size_t width,
                    const std::vector<std::size_t>& first,
                    std::vector<SpectrumAnnotation::ColumnGroup>& groups,
                    std::vector<std::size_t>& groupFirst, std::vector<Payload>* payload) {
    std::vector<std::int32_t> orderedCounts;
    orderedCounts.reserve(counts.size());
    std::vector<Payload> orderedPayload;
    std::vector<std::pair<std::uint64_t, std::size_t>> rows;
    groups.clear();
    groupFirst.assign(1, 0);
    for (std::size_t r = 0; r + 1 < first.size(); ++r) {
        rows.clear();
        for (std::size_t f = first[r]; f < first[r + 1]; ++f)
            rows.emplace_back(columnsHeld(counts.data() + f * width, width), f);
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i == 0 || rows[i].first != rows[i - 1].first)
                groups.push_back({rows[i].first, first[r] + i});
            const std::int32_t* row = counts.data() + rows[i].second * width;
            orderedCounts.insert(orderedCounts.end(), row, row + width);
            if (payload != nullptr)
                orderedPayload.push_back((*payload)[rows[i].second]);
        }
        groupFirst.push_back(groups.size());
    }
    counts = std::move(orderedCounts);
    if (payload != nullptr)
        *payload = std::move(orderedPayload);
}

/// Calls visit(begin, end) for the rows of each group of range r (groups
/// groups[groupFirst[r]] .., the range's rows ending at `rangeEnd`) that
/// holds only columns of `within` (SpectrumAnnotation::ColumnGroup), until
/// visit returns true; true when it did.
template <typename Visit>
bool visitGroupsWithin(const std::vector<SpectrumAnnotation::ColumnGroup>& groups,
                       const std::vector<std::size_t>& groupFirst, std::size_t r,
                       std::size_t rangeEnd, std::uint64_t within, Visit visit) {
    for (std::size_t g = groupFirst[r]; g < groupFirst[r + 1]; ++g) {
        if ((groups[g].columns & ~within) != 0)
            continue; // holds a column the candidate lacks
        const std::size_t end = g + 1 < groupFirst[r + 1] ? groups[g + 1].first : rangeEnd;
        if (visit(groups[g].first, end))
            return true;
    }
    return false;
}

// The error's log-likelihood against the default Gaussian: half of it
// the spectrum's own narrower one (errorScale), half the default, so
// that a spectrum whose fragments do not all share the error measured
// costs an outlier little (a mixture, robust to a wrong scale).
double errorFitAt(double scale, double e) {
    if (scale >= 1.0)
        return -0.5 * e * e;
    const double narrow = e / scale;
    return std::log(0.5 / scale * std::exp(-0.5 * narrow * narrow) + 0.5 * std::exp(-0.5 * e * e));
}

// Where the candidates' shared peaks could not show the instrument's
// accuracy, it stays unknown: each candidate's error likelihood is
// averaged over the narrower scales too (an equal prior on each of
// ERROR_SCALES below the measured one; the marginal likelihood of a
// nuisance parameter, MacKay, Information Theory, Inference and
// Learning Algorithms, 2003, ch. 28), so that a formula whose fragments
// all lie within a fraction of the window gains on one that explains
// them at its edge, while a spectrum of large errors costs every
// candidate alike.
struct NarrowerScales {
    double at[std::size(ERROR_SCALES)] = {};
    std::size_t count = 0;
};

NarrowerScales narrowerScales(double scale) {
    NarrowerScales narrower;
    for (double s : ERROR_SCALES)
        if (s < scale - 1e-9)
            narrower.at[narrower.count++] = s;
    return narrower;
}

/// Every formula's error fits at `scale` (FormulaErrorFit). Which of a
/// peak's formulas explains it is chosen by the averaged one: at the
/// default scale alone, a formula 3 ppm off with a lighter prior would win
/// over one that fits exactly, and the narrower scales would then never
/// see the exact one.
std::vector<FormulaErrorFit> errorFitsAt(const SpectrumAnnotation& annotation, double scale) {
    const NarrowerScales narrower = narrowerScales(scale);
    std::vector<FormulaErrorFit> fits(annotation.formulas.size());
    for (std::size_t p = 0; p < annotation.peaks.size(); ++p) {
        const double mz = annotation.peaks[p].mz;
        const double sigmaPpm = annotation.options.tolerance.halfWidthU(mz) / mz * PPM_SCALE /
                                annotation.options.weights.errorSigmas;
        for (std::size_t f = annotation.first[p]; f < annotation.first[p + 1]; ++f) {
            const double e = annotation.formulas[f].errorPpm / sigmaPpm;
            FormulaErrorFit& fit = fits[f];
            fit.own = errorFitAt(scale, e);
            fit.averaged = fit.own;
            if (narrower.count == 0)
                continue;
            double sum = std::exp(fit.own);
            for (std::size_t k = 0; k < narrower.count; ++k) {
                fit.narrower[k] = errorFitAt(narrower.at[k], e);
                sum += std::exp(fit.narrower[k]);
            }
            fit.averaged = std::log(sum / static_cast<double>(narrower.count + 1));
        }
    }
    return fits;
}

void setErrorScale(SpectrumAnnotation& annotation, double scale) {
    annotation.errorScale = scale;
    annotation.errorFits = errorFitsAt(annotation, scale);
    annotation.errorFitsScale = scale;
}

} // namespace

std::vector<FragmentPeak> prepareFragmentPeaks(std::span<const Peak> peaks, double precursorMz,
                                               int charge, const FragmentOptions& options) {
    std::vector<FragmentPeak> all;
    all.reserve(peaks.size());
    double largest = 0.0;
    const double top = precursorMz + options.tolerance.halfWidthU(precursorMz);
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        if (!(peaks[i].mz <= top) || !(peaks[i].intensity > 0))
            continue;
        all.push_back({peaks[i].mz, peaks[i].intensity, 0.0, i, false});
        largest = std::max(largest, peaks[i].intensity);
    }
    std::sort(all.begin(), all.end(),
              [](const FragmentPeak& a, const FragmentPeak& b) { return a.mz < b.mz; });
    const double spacing = CARBON13_SPACING_U / std::max(1, std::abs(charge));
    std::vector<FragmentPeak> kept;
    for (std::size_t i = 0; i < all.size(); ++i) {
        FragmentPeak peak = all[i];
        peak.relative = peak.intensity / largest;
        if (peak.relative < MIN_RELATIVE_INTENSITY)
            continue;
        // The 13C isotope of a larger peak just below it.
        bool isotope = false;
        const double window = options.tolerance.halfWidthU(peak.mz);
        for (std::size_t j = i; j-- > 0 && all[j].mz >= peak.mz - spacing - window;)
            if (std::fabs(peak.mz - all[j].mz - spacing) <= window &&
                all[j].intensity > peak.intensity)
                isotope = true;
        if (isotope)
            continue;
        peak.precursor =
            std::fabs(peak.mz - precursorMz) <= options.tolerance.halfWidthU(precursorMz);
        kept.push_back(peak);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const FragmentPeak& a, const FragmentPeak& b) {
        return a.intensity > b.intensity;
    });
    if (kept.size() > options.maxPeaks)
        kept.resize(options.maxPeaks);
    return kept;
}

namespace {

/// The search of one spectrum's fragment masses within the largest counts
/// of its candidate ions: every fragment formula at the fragment window,
/// at the precursor's charge, every electron state ("allow radicals": DBE
/// >= 0, so RDBE >= -z/2; RDBE >= -0.5 is tested by the caller), no more
/// rings and double bonds than the counts can hold. All its searches share
/// their prepared tables (a batch), from any thread.
struct FragmentSearch {
    SearchSettings settings;
    std::optional<SearchBatch> batch;
};

FragmentSearch fragmentSearch(std::span<const ColumnElement> ionColumns,
                              const std::vector<std::string>& ionNames,
                              const std::vector<int>& valences, std::span<const int> maxCounts,
                              int charge, double precursorMz, const Tolerance& tolerance,
                              std::size_t searches) {
    std::vector<ElementRow> rows;
    double mostRdbe = 1.0;
    for (std::size_t c = 0; c < ionColumns.size(); ++c) {
        rows.push_back(
            {ionNames[c], valences[c], massOf(ionColumns[c]), 0, std::max(0, maxCounts[c])});
        if (valences[c] > 2)
            mostRdbe += std::max(0, maxCounts[c]) * (valences[c] - 2) / 2.0;
    }
    // Columns without mass cannot be decomposed: they stay at 0.
    for (ElementRow& row : rows)
        if (!(row.exactMassU > 0))
            row.max = 0, row.exactMassU = 1.0;
    FragmentSearch search;
    search.settings.setTolerance(tolerance);
    search.settings.charge = charge;
    search.settings.maxDbe = mostRdbe + std::abs(charge);
    search.settings.allowRadicals = true;
    search.settings.massMz = precursorMz + DECOY_SHIFTS_U[std::size(DECOY_SHIFTS_U) - 1];
    if (!rows.empty() && validateSearch(rows, search.settings).empty())
        search.batch.emplace(rows, search.settings, searches);
    return search;
}

/// Decomposes fragment masses one after another with a FragmentSearch
/// (one decomposer a thread).
class FragmentDecomposer {
  public:
    explicit FragmentDecomposer(const FragmentSearch& search)
        : batch_(search.batch ? &*search.batch : nullptr), settings_(search.settings),
          tolerance_(search.settings.tolerance()), narrowWindow_{
                                                       tolerance_.ppm * NARROW_WINDOW_SHARE,
                                                       tolerance_.u * NARROW_WINDOW_SHARE} {}

    /// The rows of found() within the window of `mz`, the nearest first (at
    /// most MOST_FORMULAS_A_PEAK of them). Where a narrower window already
    /// holds that many, they are the nearest of the whole window too: in a
    /// space of many elements a fragment mass has a hundred thousand
    /// formulas within the window, and listing them all took most of the
    /// time of such a spectrum. The narrow window is tried first where the
    /// last mass decomposed (most often the same peak, a unit away) says
    /// it will hold enough.
    const std::vector<std::size_t>& decompose(double mz) {
        found_ = ResultTable();
        nearest_.clear();
        if (batch_ == nullptr || !(mz > 0))
            return nearest_;
        settings_.massMz = mz;
        SearchOptions searchOptions;
        searchOptions.threads = 1;
        if (narrowFirst_) {
            settings_.setTolerance(narrowWindow_);
            found_ = batch_->search(settings_, searchOptions);
            settings_.setTolerance(tolerance_);
        }
        if (!narrowFirst_ || found_.rowCount() < MOST_FORMULAS_A_PEAK) {
            found_ = batch_->search(settings_, searchOptions);
            narrowFirst_ = static_cast<double>(found_.rowCount()) * NARROW_WINDOW_SHARE >=
                           static_cast<double>(MOST_FORMULAS_A_PEAK);
        }
        nearest_.resize(found_.rowCount());
        for (std::size_t r = 0; r < nearest_.size(); ++r)
            nearest_[r] = r;
        auto closer = [&](std::size_t a, std::size_t b) {
            const double ea = std::fabs(found_.errorPpm(a)), eb = std::fabs(found_.errorPpm(b));
            return ea < eb || (ea == eb && a < b);
        };
        if (nearest_.size() > MOST_FORMULAS_A_PEAK) {
            std::nth_element(nearest_.begin(), nearest_.begin() + MOST_FORMULAS_A_PEAK,
                             nearest_.end(), closer);
            nearest_.resize(MOST_FORMULAS_A_PEAK);
        }
        std::sort(nearest_.begin(), nearest_.end(), closer);
        return nearest_;
    }

    /// The formulas of the last decompose().
    const ResultTable& found() const { return found_; }

  private:
    const SearchBatch* batch_;
    SearchSettings settings_;
    Tolerance tolerance_;
    Tolerance narrowWindow_;
    bool narrowFirst_ = false;
    ResultTable found_;
    std::vector<std::size_t> nearest_;
};

/// The formulas of one counted peak (none for the precursor's) and of its
/// decoy masses, as SpectrumAnnotation holds them.
struct PeakFormulas {
    std::vector<std::int32_t> counts;
    std::vector<FragmentFormula> formulas;
    std::vector<std::int32_t> decoyCounts;
    std::array<std::size_t, std::size(DECOY_SHIFTS_U)> decoyRows{}; ///< per shift
};

PeakFormulas decomposePeak(const SpectrumAnnotation& annotation, FragmentDecomposer& decomposer,
                           const FormulaPriorColumns& priorColumns, const FragmentPeak& peak) {
    const std::size_t width = annotation.columns.size();
    const double priorShare = annotation.options.weights.fragmentPriorShare;
    PeakFormulas out;
    if (peak.precursor)
        return out;
    for (std::size_t r : decomposer.decompose(peak.mz)) {
        const std::span<const std::int32_t> counts(decomposer.found().counts.data() + r * width,
                                                   width);
        const double rdbe = rdbeOf(counts, annotation.valences);
        if (rdbe < -0.5)
            continue;
        FragmentFormula formula;
        formula.errorPpm = decomposer.found().errorPpm(r);
        formula.rdbe = rdbe;
        formula.oddElectron = oddElectrons(counts, annotation.valences, annotation.charge);
        formula.prior = robustFragmentPrior(fragmentPrior(priorColumns, counts), priorShare);
        out.counts.insert(out.counts.end(), counts.begin(), counts.end());
        out.formulas.push_back(formula);
    }
    for (std::size_t s = 0; s < std::size(DECOY_SHIFTS_U); ++s) {
        // Decoys above the precursor hold no chance match.
        const double mz = peak.mz + DECOY_SHIFTS_U[s];
        if (!(mz < annotation.precursorMz))
            continue;
        for (std::size_t r : decomposer.decompose(mz)) {
            const std::span<const std::int32_t> counts(decomposer.found().counts.data() + r * width,
                                                       width);
            if (rdbeOf(counts, annotation.valences) >= -0.5) {
                out.decoyCounts.insert(out.decoyCounts.end(), counts.begin(), counts.end());
                ++out.decoyRows[s];
            }
        }
    }
    return out;
}

/// Appends one peak's formulas to the annotation's lists.
void addPeakFormulas(SpectrumAnnotation& annotation, const PeakFormulas& peak) {
    annotation.counts.insert(annotation.counts.end(), peak.counts.begin(), peak.counts.end());
    annotation.formulas.insert(annotation.formulas.end(), peak.formulas.begin(),
                               peak.formulas.end());
    annotation.first.push_back(annotation.formulas.size());
    annotation.decoyCounts.insert(annotation.decoyCounts.end(), peak.decoyCounts.begin(),
                                  peak.decoyCounts.end());
    for (std::size_t rows : peak.decoyRows)
        annotation.decoyFirst.push_back(annotation.decoyFirst.back() + rows);
}

/// Packs the formulas, decoys and common losses of the annotation where
/// their counts fit (SpectrumAnnotation::packed).
void packAnnotation(SpectrumAnnotation& annotation) {
    const std::size_t width = annotation.columns.size();
    annotation.packed = packAll(annotation.counts, width, annotation.packedFormulas) &&
                        packAll(annotation.decoyCounts, width, annotation.packedDecoys);
    if (!annotation.packed) {
        annotation.packedFormulas.clear();
        annotation.packedDecoys.clear();
        return;
    }
    // The packed decoys are all the test needs: a third of the memory.
    annotation.decoyCounts.clear();
    annotation.decoyCounts.shrink_to_fit();
    for (const std::vector<std::int32_t>& loss : annotation.commonLosses)
        if (std::all_of(loss.begin(), loss.end(),
                        [](std::int32_t n) { return n <= PACKED_MOST; })) {
            std::array<std::uint64_t, 2> words{};
            pack(loss, words.data(), false);
            annotation.packedCommonLosses.push_back(words);
        }
    std::sort(annotation.packedCommonLosses.begin(), annotation.packedCommonLosses.end());
}

} // namespace

SpectrumAnnotation prepareSpectrumAnnotation(std::span<const ColumnElement> ionColumns,
                                             const std::vector<std::string>& ionNames,
                                             std::span<const int> maxCounts, int charge,
                                             double precursorMz, std::span<const Peak> peaks,
                                             const FragmentOptions& options, unsigned threads) {
    assert(ionColumns.size() == maxCounts.size() && ionColumns.size() == ionNames.size());
    SpectrumAnnotation annotation;
    annotation.options = options;
    annotation.columns.assign(ionColumns.begin(), ionColumns.end());
    annotation.layout = makeFormulaLayout(ionNames);
    annotation.charge = charge;
    annotation.precursorMz = precursorMz;
    for (const ColumnElement& column : ionColumns)
        annotation.valences.push_back(valenceOf(column));
    annotation.peaks = prepareFragmentPeaks(peaks, precursorMz, charge, options);
    annotation.commonLosses = commonLossesIn(ionColumns);

    const FragmentSearch search = fragmentSearch(
        ionColumns, ionNames, annotation.valences, maxCounts, charge, precursorMz,
        options.tolerance, annotation.peaks.size() * (1 + std::size(DECOY_SHIFTS_U)));
    const FormulaPriorColumns priorColumns = prepareFormulaPrior(ionColumns);
    // Each peak's formulas apart (one decomposer a chunk of peaks: a
    // decomposer's narrow-window guess only speeds its next mass), then
    // joined in the peaks' order.
    std::vector<PeakFormulas> perPeak(annotation.peaks.size());
    ParallelOptions parallel;
    parallel.threads = threads;
    parallel.chunk = threads == 1 ? perPeak.size() : 1;
    parallelFor(perPeak.size(), parallel, [&](std::size_t begin, std::size_t end) {
        FragmentDecomposer decomposer(search);
        for (std::size_t p = begin; p < end; ++p)
            perPeak[p] = decomposePeak(annotation, decomposer, priorColumns, annotation.peaks[p]);
    });
    annotation.first.push_back(0);
    annotation.decoyFirst.push_back(0);
    for (PeakFormulas& peak : perPeak) {
        addPeakFormulas(annotation, peak);
        peak = PeakFormulas();
    }
    // Whether a candidate explains a mass, and its formulas there, do not
    // depend on the order of the mass's formulas: grouped by the columns
    // they hold, a candidate skips those with an element it lacks.
    const std::size_t width = ionColumns.size();
    groupByColumns<FragmentFormula>(annotation.counts, width, annotation.first,
                                    annotation.formulaGroups, annotation.formulaGroupFirst,
                                    &annotation.formulas);
    groupByColumns<FragmentFormula>(annotation.decoyCounts, width, annotation.decoyFirst,
                                    annotation.decoyGroups, annotation.decoyGroupFirst, nullptr);
    packAnnotation(annotation);
    setErrorScale(annotation, 1.0);
    return annotation;
}

namespace {

/// A candidate ion as the subformula tests read it.
struct CandidateIon {
    std::span<const std::int32_t> counts;
    std::uint64_t packed[2] = {0, 0}; ///< its counts packed (saturated), where the annotation is
    bool packedExactly = false;       ///< `packed` holds every count (none above PACKED_MOST)
    std::uint64_t columns = 0;        ///< the columns it holds (columnsHeld)
    double rdbe = 0.0;
};

CandidateIon candidateIon(const SpectrumAnnotation& annotation,
                          std::span<const std::int32_t> counts) {
    CandidateIon ion;
    ion.counts = counts;
    if (annotation.packed) {
        pack(counts, ion.packed, true);
        ion.packedExactly = std::all_of(counts.begin(), counts.end(),
                                        [](std::int32_t n) { return n <= PACKED_MOST; });
    }
    ion.columns = columnsHeld(counts.data(), counts.size());
    ion.rdbe = rdbeOf(counts, annotation.valences);
    return ion;
}

/// The subformula test of one candidate ion against a list of formulas
/// (a mass's formulas or its decoys'), packed or not as the annotation is.
/// Built once a candidate, so that its loops keep the choice in a register.
struct SubformulaTest {
    bool packed;
    const std::uint64_t* packedRows;
    const std::int32_t* rows;
    const std::uint64_t* packedIon;
    std::span<const std::int32_t> ion;

    /// True when formula `f` of the list lies within the ion.
    bool operator()(std::size_t f) const {
        return packed ? packedWithin(packedRows + 2 * f, packedIon)
                      : within(rows + f * ion.size(), ion);
    }
};

SubformulaTest formulaTest(const SpectrumAnnotation& annotation, const CandidateIon& ion) {
    return {annotation.packed, annotation.packedFormulas.data(), annotation.counts.data(),
            ion.packed, ion.counts};
}

SubformulaTest decoyTest(const SpectrumAnnotation& annotation, const CandidateIon& ion) {
    return {annotation.packed, annotation.packedDecoys.data(), annotation.decoyCounts.data(),
            ion.packed, ion.counts};
}

/// q, the chance that the ion explains a mass it has no fragment at: the
/// share of the decoy masses it explains, as (hits + 1/2) / (trials + 1).
double chanceRate(const SpectrumAnnotation& annotation, const CandidateIon& ion) {
    constexpr std::size_t SHIFTS = std::size(DECOY_SHIFTS_U);
    const SubformulaTest holds = decoyTest(annotation, ion);
    std::size_t trials = 0, hits = 0;
    for (std::size_t d = 0; d + 1 < annotation.decoyFirst.size(); ++d) {
        const FragmentPeak& peak = annotation.peaks[d / SHIFTS];
        if (peak.precursor || !(peak.mz + DECOY_SHIFTS_U[d % SHIFTS] < annotation.precursorMz))
            continue;
        ++trials;
        const bool hit = visitGroupsWithin(annotation.decoyGroups, annotation.decoyGroupFirst, d,
                                           annotation.decoyFirst[d + 1], ion.columns,
                                           [&](std::size_t begin, std::size_t end) {
                                               for (std::size_t f = begin; f < end; ++f)
                                                   if (holds(f))
                                                       return true;
                                               return false;
                                           });
        hits += hit ? 1 : 0;
    }
    return (static_cast<double>(hits) + 0.5) / (static_cast<double>(trials) + 1.0);
}

/// The chance rate at counted peak p of a candidate of chance rate q whose
/// nearest formula there lies `nearest` ppm off: no less than the share of
/// the query's candidates that explain the peak as closely
/// (SpectrumAnnotation::peakErrors), smoothed as q is.
double chanceAt(const SpectrumAnnotation& annotation, std::size_t p, double q, double nearest) {
    if (annotation.peakErrors.empty())
        return q;
    const std::vector<float>& errors = annotation.peakErrors[p];
    const auto closer =
        static_cast<double>(std::upper_bound(errors.begin(), errors.end(),
                                             static_cast<float>(nearest) + ERROR_TIE_PPM) -
                            errors.begin());
    return std::max(q, (closer + 0.5) / (static_cast<double>(annotation.peakCandidates) + 1.0));
}

/// One candidate's fragmentation tree, grown from the heaviest peak down:
/// each fragment hangs from the ion or from a heavier fragment already
/// explained, by the edge that scores best (built greedily from the top,
/// as Böcker & Rasche 2008).
class FragmentTree {
  public:
    FragmentTree(const SpectrumAnnotation& annotation, const CandidateIon& ion)
        : annotation_(annotation), weights_(annotation.options.weights),
          width_(annotation.columns.size()), loss_(width_) {
        parents_.push_back({ion.counts.data(), ion.packed, ion.rdbe, ion.packedExactly});
    }

    /// The term of the best edge formula `f` (within the ion) hangs from.
    double edgeTerm(std::size_t f) {
        const double bestEdge = std::max(weights_.commonLoss, 0.0);
        double best = lossTerm(parents_[0], f);
        for (std::size_t k = 1; k < parents_.size() && best < bestEdge; ++k) {
            const Parent& parent = parents_[k];
            if (annotation_.packed
                    ? packedWithin(annotation_.packedFormulas.data() + 2 * f, parent.packedCounts)
                    : within(annotation_.counts.data() + f * width_,
                             std::span(parent.counts, width_)))
                best = std::max(best, lossTerm(parent, f));
        }
        return best;
    }

    /// Formula `f` explains a peak: lighter fragments may hang from it.
    void add(std::size_t f) {
        parents_.push_back(
            {annotation_.counts.data() + f * width_,
             annotation_.packed ? annotation_.packedFormulas.data() + 2 * f : nullptr,
             annotation_.formulas[f].rdbe, annotation_.packed});
    }

  private:
    struct Parent {
        const std::int32_t* counts;
        const std::uint64_t* packedCounts; ///< null where not packed
        double rdbe;
        bool packedExactly; ///< packedCounts holds every count (none above PACKED_MOST)
    };

    /// True when `parent` less formula `f` (which lies within it) is one of
    /// the common losses.
    bool isCommonLoss(const Parent& parent, std::size_t f) {
        if (parent.packedExactly) {
            // Within the parent, no byte of the formula's exceeds the
            // parent's: the loss is the words' difference.
            const std::uint64_t* child = annotation_.packedFormulas.data() + 2 * f;
            const std::array<std::uint64_t, 2> words{parent.packedCounts[0] - child[0],
                                                     parent.packedCounts[1] - child[1]};
            return std::binary_search(annotation_.packedCommonLosses.begin(),
                                      annotation_.packedCommonLosses.end(), words);
        }
        const std::int32_t* counts = annotation_.counts.data() + f * width_;
        for (std::size_t c = 0; c < width_; ++c)
            loss_[c] = parent.counts[c] - counts[c];
        return std::binary_search(annotation_.commonLosses.begin(), annotation_.commonLosses.end(),
                                  loss_);
    }

    /// The term of the edge from `parent` to formula `f`, which lies within it.
    double lossTerm(const Parent& parent, std::size_t f) {
        if (isCommonLoss(parent, f))
            return weights_.commonLoss;
        // The loss's RDBE: 1 + (parent's - 1) - (fragment's - 1).
        return parent.rdbe - annotation_.formulas[f].rdbe + 1.0 < -0.01 ? -weights_.impossibleLoss
                                                                        : 0.0;
    }

    const SpectrumAnnotation& annotation_;
    const MsmsWeights& weights_;
    std::size_t width_;
    std::vector<std::int32_t> loss_;
    std::vector<Parent> parents_;
};

/// The formula that explains counted peak p for one candidate.
struct PeakChoice {
    long formula = -1;       ///< -1: none of the candidate's formulas fits
    double fit = 0.0;        ///< its error fit at the spectrum's scale, prior and edge terms
    double nearest = 0.0;    ///< the smallest |error| of the candidate's formulas there, ppm
    std::size_t fitting = 0; ///< the candidate's formulas there
};

/// Of the candidate's formulas at peak p, the one with the best error fit
/// (averaged over the error scales) plus its prior and penalties
/// (fragment_annotation.cpp, at the top).
PeakChoice choosePeakFormula(const SpectrumAnnotation& annotation, const CandidateIon& ion,
                             bool evenIon, const std::vector<FormulaErrorFit>& fits,
                             FragmentTree& tree, std::size_t p) {
    const MsmsWeights& weights = annotation.options.weights;
    const SubformulaTest holds = formulaTest(annotation, ion);
    PeakChoice choice;
    double bestChoice = 0.0;
    visitGroupsWithin(
        annotation.formulaGroups, annotation.formulaGroupFirst, p, annotation.first[p + 1],
        ion.columns, [&](std::size_t begin, std::size_t end) {
            for (std::size_t f = begin; f < end; ++f) {
                if (!holds(f))
                    continue;
                const FragmentFormula& formula = annotation.formulas[f];
                const double distance = std::fabs(formula.errorPpm);
                if (choice.fitting++ == 0 || distance < choice.nearest)
                    choice.nearest = distance;
                double terms = weights.fragmentPrior * formula.prior + tree.edgeTerm(f);
                if (evenIon && formula.oddElectron)
                    terms -= weights.oddElectron;
                const double value = fits[f].averaged + terms;
                // (on a tie the nearer formula, as in nearest-first order)
                if (choice.formula < 0 || value > bestChoice ||
                    (value == bestChoice &&
                     distance <
                         std::fabs(annotation.formulas[static_cast<std::size_t>(choice.formula)]
                                       .errorPpm))) {
                    choice.formula = static_cast<long>(f);
                    bestChoice = value;
                    choice.fit = fits[f].own + terms;
                }
            }
            return false;
        });
    return choice;
}

/// The counted peaks from the heaviest down.
std::vector<std::size_t> peaksByMass(const SpectrumAnnotation& annotation) {
    std::vector<std::size_t> byMass(annotation.peaks.size());
    for (std::size_t p = 0; p < byMass.size(); ++p)
        byMass[p] = p;
    std::sort(byMass.begin(), byMass.end(), [&](std::size_t a, std::size_t b) {
        return annotation.peaks[a].mz > annotation.peaks[b].mz;
    });
    return byMass;
}

/// The log of the mean likelihood over the error scales: the spectrum's
/// own and `count` narrower ones, which gain gains[k] on it.
double meanOverScales(const double* gains, std::size_t count) {
    double top = 0.0;
    for (std::size_t k = 0; k < count; ++k)
        top = std::max(top, gains[k]);
    double sum = std::exp(-top);
    for (std::size_t k = 0; k < count; ++k)
        sum += std::exp(gains[k] - top);
    return top + std::log(sum / static_cast<double>(count + 1));
}

} // namespace

CandidateEvidence annotateCandidate(const SpectrumAnnotation& annotation,
                                    std::span<const std::int32_t> ionCounts,
                                    std::vector<PeakExplanation>* explanations) {
    assert(ionCounts.size() == annotation.columns.size());
    const MsmsWeights& weights = annotation.options.weights;
    const CandidateIon ion = candidateIon(annotation, ionCounts);
    const bool evenIon = !oddElectrons(ionCounts, annotation.valences, annotation.charge);
    CandidateEvidence evidence;
    evidence.considered = annotation.peaks.size();
    if (explanations != nullptr)
        explanations->assign(annotation.peaks.size(), {});

    const double q = chanceRate(annotation, ion);
    // ln(2 errorSigmas / sqrt(2 pi)): a Gaussian error against a uniform one.
    const double errorGain =
        std::log(2.0 * weights.errorSigmas / std::sqrt(2.0 * std::numbers::pi));
    // The error fits of every formula at the spectrum's scale (worked out
    // here only where the scale was changed since they were).
    std::vector<FormulaErrorFit> ownFits;
    if (annotation.errorFitsScale != annotation.errorScale)
        ownFits = errorFitsAt(annotation, annotation.errorScale);
    const std::vector<FormulaErrorFit>& fits = ownFits.empty() ? annotation.errorFits : ownFits;
    const std::size_t scaleCount = narrowerScales(annotation.errorScale).count;
    double scaleGain[std::size(ERROR_SCALES)] = {};

    FragmentTree tree(annotation, ion);
    double total = 0.0, explainedIntensity = 0.0;
    for (const std::size_t p : peaksByMass(annotation)) {
        const FragmentPeak& peak = annotation.peaks[p];
        total += peak.intensity;
        if (peak.precursor) {
            ++evidence.explained;
            explainedIntensity += peak.intensity;
            if (explanations != nullptr)
                (*explanations)[p].precursor = true;
            continue;
        }
        const PeakChoice choice = choosePeakFormula(annotation, ion, evenIon, fits, tree, p);
        const double pi = signalShare(peak.relative, weights);
        if (choice.formula >= 0) {
            const auto f = static_cast<std::size_t>(choice.formula);
            const double chance = chanceAt(annotation, p, q, choice.nearest);
            for (std::size_t k = 0; k < scaleCount; ++k)
                scaleGain[k] += fits[f].narrower[k] - fits[f].own;
            ++evidence.explained;
            explainedIntensity += peak.intensity;
            evidence.score +=
                std::log((pi + (1.0 - pi) * chance) / chance) + errorGain + choice.fit -
                weights.fittingFormulas * std::log(static_cast<double>(choice.fitting));
            tree.add(f);
        } else {
            evidence.score += std::log(1.0 - pi);
        }
        if (explanations != nullptr)
            (*explanations)[p] = {choice.formula, false, choice.fitting, choice.fit};
    }
    if (scaleCount > 0)
        evidence.score += meanOverScales(scaleGain, scaleCount);
    evidence.explainedIntensity = total > 0 ? explainedIntensity / total : 0.0;
    return evidence;
}

void collectPeakErrors(const SpectrumAnnotation& annotation,
                       std::span<const std::int32_t> ionCounts,
                       std::vector<std::vector<float>>& errors) {
    assert(ionCounts.size() == annotation.columns.size());
    if (errors.size() < annotation.peaks.size())
        errors.resize(annotation.peaks.size());
    const CandidateIon ion = candidateIon(annotation, ionCounts);
    const SubformulaTest holds = formulaTest(annotation, ion);
    for (std::size_t p = 0; p < annotation.peaks.size(); ++p) {
        double closest = -1.0;
        visitGroupsWithin(annotation.formulaGroups, annotation.formulaGroupFirst, p,
                          annotation.first[p + 1], ion.columns,
                          [&](std::size_t begin, std::size_t end) {
                              for (std::size_t f = begin; f < end; ++f)
                                  if (holds(f)) {
                                      // A group's formulas come nearest first: its closest.
                                      const double e = std::fabs(annotation.formulas[f].errorPpm);
                                      if (closest < 0 || e < closest)
                                          closest = e;
                                      break;
                                  }
                              return false;
                          });
        if (closest >= 0)
            errors[p].push_back(static_cast<float>(closest));
    }
}

void sharePeaks(SpectrumAnnotation& annotation, std::vector<std::vector<float>> errors,
                std::size_t candidates) {
    errors.resize(annotation.peaks.size());
    for (std::vector<float>& e : errors)
        std::sort(e.begin(), e.end());
    annotation.peakErrors = std::move(errors);
    annotation.peakCandidates = candidates;

    // The spectrum's error scale. Instruments differ (an Orbitrap's
    // fragments lie within 1-3 ppm, a poorly calibrated time-of-flight's
    // 10-20 ppm off), and a window wide enough for the worst one makes a
    // formula 5 ppm off as likely as an exact one on the best. The errors
    // of the right formula are unknown, but a peak that most candidates
    // explain is explained by the formula they share (C7H7+, C5H9+, the
    // small fragments every candidate holds): the error that at least
    // half of them share there as their closest is that formula's error,
    // whichever candidate is right (the median of every candidate's
    // closest error is not: a rich candidate's closest is often a chance
    // formula nearer than the real one). Over at least ERROR_SCALE_PEAKS
    // such peaks, the median |error| (in ppm windows) is
    // 0.6745 standard errors of a normal error (Rousseeuw & Croux, J. Am.
    // Stat. Assoc. 88, 1273, 1993), which scales the default standard
    // error (the window over errorSigmas) down, never up, and to no less
    // than MOST_ERROR_NARROWING of it.
    std::vector<double> shares;
    for (std::size_t p = 0; p < annotation.peaks.size(); ++p) {
        const std::vector<float>& e = annotation.peakErrors[p];
        const FragmentPeak& peak = annotation.peaks[p];
        if (peak.precursor || e.empty())
            continue;
        // The error most candidates share: one formula (sorted, equal errors
        // lie together).
        std::size_t most = 0, at = 0;
        for (std::size_t i = 0; i < e.size();) {
            std::size_t j = i + 1;
            while (j < e.size() && e[j] - e[i] <= ERROR_TIE_PPM)
                ++j;
            if (j - i > most)
                most = j - i, at = i;
            i = j;
        }
        if (static_cast<double>(most) < ERROR_SCALE_SHARE * static_cast<double>(candidates))
            continue;
        // In ppm of the ppm window: errors of accurate instruments grow
        // with the m/z, and the absolute floor of light fragments' windows
        // would make their errors look small.
        const Tolerance& tolerance = annotation.options.tolerance;
        const double windowPpm =
            tolerance.ppm > 0 ? tolerance.ppm : tolerance.halfWidthU(peak.mz) / peak.mz * PPM_SCALE;
        if (windowPpm > 0)
            shares.push_back(e[at] / windowPpm);
    }
    double scale = 1.0;
    if (shares.size() >= ERROR_SCALE_PEAKS) {
        std::nth_element(shares.begin(), shares.begin() + shares.size() / 2, shares.end());
        const double sigma = shares[shares.size() / 2] / 0.6745;
        scale =
            std::clamp(sigma * annotation.options.weights.errorSigmas, MOST_ERROR_NARROWING, 1.0);
    }
    setErrorScale(annotation, scale);
}

std::string fragmentFormulaText(const SpectrumAnnotation& annotation, std::size_t f) {
    const std::int32_t* counts = annotation.counts.data() + f * annotation.columns.size();
    return formulaText(annotation.layout, std::span(counts, annotation.columns.size()),
                       annotation.charge);
}

} // namespace molvex

#include "core/ranking/fragment_annotation.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "core/chemistry/catalogue.h"
#include "core/search/search.h"

// The MS/MS log-likelihood of a candidate, summed over the peaks that count
// (each with weight w = 1 + log10(1 + 100 r), r its intensity relative to
// the largest peak: the weight grows with the logarithm of the intensity,
// as peak intensities of MS/MS spectra spread over orders of magnitude;
// GenForm's explained-intensity score, Meringer et al., MATCH Commun. Math.
// Comput. Chem. 65, 259, 2011, weighs by intensity too):
//
//   explained:    explained x w + fit - fittingFormulas x ln(1 + k)
//   unexplained:  -unexplained x w
//
// where fit is the best log-likelihood of the formulas within the
// candidate's counts: -e^2 / 2 for the mass error e in standard errors (the
// fragment window holds errorSigmas of them: a Gaussian error model rather
// than a yes/no window, as in Böcker & Dührkop 2016), less oddElectron for
// an odd-electron fragment of an even-electron ion (even-electron ions
// mostly lose neutral molecules: the even-electron rule, McLafferty &
// Tureček, Interpretation of Mass Spectra, 1993) and less impossibleLoss
// when the neutral loss (ion - fragment) has a negative RDBE (no molecule
// can be lost so). k is the number of the peak's formulas within the
// candidate: a candidate with many formulas near every mass explains any
// peak by chance, so an explanation says less the more of them there are
// (the "Occam" term: the likelihood of a peak given the candidate spreads
// over its k formulas, so each explanation counts about 1/k).
//
// The precursor peak is explained by every candidate's ion.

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
bool oddElectrons(std::span<const std::int32_t> counts, const std::vector<int>& valences, int charge) {
    long long sum = -charge;
    for (std::size_t c = 0; c < counts.size(); ++c)
        sum += static_cast<long long>(counts[c]) * valences[c];
    return (sum % 2 + 2) % 2 == 1;
}

double peakWeight(double relative) { return 1.0 + std::log10(1.0 + 100.0 * relative); }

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
    std::sort(all.begin(), all.end(), [](const FragmentPeak& a, const FragmentPeak& b) { return a.mz < b.mz; });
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
            if (std::fabs(peak.mz - all[j].mz - spacing) <= window && all[j].intensity > peak.intensity)
                isotope = true;
        if (isotope)
            continue;
        peak.precursor = std::fabs(peak.mz - precursorMz) <= options.tolerance.halfWidthU(precursorMz);
        kept.push_back(peak);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const FragmentPeak& a, const FragmentPeak& b) { return a.intensity > b.intensity; });
    if (kept.size() > options.maxPeaks)
        kept.resize(options.maxPeaks);
    return kept;
}

SpectrumAnnotation prepareSpectrumAnnotation(std::span<const ColumnElement> ionColumns,
                                             const std::vector<std::string>& ionNames,
                                             std::span<const int> maxCounts, int charge,
                                             double precursorMz, std::span<const Peak> peaks,
                                             const FragmentOptions& options) {
    assert(ionColumns.size() == maxCounts.size() && ionColumns.size() == ionNames.size());
    SpectrumAnnotation annotation;
    annotation.options = options;
    annotation.columns.assign(ionColumns.begin(), ionColumns.end());
    annotation.layout = makeFormulaLayout(ionNames);
    annotation.charge = charge;
    annotation.precursorMz = precursorMz;
    annotation.peakCountGiven = peaks.size();
    for (const ColumnElement& column : ionColumns)
        annotation.valences.push_back(valenceOf(column));
    annotation.peaks = prepareFragmentPeaks(peaks, precursorMz, charge, options);

    // Every fragment formula within the counts: the search at the fragment
    // window, at the precursor's charge, every electron state and DBE
    // ("show all"; RDBE >= -0.5 is tested here).
    std::vector<ElementRow> rows;
    for (std::size_t c = 0; c < ionColumns.size(); ++c)
        rows.push_back({ionNames[c], annotation.valences[c], massOf(ionColumns[c]), 0, std::max(0, maxCounts[c])});
    // Columns without mass cannot be decomposed: they stay at 0.
    for (ElementRow& row : rows)
        if (!(row.exactMassU > 0))
            row.max = 0, row.exactMassU = 1.0;
    const std::size_t width = ionColumns.size();
    annotation.first.push_back(0);
    for (const FragmentPeak& peak : annotation.peaks) {
        if (!peak.precursor && !rows.empty()) {
            SearchSettings settings;
            settings.massMz = peak.mz;
            settings.setTolerance(options.tolerance);
            settings.charge = charge;
            settings.maxDbe = 1000.0;
            settings.showAll = true;
            SearchOptions searchOptions;
            searchOptions.threads = 1;
            const ResultTable found = runSearch(rows, settings, searchOptions);
            const std::size_t start = annotation.formulas.size();
            for (std::size_t r = 0; r < found.rowCount(); ++r) {
                const std::span<const std::int32_t> counts(found.counts.data() + r * width, width);
                const double rdbe = rdbeOf(counts, annotation.valences);
                if (rdbe < -0.5)
                    continue;
                FragmentFormula formula;
                formula.errorPpm = found.errorPpm(r);
                formula.rdbe = rdbe;
                formula.oddElectron = oddElectrons(counts, annotation.valences, charge);
                formula.counts = static_cast<std::uint32_t>(annotation.counts.size());
                annotation.counts.insert(annotation.counts.end(), counts.begin(), counts.end());
                annotation.formulas.push_back(formula);
            }
            std::stable_sort(annotation.formulas.begin() + static_cast<std::ptrdiff_t>(start),
                             annotation.formulas.end(), [](const FragmentFormula& a, const FragmentFormula& b) {
                                 return std::fabs(a.errorPpm) < std::fabs(b.errorPpm);
                             });
        }
        annotation.first.push_back(annotation.formulas.size());
    }
    return annotation;
}

CandidateEvidence annotateCandidate(const SpectrumAnnotation& annotation,
                                    std::span<const std::int32_t> ionCounts,
                                    std::vector<PeakExplanation>* explanations) {
    assert(ionCounts.size() == annotation.columns.size());
    const MsmsWeights& weights = annotation.options.weights;
    const std::size_t width = annotation.columns.size();
    const double ionRdbe = rdbeOf(ionCounts, annotation.valences);
    const bool evenIon = !oddElectrons(ionCounts, annotation.valences, annotation.charge);
    CandidateEvidence evidence;
    evidence.considered = annotation.peaks.size();
    double total = 0.0, explainedIntensity = 0.0;
    if (explanations != nullptr)
        explanations->assign(annotation.peaks.size(), {});
    for (std::size_t p = 0; p < annotation.peaks.size(); ++p) {
        const FragmentPeak& peak = annotation.peaks[p];
        const double w = peakWeight(peak.relative);
        total += peak.intensity;
        if (peak.precursor) {
            ++evidence.explained;
            explainedIntensity += peak.intensity;
            evidence.score += weights.explained * w;
            if (explanations != nullptr)
                (*explanations)[p].precursor = true;
            continue;
        }
        const double sigmaPpm = annotation.options.tolerance.halfWidthU(peak.mz) / peak.mz * PPM_SCALE /
                                weights.errorSigmas;
        long best = -1;
        double bestFit = 0.0;
        std::size_t fitting = 0;
        for (std::size_t f = annotation.first[p]; f < annotation.first[p + 1]; ++f) {
            const FragmentFormula& formula = annotation.formulas[f];
            const std::int32_t* counts = annotation.counts.data() + formula.counts;
            bool within = true;
            for (std::size_t c = 0; c < width && within; ++c)
                within = counts[c] <= ionCounts[c];
            if (!within)
                continue;
            ++fitting;
            const double e = formula.errorPpm / sigmaPpm;
            double fit = -0.5 * e * e;
            if (evenIon && formula.oddElectron)
                fit -= weights.oddElectron;
            if (ionRdbe - formula.rdbe + 1.0 < -0.01) // the loss's RDBE
                fit -= weights.impossibleLoss;
            if (best < 0 || fit > bestFit) {
                best = static_cast<long>(f);
                bestFit = fit;
            }
        }
        if (best >= 0) {
            ++evidence.explained;
            explainedIntensity += peak.intensity;
            evidence.score += weights.explained * w + bestFit -
                              weights.fittingFormulas * std::log1p(static_cast<double>(fitting));
        } else {
            evidence.score -= weights.unexplained * w;
        }
        if (explanations != nullptr)
            (*explanations)[p] = {best, false, fitting, bestFit};
    }
    evidence.explainedIntensity = total > 0 ? explainedIntensity / total : 0.0;
    return evidence;
}

std::string fragmentFormulaText(const SpectrumAnnotation& annotation, std::size_t f) {
    const std::int32_t* counts = annotation.counts.data() + annotation.formulas[f].counts;
    return formulaText(annotation.layout, std::span(counts, annotation.columns.size()), annotation.charge);
}

} // namespace molvex

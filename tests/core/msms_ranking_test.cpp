// Ranking from MS/MS spectra: which peaks count, what explains each, the
// chemical prior and the probabilities of a query's candidates.
#include "core/chemistry/adduct.h"
#include "core/chemistry/catalogue.h"
#include "core/chemistry/column_element.h"
#include "core/ranking/candidate_ranking.h"
#include "core/ranking/combined_score.h"
#include "core/ranking/formula_prior.h"
#include "core/ranking/fragment_annotation.h"
#include "core/search/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace molvex {
namespace {

ElementRow rowOf(const char* symbol, int max = -1) {
    const PeriodicEntry* entry = findCatalogueElement(symbol);
    return {entry->name, entry->valence, entry->exactMassU, 0, max};
}

std::vector<ElementRow> chnos() {
    return {rowOf("C"), rowOf("H"), rowOf("N"), rowOf("O"), rowOf("S")};
}

std::vector<std::string> namesOf(const std::vector<ElementRow>& rows) {
    std::vector<std::string> names;
    for (const ElementRow& row : rows)
        names.push_back(row.name);
    return names;
}

// Phenylalanine [M+H]+ (C9H12NO2+, 166.08626) and three fragments whose
// formulas follow by hand from its structure: the loss of NH3 (149.05971,
// C9H9O2+), of HCOOH (the immonium ion, 120.08078, C8H10N+) and of both
// (103.05423, C8H7+). The intensities are made up.
const std::vector<Peak> PHENYLALANINE = {
    {103.05423, 20}, {120.08078, 100}, {149.05971, 15}, {166.08626, 40}};
constexpr double PHENYLALANINE_MH = 166.08626;

SpectrumAnnotation annotatePhenylalanine(const std::vector<int>& maxCounts) {
    const std::vector<ElementRow> rows = {rowOf("C"), rowOf("H"), rowOf("N"), rowOf("O")};
    return prepareSpectrumAnnotation(columnElements(rows), namesOf(rows), maxCounts, 1,
                                     PHENYLALANINE_MH, PHENYLALANINE, {});
}

TEST(FragmentAnnotation, ExplainsEachPeakByTheFormulaWorkedOutByHand) {
    const SpectrumAnnotation annotation = annotatePhenylalanine({9, 12, 1, 2});
    ASSERT_EQ(annotation.peaks.size(), 4u);
    const std::vector<std::int32_t> ion = {9, 12, 1, 2};
    std::vector<PeakExplanation> explanations;
    const CandidateEvidence evidence = annotateCandidate(annotation, ion, &explanations);
    EXPECT_EQ(evidence.explained, 4u);
    EXPECT_EQ(evidence.considered, 4u);
    EXPECT_DOUBLE_EQ(evidence.explainedIntensity, 1.0);
    const struct {
        double mz;
        const char* formula; // "" for the precursor, explained by the ion itself
    } expected[] = {{120.08078, "[C8H10N]+"},
                    {166.08626, ""},
                    {103.05423, "[C8H7]+"},
                    {149.05971, "[C9H9O2]+"}};
    for (std::size_t p = 0; p < annotation.peaks.size(); ++p) { // most intense first
        SCOPED_TRACE(expected[p].mz);
        EXPECT_DOUBLE_EQ(annotation.peaks[p].mz, expected[p].mz);
        if (*expected[p].formula == '\0') {
            EXPECT_TRUE(explanations[p].precursor);
            continue;
        }
        ASSERT_GE(explanations[p].formula, 0);
        const auto f = static_cast<std::size_t>(explanations[p].formula);
        EXPECT_EQ(fragmentFormulaText(annotation, f), expected[p].formula);
        EXPECT_LT(std::fabs(annotation.formulas[f].errorPpm), 1.0);
    }
}

// A fragment is explained only by a formula within the candidate's counts:
// an ion without nitrogen does not explain the immonium ion, one with a
// single oxygen not the loss of NH3; the precursor peak is the ion's own.
TEST(FragmentAnnotation, OnlyFormulasWithinTheCandidatesCountsExplain) {
    const SpectrumAnnotation annotation = annotatePhenylalanine({12, 16, 1, 3});
    struct Case {
        std::vector<std::int32_t> ion;
        std::size_t explained;
    };
    const Case cases[] = {
        {{9, 12, 1, 2}, 4},  // the ion itself
        {{12, 16, 1, 3}, 4}, // a larger ion holds every fragment too
        {{9, 12, 0, 2}, 3},  // no N: no C8H10N+
        {{9, 12, 1, 1}, 3},  // one O: no C9H9O2+
    };
    for (const Case& c : cases) {
        std::vector<PeakExplanation> explanations;
        EXPECT_EQ(annotateCandidate(annotation, c.ion, &explanations).explained, c.explained)
            << c.ion[0] << " " << c.ion[1] << " " << c.ion[2] << " " << c.ion[3];
        // The closest errors collected for the candidates' null agree (the
        // precursor peak, the ion's own, is not counted there).
        std::vector<std::vector<float>> errors;
        collectPeakErrors(annotation, c.ion, errors);
        ASSERT_EQ(errors.size(), annotation.peaks.size());
        std::size_t listed = 0;
        for (const std::vector<float>& e : errors)
            listed += e.size();
        EXPECT_EQ(listed + 1, c.explained);
    }
}

// The subformula test runs on packed counts (16 columns at most, counts up
// to 127) and on plain ones otherwise: the same spectrum with 13 more
// element columns, all at 0, is annotated unpacked and must explain the
// same peaks by the same formulas with the same scores, with and without
// each column of the candidates.
TEST(FragmentAnnotation, PackedAndPlainCountsAgree) {
    std::vector<ElementRow> rows = {rowOf("C"), rowOf("H"), rowOf("N"), rowOf("O")};
    const SpectrumAnnotation packed = prepareSpectrumAnnotation(
        columnElements(rows), namesOf(rows), std::vector<int>{12, 16, 1, 3}, 1, PHENYLALANINE_MH,
        PHENYLALANINE, {});
    for (const char* symbol :
         {"Na", "K", "Si", "B", "Se", "As", "Li", "Mg", "Ca", "Fe", "Zn", "Cu", "Al"})
        rows.push_back(rowOf(symbol, 0));
    std::vector<int> maxCounts = {12, 16, 1, 3};
    maxCounts.resize(rows.size(), 0);
    const SpectrumAnnotation plain = prepareSpectrumAnnotation(
        columnElements(rows), namesOf(rows), maxCounts, 1, PHENYLALANINE_MH, PHENYLALANINE, {});
    ASSERT_TRUE(packed.packed);
    ASSERT_FALSE(plain.packed);
    const std::vector<std::vector<std::int32_t>> ions = {
        {9, 12, 1, 2}, {12, 16, 1, 3}, {9, 12, 0, 2}, {9, 12, 1, 1}, {9, 0, 1, 2}};
    for (const std::vector<std::int32_t>& ion : ions) {
        std::vector<std::int32_t> wide = ion;
        wide.resize(rows.size(), 0);
        std::vector<PeakExplanation> a, b;
        const CandidateEvidence x = annotateCandidate(packed, ion, &a);
        const CandidateEvidence y = annotateCandidate(plain, wide, &b);
        EXPECT_EQ(x.explained, y.explained);
        EXPECT_NEAR(x.score, y.score, 1e-9) << ion[0] << " " << ion[1];
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t p = 0; p < a.size(); ++p) {
            ASSERT_EQ(a[p].formula < 0, b[p].formula < 0) << p;
            if (a[p].formula < 0)
                continue;
            EXPECT_EQ(fragmentFormulaText(packed, static_cast<std::size_t>(a[p].formula)),
                      fragmentFormulaText(plain, static_cast<std::size_t>(b[p].formula)));
        }
    }
}

// In a space of many elements a fragment mass has thousands of formulas
// within the window, and the annotation keeps the nearest
// MOST_FORMULAS_A_PEAK of them (found first in a narrower window where that
// holds enough): the same ones a plain search of the whole window gives,
// for dense masses (about 50,000 in the window) and a sparse one after them
// (three, fewer in the narrow window).
TEST(FragmentAnnotation, KeepsTheNearestFormulasOfTheWholeWindow) {
    const std::vector<ElementRow> rows = {rowOf("C"),  rowOf("H"), rowOf("N"), rowOf("O"),
                                          rowOf("P"),  rowOf("S"), rowOf("F"), rowOf("Cl"),
                                          rowOf("Br"), rowOf("I")};
    const std::vector<int> maxCounts = {60, 100, 12, 24, 4, 6, 20, 8, 6, 6};
    const double precursor = 720.0;
    const std::vector<Peak> peaks = {
        {600.91234, 100}, {586.89669, 80}, {65.0386, 50}, {precursor, 10}};
    const SpectrumAnnotation annotation = prepareSpectrumAnnotation(
        columnElements(rows), namesOf(rows), maxCounts, 1, precursor, peaks, {});
    std::vector<ElementRow> bounded = rows;
    for (std::size_t c = 0; c < rows.size(); ++c)
        bounded[c].max = maxCounts[c];
    std::size_t dense = 0;
    for (std::size_t p = 0; p < annotation.peaks.size(); ++p) {
        if (annotation.peaks[p].precursor)
            continue;
        SearchSettings settings;
        settings.massMz = annotation.peaks[p].mz;
        settings.setTolerance(FragmentOptions{}.tolerance);
        settings.charge = 1;
        settings.allowRadicals = true;
        settings.maxDbe = 200;
        const ResultTable all = runSearch(bounded, settings);
        std::vector<std::size_t> order(all.rowCount());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return std::fabs(all.errorPpm(a)) < std::fabs(all.errorPpm(b));
        });
        order.resize(std::min(order.size(), MOST_FORMULAS_A_PEAK));
        std::vector<std::vector<std::int32_t>> want, got;
        for (std::size_t r : order) {
            std::vector<std::int32_t> counts(all.counts.begin() + r * rows.size(),
                                             all.counts.begin() + (r + 1) * rows.size());
            double rdbe = 1.0;
            for (std::size_t c = 0; c < rows.size(); ++c)
                rdbe += counts[c] * (rows[c].valence - 2) / 2.0;
            if (rdbe >= -0.5)
                want.push_back(counts);
        }
        for (std::size_t f = annotation.first[p]; f < annotation.first[p + 1]; ++f)
            got.emplace_back(annotation.counts.begin() + f * rows.size(),
                             annotation.counts.begin() + (f + 1) * rows.size());
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << annotation.peaks[p].mz;
        dense += all.rowCount() > 8 * MOST_FORMULAS_A_PEAK ? 1 : 0;
    }
    EXPECT_EQ(dense, 2u); // the heavy peaks; the light one has a few formulas
}

// A peak that every candidate of the query explains as closely tells them
// nothing apart: it earns less than the same peak explained by the
// candidate alone; explained by the others only further off (or by none),
// it earns as if alone.
TEST(FragmentAnnotation, PeaksAllCandidatesExplainAsWellEarnLess) {
    SpectrumAnnotation annotation = annotatePhenylalanine({9, 12, 1, 2});
    const std::vector<std::int32_t> ion = {9, 12, 1, 2};
    const double alone = annotateCandidate(annotation, ion).score;
    std::vector<std::vector<float>> own;
    collectPeakErrors(annotation, ion, own);
    auto others = [&](float offPpm) {
        std::vector<std::vector<float>> errors(annotation.peaks.size());
        for (std::size_t p = 0; p < own.size(); ++p)
            for (const float e : own[p])
                errors[p].assign(20, e + offPpm);
        return errors;
    };
    sharePeaks(annotation, others(0.0f), 20);
    EXPECT_LT(annotateCandidate(annotation, ion).score, alone - 3.0);
    sharePeaks(annotation, others(5.0f), 1000);
    EXPECT_DOUBLE_EQ(annotateCandidate(annotation, ion).score, alone);
    sharePeaks(annotation, {}, 1000);
    EXPECT_DOUBLE_EQ(annotateCandidate(annotation, ion).score, alone);
}

// The spectrum's error scale comes from the errors most candidates share
// (their common formula's): small shared errors narrow the fragment error
// to no less than MOST_ERROR_NARROWING of the default, large ones or
// peaks that fewer than half the candidates share leave it, and so do
// fewer than ERROR_SCALE_PEAKS such peaks. Narrowed, the exact
// explanations of phenylalanine's fragments earn more.
TEST(FragmentAnnotation, ErrorScaleFromTheErrorsMostCandidatesShare) {
    const std::vector<std::int32_t> ion = {9, 12, 1, 2};
    std::vector<std::vector<float>> own;
    collectPeakErrors(annotatePhenylalanine({9, 12, 1, 2}), ion, own);
    struct Case {
        const char* name;
        float offPpm;        // added to the candidate's own errors
        std::size_t sharing; // candidates of the 20 sharing that error
        std::size_t peaks;   // peaks whose errors are given
        double scale;
    };
    const Case cases[] = {
        {"exact: narrowed to the floor", 0.0f, 20, 3, MOST_ERROR_NARROWING},
        {"1 ppm off: narrowed by the median", 1.0f, 20, 3, 0.1 / 0.6745 * 2.5},
        {"8 ppm off: the default", 8.0f, 20, 3, 1.0},
        {"shared by fewer than half", 0.0f, 9, 3, 1.0},
        {"two peaks only", 0.0f, 20, 2, 1.0},
    };
    for (const Case& c : cases) {
        SpectrumAnnotation annotation = annotatePhenylalanine({9, 12, 1, 2});
        std::vector<std::vector<float>> errors(annotation.peaks.size());
        std::size_t given = 0;
        for (std::size_t p = 0; p < own.size(); ++p)
            if (!own[p].empty() && given++ < c.peaks) {
                errors[p].assign(c.sharing, own[p].front() + c.offPpm);
                for (std::size_t k = c.sharing; k < 20; ++k) // the rest each its own
                    errors[p].push_back(own[p].front() + c.offPpm + 0.5f + static_cast<float>(k));
            }
        sharePeaks(annotation, errors, 20);
        // (the own errors, within 0.1 ppm of exact, add a little)
        EXPECT_NEAR(annotation.errorScale, c.scale, 0.03) << c.name;
        if (c.scale < 1.0) {
            const double narrowed = annotateCandidate(annotation, ion).score;
            annotation.errorScale = 1.0;
            // (unmeasured, the scale is averaged over the narrower ones too)
            EXPECT_GT(narrowed, annotateCandidate(annotation, ion).score + 0.25) << c.name;
        }
    }
}

// Where the spectrum's own scale is unmeasured, each candidate's fragment
// errors are read at the narrower ERROR_SCALES too: phenylalanine's exact
// fragments gain on the same fragments 0.6 of their window off far more
// than at the default scale alone, since the narrow scales fit the exact
// ones and cost the far ones only the average's share.
TEST(FragmentAnnotation, UnmeasuredScaleFavoursExactFragments) {
    const std::vector<std::int32_t> ion = {9, 12, 1, 2};
    const std::vector<ElementRow> rows = {rowOf("C"), rowOf("H"), rowOf("N"), rowOf("O")};
    auto scoreAt = [&](double shareOfWindow) {
        std::vector<Peak> peaks = PHENYLALANINE;
        const FragmentOptions options;
        for (std::size_t p = 0; p + 1 < peaks.size(); ++p) // the precursor stays
            peaks[p].mz += shareOfWindow * options.tolerance.halfWidthU(peaks[p].mz);
        const SpectrumAnnotation annotation = prepareSpectrumAnnotation(
            columnElements(rows), namesOf(rows), std::vector<int>{9, 12, 1, 2}, 1, PHENYLALANINE_MH,
            peaks, options);
        EXPECT_EQ(annotation.errorScale, 1.0);
        const CandidateEvidence evidence = annotateCandidate(annotation, ion);
        EXPECT_EQ(evidence.explained, 4u) << shareOfWindow;
        return evidence.score;
    };
    const double e = 0.6 * MsmsWeights{}.errorSigmas;
    // (read at the default scale alone the gap is about 5.8: 3.4 from the
    // errors, the rest from the formulas that fit the moved masses; averaged
    // about 10)
    EXPECT_GT(scoreAt(0.0) - scoreAt(0.6), 3 * 0.5 * e * e + 4.5);
}

// Which formula explains a peak is chosen by the error fit the score
// averages over the scales: C13H11N4+ fits 223.097823 exactly but pays
// its three N beyond the first in the fragment prior (-1.5), C12H15O4+
// lies 6 ppm off (1.5 default standard errors). At the default scale
// alone the sparse one would win (-1.1 against -1.5), and the exact fit
// would never be read at the narrow scales; averaged, the exact one wins
// (about 0.87 - 1.5 against -1.6). (A made-up ion C15H17N4O4+ holding
// both, each by a plain loss.)
TEST(FragmentAnnotation, ChoosesTheFormulaTheAveragedScalesFavour) {
    const std::vector<ElementRow> rows = {rowOf("C"), rowOf("H"), rowOf("N"), rowOf("O")};
    const std::vector<int> ion = {15, 17, 4, 4};
    const std::vector<Peak> peaks = {{223.097823, 100}, {317.124431, 50}};
    const SpectrumAnnotation annotation = prepareSpectrumAnnotation(
        columnElements(rows), namesOf(rows), ion, 1, 317.124431, peaks, {});
    ASSERT_EQ(annotation.errorScale, 1.0);
    std::vector<PeakExplanation> explanations;
    annotateCandidate(annotation, std::vector<std::int32_t>(ion.begin(), ion.end()), &explanations);
    for (std::size_t p = 0; p < annotation.peaks.size(); ++p)
        if (!annotation.peaks[p].precursor) {
            ASSERT_GE(explanations[p].formula, 0);
            EXPECT_EQ(
                fragmentFormulaText(annotation, static_cast<std::size_t>(explanations[p].formula)),
                "[C13H11N4]+");
        }
}

// A group the molecule keeps in every fragment (here Cl, CF3, three N and an
// S: -3.3 in the fragment prior at each peak) costs a bounded amount at each
// peak, ln(1 / (1 - share)) at most, not its full cost again and again; the
// formulas that explain the peaks stay the same. (A made-up ion
// C14H10ClF3N3O2S+ and five fragments that keep the group.)
TEST(FragmentAnnotation, AGroupEveryFragmentKeepsCostsBoundedAtEachPeak) {
    const std::vector<ElementRow> rows = {rowOf("C"), rowOf("H"), rowOf("N"), rowOf("O"),
                                          rowOf("S"), rowOf("F"), rowOf("Cl")};
    const std::vector<int> ion = {14, 10, 3, 2, 1, 3, 1};
    // the losses of H2O, CO2, H2O + CO, CO2 + CH4 and H2O + CO + C2H2
    const std::vector<Peak> peaks = {{303.99176, 40},  {315.99176, 70}, {330.00741, 55},
                                     {332.02306, 100}, {358.00232, 80}, {376.01289, 30}};
    auto annotate = [&](double share, std::vector<PeakExplanation>& explanations) {
        FragmentOptions options;
        options.weights.fragmentPriorShare = share;
        const SpectrumAnnotation annotation = prepareSpectrumAnnotation(
            columnElements(rows), namesOf(rows), ion, 1, 376.01289, peaks, options);
        const CandidateEvidence evidence = annotateCandidate(
            annotation, std::vector<std::int32_t>(ion.begin(), ion.end()), &explanations);
        EXPECT_EQ(evidence.explained, peaks.size()) << share;
        std::vector<std::string> formulas;
        for (const PeakExplanation& e : explanations)
            if (e.formula >= 0) {
                const FragmentFormula& f = annotation.formulas[static_cast<std::size_t>(e.formula)];
                EXPECT_GE(f.prior, std::log(1.0 - share) - 1e-12) << share;
                formulas.push_back(
                    fragmentFormulaText(annotation, static_cast<std::size_t>(e.formula)));
            }
        return std::pair(evidence.score, formulas);
    };
    std::vector<PeakExplanation> robust, plain;
    const auto [robustScore, robustFormulas] = annotate(MsmsWeights{}.fragmentPriorShare, robust);
    const auto [plainScore, plainFormulas] = annotate(1.0, plain);
    ASSERT_EQ(robustFormulas.size(), peaks.size() - 1);
    EXPECT_EQ(robustFormulas, plainFormulas);
    EXPECT_NE(std::find(robustFormulas.begin(), robustFormulas.end(), "[C14H8ClF3N3OS]+"),
              robustFormulas.end());
    // each of the five fragments is charged about 0.8 less (ln 0.085 against -3.3)
    EXPECT_GT(robustScore - plainScore, 5 * 0.5);
}

// The precursor's error: the default Gaussian at scale 1; narrowed, an
// exact mass gains (ln 1.5 at half the standard error) and one two default
// standard errors off loses more than the default's -2 (about ln 0.5 more).
TEST(CombinedScore, PrecursorErrorNarrowedByTheInstrumentsScale) {
    const struct {
        const char* name;
        double errorPpm, scale, low, high;
    } cases[] = {
        {"default, exact", 0.0, 1.0, 0.0, 0.0},
        {"default, one sigma", 2.0, 1.0, -0.5, -0.5},
        {"narrowed, exact", 0.0, 0.5, std::log(1.5), std::log(1.5)},
        {"narrowed, two default sigmas", 4.0, 0.5, -2.0 + std::log(0.5) - 0.01,
         -2.0 + std::log(0.5) + 0.01},
    };
    for (const auto& c : cases) {
        const double term = precursorErrorTerm(c.errorPpm, 5.0, c.scale);
        EXPECT_GE(term, c.low - 1e-12) << c.name;
        EXPECT_LE(term, c.high + 1e-12) << c.name;
    }
}

// A fragment hangs from the fragment that gives it the best edge: two
// losses of C6H14 in turn are plain molecules (RDBE 0, and no common
// losses) though their sum from the ion, C12H28, has RDBE -1. The second
// fragment costs impossibleLoss only when the first is missing from the
// spectrum. (A made-up chain C20H35+ -> C14H21+ -> C8H7+.)
TEST(FragmentAnnotation, LossesAreJudgedOnTheTreeEdge) {
    const std::vector<ElementRow> rows = {rowOf("C"), rowOf("H")};
    const double ion = 275.273328, first = 189.163777, second = 103.054227;
    auto fitOfSecond = [&](const std::vector<Peak>& peaks) {
        const SpectrumAnnotation annotation = prepareSpectrumAnnotation(
            columnElements(rows), namesOf(rows), std::vector<int>{20, 35}, 1, ion, peaks, {});
        std::vector<PeakExplanation> explanations;
        annotateCandidate(annotation, std::vector<std::int32_t>{20, 35}, &explanations);
        for (std::size_t p = 0; p < annotation.peaks.size(); ++p)
            if (std::fabs(annotation.peaks[p].mz - second) < 1e-6) {
                EXPECT_GE(explanations[p].formula, 0);
                return explanations[p].fit;
            }
        ADD_FAILURE() << "no peak at " << second;
        return 0.0;
    };
    const double chained = fitOfSecond({{second, 100}, {first, 50}, {ion, 20}});
    const double direct = fitOfSecond({{second, 100}, {ion, 20}});
    EXPECT_NEAR(chained - direct, MsmsWeights{}.impossibleLoss, 1e-9);
}

TEST(FragmentPeaks, IsotopesNoiseAndPeaksAboveThePrecursorDoNotCount) {
    const std::vector<Peak> peaks = {
        {120.08078, 100}, // counts
        {121.08414, 9},   // its 13C isotope: does not count
        {91.05423, 0.3},  // below 0.5 % of the largest: noise
        {150.0, 30},      // counts
        {166.08626, 40},  // the precursor
        {167.08962, 4},   // the precursor's 13C isotope
        {180.0, 50},      // above the precursor's window
    };
    const std::vector<FragmentPeak> kept = prepareFragmentPeaks(peaks, 166.08626, 1, {});
    std::vector<double> mz;
    for (const FragmentPeak& peak : kept)
        mz.push_back(peak.mz);
    EXPECT_EQ(mz, (std::vector<double>{120.08078, 166.08626, 150.0}));
    EXPECT_TRUE(kept[1].precursor);
    EXPECT_EQ(kept[0].index, 0u);
    EXPECT_DOUBLE_EQ(kept[2].relative, 0.3);
    FragmentOptions two;
    two.maxPeaks = 2;
    EXPECT_EQ(prepareFragmentPeaks(peaks, 166.08626, 1, two).size(), 2u);
}

// A chemist's prior: plain organic formulas cost nothing, and the decoys
// that explain as much (rich in P, S or N, or with ratios no compound
// has) cost more the further they stray.
TEST(FormulaPrior, PlainOrganicFormulasBeforeDecoys) {
    const std::vector<ElementRow> rows = {rowOf("C"), rowOf("H"), rowOf("N"), rowOf("O"),
                                          rowOf("P"), rowOf("S"), rowOf("Cl")};
    const FormulaPriorColumns prior = prepareFormulaPrior(columnElements(rows));
    auto of = [&](std::vector<std::int32_t> counts) { return formulaPrior(prior, counts); };
    EXPECT_EQ(of({6, 12, 0, 6, 0, 0, 0}), 0.0); // glucose
    EXPECT_EQ(of({9, 11, 1, 2, 0, 0, 0}), 0.0); // phenylalanine
    // hexachlorobenzene: Cl/C 1, a little beyond the common range (0.8)
    EXPECT_GT(of({6, 0, 0, 0, 0, 0, 6}), -1.0);
    EXPECT_LT(of({5, 11, 1, 4, 1, 0, 0}), 0.0); // one P
    EXPECT_LT(of({3, 9, 0, 2, 1, 1, 0}), of({5, 11, 1, 4, 1, 0, 0}));
    EXPECT_LT(of({2, 11, 7, 0, 0, 1, 0}), of({9, 11, 1, 2, 0, 0, 0})); // N7 in C2
    EXPECT_LT(of({1, 0, 0, 4, 0, 0, 0}), -3.0); // O/C 4, beyond the extended range
    EXPECT_LT(of({2, 8, 0, 0, 0, 0, 0}), -4.0); // RDBE below 0
    // Fused aromatic hydrocarbons, common contaminants, stay before the
    // N2O2S decoys of their masses: pyrene (C16H10) and coronene (C24H12),
    // at 0.75 and 0.79 rings and double bonds per skeleton atom, which drug
    // and screening lists hardly hold.
    EXPECT_GT(of({16, 10, 0, 0, 0, 0, 0}), of({8, 14, 2, 2, 0, 1, 0}));
    EXPECT_GT(of({24, 12, 0, 0, 0, 0, 0}), of({16, 16, 2, 2, 0, 1, 0}));
    // A fragment's chlorine costs, as its N or S would: chlorobenzene's
    // ion C6H4Cl+ against the plain C6H5+ (the molecule's ratios are fine);
    // a fragment poor in hydrogen does not: thiocyanate, SCN-.
    auto fragment = [&](std::vector<std::int32_t> counts) { return fragmentPrior(prior, counts); };
    EXPECT_EQ(of({6, 5, 0, 0, 0, 0, 1}), 0.0);
    EXPECT_LT(fragment({6, 4, 0, 0, 0, 0, 1}), fragment({6, 5, 0, 0, 0, 0, 0}));
    EXPECT_LT(elementPrior(prior, std::vector<std::int32_t>{1, 0, 1, 0, 0, 1, 0}), -5.0);
    EXPECT_GT(fragment({1, 0, 1, 0, 0, 1, 0}), -1.5); // the S atom alone
}

// Halogens of one kind cost nothing beyond their ratios, however many
// atoms (chlorophenol, trifluoromethylbenzoic acid, dibromophenol); each further
// kind costs the same (flufenacet-like Cl with F: one; a made-up Br, Cl, F
// mix: two), whatever the counts.
TEST(FormulaPrior, EachHalogenKindBeyondTheFirstCosts) {
    const std::vector<ElementRow> rows = {rowOf("C"), rowOf("H"),  rowOf("N"), rowOf("O"),
                                          rowOf("F"), rowOf("Cl"), rowOf("Br")};
    const FormulaPriorColumns prior = prepareFormulaPrior(columnElements(rows));
    auto of = [&](std::vector<std::int32_t> counts) { return formulaPrior(prior, counts); };
    const double kinds1[] = {of({6, 5, 0, 1, 0, 1, 0}), of({8, 5, 0, 2, 3, 0, 0}),
                             of({6, 4, 0, 1, 0, 0, 2})};
    for (double p : kinds1)
        EXPECT_EQ(p, 0.0);
    const double clF = of({14, 15, 1, 2, 1, 1, 0}), clF3 = of({14, 13, 1, 2, 3, 1, 0});
    EXPECT_DOUBLE_EQ(clF, clF3);
    EXPECT_LT(clF, 0.0);
    EXPECT_NEAR(of({14, 13, 1, 2, 1, 1, 1}) - clF, clF, 1e-12);
}

TEST(Probabilities, SumToOneAndKeepTheScoresOrder) {
    const std::vector<double> scores = {12.0, 3.5, -40.0, 12.0, 7.25};
    const std::vector<double> p = probabilities(scores);
    ASSERT_EQ(p.size(), scores.size());
    EXPECT_NEAR(std::accumulate(p.begin(), p.end(), 0.0), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(p[0], p[3]);
    EXPECT_GT(p[4], p[1]);
    EXPECT_GT(p[1], p[2]);
    // A softmax at the temperature: two scores T ln 2 apart, one twice the other.
    const std::vector<double> two =
        probabilities(std::vector<double>{PROBABILITY_TEMPERATURE * std::log(2.0), 0.0});
    EXPECT_NEAR(two[0], 2.0 / 3.0, 1e-12);
    EXPECT_TRUE(probabilities(std::vector<double>{}).empty());
    // Far apart scores neither overflow nor lose the order.
    const std::vector<double> far = probabilities(std::vector<double>{5000.0, -5000.0});
    EXPECT_DOUBLE_EQ(far[0], 1.0);
    EXPECT_GE(far[1], 0.0);
}

// The candidates of an [M+H]+ within 10 ppm and the ranking query of a
// spectrum of it, holding what the query points to.
struct ProtonatedQuery {
    ProtonatedQuery(std::vector<ElementRow> elementRows, double precursorMz,
                    const std::vector<Peak>& spectrum)
        : rows(std::move(elementRows)), peaks(spectrum), columns(columnElements(rows)),
          names(namesOf(rows)) {
        SearchSettings settings;
        settings.massMz = precursorMz;
        settings.tolerancePpm = 10;
        const Adduct& adduct = *findAdduct("[M+H]+");
        table = runAdductSearch(rows, settings, adduct);
        all.resize(table.rowCount());
        std::iota(all.begin(), all.end(), std::size_t{0});
        query.columns = columns;
        query.names = names;
        query.adduct = &adduct;
        query.precursorMz = precursorMz;
        query.window = settings.tolerance();
        query.peaks = peaks;
    }
    ProtonatedQuery(const ProtonatedQuery&) = delete;
    ProtonatedQuery& operator=(const ProtonatedQuery&) = delete;

    std::vector<ElementRow> rows;
    std::vector<Peak> peaks;
    std::vector<ColumnElement> columns;
    std::vector<std::string> names;
    ResultTable table;
    std::vector<std::size_t> all; ///< every row
    RankingQuery query;
};

// The whole ranking of one query: phenylalanine's candidates in C H N O S
// within 10 ppm as [M+H]+, the true formula first, probabilities over all
// candidates summing to 1.
TEST(CandidateRanking, PutsTheFormulaTheSpectrumSupportsFirst) {
    const ProtonatedQuery search(chnos(), PHENYLALANINE_MH, PHENYLALANINE);
    const ResultTable& table = search.table;
    ASSERT_GE(table.rowCount(), 2u);
    const RankingResult result = rankCandidates(table, search.all, search.query);
    ASSERT_EQ(result.ranked.size(), table.rowCount());
    const RankedCandidate& top = result.ranked.front();
    EXPECT_EQ(table.count(top.row, 0), 9);
    EXPECT_EQ(table.count(top.row, 1), 11);
    EXPECT_EQ(table.count(top.row, 2), 1);
    EXPECT_EQ(table.count(top.row, 3), 2);
    EXPECT_EQ(table.count(top.row, 4), 0);
    double sum = 0.0;
    for (std::size_t i = 0; i < result.ranked.size(); ++i) {
        sum += result.ranked[i].probability;
        if (i > 0) {
            EXPECT_GE(result.ranked[i - 1].score, result.ranked[i].score);
        }
        EXPECT_DOUBLE_EQ(result.ranked[i].score, result.ranked[i].terms.total());
    }
    EXPECT_NEAR(sum, 1.0, 1e-9);
    EXPECT_GT(top.probability, 0.5);
}

// A ranking stopped from outside (the desktop program's Cancel) ends with
// no candidate ranked, on one thread and on several.
TEST(CandidateRanking, StopsWhenCancelled) {
    ProtonatedQuery search(chnos(), PHENYLALANINE_MH, PHENYLALANINE);
    ASSERT_GE(search.table.rowCount(), 2u);
    const std::atomic<bool> cancel{true};
    search.query.cancel = &cancel;
    for (unsigned threads : {1u, 4u}) {
        search.query.threads = threads;
        EXPECT_TRUE(rankCandidates(search.table, search.all, search.query).ranked.empty())
            << threads << " threads";
    }
}

// One query ranked on several threads and on one: the same candidates in
// the same order with the same figures, and the same decomposed spectrum;
// its progress ends at 100 %.
// A made-up ion of m/z 643.1974 as [M+H]+ among ten elements at 10 ppm:
// over 9,000 candidates, so that the cut to the best
// MOST_ANNOTATED_CANDIDATES by prior and precursor error is taken too.
TEST(CandidateRanking, TheSameOnAnyNumberOfThreads) {
    std::vector<ElementRow> rows;
    for (const char* symbol : {"C", "H", "N", "O", "P", "S", "F", "Cl", "Br", "I"})
        rows.push_back(rowOf(symbol));
    constexpr double PRECURSOR = 643.1974;
    const std::vector<Peak> peaks = {{91.0542, 10},  {126.1277, 5}, {155.0042, 20},
                                     {509.1417, 70}, {599.1726, 5}, {643.1988, 100}};
    ProtonatedQuery search(rows, PRECURSOR, peaks);
    ASSERT_GT(search.table.rowCount(), MOST_ANNOTATED_CANDIDATES);
    const RankingResult one = rankCandidates(search.table, search.all, search.query);
    std::atomic<int> percent{0};
    search.query.threads = 4;
    search.query.percent = &percent;
    const RankingResult four = rankCandidates(search.table, search.all, search.query);
    EXPECT_EQ(percent.load(), 100);

    EXPECT_EQ(one.annotation.first, four.annotation.first);
    EXPECT_EQ(one.annotation.counts, four.annotation.counts);
    EXPECT_EQ(one.annotation.decoyFirst, four.annotation.decoyFirst);
    EXPECT_EQ(one.annotation.peakErrors, four.annotation.peakErrors);
    EXPECT_EQ(one.annotation.errorScale, four.annotation.errorScale);
    ASSERT_EQ(one.ranked.size(), four.ranked.size());
    std::size_t annotated = 0;
    for (std::size_t i = 0; i < one.ranked.size(); ++i) {
        const RankedCandidate& a = one.ranked[i];
        const RankedCandidate& b = four.ranked[i];
        ASSERT_EQ(a.row, b.row) << "at " << i;
        EXPECT_EQ(a.annotated, b.annotated);
        EXPECT_EQ(a.score, b.score);
        EXPECT_EQ(a.probability, b.probability);
        EXPECT_EQ(a.evidence.explained, b.evidence.explained);
        EXPECT_EQ(a.evidence.score, b.evidence.score);
        annotated += a.annotated ? 1 : 0;
    }
    EXPECT_EQ(annotated, MOST_ANNOTATED_CANDIDATES);
}

} // namespace
} // namespace molvex

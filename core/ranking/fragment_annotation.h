// Fragment evidence: which peaks of an MS/MS spectrum a candidate ion can
// explain, and how well.
//
// A fragment peak is explained by a candidate when an ion formula within
// the candidate ion's counts (same charge as the precursor, RDBE >= -0.5,
// even- or odd-electron) lies within the fragment tolerance. Each fragment
// m/z is decomposed once per spectrum, within the largest counts any
// candidate ion of the query holds (prepareSpectrumAnnotation); each
// candidate is then tested against those lists by its counts alone
// (annotateCandidate), never by a search of its own. This is the subformula
// test of fragmentation-tree methods (Böcker & Rasche, Bioinformatics 24,
// i49, 2008; Böcker & Dührkop, J. Cheminform. 8:5, 2016), with the precursor
// as every fragment's parent.
//
// Which peaks are read (prepareFragmentPeaks):
//   - peaks above the precursor's window are ignored (not part of the
//     fragmentation of this ion);
//   - a peak that lies 1.00336/|z| above a larger peak, within the fragment
//     tolerance, is taken as that peak's 13C isotope and does not count;
//   - peaks below MIN_RELATIVE_INTENSITY of the largest are noise;
//   - of the rest, the `maxPeaks` most intense are kept (SIRIUS-style
//     spectra rarely hold more than a few dozen informative peaks);
//   - the precursor peak itself is explained by every candidate's ion.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "core/chemistry/column_element.h"
#include "core/chemistry/formula.h"
#include "core/model/peak.h"
#include "core/model/tolerance.h"

namespace molvex {

/// 13C - 12C, u: the spacing of the first isotope peak of an organic ion.
inline constexpr double CARBON13_SPACING_U = 1.0033548;
/// The formulas of one peak (and of one decoy mass) that are kept, those
/// nearest the measured m/z: in a space of many elements a fragment mass
/// has thousands, and beyond the nearest few hundred a match says nothing.
inline constexpr std::size_t MOST_FORMULAS_A_PEAK = 500;
/// Peaks below this fraction of the largest peak are noise.
inline constexpr double MIN_RELATIVE_INTENSITY = 0.005;

/// The parameters of the MS/MS log-likelihood (fragment_annotation.cpp
/// says where each comes from).
struct MsmsWeights {
    double leastSignalShare = 0.2; ///< the share of real fragments among the faintest peaks
    double mostSignalShare = 0.95; ///< ... and among the most intense
    double errorSigmas = 2.5;      ///< the fragment window is this many standard errors wide
    double oddElectron = 1.0;      ///< an odd-electron fragment of an even-electron ion
    double impossibleLoss = 1.0; ///< a neutral loss (from the fragment's parent) with negative RDBE
    double commonLoss = 2.0;     ///< a loss of the common losses (or two of them)
    double fragmentPrior = 1.0;  ///< times the fragment's composition term (FragmentFormula::prior)
    /// The share of fragments whose composition fragmentPrior() describes;
    /// the others hold what their molecule's structure holds, whatever its
    /// cost (see FragmentFormula::prior).
    double fragmentPriorShare = 0.95;
    double fittingFormulas = 0.5; ///< per ln of the formulas within the candidate that fit the peak
};

/// Neutral losses common in CID spectra of small molecules: small
/// molecules (H2O, CO, CO2, NH3, HCN, CH2O, CH3OH, C2H4, C2H2O, HCOOH,
/// acetic acid, CH4, H2, C3H6, C4H8, SO2, SO3, H2S, CH5N, NO, NO2), the
/// halogen acids, phosphoric acids, and the sugars of glycosides (hexose
/// C6H10O5, deoxyhexose C6H10O4, pentose C5H8O4, glucuronic acid C6H8O6):
/// the tables of common losses in the fragmentation literature (McLafferty
/// & Turecek 1993; Böcker & Rasche 2008, Table 1; Hufsky et al., Anal.
/// Chim. Acta 739, 67, 2012), as Hill formulas.
inline constexpr const char* COMMON_LOSSES[] = {
    "H2O",    "CO",   "CO2", "H3N",  "CHN",   "CH2O",  "CH4O", "C2H4",    "C2H2O",   "CH2O2",
    "C2H4O2", "CH4",  "H2",  "C3H6", "C4H8",  "O2S",   "O3S",  "H2S",     "CH5N",    "NO",
    "NO2",    "ClH",  "BrH", "FH",   "HI",    "H3O4P", "HO3P", "C6H10O5", "C6H10O4", "C5H8O4",
    "C6H8O6", "C2H2", "CH3", "CH2",  "C2H3N", "C3H4O", "C2H6O"};

/// The fragment error's standard deviation is narrowed to no less than
/// this share of the default one (the window over errorSigmas).
inline constexpr double MOST_ERROR_NARROWING = 0.25;
/// The narrower error scales a candidate's fragment errors are also read
/// at where the spectrum's own is not measured below them (annotateCandidate):
/// halving steps from the default standard error (4 ppm of a 10 ppm window)
/// down to 0.5 ppm, what orbital-trap and the best time-of-flight
/// analysers reach on fragments.
inline constexpr double ERROR_SCALES[] = {0.5, 0.25, 0.125};
/// A peak counts towards the spectrum's error scale when at least this
/// share of the query's candidates explains it, and the scale is measured
/// from at least ERROR_SCALE_PEAKS such peaks.
inline constexpr double ERROR_SCALE_SHARE = 0.5;
inline constexpr std::size_t ERROR_SCALE_PEAKS = 3;

/// Where chance matches are counted: each counted peak moved by whole
/// units, to masses of the same mass defect that hold no fragment of the
/// spectrum's own (a real neighbour lies an H, 1.008 u, or a 13C, 1.003 u,
/// away, not 1.000 u).
inline constexpr double DECOY_SHIFTS_U[] = {-2.0, -1.0, 1.0, 2.0};

struct FragmentOptions {
    /// The fragment window: 10 ppm, or 2 mDa where that is wider.
    Tolerance tolerance{10.0, 0.002};
    std::size_t maxPeaks = 40;
    MsmsWeights weights;
};

/// One fragment peak as the ranking reads it.
struct FragmentPeak {
    double mz = 0.0;
    double intensity = 0.0;
    double relative = 0.0;  ///< intensity over the largest peak's
    std::size_t index = 0;  ///< position in the spectrum's peaks as given (by m/z)
    bool precursor = false; ///< the precursor ion itself
};

/// The peaks that count, most intense first, and the spectrum's peaks
/// that do not (above the precursor, isotopes, noise): see above.
std::vector<FragmentPeak> prepareFragmentPeaks(std::span<const Peak> peaks, double precursorMz,
                                               int charge, const FragmentOptions& options);

/// One ion formula that fits a fragment peak.
struct FragmentFormula {
    double errorPpm = 0.0; ///< (measured - formula m/z) / measured x 10^6
    double rdbe = 0.0;     ///< rings plus double bonds of the ion formula
    bool oddElectron = false;
    /// ln(share x exp(fragmentPrior()) + 1 - share) of its counts
    /// (MsmsWeights::fragmentPriorShare): a robust composition prior.
    double prior = 0.0;
};

/// A formula's error log-likelihoods at a spectrum's error scale: the same
/// for every candidate, so worked out once (annotateCandidate reads them).
struct FormulaErrorFit {
    double own = 0.0;      ///< at the error scale
    double averaged = 0.0; ///< averaged with the narrower ERROR_SCALES
    /// At each of ERROR_SCALES below the error scale, in their order.
    std::array<double, std::size(ERROR_SCALES)> narrower{};
};

/// A spectrum's peaks decomposed once for every candidate of one query.
struct SpectrumAnnotation {
    FragmentOptions options;
    std::vector<ColumnElement> columns; ///< the ion's columns
    FormulaLayout layout;               ///< their formula text
    std::vector<int> valences;          ///< per column (2 where none is known)
    int charge = 0;
    double precursorMz = 0.0;
    std::vector<FragmentPeak> peaks; ///< the peaks that count (prepareFragmentPeaks)
    /// Formulas of peak p: formulas[first[p]] .. formulas[first[p + 1] - 1],
    /// in groups by the columns they hold (formulaGroups), each group best
    /// fitting (smallest |error|) first.
    std::vector<std::size_t> first;
    std::vector<FragmentFormula> formulas;
    std::vector<std::int32_t>
        counts; ///< columns.size() per formula: formula f at f x columns.size()
    /// Formulas at the decoy masses of every counted peak (DECOY_SHIFTS_U):
    /// decoy d (peak d / shifts, shift d % shifts) holds decoyCounts rows
    /// decoyFirst[d] .. decoyFirst[d + 1] - 1 (columns.size() each; only
    /// packedDecoys holds them where they could be packed).
    std::vector<std::size_t> decoyFirst;
    std::vector<std::int32_t> decoyCounts;
    /// Each decoy's formulas in groups by the columns they hold (a bit a
    /// column; all in one group when there are over 64 columns): group g
    /// holds the decoy rows decoyGroups[g].first up to the next group's
    /// first; decoy d's groups are decoyGroupFirst[d] .. decoyGroupFirst[d +
    /// 1] - 1 (the last row of its last group is decoyFirst[d + 1] - 1). A
    /// candidate without a column skips every group that holds it.
    struct ColumnGroup {
        std::uint64_t columns = 0;
        std::size_t first = 0;
    };
    std::vector<ColumnGroup> decoyGroups;
    std::vector<std::size_t> decoyGroupFirst;
    /// The same for the formulas of each peak (ranges `first`).
    std::vector<ColumnGroup> formulaGroups;
    std::vector<std::size_t> formulaGroupFirst;
    /// The counts of every formula and decoy formula packed a byte a
    /// column into two words (columns.size() <= 16, every count <= 127),
    /// so that the subformula test is a few word operations; empty when
    /// the counts do not fit (packed false).
    bool packed = false;
    std::vector<std::uint64_t> packedFormulas; ///< 2 per formula
    std::vector<std::uint64_t> packedDecoys;   ///< 2 per decoy formula
    /// The common neutral losses (one or two of COMMON_LOSSES) as counts
    /// of the ion's columns, sorted, for lookup.
    std::vector<std::vector<std::int32_t>> commonLosses;
    /// The same packed as the formulas are, sorted (empty when not packed).
    std::vector<std::array<std::uint64_t, 2>> packedCommonLosses;
    /// Per counted peak, the smallest |error| (ppm) at which each of the
    /// query's candidates explains it, sorted (sharePeaks), and how many
    /// candidates were read: the floor of each candidate's chance rate
    /// there (fragment_annotation.cpp). Empty: not measured, the
    /// candidate's own rate alone.
    std::vector<std::vector<float>> peakErrors;
    std::size_t peakCandidates = 0;
    /// The spectrum's own fragment error, as a share of the default
    /// standard error (the window over errorSigmas): 1 where it is not
    /// measured, down to MOST_ERROR_NARROWING for an accurate spectrum
    /// (sharePeaks, fragment_annotation.cpp).
    double errorScale = 1.0;
    /// Per formula (as `formulas`), its error fits at errorFitsScale: set
    /// with errorScale by prepareSpectrumAnnotation and sharePeaks.
    std::vector<FormulaErrorFit> errorFits;
    double errorFitsScale = -1.0;
};

/// Decomposes every peak that counts within `maxCounts` (per ion column:
/// the most atoms of it any candidate ion holds) at the fragment window.
/// `ionColumns` are the candidate ions' columns (`ionNames` their element
/// names, for the formula text), `charge` theirs. The peaks are
/// decomposed on `threads` threads (0: every usable CPU), with the same
/// result on any number.
SpectrumAnnotation prepareSpectrumAnnotation(std::span<const ColumnElement> ionColumns,
                                             const std::vector<std::string>& ionNames,
                                             std::span<const int> maxCounts, int charge,
                                             double precursorMz, std::span<const Peak> peaks,
                                             const FragmentOptions& options, unsigned threads = 1);

/// How one candidate explains one peak.
struct PeakExplanation {
    /// The explaining formula (index into SpectrumAnnotation::formulas),
    /// or -1: none. The precursor peak is explained by the ion itself
    /// (`precursor`, formula -1).
    long formula = -1;
    bool precursor = false;
    std::size_t fitting = 0; ///< formulas of the peak within the candidate's counts
    double fit = 0.0; ///< log-likelihood of the explaining formula's fit (see annotateCandidate)
};

/// The fragment evidence of one candidate ion.
struct CandidateEvidence {
    std::size_t explained = 0;       ///< peaks explained, the precursor peak included
    std::size_t considered = 0;      ///< peaks that count
    double explainedIntensity = 0.0; ///< fraction of the counted peaks' intensity
    double score = 0.0;              ///< the MS/MS log-likelihood (see fragment_annotation.cpp)
};

/// Explains every counted peak by the candidate ion `ionCounts` (one count
/// per ion column). `explanations`, when not null, receives one entry per
/// counted peak, in SpectrumAnnotation::peaks order.
CandidateEvidence annotateCandidate(const SpectrumAnnotation& annotation,
                                    std::span<const std::int32_t> ionCounts,
                                    std::vector<PeakExplanation>* explanations = nullptr);

/// Adds to `errors[p]` (one list per counted peak, sized here when
/// shorter) the smallest |error| in ppm at which the candidate ion
/// `ionCounts` explains peak p, for each peak it can explain.
void collectPeakErrors(const SpectrumAnnotation& annotation,
                       std::span<const std::int32_t> ionCounts,
                       std::vector<std::vector<float>>& errors);

/// Sets annotation.peakErrors from `errors` (collectPeakErrors over
/// `candidates` candidates), and the spectrum's error scale from them.
void sharePeaks(SpectrumAnnotation& annotation, std::vector<std::vector<float>> errors,
                std::size_t candidates);

/// The Hill formula of formula `f` as an ion ("[C7H7O]+"), for annotations.
std::string fragmentFormulaText(const SpectrumAnnotation& annotation, std::size_t f);

} // namespace molvex

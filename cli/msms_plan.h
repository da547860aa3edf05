// The queries of a run on MS/MS spectra (--mgf, --msp, --mzml, --mzxml):
// each spectrum read and checked before the first row is written, the ion
// it is searched as, the batches that search them, and how their
// candidates are ranked. cli/msms_run.h runs them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/options.h"
#include "core/chemistry/adduct.h"
#include "core/chemistry/column_element.h"
#include "core/ranking/candidate_ranking.h"
#include "core/ranking/fragment_annotation.h"
#include "core/search/search.h"
#include "files/msms_record.h"

namespace molvex::cli {

/// One spectrum searched as one ion.
struct SpectrumQuery {
    std::size_t spectrum = 0;       ///< in SpectrumPlan::spectra
    const Adduct* adduct = nullptr; ///< the ion
    std::size_t batch = 0;          ///< in SpectrumPlan::batches
};

struct SpectrumPlan {
    std::vector<Spectrum> spectra;      ///< every spectrum of every file, in order
    std::vector<const Adduct*> adducts; ///< the ions searched; batch i searches adducts[i]
    std::vector<SearchBatch> batches;
    std::vector<SpectrumQuery> queries; ///< per spectrum, then per ion
    std::vector<ColumnElement> columns; ///< the element rows' columns
    std::vector<std::string> names;     ///< and names
    FragmentOptions fragments;
    bool useMs1 = true;       ///< score the MS1 envelope where a spectrum has one
    std::string annotateFile; ///< --annotate ("" = none)
};

/// The ion of one spectrum: `given` (--adduct) when not empty, else the
/// spectrum's own adduct, else the usual adduct of its charge. Throws
/// BadInput (cli/plan.h) naming the file, line and spectrum.
std::vector<const Adduct*> spectrumIons(const Spectrum& spectrum, const std::string& file,
                                        const std::vector<const Adduct*>& given);

/// How the candidates of `query` (a query of `plan`) are ranked, its
/// precursor searched within `window`.
RankingQuery rankingQueryOf(const SpectrumPlan& plan, const SpectrumQuery& query,
                            const Tolerance& window);

/// Reads every spectrum file of `options` and makes the queries over the
/// element rows `rows` with `settings` (the search's, at charge 0). Throws
/// BadInput.
SpectrumPlan makeSpectrumPlan(const Options& options, const std::vector<ElementRow>& rows,
                              const SearchSettings& settings, unsigned threads);

} // namespace molvex::cli

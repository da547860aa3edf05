// The spectra a user opened and the spectrum searches they ran: what the
// Spectra window lists, what a Results panel of a spectrum search was
// ranked with, which its plot and its exported annotation read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/chemistry/adduct.h"
#include "core/ranking/candidate_ranking.h"
#include "core/search/search.h"
#include "files/msms_record.h"

/// A Results panel's rows searched and ranked for one spectrum.
struct SpectrumSearch {
    molvex::Spectrum spectrum; ///< its peaks as given and its MS1 envelope
    std::vector<molvex::ElementRow> rows;
    const molvex::Adduct* adduct = nullptr; ///< the ion the precursor m/z was read as
    molvex::ResultTable table;              ///< the candidates: molecules in the rows' columns
    molvex::RankingResult ranking;          ///< every candidate of `table`, best first
};

/// Keeps `search` as what the rows of Results panel `panel` were ranked
/// with (replacing what that panel held).
void rememberSpectrumSearch(int panel, SpectrumSearch search);

/// The spectrum search of Results panel `panel`; nullptr when its rows come
/// from Go on a typed mass.
const SpectrumSearch* spectrumSearchOf(int panel);

/// The ranked candidate shown in 1-based row `row` of `panel`'s Results
/// table (whatever order the user sorted it into); nullptr when the panel
/// holds no spectrum search or the row none of its candidates.
const molvex::RankedCandidate* candidateOfResultsRow(int panel, int row);

/// Forgets the spectrum search of `panel` (its Results panel is discarded).
void forgetSpectrumSearch(int panel);

/// Forgets every spectrum search (the end of the program, a test's reset).
void forgetSpectrumSearches();

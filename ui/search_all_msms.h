// "Search All Spectra": every spectrum of an opened file searched with the
// main panel's elements and limits and ranked by its evidence, in the
// background with progress and Cancel; a table of the best candidate of
// each spectrum, its probability and the runner-up, saveable as CSV.
#pragma once

#include <string>

#include "files/msms_record.h"

/// Runs the search over every spectrum of `path` (read as `format`) and
/// shows its table. Refusals (no elements, a bad tolerance) and a bad file
/// are told in a message; nothing shown before is changed by them.
///
/// The ion of each spectrum is its own adduct, else the usual ion of its
/// charge, else the main panel's Ion when one is chosen; a spectrum with
/// none of them is listed with a note and not searched. Each
/// is searched at the main panel's tolerance and limits (the chemical rules
/// when they are on) and its candidates ranked as molvex-search --sort score
/// ranks them: fragments within 10 ppm or 2 mDa, the MS1 envelope scored
/// where the file gives one. The file is read as the work goes, so that
/// only the spectra being searched and the table's rows are held. Cancel
/// stops the run and shows nothing: the window stays as it was.
void searchAllSpectra(const std::string& path, molvex::SpectrumFormat format);

/// The Search All Spectra window, 0 before the first run shows it.
int searchAllSpectraPanel();

/// At the end of the program: its window discarded.
void endSearchAllSpectra();

// File > "Open Spectra...": the Spectra window listing the spectra of an
// MGF, MSP, mzML or mzXML file (gzipped too). Choosing one (Enter, Search
// or a double click) fills the main panel's Mass and Ion with its precursor and runs
// the search ranked by its evidence (runSpectrumSearch in
// ui/search_command.cpp); "Search All Spectra" searches every one
// (ui/search_all_msms.h).
#pragma once

#include <string>

#include "files/msms_list.h"

/// The Spectra window's handle (0 until a file was first listed).
int spectraPanel();

/// The spectra listed in the window (none before a file was opened).
const molvex::SpectrumList& listedSpectra();

/// Lists `path` in the Spectra window, as File > "Open Spectra..." does
/// once a file is chosen: its format from its name, read with progress
/// and Cancel. A bad or empty file, or a name of no known format: a
/// message, and the list shown stays as it was.
void openSpectraFile(const std::string& path);

/// Searches spectrum `row` (1-based, as listed) as the window's Search
/// does.
void searchListedSpectrum(int row);

/// At the end of the program: the window discarded, the list forgotten.
void endSpectraWindow();

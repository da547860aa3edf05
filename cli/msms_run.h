// Runs the spectrum queries of a plan (cli/msms_plan.h): each
// spectrum's candidates searched, ranked by its evidence and written in
// input order, with the MS/MS columns and, with --annotate, what explains
// each peak.
#pragma once

#include "cli/execute.h"
#include "cli/plan.h"

namespace molvex::cli {

/// Writes the rows of every spectrum query of `plan`; the exit status, as
/// execute(). Throws SearchStopped when a search cannot be held or the
/// annotation file cannot be written.
int executeSpectra(const Plan& plan);

} // namespace molvex::cli

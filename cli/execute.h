// Runs a plan (cli/plan.h): its searches one at a time on every thread, or
// as a batch of one search per thread, their rows written on standard
// output in the plan's order.
#pragma once

#include "cli/plan.h"
#include "core/model/failure.h"

namespace molvex::cli {

constexpr const char* PROGRAM = "molvex-search";
constexpr int EXIT_BAD_INPUT = 2;
constexpr int EXIT_RUN_FAILED = 1; ///< out of memory, or the output could not be written

constexpr const char* OUT_OF_MEMORY =
    "out of memory; narrow the elements, their maxima or the tolerance (or give --max-rows)";

/// Thrown when a search cannot be held in memory: main() writes the message
/// after the rows already written and exits with EXIT_BAD_INPUT.
struct SearchStopped {
    Failure failure;
};

/// Flushes standard output: 0, or EXIT_RUN_FAILED with a one-line message
/// when anything written to it did not arrive (`writeError`: the errno of
/// an earlier write that failed, 0 for none); without the message when the
/// output is a pipe whose reader has gone (EPIPE, SIGPIPE being ignored).
int finishOutput(int writeError);

/// Writes the rows of every query of `plan`; returns the exit status (0, or
/// EXIT_RUN_FAILED when the output could not be written). Throws
/// SearchStopped when a search cannot be held.
int execute(const Plan& plan);

} // namespace molvex::cli

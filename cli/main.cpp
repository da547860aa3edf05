// molvex-search: the Go button's search, once per query mass, as CSV.
//
// Parse the options, make the plan (every input read and checked), execute
// it. Every input is checked before the first row is written, so a bad
// input gives exit status 2, one line on standard error and no output.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/execute.h"
#include "cli/options.h"
#include "cli/plan.h"
#include "core/model/failure.h"
#include "molvex_version.h"

namespace molvex::cli {
namespace {

void reportLine(const std::string& message);

/// --help or --version on standard output.
int writeAbout(const Options& options) {
    if (options.help) {
        // A text longer than the stream's buffer fails while it is written:
        // its reason is that write's.
        errno = 0;
        const bool failed = std::fputs(usageText(), stdout) == EOF;
        return finishOutput(failed ? (errno != 0 ? errno : EIO) : 0);
    }
    std::printf("%s %s\n", PROGRAM, VERSION);
    return finishOutput(0);
}

int run(const std::vector<std::string>& arguments) {
    Options options;
    if (std::string problem = parseOptions(arguments, options); !problem.empty())
        throw BadInput{{std::move(problem), "", 0, ""}};
    if (options.help || options.version)
        return writeAbout(options);
    const Plan plan = makePlan(options);
    if (plan.mayMissRows)
        reportLine("warning: the window is wider than half the lightest element's mass, so rows "
                   "can be missed (--complete tries every count of it)");
    return execute(plan);
}

/// `message` on one line of standard error after the program's name: every
/// control character and NUL escaped (\x1b, \0), nothing cut, so that no
/// input quoted in it can move the cursor or hide the rest.
void reportLine(const std::string& message) {
    std::string line = std::string(PROGRAM) + ": ";
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            line += "\\0";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace
} // namespace molvex::cli

/// The one place where a failure becomes its message and the exit status.
int main(int argc, char** argv) {
    using namespace molvex::cli;
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // A closed output pipe is a write that fails (exit status 1), not a
    // signal that ends the process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return run(arguments);
    } catch (const BadInput& bad) {
        reportLine(molvex::failureMessage(bad.failure));
        return EXIT_BAD_INPUT;
    } catch (const SearchStopped& stopped) {
        reportLine(molvex::failureMessage(stopped.failure));
        return EXIT_BAD_INPUT;
    } catch (const std::bad_alloc&) {
        reportLine(OUT_OF_MEMORY);
        return EXIT_BAD_INPUT;
    } catch (const std::exception& failure) {
        reportLine(failure.what());
        return EXIT_RUN_FAILED;
    }
}

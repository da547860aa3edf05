#include "cli/options.h"

#include <cmath>

#include "core/catalogue.h"
#include "files/numeric_text.h"

namespace molvex::cli {

namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

bool looksLikeNumber(const std::string& argument) {
    return argument.size() >= 2 && argument[0] == '-' &&
           ((argument[1] >= '0' && argument[1] <= '9') || argument[1] == '.');
}

} // namespace

const char* usageText() {
    return "Usage: molvex-search [OPTIONS] [MASS ...]\n"
           "\n"
           "Runs the composition search once per query mass (m/z) and writes the\n"
           "rows of the Results table as CSV on standard output.\n"
           "\n"
           "Element rows (table order; a name already present is skipped):\n"
           "  --elements FILE   element-table file as File > Save writes it\n"
           "                    (name,valence,exact mass,min,max per line)\n"
           "  --preset NAME     CHONS | PFAS | PFAS-Extended; the PFAS sets also set\n"
           "                    the defaults --ppm 0.2 --max-dbe 6 --charge 1\n"
           "  Both may repeat; rows are added in option order.\n"
           "\n"
           "Query masses (in input order):\n"
           "  MASS ...          m/z values\n"
           "  --masses FILE     one m/z per line ('-' = standard input); blank lines\n"
           "                    and lines starting with '#' are ignored\n"
           "\n"
           "Search settings:\n"
           "  --ppm P           tolerance in ppm (default 10)\n"
           "  --charge Z        signed integer charge (default 0)\n"
           "  --max-dbe D       maximum DBE (default 100)\n"
           "  --radicals        \"Allow radicals\" on\n"
           "  --show-all        \"Show all mass combinations\" on\n"
           "  --threads N       worker threads, 1 to 1024 (default: all cores);\n"
           "                    the output does not depend on it\n"
           "  --help            show this text\n"
           "\n"
           "Output: Measured Mass,Error (ppm),DBE,Formula Mass,<element names>\n"
           "Exit status: 0 on success (also with no hits), 2 on bad input.\n";
}

std::string parseOptions(const std::vector<std::string>& arguments, Options& options) {
    options = {};
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-" ||
            looksLikeNumber(argument)) {
            options.masses.push_back({MassSource::Kind::value, argument});
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }

        std::string name = argument;
        std::optional<std::string> inlineValue;
        if (const std::size_t equals = argument.find('=');
            argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }

        if (name == "--help" || name == "-h" || name == "--radicals" || name == "--show-all") {
            if (inlineValue)
                return "option " + name + " takes no value";
            if (name == "--radicals")
                options.allowRadicals = true;
            else if (name == "--show-all")
                options.showAll = true;
            else
                options.help = true;
            continue;
        }

        const bool takesValue = name == "--elements" || name == "--preset" || name == "--masses" ||
                                name == "--ppm" || name == "--charge" || name == "--max-dbe" ||
                                name == "--threads";
        if (!takesValue)
            return "unknown option " + quoted(argument) + " (see --help)";
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return "option " + name + " needs a value";
        }

        if (name == "--elements") {
            if (value.empty())
                return "option --elements needs a file name";
            options.elements.push_back({ElementSource::Kind::file, value});
        } else if (name == "--preset") {
            if (findPreset(value.c_str()) == nullptr)
                return "unknown preset " + quoted(value) + " (CHONS, PFAS or PFAS-Extended)";
            options.elements.push_back({ElementSource::Kind::preset, value});
        } else if (name == "--masses") {
            if (value.empty())
                return "option --masses needs a file name";
            options.masses.push_back({MassSource::Kind::file, value});
        } else if (name == "--ppm") {
            const std::optional<double> ppm = parseWholeDouble(value);
            if (!ppm)
                return "--ppm: " + quoted(value) + " is not a number";
            if (*ppm < 0)
                return "--ppm: the tolerance " + value + " must not be negative";
            options.tolerancePpm = ppm;
        } else if (name == "--charge") {
            const std::optional<int> charge = parseWholeInt(value);
            if (!charge)
                return "--charge: " + quoted(value) + " is not a whole number of 32 bits";
            options.charge = charge;
        } else if (name == "--max-dbe") {
            const std::optional<double> dbe = parseWholeDouble(value);
            if (!dbe)
                return "--max-dbe: " + quoted(value) + " is not a number";
            options.maxDbe = dbe;
        } else { // --threads
            const std::optional<int> threads = parseWholeInt(value);
            if (!threads || *threads < 1 || static_cast<unsigned>(*threads) > MAX_THREADS)
                return "--threads: " + quoted(value) + " is not a whole number from 1 to " +
                       std::to_string(MAX_THREADS);
            options.threads = static_cast<unsigned>(*threads);
        }
    }
    return "";
}

} // namespace molvex::cli

#include "cli/options.h"

#include <cmath>

#include "core/chemistry/adduct.h"
#include "core/chemistry/catalogue.h"
#include "core/chemistry/element_range.h"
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

std::string adductNames() {
    std::string names;
    for (const Adduct& adduct : adducts())
        names += std::string(names.empty() ? "" : " ") + adduct.name;
    return names;
}

/// Reads the number of option `name` into `into`; "" or the message. A
/// tolerance must not be negative.
std::string readNumber(const std::string& name, const std::string& value,
                       std::optional<double>& into, bool isTolerance = false) {
    const std::optional<double> number = parseWholeDouble(value);
    if (!number)
        return name + ": " + quoted(value) + " is not a number";
    if (isTolerance && *number < 0)
        return name + ": the tolerance " + value + " must not be negative";
    into = number;
    return "";
}

} // namespace

const char* usageText() {
    return "Usage: molvex-search [OPTIONS] [MASS ...]\n"
           "\n"
           "Runs the composition search once per query mass (m/z) and writes the\n"
           "rows of the Results table on standard output (CSV unless --format).\n"
           "\n"
           "Element rows (table order; a name already present is skipped):\n"
           "  --elements FILE   element-table file as File > Save writes it\n"
           "                    (name,valence,exact mass,min,max per line)\n"
           "  --preset NAME     CHONS | PFAS | PFAS-Extended; the PFAS sets also set\n"
           "                    the defaults --ppm 0.2 --max-dbe 6 --charge 1\n"
           "  --range SPEC      rows in formula syntax, e.g. \"C0-100 H0-200 N0-10 Cl\n"
           "                    [13C]0-2\": a symbol or a common isotope in brackets\n"
           "                    ([2H] [13C] [15N] [18O] [34S] [37Cl] [81Br]), then\n"
           "                    MIN-MAX, N (exactly N) or nothing (0 to automatic);\n"
           "                    names, valences and masses from the catalogue\n"
           "  All three may repeat; rows are added in option order.\n"
           "\n"
           "Query masses (in input order):\n"
           "  MASS ...          m/z values\n"
           "  --masses FILE     one m/z per line ('-' = standard input); blank lines\n"
           "                    and lines starting with '#' are ignored\n"
           "\n"
           "Search settings:\n"
           "  --ppm P           tolerance in ppm (default 10)\n"
           "  --mda T           absolute tolerance, window +-T/1000 u; alone it replaces\n"
           "                    the ppm window, with --ppm the wider window counts\n"
           "  --charge Z        signed integer charge (default 0)\n"
           "  --max-dbe D       maximum DBE (default 100)\n"
           "  --radicals        \"Allow radicals\" on\n"
           "  --show-all        \"Show all mass combinations\" on\n"
           "  --threads N       worker threads, 1 to 1024 (default: all cores);\n"
           "                    the output does not depend on it\n"
           "  --max-rows N      the most rows a search may hold in memory (default: a\n"
           "                    safe share of the memory). A search that finds more\n"
           "                    is written in parts of at most N rows, the same\n"
           "                    bytes; a part that cannot be split that small, or a\n"
           "                    search that needs all its rows at once (--adduct,\n"
           "                    --sort, --limit, --min-dbe, --rules, --pattern),\n"
           "                    stops the run after the rows before it, with exit\n"
           "                    status 2 and a message\n"
           "  --help            show this text\n"
           "  --version         show the program's name and version\n"
           "\n"
           "Ions:\n"
           "  --adduct A        search the neutral molecule M behind the m/z of ion A;\n"
           "                    may repeat (rows of a mass per adduct, in option\n"
           "                    order). [M+H]+ [M+Na]+ [M+K]+ [M+NH4]+ [M+H-H2O]+\n"
           "                    [M+2H]2+ [M]+ [M-H]- [M+Cl]- [M+HCOO]- [M+CH3COO]-\n"
           "                    [M-2H]2- [M]- [2M+H]+ [2M-H]-. The window stays the\n"
           "                    m/z's; the neutral rules apply to M; Formula Mass is\n"
           "                    the ion's m/z; adds an Adduct column; not with a\n"
           "                    non-zero --charge\n"
           "\n"
           "Reading the answer:\n"
           "  --formula         add a Formula column: Hill order (C, H, then the others\n"
           "                    alphabetically), isotopes after their element, custom\n"
           "                    names in {braces}; ions as [C6H13O6]+ (with --adduct,\n"
           "                    the neutral M)\n"
           "  --sort error      rows of each mass (and adduct) by |Error (ppm)|,\n"
           "                    smallest first; ties keep their order\n"
           "  --min-dbe D       leave out rows whose DBE is below D\n"
           "  --limit N         at most N rows per mass (and adduct), after sorting\n"
           "  --no-header       no header line (to join the output of split runs)\n"
           "  --format F        csv (default) | tsv | jsonl (one JSON object a row)\n"
           "\n"
           "Ranking:\n"
           "  --rules golden    keep only compositions that pass the chemical rules of\n"
           "                    Kind and Fiehn (2007): LEWIS, SENIOR, H/C 0.1-6, the\n"
           "                    hetero-atom ratios and N O P S counts of their\n"
           "                    extended ranges\n"
           "  --pattern FILE    measured isotope peaks of the one query ion, lines\n"
           "                    \"m/z,intensity\" (or blank-separated), monoisotopic\n"
           "                    first; without MASS the query mass is its m/z. Adds a\n"
           "                    Pattern Score column (0-100, 100 = the isotope pattern\n"
           "                    of the row's ion, with --adduct the adduct's ion of\n"
           "                    it, matches in relative intensity and m/z)\n"
           "  --sort score      rows of each mass by Pattern Score, best first\n"
           "\n"
           "Output: Measured Mass,Error (ppm),DBE,Formula Mass,<element names>\n"
           "        [,Adduct][,Formula][,Pattern Score]\n"
           "Exit status: 0 on success (also with no hits), 2 on bad input or a search\n"
           "that does not fit in memory, 1 when the output cannot be written.\n"
           "\n"
           "Examples:\n"
           "  molvex-search --preset CHONS --ppm 5 180.0634 181.0707\n"
           "  molvex-search --range \"C0-30 H0-60 N0-5 O0-10\" --ppm 3 --formula \\\n"
           "                --sort error --limit 5 180.0634\n"
           "  molvex-search --range \"C0-50 H0-100 N0-10 O0-10\" --mda 2 --formula \\\n"
           "                --sort error 280.1055\n"
           "  molvex-search --range \"C H N O P S\" --adduct [M+H]+ --adduct [M+Na]+ \\\n"
           "                --ppm 3 --formula --min-dbe 0 --format jsonl --masses peaks.txt\n"
           "  molvex-search --preset PFAS --adduct [M-H]- --formula --no-header 498.9302\n"
           "  molvex-search --range \"C H N O S Cl Br\" --ppm 3 --pattern peaks.txt \\\n"
           "                --sort score --rules golden --formula --limit 10\n";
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

        if (name == "--help" || name == "-h" || name == "--radicals" || name == "--show-all" ||
            name == "--formula" || name == "--no-header" || name == "--version") {
            if (inlineValue)
                return "option " + name + " takes no value";
            if (name == "--radicals")
                options.allowRadicals = true;
            else if (name == "--show-all")
                options.showAll = true;
            else if (name == "--formula")
                options.formulaColumn = true;
            else if (name == "--no-header")
                options.header = false;
            else if (name == "--version")
                options.version = true;
            else
                options.help = true;
            continue;
        }

        const bool takesValue = name == "--elements" || name == "--preset" || name == "--masses" ||
                                name == "--ppm" || name == "--charge" || name == "--max-dbe" ||
                                name == "--threads" || name == "--range" || name == "--mda" ||
                                name == "--adduct" || name == "--sort" ||
                                name == "--min-dbe" || name == "--limit" || name == "--format" ||
                                name == "--rules" || name == "--pattern" || name == "--max-rows";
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
        } else if (name == "--range") {
            std::vector<ElementRow> rows;
            if (const std::string problem = parseElementRange(value, rows); !problem.empty())
                return "--range: " + problem;
            options.elements.push_back({ElementSource::Kind::range, value});
        } else if (name == "--masses") {
            if (value.empty())
                return "option --masses needs a file name";
            options.masses.push_back({MassSource::Kind::file, value});
        } else if (name == "--ppm" || name == "--mda") {
            if (std::string problem = readNumber(
                    name, value, name == "--ppm" ? options.tolerancePpm : options.toleranceMda, true);
                !problem.empty())
                return problem;
        } else if (name == "--adduct") {
            const Adduct* adduct = findAdduct(value);
            if (adduct == nullptr)
                return "--adduct: unknown adduct " + quoted(value) + " (known: " + adductNames() +
                       ")";
            for (const Adduct* earlier : options.adducts)
                if (earlier == adduct)
                    return "--adduct: " + value + " is given twice";
            options.adducts.push_back(adduct);
        } else if (name == "--charge") {
            const std::optional<int> charge = parseWholeInt(value);
            if (!charge)
                return "--charge: " + quoted(value) + " is not a whole number of 32 bits";
            options.charge = charge;
        } else if (name == "--max-dbe" || name == "--min-dbe") {
            if (std::string problem = readNumber(
                    name, value, name == "--max-dbe" ? options.maxDbe : options.minDbe);
                !problem.empty())
                return problem;
        } else if (name == "--sort") {
            if (value != "error" && value != "score")
                return "--sort: unknown order " + quoted(value) + " (error or score)";
            options.sortByError = value == "error";
            options.sortByScore = value == "score";
        } else if (name == "--rules") {
            if (value != "golden")
                return "--rules: unknown rules " + quoted(value) + " (golden)";
            options.chemicalRules = true;
        } else if (name == "--pattern") {
            if (value.empty())
                return "option --pattern needs a file name";
            options.patternFile = value;
        } else if (name == "--limit") {
            const std::optional<int> limit = parseWholeInt(value);
            if (!limit || *limit < 0)
                return "--limit: " + quoted(value) + " is not a whole number of 0 or more";
            options.limit = static_cast<std::size_t>(*limit);
        } else if (name == "--format") {
            if (value == "csv")
                options.format = OutputFormat::csv;
            else if (value == "tsv")
                options.format = OutputFormat::tsv;
            else if (value == "jsonl")
                options.format = OutputFormat::jsonl;
            else
                return "--format: unknown format " + quoted(value) + " (csv, tsv or jsonl)";
        } else if (name == "--max-rows") {
            const std::optional<double> rows = parseWholeDouble(value);
            if (!rows || !(*rows >= 1 && *rows <= 1e15) || std::floor(*rows) != *rows)
                return "--max-rows: " + quoted(value) + " is not a whole number from 1 to 10^15";
            options.maxRows = static_cast<std::size_t>(*rows);
        } else { // --threads
            const std::optional<int> threads = parseWholeInt(value);
            if (!threads || *threads < 1 || static_cast<unsigned>(*threads) > MAX_THREADS)
                return "--threads: " + quoted(value) + " is not a whole number from 1 to " +
                       std::to_string(MAX_THREADS);
            options.threads = static_cast<unsigned>(*threads);
        }
    }
    if (options.sortByScore && options.patternFile.empty())
        return "--sort score needs the measured peaks (--pattern FILE)";
    // An adduct fixes the ion's charge itself.
    if (!options.adducts.empty() && options.charge && *options.charge != 0)
        return "--adduct and a non-zero --charge cannot be used together";
    return "";
}

} // namespace molvex::cli

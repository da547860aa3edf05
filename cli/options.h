// The command line of molvex-search, parsed but not yet acted on.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/msms_record.h"

#include "core/model/element_row.h"

namespace molvex {
struct Adduct;
struct Preset;
} // namespace molvex

namespace molvex::cli {

/// Where element rows come from, in command-line order.
struct ElementSource {
    enum class Kind { file, preset, range };
    Kind kind;
    std::string value;              ///< the file path, the preset name or the range text
    const Preset* preset = nullptr; ///< Kind::preset: the preset named
    std::vector<ElementRow> rows;   ///< Kind::range: the rows of the text, read once
};

/// Where query masses come from, in command-line order.
struct MassSource {
    enum class Kind { value, file };
    Kind kind;
    std::string text; ///< the MASS argument, or the file path ("-" = standard input)
};

/// A file of MS/MS spectra, in command-line order.
struct SpectrumSource {
    SpectrumFormat format;
    std::string path; ///< "-" = standard input
};

/// How the rows are written.
enum class OutputFormat { csv, tsv, jsonl };

struct Options {
    std::vector<ElementSource> elements;
    std::vector<MassSource> masses;
    // Explicit search settings; unset ones take the defaults (those of the
    // main window, or of a PFAS preset).
    std::optional<double> tolerancePpm;
    std::optional<double> toleranceMda; ///< absolute tolerance, mDa
    std::optional<int> charge;
    std::optional<double> maxDbe;
    bool allowRadicals = false;
    bool showAll = false;
    bool complete = false; ///< --complete: every count of the lightest element in a wide window
    unsigned threads = 0;  ///< 0: all cores
    std::size_t maxRows =
        0;                 ///< --max-rows: rows one search may hold; 0: the search's default budget
    bool progress = false; ///< --progress: shown on standard error even when it is no terminal

    /// Ions whose neutral molecule is searched, in option order; empty: the
    /// plain search at --charge.
    std::vector<const Adduct*> adducts;

    // Reading the answer.
    bool formulaColumn = false;       ///< --formula
    bool sortByError = false;         ///< --sort error
    std::optional<double> minDbe;     ///< --min-dbe
    std::optional<std::size_t> limit; ///< --limit: rows per mass (and adduct)
    bool header = true;               ///< off with --no-header

    // Ranking.
    bool chemicalRules = false; ///< --rules golden
    std::string patternFile;    ///< --pattern FILE ("" = none)
    bool sortByScore = false;   ///< --sort score
    bool seniorRules = false;   ///< --rules senior: the valence rules only

    // Spectra.
    std::vector<SpectrumSource> spectrumFiles; ///< --mgf, --msp, --mzml, --mzxml
    bool noMs1 = false;                        ///< --no-ms1
    std::optional<double> msmsPpm;             ///< --msms-ppm
    std::optional<double> msmsMda;             ///< --msms-mda
    std::string annotateFile;                  ///< --annotate FILE ("" = none)
    OutputFormat format = OutputFormat::csv;
    bool help = false;
    bool version = false; ///< --version: the program's name and version only
};

inline constexpr unsigned MAX_THREADS = 1024;

/// Where an option stands in --help.
enum class HelpSection { elements, masses, search, ions, answer, ranking, spectra };

/// One option as the command line reads it and --help (and so the man page)
/// shows it. An option whose values --help lists one per line (--sort) has
/// a row per value; the first row of a name reads it.
struct OptionSpec {
    std::string_view name;        ///< "--ppm"
    std::string_view alias;       ///< another spelling ("-h"), or ""
    std::string_view argument;    ///< the value's metavariable ("" for a switch)
    std::string_view defaultText; ///< what "{default}" in the help stands for
    std::string_view help;        ///< the help text, lines separated by '\n'
    HelpSection section;
    /// Sets the field of `options` this option stands for from `value` (""
    /// for a switch): "" or the one-line message.
    std::string (*apply)(const OptionSpec& option, const std::string& value, Options& options);
};

/// Every option, in the order --help lists them.
std::span<const OptionSpec> optionTable();

/// Parses the arguments after the program name. Returns "" or a one-line
/// description of the first problem. Accepts "--opt VALUE" and
/// "--opt=VALUE"; "--" ends the options; an argument that starts with "-"
/// and reads as a number is a MASS. Values are checked and read here, once
/// (numbers, the preset, range texts, adducts, the thread count); files
/// are read by the plan.
std::string parseOptions(const std::vector<std::string>& arguments, Options& options);

/// The --help text, made from optionTable().
const char* usageText();

} // namespace molvex::cli

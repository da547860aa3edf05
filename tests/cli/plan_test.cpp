// The option table of molvex-search (parsing and --help come from it) and
// the plan made from the options.
#include "cli/options.h"
#include "cli/plan.h"

#include "core/chemistry/adduct.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace molvex::cli {
namespace {

/// Every field of the options, as text, so that two parses can be compared.
std::string describe(const Options& o) {
    std::ostringstream text;
    text.precision(17);
    for (const ElementSource& e : o.elements)
        text << "element " << static_cast<int>(e.kind) << ' ' << e.value << ' ' << e.preset << ' '
             << e.rows.size() << ';';
    for (const MassSource& m : o.masses)
        text << "mass " << static_cast<int>(m.kind) << ' ' << m.text << ';';
    auto optional = [&](const char* name, const auto& value) {
        text << name << '=';
        if (value)
            text << *value;
        text << ';';
    };
    optional("ppm", o.tolerancePpm);
    optional("mda", o.toleranceMda);
    optional("charge", o.charge);
    optional("maxDbe", o.maxDbe);
    optional("minDbe", o.minDbe);
    optional("limit", o.limit);
    for (const Adduct* adduct : o.adducts)
        text << "adduct " << adduct->name << ';';
    text << o.allowRadicals << o.showAll << o.threads << ' ' << o.maxRows << ' ' << o.formulaColumn
         << o.sortByError << o.header << o.chemicalRules << o.patternFile << o.sortByScore
         << static_cast<int>(o.format) << o.help << o.version << o.seniorRules << o.noMs1
         << o.complete << o.annotateFile << o.progress;
    for (const SpectrumSource& source : o.spectrumFiles)
        text << "spectra " << static_cast<int>(source.format) << ' ' << source.path << ';';
    optional("msmsPpm", o.msmsPpm);
    optional("msmsMda", o.msmsMda);
    return text.str();
}

/// A good value of every option that takes one.
const std::map<std::string, std::string> GOOD_VALUE = {
    {"--elements", "cli_chno.csv"},
    {"--preset", "CHONS"},
    {"--range", "C0-5 [13C] H"},
    {"--masses", "-"},
    {"--ppm", "2.5"},
    {"--mda", "0.5"},
    {"--charge", "-2"},
    {"--max-dbe", "20"},
    {"--threads", "3"},
    {"--max-rows", "1000"},
    {"--adduct", "[M+Na]+"},
    {"--sort", "error"},
    {"--min-dbe", "-0.5"},
    {"--limit", "7"},
    {"--format", "jsonl"},
    {"--rules", "golden"},
    {"--pattern", "peaks.txt"},
    {"--mgf", "a.mgf"},
    {"--msp", "a.msp"},
    {"--mzml", "a.mzML"},
    {"--mzxml", "a.mzXML"},
    {"--msms-ppm", "5"},
    {"--msms-mda", "1"},
    {"--annotate", "a.jsonl"},
};

std::string parsed(const std::vector<std::string>& arguments, Options& options) {
    return parseOptions(arguments, options);
}

// Each option of the table is read the same as "--opt VALUE" and as
// "--opt=VALUE", sets something, and is listed in --help at the start of a
// line with its metavariable; a switch refuses a value.
TEST(OptionTable, EveryOptionParsesBothWaysAndIsInTheHelp) {
    const std::string help = usageText();
    EXPECT_EQ(help.find("{default}"), std::string::npos);
    Options none;
    ASSERT_EQ(parsed({"100"}, none), "");
    for (const OptionSpec& option : optionTable()) {
        const std::string name(option.name);
        SCOPED_TRACE(name);
        std::string line = "\n  " + name;
        if (!option.argument.empty())
            line += " " + std::string(option.argument);
        EXPECT_NE(help.find(line + "  "), std::string::npos);
        if (name == "--help" || name == "--version")
            continue; // they end the run before any mass
        Options apart, joined;
        if (option.argument.empty()) {
            ASSERT_EQ(parsed({name, "100"}, apart), "");
            EXPECT_EQ(parsed({name + "=1", "100"}, joined), "option " + name + " takes no value");
        } else {
            ASSERT_EQ(GOOD_VALUE.count(name), 1u) << "no value to try " << name << " with";
            const std::string value = GOOD_VALUE.at(name);
            ASSERT_EQ(parsed({name, value, "100"}, apart), "");
            ASSERT_EQ(parsed({name + "=" + value, "100"}, joined), "");
            EXPECT_EQ(describe(apart), describe(joined));
            EXPECT_EQ(parsed({"100", name}, joined), "option " + name + " needs a value");
        }
        EXPECT_NE(describe(apart), describe(none));
    }
}

// A leading minus before a digit or a point is a mass, as is anything after
// "--"; the options around them still count.
TEST(OptionTable, NegativeNumbersAndArgumentsAfterTheEndAreMasses) {
    Options options;
    ASSERT_EQ(
        parsed({"--ppm", "5", "-16.5", "-.5", "-inf", "-Infinity", "-NaN", "--", "--ppm", "-"},
               options),
        "");
    std::vector<std::string> masses;
    for (const MassSource& mass : options.masses)
        masses.push_back(mass.text);
    EXPECT_EQ(masses, (std::vector<std::string>{"-16.5", "-.5", "-inf", "-Infinity", "-NaN",
                                                "--ppm", "-"}));
    EXPECT_EQ(options.tolerancePpm, 5.0);
    EXPECT_EQ(parsed({"-information"}, options), "unknown option \"-information\" (see --help)");
    EXPECT_EQ(parsed({"-x"}, options), "unknown option \"-x\" (see --help)");
    EXPECT_EQ(parsed({"-h"}, options), "");
    EXPECT_TRUE(options.help);
}

Plan planOf(const std::vector<std::string>& arguments) {
    Options options;
    const std::string problem = parseOptions(arguments, options);
    EXPECT_EQ(problem, "");
    return makePlan(options);
}

/// The names of the plan's element rows, in table order.
std::vector<std::string> rowNames(const Plan& plan) {
    std::vector<std::string> names;
    for (const ElementRow& row : plan.rows)
        names.push_back(row.name);
    return names;
}

// A row of a preset or a range is skipped where the table has a row of its
// element or isotope under another name; the first row stays. Custom names
// stand for nothing but themselves.
TEST(Plan, PresetAndRangeRowsSkipTheirElementOrIsotopeUnderAnyName) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(rowNames(planOf({"--preset", "CHONS", "--preset", "PFAS", "100"})),
              (Names{"Carbon", "Hydrogen", "Nitrogen", "Oxygen", "Sulphur", "C13", "S34",
                     "Fluorine", "Chlorine", "37Cl"}));
    EXPECT_EQ(rowNames(planOf({"--range", "C H [13C] P", "--preset", "PFAS-Extended", "100"})),
              (Names{"Carbon", "Hydrogen", "13C", "Phosphorus", "Nitrogen", "Oxygen", "Sulphur",
                     "Fluorine", "Chlorine", "Silicon", "Iodide", "Bromine", "34S", "37Cl"}));
    EXPECT_EQ(rowNames(planOf({"--elements", MOLVEX_TEST_DATA "/cli_twin_carbon.csv", "--range",
                               "C H [13C]", "100"})),
              (Names{"Hydrogen", "Carbon", "Oxygen", "Nitrogen", "Graphite", "Diamond", "13C"}));
}

// Queries per mass, then per adduct in option order, each with its batch;
// a batch of one search per thread only with several queries and threads.
TEST(Plan, QueriesPerMassThenAdduct) {
    const Plan plan = planOf({"--range", "C H N O", "--adduct", "[M+H]+", "--adduct", "[M+Na]+",
                              "--threads", "2", "181.0707", "203.0526"});
    ASSERT_EQ(plan.queries.size(), 4u);
    ASSERT_EQ(plan.batches.size(), 2u);
    const char* adducts[] = {"[M+H]+", "[M+Na]+", "[M+H]+", "[M+Na]+"};
    for (std::size_t i = 0; i < 4; ++i) {
        const Query& query = plan.queries[i];
        EXPECT_EQ(query.mass, i < 2 ? 181.0707 : 203.0526);
        EXPECT_STREQ(query.adduct->name, adducts[i]);
        EXPECT_EQ(query.batch, i % 2);
        EXPECT_EQ(query.input, i / 2);
        EXPECT_EQ(query.pattern, nullptr);
    }
    EXPECT_TRUE(plan.searchPerThread);
    EXPECT_EQ(plan.settings.charge, 0); // the adduct carries it
    EXPECT_FALSE(planOf({"--range", "C H N O", "--threads", "2", "181.0707"}).searchPerThread);
    EXPECT_FALSE(planOf({"--range", "C H", "--threads", "1", "16", "17"}).searchPerThread);
}

// --mda alone replaces the ppm window (a preset's too); with --ppm both
// stay and the wider counts.
TEST(Plan, TheToleranceOfPpmAndMda) {
    struct Case {
        std::vector<std::string> arguments;
        double ppm, u;
    };
    const Case cases[] = {
        {{"--preset", "PFAS", "100"}, 0.2, 0.0},
        {{"--preset", "PFAS", "--mda", "0.5", "100"}, 0.0, 0.5 / 1000.0},
        {{"--mda", "2", "--ppm", "3", "--preset", "CHONS", "100"}, 3.0, 2 / 1000.0},
        {{"--preset", "CHONS", "100"}, 10.0, 0.0},
    };
    for (const Case& c : cases) {
        const Tolerance tolerance = planOf(c.arguments).settings.tolerance();
        EXPECT_EQ(tolerance.ppm, c.ppm);
        EXPECT_EQ(tolerance.u, c.u);
    }
}

// A bad mass in a list is a failure naming the file and the line; standard
// input is named so.
TEST(Plan, BadInputNamesTheFileAndLine) {
    Options options;
    ASSERT_EQ(parseOptions({"--elements", MOLVEX_TEST_DATA "/cli_chno.csv", "--masses",
                            MOLVEX_TEST_DATA "/cli_masses_bad.txt"},
                           options),
              "");
    try {
        makePlan(options);
        FAIL() << "no failure";
    } catch (const BadInput& bad) {
        EXPECT_EQ(bad.failure.what, "mass \"1.5e2x\" is not a number");
        EXPECT_EQ(bad.failure.file, MOLVEX_TEST_DATA "/cli_masses_bad.txt");
        EXPECT_EQ(bad.failure.line, 2u);
    }
}

} // namespace
} // namespace molvex::cli

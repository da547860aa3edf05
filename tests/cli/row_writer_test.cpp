/*
 * Compares the library's row writing, byte for byte, with a slow reference line built from
 * snprintf. Random tables and a list of layouts feed both sides: layoutOf turns a layout case into
 * an OutputLayout, randomTable fills the rows, and referenceLine gives the expected text, first
 * for single rows and then for ranges and picked rows sharing one buffer. The generators have
 * fixed seeds and are drawn from in sequence, so adding or moving a draw changes the data after
 * it. Two further tests cover the growing and releasing of TextBuffer and how text values treat
 * bytes that are not UTF-8.
 */
#include "cli/row_writer.h"

#include "core/chemistry/formula.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace molvex::cli {
namespace {

// The plain way of writing a line: snprintf for every number, the fields
// joined one by one. RowWriter must give these bytes.
std::string referenceLine(const OutputLayout& layout, const ResultTable& table, std::size_t row,
                          const RowContext& context, double score) {
    // Values are collected in column order: four numbers, one count per element, then adduct,
    // formula and score where the layout has them. The JSON keys are matched by index below, so a
    // value pushed out of order would land under the wrong key.
    std::vector<std::string> values;
    auto number = [&](const char* format, double value) {
        // Large enough for the longest double: the most negative one takes a sign, 309 digits, a
        // point and six decimals with "%.6f", 317 characters and the terminator.
        char text[400];
        std::snprintf(text, sizeof text, format, value);
        values.emplace_back(text);
    };
    number("%.6f", table.measuredMass(row));
    number("%.5f", table.errorPpm(row));
    number("%.2f", table.dbe(row));
    number("%.6f", table.formulaMass(row));
    for (int k = 0; k < table.elementCount; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", table.count(row, k));
        values.emplace_back(text);
    }
    // Quoting, escaping and the formula text come from the library's own functions; number
    // formatting and the joining of fields are what this reference does by itself.
    auto textValue = [&](const std::string& text) {
        std::string field;
        appendTextValue(layout.format, field, text);
        values.push_back(field);
    };
    if (layout.adductColumn)
        textValue(context.adduct != nullptr ? context.adduct : "");
    if (layout.formulaColumn) {
        // The counts of all rows lie in one flat array, so with three elements row 2 starts at
        // index 6.
        const auto width = static_cast<std::size_t>(table.elementCount);
        textValue(formulaText(
            layout.formula, std::span<const std::int32_t>(table.counts.data() + row * width, width),
            context.formulaCharge));
    }
    if (layout.scoreColumn)
        number("%.2f", score);
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A JSON key already holds its quotes and colon, so only the brace or comma is added in
        // front of it.
        if (layout.format == OutputFormat::jsonl)
            line += (i == 0 ? "{" : ",") + layout.jsonKeys[i];
        else if (i > 0)
            line += layout.format == OutputFormat::tsv ? '\t' : ',';
        line += values[i];
    }
    line += layout.format == OutputFormat::jsonl ? "}\n" : "\n";
    return line;
}

std::vector<ElementRow> elementRows(const std::vector<std::string>& names) {
    // The rows differ only in name; the counts and masses that get printed come from the random
    // table.
    std::vector<ElementRow> rows;
    for (const std::string& name : names)
        rows.push_back({name, 4, 12.0, 0, 10});
    return rows;
}

double randomDouble(std::mt19937_64& random, double low, double high) {
    // Mostly values of the column's range; now and then any double at all.
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Values that strain rounding and range: 0.125 is an exact tie at two decimals, 9.9999995 lies
    // where six decimals may carry to 10.000000, 2.5e19 exceeds an unsigned 64-bit integer, and
    // the signed zeros differ only in their minus.
    const double odd[] = {0.0,    -0.0, 0.5,  -0.5,   0.125, 1e300,    -1e300,
                          1e-300, inf,  -inf, 2.5e19, 0.005, 9.9999995};
    switch (random() % 10) {
    case 0:
        return odd[random() % std::size(odd)];
    case 1:
        // Any 64-bit pattern is possible here, including NaN and subnormals; low and high bound
        // only the default case.
        return std::bit_cast<double>(random());
    default:
        return std::uniform_real_distribution<double>(low, high)(random);
    }
}

ResultTable randomTable(std::mt19937_64& random, int elementCount, std::size_t rowCount) {
    // Both arrays are filled row by row, four numbers and elementCount counts each time: 3000 rows
    // of six elements give 12000 numbers and 18000 counts.
    ResultTable table;
    table.elementCount = elementCount;
    for (std::size_t r = 0; r < rowCount; ++r) {
        table.numbers.push_back(randomDouble(random, 1.0, 20000.0));
        table.numbers.push_back(randomDouble(random, -20.0, 20.0));
        // Rounds to the nearest half, as 7.3 becomes 14.6, then 15, then 7.5.
        table.numbers.push_back(std::round(randomDouble(random, -2.0, 2000.0) * 2) / 2);
        table.numbers.push_back(randomDouble(random, 1.0, 20000.0));
        for (int k = 0; k < elementCount; ++k) {
            // About one count in twenty is an extreme; the minimum matters because its negation
            // does not fit in 32 bits.
            const std::int32_t extremes[] = {0, 1, std::numeric_limits<std::int32_t>::max(),
                                             std::numeric_limits<std::int32_t>::min()};
            table.counts.push_back(random() % 20 == 0 ? extremes[random() % 4]
                                                      : static_cast<std::int32_t>(random() % 1400));
        }
    }
    return table;
}

// The number of names sets the number of count columns. The charge goes into the RowContext for
// the formula text, not into the options.
struct LayoutCase {
    OutputFormat format;
    std::vector<std::string> names;
    bool formula;
    bool adduct;
    int charge;
    bool score = false; ///< the Pattern Score column
};

// Every format, with and without the text columns, with names that need
// quoting or escaping and names that are no element.
const LayoutCase LAYOUTS[] = {
    {OutputFormat::csv,
     {"Carbon", "Hydrogen", "Nitrogen", "Oxygen", "Phosphorus", "Sulphur"},
     false,
     false,
     0},
    {OutputFormat::csv, {"Carbon", "13C", "Hydrogen", "Oxygen"}, true, false, 1},
    {OutputFormat::csv, {"C", "Dye, \"red\"", "H"}, true, true, -2},
    {OutputFormat::tsv, {"Carbon", "Hydrogen"}, false, false, 0},
    {OutputFormat::tsv, {"Tab\there", "back\\slash", "Chlorine"}, true, true, 1},
    {OutputFormat::jsonl, {"Carbon", "Hydrogen", "Oxygen"}, false, false, 0},
    {OutputFormat::jsonl, {"quote\"d", "line\nbreak", "Bromine"}, true, true, -1},
    {OutputFormat::csv, {"Oxygen"}, false, false, 0},
    {OutputFormat::csv, {"Carbon", "Hydrogen", "Oxygen"}, true, false, 1, true},
    {OutputFormat::tsv, {"Carbon", "Hydrogen"}, false, false, 0, true},
    {OutputFormat::jsonl, {"Carbon", "Hydrogen"}, true, true, -1, true},
};

OutputLayout layoutOf(const LayoutCase& c) {
    Options options;
    options.format = c.format;
    options.formulaColumn = c.formula;
    if (c.score)
        options.patternFile = "peaks.txt";
    OutputLayout layout = makeOutputLayout(options, elementRows(c.names));
    // The adduct column is put in by hand, so labels, jsonKeys and the flag must change together.
    // With two elements, a formula and a score there are eight labels, and at is 6: after four
    // numbers and two counts.
    if (c.adduct) {
        // The Adduct column stands before Formula and Pattern Score.
        const std::size_t at = layout.labels.size() - (c.formula ? 1 : 0) - (c.score ? 1 : 0);
        layout.labels.insert(layout.labels.begin() + static_cast<std::ptrdiff_t>(at), "Adduct");
        std::string key;
        appendTextValue(OutputFormat::jsonl, key, "Adduct");
        layout.jsonKeys.insert(layout.jsonKeys.begin() + static_cast<std::ptrdiff_t>(at),
                               key + ':');
        layout.adductColumn = true;
    }
    return layout;
}

TEST(RowWriter, WritesTheBytesOfPlainSnprintfInEveryLayout) {
    std::mt19937_64 random(16);
    for (const LayoutCase& c : LAYOUTS) {
        const OutputLayout layout = layoutOf(c);
        const RowContext context{c.adduct ? "[M+H]+" : nullptr, c.charge};
        const ResultTable table = randomTable(random, static_cast<int>(c.names.size()), 3000);
        RowWriter writer(layout, context);
        for (std::size_t row = 0; row < table.rowCount(); ++row) {
            // Drawn for layouts without a score column too, where the score must leave no trace in
            // the line.
            const double score = randomDouble(random, 0.0, 100.0);
            TextBuffer text;
            writer.append(table, row, text, score);
            ASSERT_EQ(text.view(), referenceLine(layout, table, row, context, score))
                << "layout of " << c.names.front() << ", row " << row;
        }
    }
}

TEST(RowWriter, RangesAndPickedRowsFollowOneAnotherInOneGrowingBuffer) {
    std::mt19937_64 random(17);
    // Picked by index: both are CSV with a formula and no adduct, and only the second has a score
    // column. Reordering LAYOUTS would change what is tested here.
    for (const LayoutCase& c : {LAYOUTS[1], LAYOUTS[8]}) {
        const OutputLayout layout = layoutOf(c);
        const RowContext context{nullptr, c.charge};
        const ResultTable table = randomTable(random, static_cast<int>(c.names.size()), 20000);
        // Last row first, out of order and with a repeat. Scores go by position, not by row
        // number, so row 7 is written once with 12.345 and once with -0.0.
        const std::vector<std::size_t> picked = {19999, 0, 7, 7, 12345};
        const std::vector<double> scores = {99.5, 0.0, 12.345, -0.0, 100.0};

        RowWriter writer(layout, context);
        TextBuffer text;
        writer.appendRange(table, 0, table.rowCount(), text); // grows many times
        writer.appendRows(table, picked, scores, text);
        writer.appendRows(table, picked, {}, text); // no scores: 0
        writer.appendRange(table, 5, 5, text);      // nothing

        std::string expected;
        for (std::size_t row = 0; row < table.rowCount(); ++row)
            expected += referenceLine(layout, table, row, context, 0.0);
        for (std::size_t i = 0; i < picked.size(); ++i)
            expected += referenceLine(layout, table, picked[i], context, scores[i]);
        for (std::size_t row : picked)
            expected += referenceLine(layout, table, row, context, 0.0);
        EXPECT_EQ(text.view(), expected) << "layout of " << c.names.front();
    }
}

TEST(TextBuffer, KeepsItsTextWhenItGrowsAndGivesItsMemoryBack) {
    TextBuffer text;
    std::string expected;
    for (int i = 0; i < 100000; ++i) {
        const std::string piece = std::to_string(i) + ";";
        text.append(piece);
        expected += piece;
    }
    EXPECT_EQ(text.view(), expected);
    // Clearing drops the text but keeps the memory, here at least 588890 bytes; release gives it
    // up, and the buffer must still accept text afterwards.
    text.clear();
    EXPECT_EQ(text.size(), 0u);
    EXPECT_GE(text.capacity(), expected.size());
    text.release();
    EXPECT_EQ(text.capacity(), 0u);
    text.append("again");
    EXPECT_EQ(text.view(), "again");
}

} // namespace
} // namespace molvex::cli

namespace molvex::cli {
namespace {

// JSON text is UTF-8: each ill-formed sequence of a text value becomes one
// U+FFFD (the Unicode practice of replacing maximal subparts, as Python's
// decoder does); well-formed characters stay. CSV and TSV keep every byte.
TEST(TextValue, JsonReplacesBytesThatAreNoUtf8AndCsvKeepsThem) {
    const std::string FFFD = "\xEF\xBF\xBD";
    // E2 82 begins a well-formed character, so together they become one replacement; A0 can't
    // follow ED, so ED A0 80 becomes three. A hex escape takes in all hex digits after it, so a
    // letter placed right behind one must not be a to f.
    const struct {
        const char* why;
        std::string text;
        std::string json;
    } cases[] = {
        {"Latin-1 letters", "Gr\xE4phit M\xFC", "Gr" + FFFD + "phit M" + FFFD},
        {"well-formed of 2, 3 and 4 bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a lone continuation byte", "a\x80z", "a" + FFFD + "z"},
        {"an overlong slash", "\xC0\xAF", FFFD + FFFD},
        {"an overlong of three bytes", "\xE0\x80\xAF", FFFD + FFFD + FFFD},
        {"a surrogate", "\xED\xA0\x80", FFFD + FFFD + FFFD},
        {"above U+10FFFF", "\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},
        {"a character cut short, then ASCII", "\xE2\x82z", FFFD + "z"},
        {"a character cut short at the end", "x\xF0\x9F\x98", "x" + FFFD},
        {"bytes that never start one", "\xFE\xFF\xF5", FFFD + FFFD + FFFD},
    };
    for (const auto& c : cases) {
        std::string json;
        appendTextValue(OutputFormat::jsonl, json, c.text);
        EXPECT_EQ(json, "\"" + c.json + "\"") << c.why;
        // None of these texts holds a separator, quote or line break, so CSV and TSV output equals
        // the input with no quoting added.
        std::string csv, tsv;
        appendTextValue(OutputFormat::csv, csv, c.text);
        appendTextValue(OutputFormat::tsv, tsv, c.text);
        EXPECT_EQ(csv, c.text) << c.why;
        EXPECT_EQ(tsv, c.text) << c.why;
    }
}

} // namespace
} // namespace molvex::cli

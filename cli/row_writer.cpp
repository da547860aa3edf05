/*
 * Turns rows of a ResultTable into CSV, TSV or JSON-lines text at the end of a TextBuffer. The
 * RowWriter constructor settles each column's prefix, the line end and an upper bound for the
 * number and count columns. append() reserves that bound once, writes those columns through a raw
 * pointer, commits the end, then adds the optional columns through the buffer one at a time.
 * appendRange() and appendRows() call it for each row and size the buffer from the first line.
 * Scratch strings and the last measured mass are kept in the writer, so two threads must not share
 * one.
 */
#include "cli/row_writer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "core/chemistry/formula.h"
#include "files/numeric_text.h"

namespace molvex::cli {
namespace {

// The decimals of the four number columns, as the Results table shows them.
constexpr int MEASURED_MASS_DECIMALS = 6;
constexpr int ERROR_PPM_DECIMALS = 5;
constexpr int DBE_DECIMALS = 2;
constexpr int FORMULA_MASS_DECIMALS = 6;
constexpr int PATTERN_SCORE_DECIMALS = 2;
constexpr int EXPLAINED_INTENSITY_DECIMALS = 2; ///< percent
constexpr int SCORE_DECIMALS = 3;
constexpr int PROBABILITY_DECIMALS = 4;
constexpr std::size_t MSMS_COLUMNS = 6;
constexpr std::size_t NUMBER_COLUMNS = 4;
constexpr std::size_t COUNT_CHARACTERS = 11; ///< "-2147483648"

constexpr std::size_t SMALLEST_GROWTH = std::size_t{64} << 10;
constexpr std::size_t SHORT_COPY = 32; ///< below every number's room (fixedTextCapacity)

char* copy(char* out, const std::string& text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

constexpr char DIGIT_PAIRS[] = "0001020304050607080910111213141516171819"
                               "2021222324252627282930313233343536373839"
                               "4041424344454647484950515253545556575859"
                               "6061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

/// A count as printf("%d") writes it; most counts are below 1000.
[[gnu::always_inline]] inline char* writeCount(char* out, std::int32_t count) {
    if (count >= 0 && count < 10) {
        *out = static_cast<char>('0' + count);
        return out + 1;
    }
    if (count >= 10 && count < 100) {
        // The table holds two characters per value, so n starts at index 2n: 47 reads indexes 94
        // and 95.
        const auto pair = static_cast<std::size_t>(2 * count);
        out[0] = DIGIT_PAIRS[pair];
        out[1] = DIGIT_PAIRS[pair + 1];
        return out + 2;
    }
    if (count >= 100 && count < 1000) {
        // For 305 the pair index is 10, giving "05", which keeps the inner zero that a plain
        // conversion of 5 would lose.
        const auto pair = static_cast<std::size_t>(2 * (count % 100));
        out[0] = static_cast<char>('0' + count / 100);
        out[1] = DIGIT_PAIRS[pair];
        out[2] = DIGIT_PAIRS[pair + 1];
        return out + 3;
    }
    // Negative counts and those from 1000 up. Eleven characters hold any 32-bit value, so the
    // conversion cannot run out of room.
    return std::to_chars(out, out + COUNT_CHARACTERS, count).ptr;
}

} // namespace

// At least doubles the capacity, so that many small appends cost few copies; size_ + bytes covers
// a single request larger than that. Pointers into the old block are invalid afterwards.
void TextBuffer::grow(std::size_t bytes) {
    const std::size_t wanted = std::max({size_ + bytes, 2 * capacity_, SMALLEST_GROWTH});
    std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(wanted);
    if (size_ > 0)
        std::memcpy(larger.get(), data_.get(), size_);
    data_ = std::move(larger);
    capacity_ = wanted;
}

void TextBuffer::append(std::string_view text) {
    char* at = reserve(text.size());
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty())
        std::memcpy(at, text.data(), text.size());
    commit(at + text.size());
}

// Gives the memory back rather than only emptying the buffer. With the capacity at zero, the next
// growth starts again from SMALLEST_GROWTH or the request, whichever is larger.
void TextBuffer::release() {
    data_.reset();
    size_ = 0;
    capacity_ = 0;
}

RowWriter::RowWriter(const OutputLayout& layout, const RowContext& context)
    : layout_(layout), context_(context) {
    for (std::size_t column = 0; column < layout.labels.size(); ++column) {
        if (layout.format == OutputFormat::jsonl)
            prefixes_.push_back((column == 0 ? "{" : ",") + layout.jsonKeys[column]);
        else if (column == 0)
            prefixes_.emplace_back();
        else
            prefixes_.emplace_back(layout.format == OutputFormat::tsv ? "\t" : ",");
    }
    lineEnd_ = layout.format == OutputFormat::jsonl ? "}\n" : "\n";
    // append() reads a nonzero separator_ as CSV or TSV, and '\0' as JSON lines.
    if (layout.format != OutputFormat::jsonl)
        separator_ = layout.format == OutputFormat::tsv ? '\t' : ',';
    // The optional columns come last, so what remains is the four numbers and one count per
    // element: 13 labels with a formula and a score column leave 11, of which 7 are counts.
    const std::size_t numberColumns =
        layout.labels.size() - (layout.adductColumn ? 1 : 0) - (layout.formulaColumn ? 1 : 0) -
        (layout.scoreColumn ? 1 : 0) - (layout.msmsColumns ? MSMS_COLUMNS : 0);
    for (std::size_t column = 0; column < numberColumns; ++column)
        numbersBound_ += prefixes_[column].size();
    // The measured mass has as many decimals as any of the four numbers, so its capacity is used
    // for all of them. The line end is included so that a row without optional columns needs no
    // second reserve.
    numbersBound_ += NUMBER_COLUMNS * fixedTextCapacity(MEASURED_MASS_DECIMALS) +
                     (numberColumns - NUMBER_COLUMNS) * COUNT_CHARACTERS + lineEnd_.size();
}

// Builds the field in field_, whose storage is reused from call to call. `value` must not point
// into field_, which is overwritten first.
void RowWriter::appendText(std::string_view value, std::size_t column, TextBuffer& out) {
    field_ = prefixes_[column];
    appendTextValue(layout_.format, field_, value);
    out.append(field_);
}

char* RowWriter::writeMeasuredMass(char* at, double value) {
    // The same for every row of a search: written once, then copied. The
    // bits are compared, so that 0 and -0 stay apart.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // Length 0 marks an empty cache, whatever the stored bits are.
    if (measuredMassLength_ == 0 || bits != measuredMassBits_) {
        measuredMassLength_ = static_cast<std::size_t>(
            writeFixed(measuredMassText_.data(), value, MEASURED_MASS_DECIMALS) -
            measuredMassText_.data());
        measuredMassBits_ = bits;
    }
    // A copy of a fixed size is a few moves, not a call; the line has room
    // for a number's most characters here.
    if (measuredMassLength_ <= SHORT_COPY)
        std::memcpy(at, measuredMassText_.data(), SHORT_COPY);
    else
        std::memcpy(at, measuredMassText_.data(), measuredMassLength_);
    // Only the real length counts: surplus bytes of the fixed-size copy are overwritten by the
    // next column.
    return at + measuredMassLength_;
}

// Writes with no bounds checks, so the caller must have reserved numbersBound_ bytes at `at`. The
// format is a template argument to keep its test out of the loop over the counts. Returns the
// position after the last count, with no line end.
template <bool ONE_CHARACTER>
char* RowWriter::writeNumbers(char* at, const double* numbers, const std::int32_t* counts,
                              std::size_t width) {
    // CSV and TSV have one character between values, JSON lines a key.
    auto startColumn = [&](std::size_t column) {
        if constexpr (ONE_CHARACTER) {
            if (column > 0)
                *at++ = separator_;
        } else {
            at = copy(at, prefixes_[column]);
        }
    };
    startColumn(0);
    at = writeMeasuredMass(at, numbers[0]);
    startColumn(1);
    at = writeFixed(at, numbers[1], ERROR_PPM_DECIMALS);
    startColumn(2);
    // writeFixedHalves takes no number of decimals, so a changed constant would otherwise go
    // unnoticed here.
    static_assert(DBE_DECIMALS == 2, "DBE values are whole or half: writeFixedHalves");
    at = writeFixedHalves(at, numbers[2]);
    startColumn(3);
    at = writeFixed(at, numbers[3], FORMULA_MASS_DECIMALS);
    for (std::size_t k = 0; k < width; ++k) {
        startColumn(NUMBER_COLUMNS + k);
        at = writeCount(at, counts[k]);
    }
    return at;
}

void RowWriter::appendNumber(double value, int decimals, std::size_t column, TextBuffer& out) {
    // Prefix and number are reserved together, because a second reserve could move the buffer and
    // leave `at` dangling.
    char* at = copy(out.reserve(prefixes_[column].size() + fixedTextCapacity(decimals)),
                    prefixes_[column]);
    out.commit(writeFixed(at, value, decimals));
}

// Writes exactly MSMS_COLUMNS fields, the number the constructor subtracts; adding one here means
// changing that constant too. The second field is a text such as "7/12" for 7 explained of 12
// considered.
void RowWriter::appendMsms(const MsmsValues& msms, std::size_t column, TextBuffer& out) {
    appendText(msms.spectrum, column++, out);
    appendText(std::to_string(msms.explained) + "/" + std::to_string(msms.considered), column++,
               out);
    appendNumber(msms.explainedIntensity, EXPLAINED_INTENSITY_DECIMALS, column++, out);
    appendNumber(msms.msmsScore, SCORE_DECIMALS, column++, out);
    appendNumber(msms.score, SCORE_DECIMALS, column++, out);
    appendNumber(msms.probability, PROBABILITY_DECIMALS, column++, out);
}

void RowWriter::append(const ResultTable& table, std::size_t row, TextBuffer& out,
                       double patternScore, const MsmsValues* msms) {
    char* at = out.reserve(numbersBound_);
    // Both arrays are stored row by row: with 5 elements, row 2 has its numbers from index 8 and
    // its counts from index 10.
    const double* numbers = table.numbers.data() + NUMBER_COLUMNS * row;
    const auto width = static_cast<std::size_t>(table.elementCount);
    const std::int32_t* counts = table.counts.data() + width * row;
    if (separator_ != '\0')
        at = writeNumbers<true>(at, numbers, counts, width);
    else
        at = writeNumbers<false>(at, numbers, counts, width);
    if (!layout_.adductColumn && !layout_.formulaColumn && !layout_.scoreColumn &&
        !layout_.msmsColumns) {
        if (separator_ != '\0')
            *at++ = '\n';
        else
            at = copy(at, lineEnd_);
        out.commit(at);
        return;
    }
    // Committed before the optional columns, since each of them reserves again: that may move the
    // buffer, and it must start after the text written so far.
    out.commit(at);
    std::size_t column = NUMBER_COLUMNS + width;
    if (layout_.adductColumn)
        appendText(context_.adduct != nullptr ? context_.adduct : "", column++, out);
    if (layout_.formulaColumn) {
        // Cleared first because appendFormula adds to the string, which would still hold the
        // previous row's formula.
        value_.clear();
        appendFormula(layout_.formula, std::span<const std::int32_t>(counts, width),
                      context_.formulaCharge, value_);
        appendText(value_, column++, out);
    }
    if (layout_.scoreColumn)
        appendNumber(patternScore, PATTERN_SCORE_DECIMALS, column++, out);
    // Without values for this row the columns are still written, from a default MsmsValues, so
    // that every line has as many fields as there are labels.
    if (layout_.msmsColumns)
        appendMsms(msms != nullptr ? *msms : MsmsValues{}, column, out);
    out.append(lineEnd_);
}

namespace {

/// After the first of `count` lines: room for all of them at about its
/// length, so that the buffer does not grow line by line.
void reserveLike(TextBuffer& out, std::size_t startSize, std::size_t count) {
    // A first line of 100 bytes among 1000 rows reserves 999 * (100 + 25 + 8) = 132867 bytes. This
    // is an estimate, not a limit: append() still reserves for itself, so longer lines only cost
    // another growth. `count` must be at least 1, or the subtraction wraps.
    const std::size_t first = out.size() - startSize;
    out.reserve((count - 1) * (first + first / 4 + 8));
}

} // namespace

// Writes rows `first` up to but not including `last`; an empty range writes nothing and never
// reaches reserveLike().
void RowWriter::appendRange(const ResultTable& table, std::size_t first, std::size_t last,
                            TextBuffer& out) {
    const std::size_t start = out.size();
    for (std::size_t row = first; row < last; ++row) {
        append(table, row, out);
        if (row == first)
            reserveLike(out, start, last - first);
    }
}

// Writes in the order of `rows`, not of the table. Scores go by position in `rows`: with rows {5,
// 2} and scores {90, 80}, table row 5 gets 90. `scores` must be empty, which passes 0.0, or at
// least as long as `rows`.
void RowWriter::appendRows(const ResultTable& table, std::span<const std::size_t> rows,
                           std::span<const double> scores, TextBuffer& out) {
    const std::size_t start = out.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        append(table, rows[i], out, scores.empty() ? 0.0 : scores[i]);
        if (i == 0)
            reserveLike(out, start, rows.size());
    }
}

} // namespace molvex::cli

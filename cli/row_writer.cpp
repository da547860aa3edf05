#include "cli/row_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/formula.h"
#include "files/numeric_text.h"

namespace molvex::cli {
namespace {

// The decimals of the four number columns, as the Results table shows them.
constexpr int MEASURED_MASS_DECIMALS = 6;
constexpr int ERROR_PPM_DECIMALS = 5;
constexpr int DBE_DECIMALS = 2;
constexpr int FORMULA_MASS_DECIMALS = 6;
constexpr int PATTERN_SCORE_DECIMALS = 2;
constexpr std::size_t NUMBER_COLUMNS = 4;
constexpr std::size_t COUNT_CHARACTERS = 11; ///< "-2147483648"

constexpr std::size_t SMALLEST_GROWTH = std::size_t{64} << 10;

char* copy(char* out, const std::string& text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

} // namespace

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
    if (!text.empty())
        std::memcpy(at, text.data(), text.size());
    commit(at + text.size());
}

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
    if (layout.format != OutputFormat::jsonl)
        separator_ = layout.format == OutputFormat::tsv ? '\t' : ',';
    const std::size_t numberColumns = layout.labels.size() - (layout.adductColumn ? 1 : 0) -
                                      (layout.formulaColumn ? 1 : 0) - (layout.scoreColumn ? 1 : 0);
    for (std::size_t column = 0; column < numberColumns; ++column)
        numbersBound_ += prefixes_[column].size();
    numbersBound_ += NUMBER_COLUMNS * fixedTextCapacity(MEASURED_MASS_DECIMALS) +
                     (numberColumns - NUMBER_COLUMNS) * COUNT_CHARACTERS + lineEnd_.size();
}

void RowWriter::appendText(std::string_view value, std::size_t column, TextBuffer& out) {
    field_ = prefixes_[column];
    appendTextValue(layout_.format, field_, value);
    out.append(field_);
}

void RowWriter::append(const ResultTable& table, std::size_t row, TextBuffer& out,
                       double patternScore) {
    char* at = out.reserve(numbersBound_);
    const double* numbers = table.numbers.data() + NUMBER_COLUMNS * row;
    const auto width = static_cast<std::size_t>(table.elementCount);
    const std::int32_t* counts = table.counts.data() + width * row;
    if (separator_ != '\0') {
        // CSV and TSV: one character between values.
        at = writeFixed(at, numbers[0], MEASURED_MASS_DECIMALS);
        *at++ = separator_;
        at = writeFixed(at, numbers[1], ERROR_PPM_DECIMALS);
        *at++ = separator_;
        at = writeFixed(at, numbers[2], DBE_DECIMALS);
        *at++ = separator_;
        at = writeFixed(at, numbers[3], FORMULA_MASS_DECIMALS);
        for (std::size_t k = 0; k < width; ++k) {
            *at++ = separator_;
            at = std::to_chars(at, at + COUNT_CHARACTERS, counts[k]).ptr;
        }
    } else {
        at = copy(at, prefixes_[0]);
        at = writeFixed(at, numbers[0], MEASURED_MASS_DECIMALS);
        at = copy(at, prefixes_[1]);
        at = writeFixed(at, numbers[1], ERROR_PPM_DECIMALS);
        at = copy(at, prefixes_[2]);
        at = writeFixed(at, numbers[2], DBE_DECIMALS);
        at = copy(at, prefixes_[3]);
        at = writeFixed(at, numbers[3], FORMULA_MASS_DECIMALS);
        for (std::size_t k = 0; k < width; ++k) {
            at = copy(at, prefixes_[NUMBER_COLUMNS + k]);
            at = std::to_chars(at, at + COUNT_CHARACTERS, counts[k]).ptr;
        }
    }
    if (!layout_.adductColumn && !layout_.formulaColumn && !layout_.scoreColumn) {
        if (separator_ != '\0')
            *at++ = '\n';
        else
            at = copy(at, lineEnd_);
        out.commit(at);
        return;
    }
    out.commit(at);
    std::size_t column = NUMBER_COLUMNS + width;
    if (layout_.adductColumn)
        appendText(context_.adduct != nullptr ? context_.adduct : "", column++, out);
    if (layout_.formulaColumn) {
        value_.clear();
        appendFormula(layout_.formula, std::span<const std::int32_t>(counts, width),
                      context_.formulaCharge, value_);
        appendText(value_, column++, out);
    }
    if (layout_.scoreColumn) {
        at = copy(out.reserve(prefixes_[column].size() + fixedTextCapacity(PATTERN_SCORE_DECIMALS)),
                  prefixes_[column]);
        out.commit(writeFixed(at, patternScore, PATTERN_SCORE_DECIMALS));
    }
    out.append(lineEnd_);
}

void RowWriter::appendRange(const ResultTable& table, std::size_t first, std::size_t last,
                            TextBuffer& out) {
    for (std::size_t row = first; row < last; ++row)
        append(table, row, out);
}

void RowWriter::appendRows(const ResultTable& table, std::span<const std::size_t> rows,
                           std::span<const double> scores, TextBuffer& out) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        append(table, rows[i], out, scores.empty() ? 0.0 : scores[i]);
}

} // namespace molvex::cli

// molvex-search's rows as text, fast: every line is written straight into
// a large buffer, numbers with writeFixed and std::to_chars, the separators
// and JSON keys made once per layout. The text is that of printf("%.6f")
// and friends in the "C" locale, byte for byte, in every format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output.h"
#include "core/search/search.h"
#include "files/numeric_text.h"

namespace molvex::cli {

/// A growable block of text whose free space is not filled in advance.
class TextBuffer {
  public:
    /// Room for `bytes` more characters at the pointer returned; commit()
    /// then says where the text written there ends.
    char* reserve(std::size_t bytes) {
        if (capacity_ - size_ < bytes)
            grow(bytes);
        return data_.get() + size_;
    }
    void commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void append(std::string_view text);
    void clear() { size_ = 0; }
    /// Gives the memory back (clear() keeps it for the next text).
    void release();
    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    std::string_view view() const { return {data_.get(), size_}; }

  private:
    void grow(std::size_t bytes);
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

/// Writes the lines of rows in one layout. Each thread needs its own: it
/// keeps scratch text for the Adduct and Formula columns.
class RowWriter {
  public:
    RowWriter(const OutputLayout& layout, const RowContext& context);

    /// Appends row `row` of `table` as one line; `patternScore` fills the
    /// Pattern Score column (2 decimals).
    void append(const ResultTable& table, std::size_t row, TextBuffer& out,
                double patternScore = 0.0, const MsmsValues* msms = nullptr);
    /// Appends rows first to last - 1 of `table`, in that order.
    void appendRange(const ResultTable& table, std::size_t first, std::size_t last,
                     TextBuffer& out);
    /// Appends the rows of `table` with the indices `rows`, in that order,
    /// with their pattern scores (`scores` empty: none).
    void appendRows(const ResultTable& table, std::span<const std::size_t> rows,
                    std::span<const double> scores, TextBuffer& out);

  private:
    char* writeMeasuredMass(char* at, double value);
    template <bool ONE_CHARACTER>
    char* writeNumbers(char* at, const double* numbers, const std::int32_t* counts,
                       std::size_t width);
    void appendText(std::string_view value, std::size_t column, TextBuffer& out);
    void appendNumber(double value, int decimals, std::size_t column, TextBuffer& out);
    void appendMsms(const MsmsValues& msms, std::size_t column, TextBuffer& out);

    const OutputLayout& layout_;
    RowContext context_;
    std::vector<std::string> prefixes_; ///< before each column's value: separator or JSON key
    std::string lineEnd_;
    char separator_ = '\0';              ///< CSV's or TSV's; none for JSON lines
    std::size_t numbersBound_ = 0;       ///< the most characters up to the last count
    std::uint64_t measuredMassBits_ = 0; ///< the bits of the last measured mass written
    std::array<char, fixedTextCapacity(6)> measuredMassText_; ///< its text
    std::size_t measuredMassLength_ = 0;                      ///< 0: none yet
    std::string value_;                                       ///< scratch: a text column's value
    std::string field_; ///< scratch: that value quoted or escaped
};

} // namespace molvex::cli

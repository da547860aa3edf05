// Number formatting and parsing that never depend on the process locale.
// The desktop program runs with the user's locale (Qt sets it), so printf
// "%f" could write a decimal comma; files and the command line always use
// the "C" conventions: a point as decimal separator, no grouping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace molvex {

/// The most characters writeFixed() writes with `decimals` decimals: a
/// sign, the 309 integer digits of the largest double, the point and the
/// decimals.
constexpr std::size_t fixedTextCapacity(int decimals) {
    return 1 + 309 + 1 + static_cast<std::size_t>(decimals);
}

/// Writes `value` as printf("%.*f") does in the "C" locale (the exact binary
/// value rounded to `decimals` places, ties to even; "-" for every negative
/// value and for -0; "inf", "nan" and their negatives) from `out` on and
/// returns the end. `out` must have room for fixedTextCapacity(decimals)
/// characters; 0 <= decimals <= 100.
char* writeFixed(char* out, double value, int decimals);

/// writeFixed(out, value, 2), faster for values that are whole or half
/// numbers (a DBE): their decimals are "00" or "50".
char* writeFixedHalves(char* out, double value);

/// Appends `value` as printf("%.*f") does in the "C" locale.
void appendFixed(std::string& out, double value, int decimals);
/// printf("%.*f") in the "C" locale.
std::string formatFixed(double value, int decimals);
/// Appends `value` as printf("%d") does.
void appendInt(std::string& out, long long value);

/// Outcome of reading a number at the start of a text, as atoi/atof do:
/// leading white space is skipped and the number ends at the first
/// character that cannot continue it.
enum class LeadingNumber {
    ok,
    notANumber, ///< the text does not begin with a number (atoi/atof would give 0)
    outOfRange, ///< the number does not fit the type
};

struct LeadingInt {
    LeadingNumber status = LeadingNumber::notANumber;
    std::int32_t value = 0;
    std::size_t end = 0; ///< offset just past the number
};

struct LeadingDouble {
    LeadingNumber status = LeadingNumber::notANumber;
    double value = 0.0;
    std::size_t end = 0;
};

/// An optionally signed decimal integer that must fit 32 bits.
LeadingInt parseLeadingInt(std::string_view text);
/// An optionally signed decimal number with an optional fraction and
/// exponent ("12", "-1.5", ".5", "1e-3"); no hexadecimal, "inf" or "nan".
LeadingDouble parseLeadingDouble(std::string_view text);

/// The whole text is one number (no leading or trailing characters).
std::optional<std::int32_t> parseWholeInt(std::string_view text);
std::optional<double> parseWholeDouble(std::string_view text);

} // namespace molvex

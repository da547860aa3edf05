#include "files/numeric_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace molvex {

namespace {

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    return i;
}

} // namespace

void appendFixed(std::string& out, double value, int decimals) {
    // Large enough for "%f" of the largest double (309 integer digits)
    // and any reasonable number of decimals.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    if (result.ec == std::errc()) {
        out.append(buffer.data(), result.ptr);
        return;
    }
    // Only reachable with an absurd number of decimals.
    out += std::to_string(value);
}

std::string formatFixed(double value, int decimals) {
    std::string out;
    appendFixed(out, value, decimals);
    return out;
}

void appendInt(std::string& out, long long value) {
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

LeadingInt parseLeadingInt(std::string_view text) {
    LeadingInt result;
    std::size_t i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !isDigit(text[i]))
        return result;
    // Accumulate with a cap so that arbitrarily long digit runs cannot wrap.
    constexpr long long limit =
        static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1;
    long long magnitude = 0;
    bool overflow = false;
    while (i < text.size() && isDigit(text[i])) {
        if (!overflow) {
            magnitude = magnitude * 10 + (text[i] - '0');
            if (magnitude > limit)
                overflow = true;
        }
        ++i;
    }
    result.end = i;
    if (overflow || (!negative && magnitude == limit)) {
        result.status = LeadingNumber::outOfRange;
        return result;
    }
    result.status = LeadingNumber::ok;
    result.value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return result;
}

LeadingDouble parseLeadingDouble(std::string_view text) {
    LeadingDouble result;
    std::size_t i = skipSpace(text);
    const std::size_t numberStart = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t mantissaStart = i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return result;
    // An exponent counts only when digits follow it, as strtod reads it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    result.end = i;
    // from_chars takes no '+' and no leading blanks: hand it the mantissa
    // and apply the sign ourselves.
    const bool negative = text[numberStart] == '-';
    double magnitude = 0.0;
    const char* first = text.data() + mantissaStart;
    const char* last = text.data() + i;
    const auto parsed = std::from_chars(first, last, magnitude, std::chars_format::general);
    if (parsed.ec == std::errc::result_out_of_range || parsed.ptr != last ||
        !std::isfinite(magnitude)) {
        result.status = LeadingNumber::outOfRange;
        return result;
    }
    if (parsed.ec != std::errc())
        return result;
    result.status = LeadingNumber::ok;
    result.value = negative ? -magnitude : magnitude;
    return result;
}

std::optional<std::int32_t> parseWholeInt(std::string_view text) {
    if (text.empty() || isCSpace(text.front()))
        return std::nullopt;
    const LeadingInt parsed = parseLeadingInt(text);
    if (parsed.status != LeadingNumber::ok || parsed.end != text.size())
        return std::nullopt;
    return parsed.value;
}

std::optional<double> parseWholeDouble(std::string_view text) {
    if (text.empty() || isCSpace(text.front()))
        return std::nullopt;
    const LeadingDouble parsed = parseLeadingDouble(text);
    if (parsed.status != LeadingNumber::ok || parsed.end != text.size())
        return std::nullopt;
    return parsed.value;
}

} // namespace molvex

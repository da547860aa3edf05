/*
 * Checks the number-to-text and text-to-number helpers against known references. For writing,
 * printf's "%.*f" is the reference, and writeFixed(), writeFixedHalves(), formatFixed() and
 * std::to_chars must give its text character for character, over chosen edge values and large
 * seeded random sets. For reading, tables state the value, the status and, for integers, the end
 * position, with atoi and atof as the model for what counts as a leading number. The whole-text
 * parsers are held to a stricter rule: nothing may surround the number.
 */
#include "files/numeric_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace molvex {
namespace {

// Includes values that are exact ties in binary, 2.5 with no decimals and 0.125 with two, where
// the rounding rule shows, and -0.0, whose sign printf keeps.
TEST(FormatFixed, MatchesPrintfInTheCLocale) {
    const struct {
        double value;
        int decimals;
    } cases[] = {{12.0, 6},   {1.00782503223, 6}, {-1.0072764522, 6},
                 {0.0005, 3}, {-0.0080415, 5},    {180.06338810418, 6},
                 {0.0, 2},    {-0.0, 6},          {1e20, 6},
                 {2.5, 0},    {0.125, 2},         {123456.0000005, 6}};
    for (const auto& c : cases) {
        char expected[512];
        std::snprintf(expected, sizeof expected, "%.*f", c.decimals, c.value);
        EXPECT_EQ(formatFixed(c.value, c.decimals), expected) << c.value;
    }
}

// printf("%.*f") as the reference for writeFixed() and for std::to_chars
// with a precision, which is to give the same text in the "C" locale.
std::string printfFixed(double value, int decimals) {
    // One more than the capacity for the terminating NUL that snprintf adds; the other two writers
    // are read by length and need none.
    char text[fixedTextCapacity(100) + 1];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string writeFixedText(double value, int decimals) {
    // The text is bounded by what writeFixed() returns, not by a NUL.
    char text[fixedTextCapacity(100)];
    return std::string(text, writeFixed(text, value, decimals));
}

std::string toCharsFixed(double value, int decimals) {
    char text[fixedTextCapacity(100)];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // to_chars writes no NUL either; ptr is one past the last character.
    return std::string(text, result.ptr);
}

// Values where fixed-point text goes wrong: signs and zeros, exact ties at
// the last decimal (k / 2^j), carries into a new digit (9.9999995), the
// ends of the 64-bit range, the smallest and largest doubles, not numbers.
std::vector<double> edgeDoubles() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  1.5,
                                  2.5,
                                  -2.5,
                                  0.125,
                                  0.375,
                                  -0.625,
                                  0.0000005,
                                  -0.0000004,
                                  -0.0000005,
                                  9.9999995,
                                  99.999995,
                                  999999.9999995,
                                  -9.995,
                                  0.005,
                                  1e-7,
                                  8000.0,
                                  7999.999999500001,
                                  std::ldexp(1.0, 52) + 0.5,
                                  std::ldexp(1.0, 53),
                                  std::ldexp(1.0, 53) - 1,
                                  std::ldexp(1.0, 63),
                                  std::ldexp(1.0, 64),
                                  std::nextafter(std::ldexp(1.0, 64), 0.0),
                                  std::ldexp(1.0, 65),
                                  -std::ldexp(1.0, 64),
                                  1e19,
                                  1e20,
                                  1e22,
                                  1e23,
                                  1e300,
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  inf,
                                  -inf,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN()};
    // Whole numbers over 2^j are exact in a double and have a finite decimal form, so they hit
    // true ties: 3 / 2^3 = 0.375 is one at two decimals. The last k gives 8000 + 2^-j; even at j =
    // 40 it stays below 2^53, so the added 1 is not lost.
    for (int j = 1; j <= 40; ++j)
        for (double k : {1.0, 3.0, 5.0, 7.0, 12345.0, 8000.0 * std::ldexp(1.0, j) + 1})
            values.push_back(k * std::ldexp(1.0, -j));
    // Each power of ten with its direct neighbours tests where a digit is gained or a carry runs
    // through all nines. The halves are ties at 0 decimals; from 1e16 on doubles are too coarse to
    // hold them, and they fall back to the power itself.
    for (int p = 0; p <= 22; ++p) {
        const double power = std::pow(10.0, p);
        values.push_back(std::nextafter(power, 0.0));
        values.push_back(power);
        values.push_back(std::nextafter(power, inf));
        values.push_back(power - 0.5);
        values.push_back(-(power + 0.5));
    }
    return values;
}

::testing::AssertionResult fixedAsPrintf(double value, int decimals) {
    // Compares all three writers at once, so a mismatch shows whether writeFixed() or the standard
    // library departs from printf.
    const std::string expected = printfFixed(value, decimals);
    const std::string fast = writeFixedText(value, decimals);
    const std::string standard = toCharsFixed(value, decimals);
    if (fast == expected && standard == expected)
        return ::testing::AssertionSuccess();
    // The bit pattern is included because a printed decimal may be rounded and would not always
    // reproduce the value.
    return ::testing::AssertionFailure()
           << "bits " << std::bit_cast<std::uint64_t>(value) << " with " << decimals
           << " decimals: printf \"" << expected << "\", writeFixed \"" << fast << "\", to_chars \""
           << standard << "\"";
}

// Goes up to 30 decimals, more than a double's 17 significant digits, where the text must show the
// exact binary value and not padding zeros.
TEST(WriteFixed, EdgeValuesAsPrintf) {
    for (double value : edgeDoubles())
        for (int decimals : {0, 1, 2, 3, 5, 6, 9, 10, 17, 30})
            ASSERT_TRUE(fixedAsPrintf(value, decimals));
}

TEST(WriteFixed, RandomDoublesAsPrintf) {
    // A fixed seed repeats the same engine output on each run, so a failure can be reproduced with
    // the same standard library.
    std::mt19937_64 random(20261231);
    std::uniform_int_distribution<int> decimalsOf(0, 12);
    // Every bit pattern alike: mostly huge and tiny magnitudes.
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(fixedAsPrintf(std::bit_cast<double>(random()), decimalsOf(random)));
    // Magnitudes from 1e-12 to 1e22, mantissas at random.
    std::uniform_real_distribution<double> decade(-12.0, 22.0);
    // The exponent is drawn uniformly, not the value; a uniform draw up to 1e22 would hardly ever
    // give a small number.
    for (int i = 0; i < 200000; ++i) {
        const double magnitude = std::pow(10.0, decade(random));
        const double value = (random() & 1) != 0 ? -magnitude : magnitude;
        ASSERT_TRUE(fixedAsPrintf(value, decimalsOf(random)));
    }
    // What molvex-search writes: masses, errors in ppm and DBE values.
    std::uniform_real_distribution<double> mass(0.0, 20000.0), ppm(-20.0, 20.0), dbe(-2.0, 2000.0);
    for (int i = 0; i < 100000; ++i) {
        ASSERT_TRUE(fixedAsPrintf(mass(random), 6));
        ASSERT_TRUE(fixedAsPrintf(ppm(random), 5));
        // Rounds to the nearest half, for example 3.3 to 6.6, 7 and then 3.5.
        ASSERT_TRUE(fixedAsPrintf(std::round(dbe(random) * 2) / 2, 2));
    }
    // Exact ties at the last decimal shown: whole numbers over powers of two.
    std::uniform_int_distribution<std::int64_t> whole(-(std::int64_t{1} << 40),
                                                      std::int64_t{1} << 40);
    // An odd number over 2^p has exactly p decimals, the last a 5, so it is a tie when p - 1
    // decimals are shown: 5 / 2^3 = 0.625 at two.
    std::uniform_int_distribution<int> power(1, 45);
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(fixedAsPrintf(std::ldexp(static_cast<double>(whole(random)), -power(random)),
                                  decimalsOf(random)));
}

// The DBE writer: whole and half numbers on its fast path, every other
// value (quarters, huge, tiny, infinite, NaN, -0) as writeFixed with two
// decimals, which is printf's text.
TEST(WriteFixedHalves, AsPrintfWithTwoDecimals) {
    auto halves = [](double value) {
        // Sized for two decimals but also used for the largest doubles, which have 309 digits
        // before the point.
        char text[fixedTextCapacity(2)];
        return std::string(text, writeFixedHalves(text, value));
    };
    std::vector<double> values = edgeDoubles();
    // Values around limits: 4503599627370495.5 is the last half below 2^52, above which doubles
    // are whole. The quarters cannot be written as halves.
    for (double v : {0.5, -0.5, 99.5, 100.0, 9999.5, 10000.0, -10000.5, 4503599627370495.5,
                     4503599627370496.0, 9007199254740992.0, 0.25, -0.75})
        values.push_back(v);
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        // Halves from -1000000 to 1000000. The cast to a signed type comes before the subtraction,
        // as an unsigned result would wrap instead of going negative.
        values.push_back(
            static_cast<double>(static_cast<std::int64_t>(random() % 4000001) - 2000000) / 2);
        values.push_back(std::bit_cast<double>(random()));
    }
    for (double value : values)
        ASSERT_EQ(halves(value), printfFixed(value, 2))
            << "bits " << std::bit_cast<std::uint64_t>(value);
}

// The end position counts skipped blanks and the sign, so "  -1 extra" ends at 4. A number too
// large for int still reports where its digits end, which lets a caller go on behind it. A sign
// must be followed directly by a digit.
TEST(ParseLeadingInt, ReadsAsAtoiDoesAndReportsWhatAtoiHides) {
    const struct {
        const char* text;
        LeadingNumber status;
        int value;
        std::size_t end;
    } cases[] = {
        {"42", LeadingNumber::ok, 42, 2},
        {"  -1 extra", LeadingNumber::ok, -1, 4},
        {"-1,extra", LeadingNumber::ok, -1, 2},
        {"+7", LeadingNumber::ok, 7, 2},
        {"2147483647", LeadingNumber::ok, 2147483647, 10},
        {"-2147483648", LeadingNumber::ok, std::numeric_limits<int>::min(), 11},
        {"2147483648", LeadingNumber::outOfRange, 0, 10},
        {"-2147483649", LeadingNumber::outOfRange, 0, 11},
        {"99999999999999999999999", LeadingNumber::outOfRange, 0, 23},
        {"abc", LeadingNumber::notANumber, 0, 0},
        {"", LeadingNumber::notANumber, 0, 0},
        {"-", LeadingNumber::notANumber, 0, 0},
        {" + 3", LeadingNumber::notANumber, 0, 0},
    };
    for (const auto& c : cases) {
        const LeadingInt got = parseLeadingInt(c.text);
        EXPECT_EQ(got.status, c.status) << c.text;
        // The zeros in the other rows are fillers, so value is compared only on success, and end
        // only when a number was found.
        if (c.status == LeadingNumber::ok) {
            EXPECT_EQ(got.value, c.value) << c.text;
        }
        if (c.status != LeadingNumber::notANumber) {
            EXPECT_EQ(got.end, c.end) << c.text;
        }
    }
}

// An exponent without digits is not part of the number, so "1e" and "1e+x" both read as 1. Unlike
// atof, the parser refuses "inf" and "nan" and reports 1e400 as out of range instead of returning
// infinity.
TEST(ParseLeadingDouble, ReadsDecimalNumbersAsAtofDoes) {
    const struct {
        const char* text;
        LeadingNumber status;
        double value;
    } cases[] = {
        {"12.000000", LeadingNumber::ok, 12.0}, {"1.00782503223", LeadingNumber::ok, 1.00782503223},
        {"12abc", LeadingNumber::ok, 12.0},     {" -0.5", LeadingNumber::ok, -0.5},
        {".5", LeadingNumber::ok, 0.5},         {"5.", LeadingNumber::ok, 5.0},
        {"+1e3", LeadingNumber::ok, 1000.0},    {"1e", LeadingNumber::ok, 1.0},
        {"1e+x", LeadingNumber::ok, 1.0},       {"1e400", LeadingNumber::outOfRange, 0},
        {"abc", LeadingNumber::notANumber, 0},  {".", LeadingNumber::notANumber, 0},
        {"inf", LeadingNumber::notANumber, 0},  {"nan", LeadingNumber::notANumber, 0},
        {"", LeadingNumber::notANumber, 0},
    };
    for (const auto& c : cases) {
        const LeadingDouble got = parseLeadingDouble(c.text);
        EXPECT_EQ(got.status, c.status) << c.text;
        if (c.status == LeadingNumber::ok) {
            EXPECT_EQ(got.value, c.value) << c.text;
        }
    }
}

TEST(ParseWhole, RejectsAnythingAroundTheNumber) {
    EXPECT_EQ(parseWholeDouble("16.0313"), 16.0313);
    EXPECT_EQ(parseWholeInt("-3"), -3);
    // Blanks on either side are refused too, unlike in the leading parsers, which skip them in
    // front. "0x10" must not pass as hexadecimal or as a 0 with a rest.
    for (const char* bad : {"", " 1", "1 ", "1x", "x", "1,5", "nan", "inf", "0x10"}) {
        EXPECT_FALSE(parseWholeDouble(bad).has_value()) << bad;
        EXPECT_FALSE(parseWholeInt(bad).has_value()) << bad;
    }
    EXPECT_FALSE(parseWholeInt("1.5").has_value());
    // 2^32 would become 0 if it were cut to 32 bits, so a missing range check would show here.
    EXPECT_FALSE(parseWholeInt("4294967296").has_value());
}

} // namespace
} // namespace molvex

#include "files/numeric_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

namespace molvex {
namespace {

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
        if (c.status == LeadingNumber::ok) {
            EXPECT_EQ(got.value, c.value) << c.text;
        }
        if (c.status != LeadingNumber::notANumber) {
            EXPECT_EQ(got.end, c.end) << c.text;
        }
    }
}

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
    for (const char* bad : {"", " 1", "1 ", "1x", "x", "1,5", "nan", "inf", "0x10"}) {
        EXPECT_FALSE(parseWholeDouble(bad).has_value()) << bad;
        EXPECT_FALSE(parseWholeInt(bad).has_value()) << bad;
    }
    EXPECT_FALSE(parseWholeInt("1.5").has_value());
    EXPECT_FALSE(parseWholeInt("4294967296").has_value());
}

} // namespace
} // namespace molvex

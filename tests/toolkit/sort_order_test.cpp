// The order a table sort puts its rows in: the radix sorts against a plain
// std::stable_sort with the comparisons a table makes, over numbers with
// ties, zeros of both signs, infinities and NaN, and texts with common
// starts of every length, empty texts, NUL and bytes above 127; small
// tables and tables large enough for several threads.
#include "ui/toolkit/widgets/sort_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {
namespace {

std::vector<std::uint32_t> plainOrder(std::size_t n, auto less) {
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

std::vector<std::uint32_t> plainNumberOrder(const std::vector<double>& keys, bool descending) {
    // NaN after every number (ascending); 0 and -0 equal.
    auto less = [](double x, double y) { return (!std::isnan(x) && std::isnan(y)) || x < y; };
    return plainOrder(keys.size(), [&](std::uint32_t a, std::uint32_t b) {
        return descending ? less(keys[b], keys[a]) : less(keys[a], keys[b]);
    });
}

std::vector<std::uint32_t> plainTextOrder(const std::vector<std::string>& keys, bool descending) {
    return plainOrder(keys.size(), [&](std::uint32_t a, std::uint32_t b) {
        const int c = keys[a].compare(keys[b]);
        return descending ? c > 0 : c < 0;
    });
}

std::vector<double> randomNumbers(std::mt19937& random, std::size_t n) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double odd[] = {0.0,
                          -0.0,
                          inf,
                          -inf,
                          std::numeric_limits<double>::quiet_NaN(),
                          -std::numeric_limits<double>::quiet_NaN(),
                          1e-310,
                          -1e-310,
                          12.5,
                          -12.5};
    std::vector<double> keys(n);
    for (double& key : keys) {
        switch (random() % 4) {
        case 0:
            key = odd[random() % std::size(odd)];
            break;
        case 1:
            key = static_cast<double>(random() % 50) / 2;
            break; // many ties
        case 2:
            key = static_cast<int>(random() % 2000) - 1000;
            break;
        default:
            key = std::uniform_real_distribution<double>(-1e6, 1e6)(random);
        }
    }
    return keys;
}

std::vector<std::string> randomTexts(std::mt19937& random, std::size_t n) {
    // Formulas, and texts from a few shared starts (0 to 40 bytes long) with
    // short random tails that use NUL and bytes above 127.
    std::vector<std::string> starts = {
        "", "C", "C12H", "C12H20N5O6", "[C6H13O6]+", "Chlorine Chlorine Chlorine Chlorine!!!!!"};
    std::vector<std::string> keys(n);
    for (std::string& key : keys) {
        if (random() % 3 == 0) {
            key = "C" + std::to_string(random() % 70) + "H" + std::to_string(random() % 140) +
                  (random() % 2 ? "N" + std::to_string(random() % 9) : "") + "O" +
                  std::to_string(random() % 20);
            continue;
        }
        key = starts[random() % starts.size()];
        for (unsigned tail = random() % 4; tail > 0; --tail) {
            const unsigned char bytes[] = {0, 1, 'A', 'a', '0', 0x7f, 0x80, 0xc3, 0xff};
            key += static_cast<char>(bytes[random() % std::size(bytes)]);
        }
    }
    return keys;
}

TextKeys textKeys(const std::vector<std::string>& texts) {
    TextKeys keys;
    for (const std::string& text : texts) {
        keys.bytes += text;
        keys.ends.push_back(keys.bytes.size());
    }
    return keys;
}

// Small tables take the comparison path, large ones radix passes and threads.
const std::size_t SIZES[] = {0, 1, 2, 63, 64, 65, 1000, 300000};

TEST(SortedOrder, NumbersAsAStableSortOrdersThem) {
    std::mt19937 random(11);
    for (std::size_t n : SIZES) {
        const std::vector<double> keys = randomNumbers(random, n);
        for (bool descending : {false, true})
            ASSERT_EQ(sortedOrder(keys, descending), plainNumberOrder(keys, descending))
                << n << " numbers, descending " << descending;
    }
}

TEST(SortedOrder, TextsAsAStableSortOrdersTheirBytes) {
    std::mt19937 random(12);
    for (std::size_t n : SIZES) {
        const std::vector<std::string> texts = randomTexts(random, n);
        const TextKeys keys = textKeys(texts);
        for (bool descending : {false, true})
            ASSERT_EQ(sortedOrder(keys, descending), plainTextOrder(texts, descending))
                << n << " texts, descending " << descending;
    }
}

TEST(SortedOrder, TextsThatDifferOnlyFarIn) {
    // Equal for 8, 16, ... 200 bytes: every radix level and the comparison
    // at the end; a text before a longer one that it begins, even when the
    // longer goes on with NUL bytes.
    std::vector<std::string> texts;
    for (std::size_t common : {7u, 8u, 9u, 16u, 17u, 100u, 200u})
        for (int i = 0; i < 200; ++i) {
            std::string text(common, 'x');
            text += static_cast<char>('a' + (i * 7) % 26);
            if (i % 5 == 0)
                text += std::string(static_cast<std::size_t>(i % 3), '\0');
            texts.push_back(text);
            texts.push_back(std::string(common, 'x'));
        }
    const TextKeys keys = textKeys(texts);
    for (bool descending : {false, true})
        EXPECT_EQ(sortedOrder(keys, descending), plainTextOrder(texts, descending))
            << "descending " << descending;
}

TEST(InParallel, EveryIndexOnceInConsecutiveParts) {
    for (std::size_t count : {0u, 1u, 5u, 1000u})
        for (unsigned parts : {1u, 3u, 8u}) {
            std::vector<int> seen(count, 0);
            std::vector<std::size_t> partOf(count, 99);
            inParallel(count, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i) {
                    ++seen[i];
                    partOf[i] = part;
                }
            });
            EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int s) { return s == 1; }))
                << count << " in " << parts;
            EXPECT_TRUE(std::is_sorted(partOf.begin(), partOf.end())) << count << " in " << parts;
        }
}

} // namespace
} // namespace toolkit

#include "ui/toolkit/widgets/sort_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>
#include <thread>

namespace toolkit {
namespace {

struct Item {
    std::uint64_t key;   // what the radix passes order by
    std::uint32_t index; // the key's place before sorting
};

// Below this many items a comparison sort is quicker than radix passes.
constexpr std::size_t SMALL_RUN = 64;
constexpr int KEY_BYTES = 8;

// Sorts `items` by key, equal keys keeping their order: one counting pass a
// byte, least significant first, leaving out the bytes that every key shares.
void radixSort(std::span<Item> items, std::span<Item> scratch) {
    const std::size_t n = items.size();
    std::array<std::array<std::size_t, 256>, KEY_BYTES> counts{};
    for (const Item& item : items)
        for (int b = 0; b < KEY_BYTES; ++b)
            ++counts[static_cast<std::size_t>(b)][(item.key >> (8 * b)) & 0xff];
    Item* from = items.data();
    Item* to = scratch.data();
    for (int b = 0; b < KEY_BYTES; ++b) {
        std::array<std::size_t, 256>& count = counts[static_cast<std::size_t>(b)];
        if (count[(from[0].key >> (8 * b)) & 0xff] == n)
            continue; // every key has this byte
        std::size_t place = 0;
        for (std::size_t& c : count) {
            const std::size_t here = c;
            c = place;
            place += here;
        }
        for (std::size_t i = 0; i < n; ++i)
            to[count[(from[i].key >> (8 * b)) & 0xff]++] = from[i];
        std::swap(from, to);
    }
    if (from != items.data())
        std::copy(from, from + n, items.data());
}

std::vector<std::uint32_t> indicesOf(const std::vector<Item>& items) {
    std::vector<std::uint32_t> order(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        order[i] = items[i].index;
    return order;
}

// Orders numbers as their values do: negative numbers' bits inverted,
// positive ones' sign bit set; -0 as 0; every NaN above infinity.
std::uint64_t ascendingKey(double value) {
    if (std::isnan(value))
        return UINT64_MAX;
    if (value == 0)
        value = 0.0;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

class TextSorter {
  public:
    TextSorter(const TextKeys& keys, bool descending) : keys_(keys), descending_(descending) {}

    // Sorts the run, whose texts agree in their first `depth` bytes (padded
    // with zeros past their ends): by the next eight bytes with radix
    // passes, then each run of equal bytes from depth + 8 on.
    void sort(std::span<Item> items, std::span<Item> scratch, std::size_t depth) const {
        if (items.size() < 2)
            return;
        std::size_t longest = 0;
        for (const Item& item : items)
            longest = std::max(longest, length(item.index));
        for (Item& item : items) {
            const std::uint64_t word = wordAt(item.index, depth);
            item.key = descending_ ? ~word : word;
        }
        if (items.size() <= SMALL_RUN || longest <= depth + KEY_BYTES) {
            // By the next eight bytes, then (rarely) by the whole texts,
            // then in the first order.
            std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
                if (a.key != b.key)
                    return a.key < b.key;
                // Equal eight bytes: the whole texts (the same so far as
                // padded, but one may end where the other has NUL bytes).
                const int c = text(a.index).compare(text(b.index));
                if (c != 0)
                    return descending_ ? c > 0 : c < 0;
                return a.index < b.index;
            });
            return;
        }
        radixSort(items, scratch);
        // Each run of equal bytes by the bytes after them; the runs of a
        // large table on several threads, each taking whole runs.
        const unsigned parts = depth == 0 ? threadsFor(items.size()) : 1;
        std::vector<std::size_t> starts = {0};
        for (unsigned part = 1; part < parts; ++part) {
            std::size_t at = std::max(starts.back(), items.size() * part / parts);
            while (at > 0 && at < items.size() && items[at].key == items[at - 1].key)
                ++at;
            starts.push_back(at);
        }
        starts.push_back(items.size());
        inParallel(parts, parts, [&](std::size_t part, std::size_t, std::size_t) {
            for (std::size_t first = starts[part]; first < starts[part + 1];) {
                std::size_t last = first + 1;
                while (last < items.size() && items[last].key == items[first].key)
                    ++last;
                sort(items.subspan(first, last - first), scratch.subspan(first, last - first),
                     depth + KEY_BYTES);
                first = last;
            }
        });
    }

  private:
    std::string_view text(std::uint32_t i) const {
        const std::size_t start = i == 0 ? 0 : keys_.ends[i - 1];
        return std::string_view(keys_.bytes).substr(start, keys_.ends[i] - start);
    }

    std::size_t length(std::uint32_t i) const {
        return keys_.ends[i] - (i == 0 ? 0 : keys_.ends[i - 1]);
    }

    // Bytes depth to depth + 7 of text i as a big-endian number, zeros past
    // its end: a text before a longer one that it begins.
    std::uint64_t wordAt(std::uint32_t i, std::size_t depth) const {
        const std::string_view t = text(i);
        if (depth + KEY_BYTES <= t.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, t.data() + depth, KEY_BYTES);
            return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
        }
        std::uint64_t word = 0;
        for (std::size_t j = 0; j < KEY_BYTES; ++j) {
            const std::size_t at = depth + j;
            word = (word << 8) | (at < t.size() ? static_cast<unsigned char>(t[at]) : 0u);
        }
        return word;
    }

    const TextKeys& keys_;
    bool descending_;
};

} // namespace

void inParallel(
    std::size_t count, unsigned parts,
    const std::function<void(std::size_t part, std::size_t begin, std::size_t end)>& body) {
    parts = std::max(1u, parts);
    const std::size_t size = (count + parts - 1) / parts;
    std::vector<std::thread> helpers;
    for (unsigned part = 1; part < parts && part * size < count; ++part)
        helpers.emplace_back(body, part, part * size, std::min(count, (part + 1) * size));
    body(0, 0, std::min(count, size));
    for (std::thread& helper : helpers)
        helper.join();
}

unsigned threadsFor(std::size_t count) {
    constexpr std::size_t ROWS_WORTH_A_THREAD = 65536;
    constexpr unsigned MOST_THREADS = 8;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(
        std::clamp<std::size_t>(count / ROWS_WORTH_A_THREAD, 1, std::min(cores, MOST_THREADS)));
}

std::vector<std::uint32_t> sortedOrder(std::span<const double> keys, bool descending) {
    std::vector<Item> items(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::uint64_t key = ascendingKey(keys[i]);
        items[i] = {descending ? ~key : key, static_cast<std::uint32_t>(i)};
    }
    if (items.size() > SMALL_RUN) {
        std::vector<Item> scratch(items.size());
        radixSort(items, scratch);
    } else {
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.key < b.key; });
    }
    return indicesOf(items);
}

std::vector<std::uint32_t> sortedOrder(const TextKeys& keys, bool descending) {
    std::vector<Item> items(keys.ends.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = {0, static_cast<std::uint32_t>(i)};
    std::vector<Item> scratch(items.size());
    TextSorter(keys, descending).sort(items, scratch, 0);
    return indicesOf(items);
}

} // namespace toolkit

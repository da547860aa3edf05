// libFuzzer target: the element range syntax of --range ("C0-50 H0-100 [13C]0-1").
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/chemistry/element_range.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<molvex::ElementRow> rows;
    const std::string problem = molvex::parseElementRange(text, rows);
    // A failure leaves the rows as they were; rows read have sane counts.
    if (!problem.empty() && !rows.empty())
        __builtin_trap();
    for (const molvex::ElementRow& row : rows)
        if (row.min < 0 || (row.max >= 0 && row.max < row.min))
            __builtin_trap();
    return 0;
}

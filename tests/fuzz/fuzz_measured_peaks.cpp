// libFuzzer target: the measured isotope peaks of --pattern and the
// Ranking panel.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ranking/pattern_score.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<molvex::IsotopePeak> peaks;
    const std::string problem = molvex::parseMeasuredPeaks(text, peaks);
    // Peaks that parse are fit to score against.
    if (problem.empty() && !molvex::checkMeasuredPeaks(peaks).empty())
        __builtin_trap();
    return 0;
}

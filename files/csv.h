// CSV fields as the element-table file, molvex-search and the Results
// panel's Save as CSV write them.
#pragma once

#include <string>
#include <string_view>

namespace molvex {

/// Appends `field` to `out`, quoted (with doubled quotes) only when it holds
/// a comma, a quote or a line break, so that it reads back as one field.
void appendCsvField(std::string& out, std::string_view field);

/// `field` as one CSV field (see appendCsvField).
std::string csvField(std::string_view field);

} // namespace molvex

// Names of parameterized test cases that read as what they test and stay the
// same from run to run (gtest's default is the index, and ctest would show
// the parameter's bytes).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace molvex::testing {

/// `text` as a test name (letters, digits and '_'): '+' reads "plus", a '-'
/// that is not between two letters or digits (a sign, a charge) "minus",
/// every other run of characters one '_'; "empty" for no letters at all.
inline std::string caseName(std::string_view text) {
    std::string name;
    const auto word = [&](std::size_t i) {
        return i < text.size() && std::isalnum(static_cast<unsigned char>(text[i])) != 0;
    };
    const auto separate = [&] {
        if (!name.empty() && name.back() != '_')
            name += '_';
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (word(i)) {
            name += text[i];
        } else if (text[i] == '+' || (text[i] == '-' && !(i > 0 && word(i - 1) && word(i + 1)))) {
            separate();
            name += text[i] == '+' ? "plus" : "minus";
            separate();
        } else {
            separate();
        }
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? "empty" : name;
}

/// A case named by its parameter as PrintTo prints it.
struct PrintedName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return caseName(::testing::PrintToString(info.param));
    }
};

} // namespace molvex::testing

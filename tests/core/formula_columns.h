// Element columns and counts for the tests of the rules and patterns,
// written the way a chemist writes them.
#pragma once

#include "core/chemistry/catalogue.h"
#include "core/chemistry/column_element.h"
#include "core/search/search.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace molvex::testing {

struct TestColumns {
    std::vector<std::string> tokens; ///< "C", "[13C]", ...
    std::vector<ColumnElement> columns;
    std::vector<ElementRow> rows; ///< catalogue name, valence and mass; min 0, max automatic
};

inline const PeriodicEntry& periodicBySymbol(std::string_view symbol) {
    for (const PeriodicEntry& entry : periodicEntries())
        if (symbol == entry.symbol)
            return entry;
    throw std::invalid_argument("no element " + std::string(symbol));
}

/// Columns for tokens "C", "Cl", "[13C]" (an isotope: its element's valence,
/// the Common Isotopes mass) or "{Name:mass:valence}" (a custom element).
inline TestColumns makeColumns(std::initializer_list<const char*> tokens) {
    TestColumns t;
    for (const char* token : tokens) {
        std::string text = token;
        ColumnElement column;
        ElementRow row;
        if (text.front() == '{') {
            const std::size_t a = text.find(':'), b = text.find(':', a + 1);
            row.name = text.substr(1, a - 1);
            row.exactMassU = std::stod(text.substr(a + 1, b - a - 1));
            row.valence = std::stoi(text.substr(b + 1));
            column.symbol = "";
        } else if (text.front() == '[') {
            const std::string label = text.substr(1, text.size() - 2);
            std::size_t digits = 0;
            while (std::isdigit(static_cast<unsigned char>(label[digits])))
                ++digits;
            column.symbol = label.substr(digits);
            column.massNumber = std::stoi(label.substr(0, digits));
            row.name = label;
            row.valence = periodicBySymbol(column.symbol).valence;
            row.exactMassU = 0;
            for (const CommonIsotope& isotope : commonIsotopes())
                if (label == isotope.label)
                    row.exactMassU = isotope.exactMassU;
        } else {
            const PeriodicEntry& entry = periodicBySymbol(text);
            column.symbol = text;
            row = {entry.name, entry.valence, entry.exactMassU, 0, -1};
        }
        column.valence = row.valence;
        column.exactMassU = row.exactMassU;
        t.tokens.push_back(text);
        t.columns.push_back(column);
        t.rows.push_back(row);
    }
    return t;
}

/// Counts in column order for a formula written with the columns' tokens,
/// each followed by an optional count: "C6H12O6", "C5[13C]H12O6", "C2{X}3".
inline std::vector<std::int32_t> countsOf(const TestColumns& t, std::string_view formula) {
    std::vector<std::int32_t> counts(t.columns.size(), 0);
    std::size_t pos = 0;
    while (pos < formula.size()) {
        std::size_t best = t.tokens.size(), bestLength = 0;
        for (std::size_t k = 0; k < t.tokens.size(); ++k) {
            const std::string& token = t.tokens[k];
            const std::string key =
                token.front() == '{' ? token.substr(0, token.find(':')) + "}" : token;
            if (formula.substr(pos, key.size()) == key && key.size() > bestLength) {
                best = k;
                bestLength = key.size();
            }
        }
        if (best == t.tokens.size())
            throw std::invalid_argument("unknown symbol in " + std::string(formula));
        pos += bestLength;
        std::size_t end = pos;
        while (end < formula.size() && std::isdigit(static_cast<unsigned char>(formula[end])))
            ++end;
        counts[best] += end > pos ? std::stoi(std::string(formula.substr(pos, end - pos))) : 1;
        pos = end;
    }
    return counts;
}

} // namespace molvex::testing

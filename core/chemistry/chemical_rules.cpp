#include "core/chemistry/chemical_rules.h"

#include "core/threads/parallel.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace molvex {
namespace {

using Kind = ChemicalRules::Kind;

Kind kindOfSymbol(const std::string& symbol) {
    static const std::array<std::pair<const char*, Kind>, 11> known{{
        {"C", ChemicalRules::C},
        {"H", ChemicalRules::H},
        {"N", ChemicalRules::N},
        {"O", ChemicalRules::O},
        {"P", ChemicalRules::P},
        {"S", ChemicalRules::S},
        {"F", ChemicalRules::F},
        {"Cl", ChemicalRules::CL},
        {"Br", ChemicalRules::BR},
        {"I", ChemicalRules::I},
        {"Si", ChemicalRules::SI},
    }};
    for (const auto& [text, kind] : known)
        if (symbol == text)
            return kind;
    return ChemicalRules::OTHER;
}

// Hetero-atom to carbon ratios, extended range (upper limits, inclusive).
// Integer limits, so X/C <= limit is X <= limit * C exactly.
struct RatioLimit {
    Kind kind;
    std::int64_t maxPerCarbon;
};
constexpr std::array<RatioLimit, 8> kHeteroatomLimits{{
    {ChemicalRules::F, 6},
    {ChemicalRules::CL, 2},
    {ChemicalRules::BR, 2},
    {ChemicalRules::N, 4},
    {ChemicalRules::O, 3},
    {ChemicalRules::P, 2},
    {ChemicalRules::S, 3},
    {ChemicalRules::SI, 1},
}};

// The multi-element counts: when every listed element occurs more than
// `above` times, each must stay strictly below its limit. The limits are
// those of the paper's table, as published.
struct ProbabilityRule {
    std::int64_t above;
    std::array<std::int64_t, 4> limit; // N O P S; 0: that element is not part of the rule
};
constexpr std::array<ProbabilityRule, 5> kProbabilityRules{{
    {1, {10, 20, 4, 3}}, // N O P S all > 1
    {3, {11, 22, 6, 0}}, // N O P all > 3
    {1, {0, 14, 3, 3}},  // O P S all > 1
    {1, {4, 0, 3, 3}},   // P S N all > 1
    {6, {19, 14, 0, 8}}, // N O S all > 6
}};

} // namespace

ChemicalRules prepareChemicalRules(std::span<const ColumnElement> columns) {
    ChemicalRules rules;
    rules.kinds.reserve(columns.size());
    rules.valences.reserve(columns.size());
    for (const ColumnElement& column : columns) {
        rules.kinds.push_back(kindOfSymbol(column.symbol));
        rules.valences.push_back(column.valence);
    }
    return rules;
}

unsigned judgeComposition(const ChemicalRules& rules, std::span<const std::int32_t> counts,
                          int charge) {
    unsigned failed = 0;
    std::array<std::int64_t, ChemicalRules::KIND_COUNT> atoms{};
    std::int64_t valenceSum = 0, atomCount = 0, maxValence = 0;
    bool valencesKnown = true;
    const std::size_t columns = std::min(counts.size(), rules.kinds.size());
    for (std::size_t k = 0; k < columns; ++k) {
        const std::int64_t count = counts[k];
        if (count == 0)
            continue;
        atoms[rules.kinds[k]] += count;
        const int valence = rules.valences[k];
        if (valence < 0) {
            valencesKnown = false;
            continue;
        }
        valenceSum += count * valence;
        atomCount += count;
        maxValence = std::max<std::int64_t>(maxValence, valence);
    }

    if (valencesKnown) {
        // The neutral molecule an ion stands for (see the header).
        if (charge != 0 && (valenceSum + charge) % 2 == 0) {
            valenceSum -= charge;
            atomCount -= charge;
        }
        if (valenceSum % 2 != 0)
            failed |= RULE_LEWIS;
        if (valenceSum < 2 * maxValence)
            failed |= RULE_SENIOR_MAX_VALENCE;
        if (valenceSum < 2 * (atomCount - 1))
            failed |= RULE_SENIOR_ATOMS;
    }

    // The ratios to carbon judge organic formulas only: Kind and Fiehn
    // drew them from compounds with carbon, and an inorganic one (or a
    // custom element set without carbon) has none to compare with.
    // Halogens take hydrogen's place on carbon (C6Cl6, the perfluorinated
    // acids), so they count with hydrogen in the H/C test, as the paper's
    // own examples of perhalogenated compounds need.
    const std::int64_t carbon = atoms[ChemicalRules::C];
    const std::int64_t hydrogen = atoms[ChemicalRules::H] + atoms[ChemicalRules::F] +
                                  atoms[ChemicalRules::CL] + atoms[ChemicalRules::BR] +
                                  atoms[ChemicalRules::I];
    if (carbon > 0) {
        // 0.1 <= H/C <= 6 as 10 H >= C and H <= 6 C, exact in integers.
        if (10 * hydrogen < carbon || hydrogen > 6 * carbon)
            failed |= RULE_HYDROGEN_CARBON;
        for (const RatioLimit& limit : kHeteroatomLimits)
            if (atoms[limit.kind] > limit.maxPerCarbon * carbon)
                failed |= RULE_HETEROATOM_CARBON;
    }

    const std::array<std::int64_t, 4> nops{atoms[ChemicalRules::N], atoms[ChemicalRules::O],
                                           atoms[ChemicalRules::P], atoms[ChemicalRules::S]};
    for (const ProbabilityRule& rule : kProbabilityRules) {
        bool applies = true, exceeds = false;
        for (std::size_t e = 0; e < 4; ++e) {
            if (rule.limit[e] == 0)
                continue;
            applies = applies && nops[e] > rule.above;
            exceeds = exceeds || nops[e] >= rule.limit[e];
        }
        if (applies && exceeds)
            failed |= RULE_ELEMENT_PROBABILITY;
    }
    return failed;
}

std::vector<std::size_t> rowsPassingChemicalRules(const ChemicalRules& rules, std::size_t rowCount,
                                                  const RowCountsFunction& rowCounts, int charge,
                                                  unsigned threads) {
    std::vector<char> passes(rowCount, 0);
    ParallelOptions parallel;
    parallel.threads = threads;
    parallel.chunk = 16384;
    parallelFor(rowCount, parallel, [&](std::size_t begin, std::size_t end) {
        std::vector<std::int32_t> scratch;
        for (std::size_t row = begin; row < end; ++row)
            passes[row] = passesChemicalRules(rules, rowCounts(row, scratch), charge) ? 1 : 0;
    });
    std::vector<std::size_t> kept;
    for (std::size_t row = 0; row < rowCount; ++row)
        if (passes[row] != 0)
            kept.push_back(row);
    return kept;
}

std::string describeFailedRules(unsigned failed) {
    static const std::array<std::pair<unsigned, const char*>, 6> names{{
        {RULE_LEWIS, "LEWIS"},
        {RULE_SENIOR_MAX_VALENCE, "SENIOR (largest valence)"},
        {RULE_SENIOR_ATOMS, "SENIOR (number of atoms)"},
        {RULE_HYDROGEN_CARBON, "H/C"},
        {RULE_HETEROATOM_CARBON, "hetero-atom/C"},
        {RULE_ELEMENT_PROBABILITY, "N O P S counts"},
    }};
    std::string text;
    for (const auto& [bit, name] : names) {
        if ((failed & bit) == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += name;
    }
    return text;
}

} // namespace molvex

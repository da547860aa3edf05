#include "core/ranking/formula_prior.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/chemistry/catalogue.h"

namespace molvex {
namespace {

using Kind = FormulaPriorColumns::Kind;

Kind kindOf(const std::string& symbol) {
    static const struct {
        const char* symbol;
        Kind kind;
    } kinds[] = {{"C", Kind::C},   {"H", Kind::H}, {"N", Kind::N}, {"O", Kind::O},
                 {"P", Kind::P},   {"S", Kind::S}, {"F", Kind::F}, {"Cl", Kind::CL},
                 {"Br", Kind::BR}, {"I", Kind::I}};
    for (const auto& k : kinds)
        if (symbol == k.symbol)
            return k.kind;
    return Kind::OTHER;
}

/// ln(0.2) and ln(0.35): the cost of each atom of P and of S.
constexpr double PHOSPHORUS_ATOM = -1.6;
constexpr double SULFUR_ATOM = -1.05;
/// ln(0.003 / 0.0001): from the common range's edge to the extended one's.
constexpr double COMMON_TO_EXTENDED = 3.4;
constexpr double NEGATIVE_RDBE = -5.0;
constexpr double RDBE_PER_ATOM_COMMON = 0.7;
constexpr double RDBE_PER_ATOM_EXTENDED = 1.0;
/// ln(0.6): each nitrogen atom beyond the first.
constexpr double NITROGEN_ATOM_BEYOND = -0.5;
constexpr double MOST_COMMON_NITROGEN = 1.0;
/// ln(0.37): each kind of halogen beyond the first in a molecule.
constexpr double HALOGEN_KIND_BEYOND = -1.0;
/// In a fragment, each atom of F, Cl, Br or I (fragmentPrior).
constexpr double FLUORINE_FRAGMENT_ATOM = -0.25;
constexpr double CHLORINE_FRAGMENT_ATOM = -0.5;
constexpr double HEAVY_HALOGEN_FRAGMENT_ATOM = -1.0;

/// The cost of `ratio` beyond the common limit, growing linearly to
/// COMMON_TO_EXTENDED at the extended one (and on beyond it).
double beyond(double ratio, double common, double extended) {
    return ratio <= common ? 0.0 : -COMMON_TO_EXTENDED * (ratio - common) / (extended - common);
}

} // namespace

FormulaPriorColumns prepareFormulaPrior(std::span<const ColumnElement> columns) {
    FormulaPriorColumns prepared;
    for (const ColumnElement& column : columns) {
        prepared.kinds.push_back(kindOf(column.symbol));
        int valence = column.valence;
        if (valence < 0)
            if (const PeriodicEntry* entry = findCatalogueElement(column.symbol))
                valence = entry->valence;
        prepared.valences.push_back(valence >= 0 ? valence : 2);
    }
    return prepared;
}

double formulaPrior(const FormulaPriorColumns& columns, std::span<const std::int32_t> counts) {
    double valenceSum = 0.0, skeleton = 0.0;
    for (std::size_t c = 0; c < counts.size(); ++c) {
        valenceSum += static_cast<double>(counts[c]) * (columns.valences[c] - 2);
        if (columns.valences[c] >= 2) // the atoms rings and chains are made of
            skeleton += counts[c];
    }
    const double rdbe = 1.0 + valenceSum / 2.0;
    double prior = elementPrior(columns, counts) + (rdbe < 0 ? NEGATIVE_RDBE : 0.0);
    // Halogens of more than one kind (formula_prior.h).
    bool seen[Kind::KIND_COUNT] = {};
    int halogenKinds = 0;
    for (std::size_t c = 0; c < counts.size(); ++c) {
        const Kind k = columns.kinds[c];
        if (counts[c] > 0 && (k == Kind::F || k == Kind::CL || k == Kind::BR || k == Kind::I) &&
            !seen[k])
            seen[k] = true, ++halogenKinds;
    }
    prior += HALOGEN_KIND_BEYOND * std::max(0, halogenKinds - 1);
    // Rings and double bonds per atom of the skeleton (C, N, O, S, P):
    // aromatic compounds reach about 0.7 (naphthalene, purines about 0.45),
    // only graphite-like fused systems come near 1, and they are rare
    // among metabolites and drugs.
    if (skeleton >= 6)
        prior += beyond(rdbe / skeleton, RDBE_PER_ATOM_COMMON, RDBE_PER_ATOM_EXTENDED);
    return prior;
}

namespace {

/// elementPrior(), with or without the cost of too little hydrogen.
double elementTerms(const FormulaPriorColumns& columns, std::span<const std::int32_t> counts,
                    bool hydrogenPoor) {
    double n[Kind::KIND_COUNT] = {};
    for (std::size_t c = 0; c < counts.size(); ++c)
        n[columns.kinds[c]] += counts[c];
    double prior = PHOSPHORUS_ATOM * n[Kind::P] + SULFUR_ATOM * n[Kind::S] +
                   NITROGEN_ATOM_BEYOND * std::max(0.0, n[Kind::N] - MOST_COMMON_NITROGEN);
    const double carbon = n[Kind::C];
    if (carbon > 0) {
        // Halogens take hydrogen's place, so they count with it.
        const double hydrogen = n[Kind::H] + n[Kind::F] + n[Kind::CL] + n[Kind::BR] + n[Kind::I];
        const double hc = hydrogen / carbon;
        prior += beyond(hc, 3.1, 6.0);
        if (hydrogenPoor && hc < 0.2)
            prior -= COMMON_TO_EXTENDED * (0.2 - hc) / (0.2 - 0.1);
        prior += beyond(n[Kind::N] / carbon, 1.3, 4.0) + beyond(n[Kind::O] / carbon, 1.2, 3.0) +
                 beyond(n[Kind::P] / carbon, 0.3, 2.0) + beyond(n[Kind::S] / carbon, 0.8, 3.0) +
                 beyond(n[Kind::F] / carbon, 1.5, 6.0) + beyond(n[Kind::CL] / carbon, 0.8, 2.0) +
                 beyond(n[Kind::BR] / carbon, 0.8, 2.0);
    }
    return prior;
}

} // namespace

double elementPrior(const FormulaPriorColumns& columns, std::span<const std::int32_t> counts) {
    return elementTerms(columns, counts, true);
}

double fragmentPrior(const FormulaPriorColumns& columns, std::span<const std::int32_t> counts) {
    double halogens = 0.0;
    for (std::size_t c = 0; c < counts.size(); ++c)
        switch (columns.kinds[c]) {
        case Kind::F:
            halogens += FLUORINE_FRAGMENT_ATOM * counts[c];
            break;
        case Kind::CL:
            halogens += CHLORINE_FRAGMENT_ATOM * counts[c];
            break;
        case Kind::BR:
        case Kind::I:
            halogens += HEAVY_HALOGEN_FRAGMENT_ATOM * counts[c];
            break;
        default:
            break;
        }
    // Fragment ions are often poor in hydrogen (CN-, SCN-, C2HO-, the
    // cumulenes of high-energy fragmentation): the lower H/C bound judges
    // molecules only.
    return elementTerms(columns, counts, false) + halogens;
}

} // namespace molvex

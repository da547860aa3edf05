// A chemical prior on the molecular formula: how likely a composition is
// among real compounds before any spectrum is read, as a log-likelihood
// (0 for a plain organic formula, below 0 the further it strays).
//
// Its shape follows the element statistics of Kind and Fiehn ("Seven
// Golden Rules", BMC Bioinformatics 8:105, 2007), who give for each ratio
// to carbon a common range that holds 99.7 % of the formulas of their
// compound databases (H/C 0.2-3.1, N/C <= 1.3, O/C <= 1.2, P/C <= 0.3,
// S/C <= 0.8, F/C <= 1.5, Cl/C and Br/C <= 0.8) and an extended range that
// holds 99.99 % (H/C 0.1-6, N/C 4, O/C 3, P/C 2, S/C 3, F/C 6, Cl/C and
// Br/C 2). Inside the common range a ratio costs nothing; beyond it the
// cost grows linearly, so that at the extended range's edge a formula
// stands about ln(0.003 / 0.0001) = 3.4 below one inside (the ranges' own
// shares: 0.3 % of formulas lie between them, 0.01 % beyond).
//
// Phosphorus and sulfur are rare in real compounds (in PubChem about 2 %
// and 15 % of the formulas hold them; Kind and Fiehn's element counts show
// the same fall), and a decoy rich in them otherwise explains fragments as
// well as the plain CHNO formula: each atom of P costs ln(0.2), each of S
// ln(0.35), so that a P- or S-rich decoy loses to plain CHNO when the
// evidence is equal. Nitrogen is common, but compounds with many of it are
// not (most formulas of metabolite and drug lists hold none to two N
// atoms, and a decoy of ten N atoms in C24 explains any fragment): each N
// atom beyond the first costs ln(0.6). Halogens are judged by their ratios,
// as a user who searches them expects them, but for one thing: most
// halogenated drugs and crop chemicals hold one kind of halogen (Cl, or F
// as CF3), those with two kinds (Cl with F, Br with Cl) are a minority of
// the order of one in ten, and three kinds are rarer still (Jeschke,
// ChemBioChem 5, 570, 2004; Hernandes et al., Curr. Drug Targets 11, 303,
// 2010). In a space of F Cl Br I, mixed-halogen decoys are many and explain
// the fragments of a chloro compound as well as the right formula: each
// kind beyond the first costs ln(0.37), -1, round.
//
// The RDBE must not be negative (no real molecule has fewer rings and
// double bonds than none); a negative one costs 5. Rings and double bonds
// per atom of the skeleton (C N O P S) beyond 0.7 cost as a ratio beyond
// its common range, up to 1.0 (graphite-like).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/chemistry/column_element.h"

namespace molvex {

/// The columns of one element table as the prior reads them.
struct FormulaPriorColumns {
    enum Kind : std::uint8_t { OTHER, C, H, N, O, P, S, F, CL, BR, I, KIND_COUNT };
    std::vector<Kind> kinds;   ///< per column; isotopes count as their element
    std::vector<int> valences; ///< per column (2 where none is known)
};

FormulaPriorColumns prepareFormulaPrior(std::span<const ColumnElement> columns);

/// The prior log-likelihood of the neutral molecule with these counts.
double formulaPrior(const FormulaPriorColumns& columns, std::span<const std::int32_t> counts);

/// The same without the RDBE terms: the element ratios and the P, S and N
/// atoms alone, as they judge a fragment ion too (whose RDBE may be -0.5).
double elementPrior(const FormulaPriorColumns& columns, std::span<const std::int32_t> counts);

/// The prior of a fragment ion's formula: elementPrior() but for the cost
/// of an H/C below 0.2 (fragment ions such as CN-, SCN- or C2HO- hold
/// little hydrogen; that bound of Kind and Fiehn judges molecules) and, per atom,
/// the halogens' rarity (F ln(0.8), Cl ln(0.6), Br and I ln(0.35)). A
/// molecule's halogens are the user's choice of search, but a fragment
/// that holds them is no likelier than one holding N or S: without a cost
/// of their own, a decoy that swaps N or S for halogens explains the
/// fragments more cheaply than the right formula. The order follows their
/// frequency in drugs and crop chemicals (fluorine the commonest, then
/// chlorine, bromine and iodine rare: Jeschke, ChemBioChem 5, 570, 2004;
/// Hernandes et al., Curr. Drug Targets 11, 303, 2010); the values are
/// round, from no more than the cost of an N atom (F) to that of S (Br, I).
double fragmentPrior(const FormulaPriorColumns& columns, std::span<const std::int32_t> counts);

} // namespace molvex

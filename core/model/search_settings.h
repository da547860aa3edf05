// The settings of one composition search: the measured m/z, its tolerance,
// the charge and the DBE and electron-state rules.
#pragma once

#include "core/model/tolerance.h"

namespace molvex {

/// Search parameters, as read from the main panel.
struct SearchSettings {
    double massMz = 100.0;      ///< M: measured m/z
    double tolerancePpm = 10.0; ///< p: tolerance, ppm of M
    /// Absolute tolerance: half-width of the window in u of m/z (0: none).
    /// It counts only where it is wider than the ppm window M x p / 10^6;
    /// otherwise the ppm window holds, computed exactly as without it.
    double toleranceU = 0.0;
    int charge = 0;             ///< z: sign is the ion mode (negative ion, neutral, positive ion)
    double maxDbe = 100.0;      ///< rows with DBE above it are rejected
    bool allowRadicals = false; ///< "Allow radicals"
    bool showAll = false;       ///< "Show all mass combinations"
    /// Every count of the lightest element inside the window is tried. The
    /// plain search solves that count in closed form and tries the two
    /// nearest the missing mass, which finds every row while the window's
    /// half-width is at most half the lightest element's mass (over |z|);
    /// in a wider window (searchMayMissRows) it can miss rows, and this
    /// finds them too. Narrower windows give the same rows either way.
    bool complete = false;

    Tolerance tolerance() const { return {tolerancePpm, toleranceU}; }
    void setTolerance(const Tolerance& tolerance) {
        tolerancePpm = tolerance.ppm;
        toleranceU = tolerance.u;
    }
};

} // namespace molvex

// The tolerance of a measured m/z: a window of ppm of the m/z, an absolute
// window in u, or both (the wider counts). Every window of the search is
// computed here.
#pragma once

#include <cmath>

#include "core/model/constants.h"

namespace molvex {

struct Tolerance {
    double ppm = 0.0; ///< p: ppm of the m/z
    double u = 0.0;   ///< absolute half-width, u of m/z (0: none)

    /// The ppm window's half-width at `mz`: mz x p / 10^6. Where mz x p
    /// overflows (far beyond any m/z searched, MAX_MASS_U), the quotient
    /// comes first, so that the window stays finite.
    double ppmHalfWidthU(double mz) const {
        const double product = mz * ppm;
        return std::isfinite(product) ? product / PPM_SCALE : mz * (ppm / PPM_SCALE);
    }
    /// True where the absolute window is wider than the ppm one at `mz`.
    bool absoluteIsWider(double mz) const { return u > ppmHalfWidthU(mz); }
    /// The half-width of the window at `mz`: the ppm one, or `u` where that
    /// is wider (the same double as the ppm product wherever it holds).
    double halfWidthU(double mz) const {
        const double ppmWidth = ppmHalfWidthU(mz);
        return u > ppmWidth ? u : ppmWidth;
    }
};

} // namespace molvex

// Physical constants and units shared by the search and the file formats.
#pragma once

namespace molvex {

/// Mass of the electron, u: the double nearest to 5.4858e-4. The search's
/// m/z values and the reference builder's ion masses both use it.
inline constexpr double ELECTRON_MASS_U = 0.00054858;

/// Parts per million: tolerances and errors are fractions of this.
inline constexpr double PPM_SCALE = 1000000.0;

/// The largest |charge| of an ion searched or scored: far beyond any ion a
/// mass spectrometer measures, and small enough that |z| times a mass, or
/// |z| itself, never leaves the arithmetic's range.
inline constexpr int MAX_ION_CHARGE = 100;

/// The largest measured m/z, element exact mass and absolute window, u:
/// every mass sum of a search (a count of at most 2^31 times a mass, over
/// thousands of elements, times |z|) stays far inside a double's range, and
/// M x ppm never overflows.
inline constexpr double MAX_MASS_U = 1e12;

} // namespace molvex

// Physical constants and units shared by the search and the file formats.
#pragma once

namespace molvex {

/// Mass of the electron, u: the double nearest to 5.4858e-4. The search's
/// m/z values and the reference builder's ion masses both use it.
inline constexpr double ELECTRON_MASS_U = 0.00054858;

/// Parts per million: tolerances and errors are fractions of this.
inline constexpr double PPM_SCALE = 1000000.0;

} // namespace molvex

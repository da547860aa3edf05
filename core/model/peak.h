// A measured peak: an m/z and its intensity.
#pragma once

namespace molvex {

struct Peak {
    double mz = 0.0;
    double intensity = 0.0;
};

} // namespace molvex

#include "literal_search.h"

#include <cmath>
#include <cstdint>

namespace molvex::testing {
namespace {

struct Literal {
    OutEntry* out;
    InEntry* in;
    int n;
    double M, p;
    const SearchSettings& settings;
    ResultTable& table; // rows in the order found

    // An absolute tolerance counts where its window is the wider.
    bool absoluteWindow() const { return settings.toleranceU > M * p / 1000000; }

    double mz(double S, int z) const {
        const double a = std::fabs(static_cast<double>(z));
        if (z == 0)
            return S;
        if (z > 0)
            return (S - ELECTRON_MASS_U * a) / a;
        return (S + ELECTRON_MASS_U * a) / a;
    }

    int checkMass(int z) const {
        double S = 0.0;
        for (int k = 0; k < n; ++k)
            S = S + out[k].exactMass * static_cast<double>(out[k].count);
        const double P = mz(S, z);
        const double U = absoluteWindow() ? M + settings.toleranceU : M + M * p / 1000000;
        return U >= P ? 0 : -1;
    }

    void OUT(int z) {
        const double a = std::fabs(static_cast<double>(z));
        const double tol = absoluteWindow() ? settings.toleranceU : M * p / 1000000;
        double R = 0.0;
        for (int k = 1; k < n; ++k)
            R = R + out[k].exactMass * static_cast<double>(out[k].count);
        const double Rp = mz(R, z);
        const double d = M - Rp;
        const double m0 = out[0].exactMass;
        const double w = z != 0 ? m0 / a : m0;
        if (settings.complete && tol > w / 2) {
            // A window wider than half a step: every count of the lightest
            // element, each with its own formula mass.
            for (long long c0 = in[0].min; c0 <= in[0].max; ++c0) {
                const double F = z != 0 ? Rp + static_cast<double>(c0) * m0 / a
                                        : Rp + static_cast<double>(c0) * m0;
                if (std::fabs(F - M) < tol)
                    emit(z, c0, F);
            }
            return;
        }
        long long c0 = static_cast<long long>(std::floor(d / w));
        if (c0 < 0)
            c0 = c0 + 1;
        double F =
            z != 0 ? Rp + static_cast<double>(c0) * m0 / a : Rp + static_cast<double>(c0) * m0;
        bool accept = std::fabs(F - M) < tol && in[0].min <= c0 && c0 <= in[0].max;
        if (!accept) {
            c0 = c0 + 1;
            if (in[0].min <= c0 && c0 <= in[0].max) {
                F = F + (z != 0 ? m0 / a : m0);
                accept = std::fabs(F - M) < tol;
            }
        }
        if (!accept)
            return;
        emit(z, c0, F);
    }

    // The tests of a row with lightest count c0 and formula mass F, and the
    // row when it passes them.
    void emit(int z, long long c0, double F) {
        out[0].count = static_cast<int>(c0);
        double sum = 0.0;
        for (int k = 0; k < n; ++k) {
            const auto product = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(static_cast<std::int64_t>(out[k].count) *
                                           (static_cast<std::int64_t>(out[k].valence) - 2)));
            sum = sum + product;
        }
        const double D = (2 + sum) / 2 + static_cast<double>(z) / 2;
        if (D > settings.maxDbe)
            return;
        if (settings.allowRadicals) {
            if (!(D >= 0))
                return;
        } else if (!settings.showAll) {
            if (!(std::floor(D) == D && D >= 0))
                return;
        }
        table.numbers.insert(table.numbers.end(), {M, (M - F) / M * 1000000, D, F});
        const std::size_t base = table.counts.size();
        table.counts.resize(base + static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
            table.counts[base + static_cast<std::size_t>(out[k].tableRow - 1)] = out[k].count;
    }

    void recurse(int level) {
        const int z = in[0].charge;
        for (int c = in[level].min; c <= in[level].max; ++c) {
            out[level].count = c;
            if (checkMass(z) != 0) {
                out[level].count = in[level].min;
                return;
            }
            if (level == n - 1) {
                OUT(z);
                out[0].count = in[0].min;
            } else {
                recurse(level + 1);
            }
            if (c == in[level].max)
                break; // no overflow past INT_MAX
        }
        out[level].count = in[level].min;
    }
};

} // namespace

ResultTable literalSearch(const std::vector<ElementRow>& rows, const SearchSettings& settings) {
    PreparedSearch prepared = prepareSearch(rows, settings);
    ResultTable found;
    const int n = static_cast<int>(rows.size());
    found.elementCount = n;
    Literal literal{prepared.out.data(),   prepared.in.data(), n,    settings.massMz,
                    settings.tolerancePpm, settings,           found};
    if (n == 1)
        literal.OUT(settings.charge);
    else
        literal.recurse(1);
    // Newest first.
    ResultTable table;
    table.elementCount = n;
    const std::size_t count = found.rowCount();
    for (std::size_t r = count; r-- > 0;) {
        table.numbers.insert(table.numbers.end(),
                             found.numbers.begin() + static_cast<std::ptrdiff_t>(4 * r),
                             found.numbers.begin() + static_cast<std::ptrdiff_t>(4 * r + 4));
        table.counts.insert(table.counts.end(),
                            found.counts.begin() +
                                static_cast<std::ptrdiff_t>(r * static_cast<std::size_t>(n)),
                            found.counts.begin() +
                                static_cast<std::ptrdiff_t>((r + 1) * static_cast<std::size_t>(n)));
    }
    return table;
}

} // namespace molvex::testing

#pragma once
// The natural logarithm from additions, multiplications and divisions only,
// so that a computer merchant's bid comes out to the same bits on every
// machine and in every build, whatever the platform's libm does.

#include <cmath>
#include <limits>

namespace velmora {

// ln(x) for x > 0 (NaN for x <= 0 or NaN, +inf for +inf). Within a few
// units in the last place of the exact value.
inline double NaturalLog(double x) {
    if (!(x > 0.0)) return std::numeric_limits<double>::quiet_NaN();
    if (x == std::numeric_limits<double>::infinity()) return x;
    // x = m * 2^e exactly, then m moved into [sqrt(1/2), sqrt(2)).
    int e = 0;
    double m = std::frexp(x, &e);
    constexpr double kSqrtHalf = 0.70710678118654752440;
    if (m < kSqrtHalf) {
        m *= 2.0;
        --e;
    }
    // ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172: the odd series
    // is below one part in 2^53 after its 12th term.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double term = s, sum = 0.0;
    for (int k = 1; k <= 25; k += 2) {
        sum += term / k;
        term *= s2;
    }
    constexpr double kLn2Hi = 6.93147180369123816490e-01; // ln 2 to 32 bits: e * hi is exact
    constexpr double kLn2Lo = 1.90821492927058770002e-10;
    const double de = static_cast<double>(e);
    return de * kLn2Hi + (2.0 * sum + de * kLn2Lo);
}

} // namespace velmora

// Our logarithm against the library's over the range a merchant's bid meets.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/NaturalLog.h"

using namespace velmora;

namespace {

TEST(NaturalLog, AgreesWithTheLibraryOverATable) {
    const double inputs[] = {1e-9, 0.001, 0.1, 0.3333, 0.5, 0.70710678, 0.70710679, 0.9999999, 1.0, 1.0000001,
                             1.4142135, 1.5, 2.0, 2.718281828459045, 3.0, 10.0, 12345.678, 1e6, 999999999.0,
                             2147483647.0, 1e300};
    for (double x : inputs) EXPECT_NEAR(NaturalLog(x), std::log(x), 1e-6 * std::fmax(1.0, std::fabs(std::log(x)))) << x;
    // A sweep of the cash-to-value ratios a bid meets.
    for (double x = 0.01; x < 100.0; x *= 1.0137) EXPECT_NEAR(NaturalLog(x), std::log(x), 1e-12) << x;
    EXPECT_EQ(NaturalLog(1.0), 0.0);
    EXPECT_TRUE(std::isnan(NaturalLog(0.0)));
    EXPECT_TRUE(std::isnan(NaturalLog(-1.0)));
}

// The bits of a few values, the same in the Release and the sanitizer
// builds: the routine uses only exactly rounded operations.
TEST(NaturalLog, GivesFixedBits) {
    auto bits = [](double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    EXPECT_EQ(bits(NaturalLog(2.0)), 0x3fe62e42fefa39efu);
    EXPECT_EQ(bits(NaturalLog(0.5)), 0xbfe62e42fefa39efu);
    EXPECT_EQ(bits(NaturalLog(7.25)), 0x3fffb22e98a1c24eu);
    EXPECT_EQ(bits(NaturalLog(0.1)), 0xc0026bb1bbb55515u);
    EXPECT_EQ(bits(NaturalLog(1234.5)), 0x401c79436f818745u);
}

} // namespace

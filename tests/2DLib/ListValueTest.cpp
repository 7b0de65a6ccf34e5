/*
 * Checks that <, <=, > and >= between two CListValue objects hold as soon as one field satisfies
 * them, while == needs all fields to agree, and that a copy is independent of its source. Compare
 * evaluates the six operators on one pair, and a table of pairs gives the expected results.
 */
#include "2DLib/ListValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

struct Relations {
    bool gt, ge, lt, le, eq, ne;
};

Relations Compare(const CListValue& a, const CListValue& b) {
    return {a > b, a >= b, a < b, a <= b, a == b, a != b};
}

TEST(ListValueTest, ComparisonsJoinTheFields) {
    CListValue cleared1, cleared2;
    CListValue abc, abd;
    abc.SetText("abc");
    abd.SetText("abd");
    // Number and text point opposite ways: 5 > 3 makes > true and "a" < "b" makes < true, so both
    // hold for one pair.
    CListValue five, three;
    five.SetText("a");
    five.SetInt(5);
    three.SetText("b");
    three.SetInt(3);
    // NaN equals nothing, so == fails and != holds, yet >= and <= still hold through the other,
    // equal fields.
    CListValue nan1, nan2;
    nan1.SetDouble(std::nan(""));
    nan2.SetDouble(std::nan(""));
    CListValue high, low; // CP1252 bytes compare unsigned: 'ñ' after 'z'
    high.SetText("\xF1");
    low.SetText("z");

    struct Case {
        const char* name;
        const CListValue& a;
        const CListValue& b;
        Relations r;
    } cases[] = {
        {"cleared", cleared1, cleared2, {false, true, false, true, true, false}},
        {"abc vs abd", abc, abd, {false, true, true, true, false, true}},
        {"abd vs abc", abd, abc, {true, true, false, true, false, true}},
        {"5/a vs 3/b", five, three, {true, true, true, true, false, true}},
        {"NaN", nan1, nan2, {false, true, false, true, false, true}},
        {"unsigned bytes", high, low, {true, true, false, true, false, true}},
    };
    for (const auto& c : cases) {
        Relations r = Compare(c.a, c.b);
        EXPECT_EQ(r.gt, c.r.gt) << c.name;
        EXPECT_EQ(r.ge, c.r.ge) << c.name;
        EXPECT_EQ(r.lt, c.r.lt) << c.name;
        EXPECT_EQ(r.le, c.r.le) << c.name;
        EXPECT_EQ(r.eq, c.r.eq) << c.name;
        EXPECT_EQ(r.ne, c.r.ne) << c.name;
    }
}

TEST(ListValueTest, CopyAndClear) {
    CListValue v;
    v.SetText("Lübeck");
    v.SetInt(-4);
    v.SetFlag(7);
    v.SetUnsigned(9);
    EXPECT_EQ(v.SetDouble(2.5), 2.5);
    CListValue w;
    w.CopyFrom(v);
    EXPECT_TRUE(w == v);
    // Clearing the copy must leave v's text intact, which the last check reads.
    w.Clear();
    EXPECT_TRUE(w == CListValue());
    EXPECT_EQ(v.GetText(), "Lübeck");
}

} // namespace
} // namespace velmora

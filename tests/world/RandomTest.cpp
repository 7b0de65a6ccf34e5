/*
 * Pins down the two number generators by their exact output, because a changed sequence would
 * change every game that draws from them. CRandom is checked for its start, reseeding and bounded
 * draws, CRand for its fixed sequence and its range. The last test uses the shared session state
 * to show that the interface draws from a generator of its own.
 */
#include "world/Random.h"
#include "kit/TestSession.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

TEST(CRandom, SequenceFromTheConstructedState) {
    CRandom a;
    CRandom b(CRandom::kDefaultSeed);
    const std::vector<uint32_t> expected = {3533085382u, 3455062264u, 3560754557u, 1670833790u, 3917421604u};
    for (uint32_t v : expected) {
        EXPECT_EQ(a.Next(), v);
        EXPECT_EQ(b.Next(), v);
    }
}

TEST(CRandom, ReseedingRepeatsAndZeroIsNoFixedPoint) {
    CRandom r;
    r.Seed(77);
    // A braced list is evaluated from left to right, so the three draws are stored in sequence
    // order.
    uint32_t first[3] = {r.Next(), r.Next(), r.Next()};
    r.Seed(77);
    for (uint32_t v : first) EXPECT_EQ(r.Next(), v);

    r.Seed(0);
    EXPECT_EQ(r.Next(), 0xD102D831u);
}

TEST(CRandom, NextBelowAdvancesEvenForOneAndZero) {
    CRandom r;
    uint32_t before = r.State();
    EXPECT_EQ(r.NextBelow(1), 0u);
    EXPECT_NE(r.State(), before);
    // A bound of 0 must not divide by zero; it still advances, alike everywhere.
    before = r.State();
    EXPECT_EQ(r.NextBelow(0), 0u);
    EXPECT_NE(r.State(), before);
    CRandom s;
    for (int i = 0; i < 100; ++i) EXPECT_LT(s.NextBelow(7), 7u);
}

TEST(CRand, IsTheRuntimeSequenceOnEveryPlatform) {
    CRand r; // unseeded starts like the C runtime's, from 1
    for (int v : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(r.Next(), v);
    r.Seed(12345);
    int a = r.Next();
    r.Seed(12345);
    EXPECT_EQ(r.Next(), a);
    for (int i = 0; i < 1000; ++i) {
        int v = r.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, CRand::kMax);
    }
}

TEST(CRand, InterfaceDrawsLeaveTheSessionSequenceAlone) {
    TestState().rand.Seed(99);
    int expected[2];
    expected[0] = TestState().rand.Next();
    expected[1] = TestState().rand.Next();
    TestState().rand.Seed(99);
    EXPECT_EQ(TestState().rand.Next(), expected[0]);
    // If both shared one generator, these ten draws would shift the session's next value away from
    // expected[1].
    for (int i = 0; i < 10; ++i) InterfaceRand().Next();
    EXPECT_EQ(TestState().rand.Next(), expected[1]);
}

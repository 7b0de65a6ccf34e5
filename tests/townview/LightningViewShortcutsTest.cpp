// Tab in the town view: the player's ships in a harbour one after the
// other through the real ship menu, and his offices one town after another.
#include "townview/LightningView.h"

#include "sim/GameState.h"
#include "townview/HarbourShipsKit.h"
#include "world/Merchant.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

using test::HarbourShipsTest;
using test::LyingShip;

TEST_F(HarbourShipsTest, TabStepsThroughTheOwnShipsLyingInTheHarbour) {
    const uint16_t a = ships[kAna], b = ships[kBerta], c = ships[kClara], d = ships[kDora], e = ships[kEva];
    Ship(kDora).state = 15;
    Ship(kEva).state = 20;
    view.SetTown(128);
    {
        // The sprite list runs newest first: e, d, c, b, a.
        LyingShip sa(a, 100, 100), sb(b, 200, 100), sc(c, 300, 100), sd(d, 400, 100), se(e, 500, 100);
        struct Step {
            bool backwards;
            uint16_t then;
        } steps[] = {{false, e}, {false, b}, {false, a}, {false, e}, {true, a}, {true, b}, {true, e}};
        for (const Step& s : steps) {
            view.SelectNextShip(s.backwards);
            EXPECT_EQ(Selected(), std::vector<uint16_t>{s.then}) << s.backwards;
        }
    }
    {
        // Only the selected ship answers: it is selected again.
        LyingShip only(b, 200, 100);
        view.SelectNextShip(false);
        EXPECT_EQ(Selected(), std::vector<uint16_t>{b});
        view.SelectNextShip(true);
        EXPECT_EQ(Selected(), std::vector<uint16_t>{b});
    }
}

TEST(ViewShortcuts, TabOverTheOfficeMenuShowsTheNextOfficeTown) {
    CGameState state;
    for (uint8_t t = 0; t < 4; ++t) state.world.AppendTown(t, t, state.names);
    state.world.AddMerchant(0, 0, 1, 1);
    state.seat.localMerchant = 0;
    CLightningView view;
    view.SetGameState(&state);
    view.SetTown(2);
    // Nothing without an office here; one office alone stays.
    view.GotoNextOffice(false);
    EXPECT_EQ(view.GetTown(), 2);
    ASSERT_NE(state.world.FindKontor(0, 2, true), nullptr);
    view.GotoNextOffice(false);
    EXPECT_EQ(view.GetTown(), 2);
    // Three offices: on round and back, wrapping at either end.
    ASSERT_NE(state.world.FindKontor(0, 0, true), nullptr);
    ASSERT_NE(state.world.FindKontor(0, 3, true), nullptr);
    std::vector<uint8_t> order;
    for (uint16_t k = state.world.GetMerchant(0)->firstKontor; k != 0xFFFF; k = state.world.GetKontor(k)->nextOfOwner)
        order.push_back(state.world.GetKontor(k)->town);
    ASSERT_EQ(order.size(), 3u);
    size_t at = size_t(std::find(order.begin(), order.end(), 2) - order.begin());
    for (int step = 0; step < 4; ++step) {
        view.GotoNextOffice(false);
        at = (at + 1) % 3;
        EXPECT_EQ(view.GetTown(), order[at]) << step;
    }
    view.GotoNextOffice(true);
    EXPECT_EQ(view.GetTown(), order[(at + 2) % 3]);
    view.Reset();
}

} // namespace
} // namespace velmora

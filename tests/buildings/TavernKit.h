#pragma once
// The tavern's window in a one-player game on the generated data set, for
// the tests of its persons' pages: the player's merchant and home town,
// his ships there, clicks read by the window's Update, the lines a page
// shows, and the commands it queued read back from the session's outgoing
// block.
#include "buildings/TavernParchment.h"

#include "app/FrontEnd.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/CommandRun.h"
#include "kit/SmallGame.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

class TavernFixture : public DataSetGameFixture {
protected:
    void SetUp() override {
        DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(g_TavernParchment, nullptr);
        player = static_cast<uint16_t>(State().seat.localMerchant);
        ASSERT_NE(State().world.GetMerchant(player), nullptr);
        home = Me().homeTown;
        ASSERT_NE(State().world.GetTown(home), nullptr);
        details = g_GameOptions.details;
        window().SetSession(&TheSession());
        Sent();
    }
    void TearDown() override {
        g_GameOptions.details = details;
        DataSetGameFixture::TearDown();
    }

    CTavernParchment& window() { return *g_TavernParchment; }
    CGameState& State() { return TheSession().State(); }
    CMerchant& Me() { return *State().world.GetMerchant(player); }
    CTown& Home() { return *State().world.GetTown(home); }

    // A ship of the player in the home town with ten men, without a captain
    // when asked.
    uint16_t Ship(const char* name, uint8_t shipClass = 1, bool captain = true) {
        const uint16_t s = AddFleetShip(State(), static_cast<uint8_t>(player), home, name, kShipIdle, shipClass);
        CShip& ship = *State().ships.GetShip(s);
        ship.crew = 10;
        if (!captain) ship.captain = 0xFFFF;
        return s;
    }
    void OpenOn(int page) {
        window().OpenOnPage(page);
        ASSERT_TRUE(window().IsShown());
        window().Update();
    }
    static void Click(CKestrelButton& b) {
        b.OnMouseEnter(0);
        b.HandleMouseEvent({}, kMouseLeftDown);
        b.HandleMouseEvent({}, kMouseLeftUp);
    }
    std::vector<CGameCommand> Sent() { return TakeQueued(TheSession()); }
    // The page's words, pictures left out, one after another.
    std::string Texts() {
        std::string all;
        for (const CTavernParchment::Line& l : window().PageLines())
            if (l.icon == 0) all += l.text + " | ";
        return all;
    }
    bool Shows(std::string_view text) { return Texts().find(text) != std::string::npos; }

    uint16_t player = 0;
    uint8_t home = 0;
    int details = 3;
};

} // namespace velmora::test

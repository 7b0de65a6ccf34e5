#pragma once
// What the tavern window's tests share: a one-player game on the generated
// data set with the game screen up, the player, his home town and the
// tavern's window reading and queuing through the program's session; the
// clicks a player makes and the commands and texts the window gives back.
#include "buildings/TavernParchment.h"

#include "2DLib/FrameClock.h"
#include "ui/FrontEnd.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/CommandRun.h"
#include "kit/SmallGame.h"
#include "session/GameSession.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

class TavernWindowFixture : public DataSetGameFixture {
protected:
    void SetUp() override {
        DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CTavernParchment>(), nullptr);
        CGameState& state = State();
        player = static_cast<uint16_t>(state.seat.localMerchant);
        me = state.world.GetMerchant(player);
        ASSERT_NE(me, nullptr);
        home = me->homeTown;
        town = state.world.GetTown(home);
        ASSERT_NE(town, nullptr);
        details = g_GameOptions.details;
        window().SetSession(&TheSession());
        Sent();
    }
    void TearDown() override {
        g_GameOptions.details = details;
        DataSetGameFixture::TearDown();
    }

    CTavernParchment& window() { return *FindWindow<CTavernParchment>(); }
    CGameState& State() { return TheSession().MutableState(); }
    CMerchant& Me() { return *me; }
    CTown& Home() { return *town; }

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
    // The commands queued since the last look.
    std::vector<CGameCommand> Sent() { return TakeQueued(TheSession()); }
    std::string Texts() {
        std::string all;
        for (const CTavernParchment::Line& l : window().PageLines())
            if (l.icon == 0) all += l.text + " | ";
        return all;
    }
    bool Shows(std::string_view text) { return Texts().find(text) != std::string::npos; }
    // Frames of the whole screen on the game clock until `done`, at most
    // `limit`: the session runs the queued commands on the way.
    bool RunFramesUntil(const std::function<bool()>& done, int limit = 400) {
        for (int i = 0; i < limit && !done(); ++i) {
            g_FrameClock.gameClock += 40;
            if (g_ScreenList.RunFrame() != kScreenContinue) return false;
        }
        return done();
    }
    static bool SameCommand(const CGameCommand& c, int32_t id, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
        return c.id == id && c.a1 == a1 && c.a2 == a2 && c.a3 == a3 && c.a4 == a4;
    }
    static bool SameCommand(const CGameCommand& c, const CGameCommand& expected) {
        return SameCommand(c, expected.id, expected.a1, expected.a2, expected.a3, expected.a4);
    }

    uint16_t player = 0;
    CMerchant* me = nullptr;
    uint8_t home = 0;
    CTown* town = nullptr;
    int details = 3;
};

} // namespace velmora::test

#pragma once
// The town hall's window in a one-player game on the generated data set,
// for the tests of its pages: the player's merchant and home town, clicks
// read by the window's Update, its draws through a painter that keeps its
// texts, and the commands it queued read back from the session's outgoing
// block.
#include "buildings/TownHallParchment.h"

#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "parchments/ParchmentKit.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

class TownHallFixture : public DataSetGameFixture {
public:
    // The client slot the tests send the window's commands from.
    static constexpr int32_t kClientSlot = 1;

protected:
    void SetUp() override {
        DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CTownHallParchment>(), nullptr);
        CGameState& state = State();
        player = static_cast<uint16_t>(state.seat.localMerchant);
        me = state.world.GetMerchant(player);
        ASSERT_NE(me, nullptr);
        home = me->homeTown;
        ASSERT_TRUE(FindWindow<CLightningView>() && FindWindow<CLightningView>()->ShowsTown(home));
        state.slotMerchant[kClientSlot] = player;
        window().SetSession(&TheSession());
    }
    void TearDown() override {
        if (auto* townHallParchment = FindWindow<CTownHallParchment>()) townHallParchment->Close();
        DataSetGameFixture::TearDown();
    }

    CTownHallParchment& window() { return *FindWindow<CTownHallParchment>(); }
    CGameState& State() { return TheSession().MutableState(); }

    void OpenOn(int page) {
        window().OpenOnPage(page);
        ASSERT_TRUE(window().IsShown());
    }
    // The window drawn once, through a painter that keeps its texts.
    void DrawWindow() {
        RecordingPainter painter;
        window().Draw(0, Point3{});
    }
    // A click read by the window's Update.
    void Click(CKestrelButton& b) {
        b.OnMouseEnter(0);
        b.HandleMouseEvent({}, kMouseLeftDown);
        b.HandleMouseEvent({}, kMouseLeftUp);
        window().Update();
    }
    // The window's frame: a click read by Update, then drawn.
    void Press(CKestrelButton& b) {
        Click(b);
        DrawWindow();
    }
    std::vector<CGameCommand> Sent() {
        CGameSession& s = TheSession();
        std::vector<CGameCommand> out(s.outgoing.Commands().begin(), s.outgoing.Commands().end());
        s.outgoing.Reset();
        return out;
    }
    bool Shows(std::string_view text) const {
        const auto& texts = FindWindow<CTownHallParchment>()->GetShownTexts();
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(text) != std::string::npos; });
    }
    std::string AllTexts() const {
        std::string all;
        for (const std::string& t : FindWindow<CTownHallParchment>()->GetShownTexts()) all += t + " | ";
        return all;
    }

    uint16_t player = 0;
    CMerchant* me = nullptr;
    uint8_t home = 0;
};

} // namespace velmora::test

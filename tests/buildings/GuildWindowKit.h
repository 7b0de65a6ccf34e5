#pragma once
// What the guild window's page tests share: a one-player game on the
// generated data set whose player belongs to his home town's guild (and to
// no other), the home and another town of the league, the window opened on
// a page, a frame read and drawn, and the commands and texts it gave.

#include "buildings/GuildParchment.h"
#include "buildings/GoldenGrab.h"
#include "buildings/WindowKit.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "parchments/ParchmentKit.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "kit/GraphicsLibrary.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

// The guild's window in a one-player game on the generated data set: the
// player, his home town shown in the view, no guild with members, the
// window reading through the program's session.
class GuildFixture : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        test::DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CGuildParchment>(), nullptr);
        CGameState& state = State();
        player = static_cast<uint16_t>(state.seat.localMerchant);
        me = state.world.GetMerchant(player);
        ASSERT_NE(me, nullptr);
        home = me->homeTown;
        ASSERT_TRUE(FindWindow<CLightningView>() && FindWindow<CLightningView>()->ShowsTown(home));
        for (uint32_t m = 0; m < state.world.GetMerchantCount(); ++m)
            state.world.GetMerchant(static_cast<uint16_t>(m))->guildMask = 0;
        window().SetSession(&TheSession());
        Sent();
    }
    void TearDown() override {
        if (auto* guildParchment = FindWindow<CGuildParchment>()) guildParchment->Close();
        test::DataSetGameFixture::TearDown();
    }

    CGuildParchment& window() { return *FindWindow<CGuildParchment>(); }
    CGameState& State() { return TheSession().MutableState(); }

    void OpenOn(int page) {
        window().Open();
        ASSERT_TRUE(window().IsShown());
        window().SetPage(page);
    }
    void DrawWindow() {
        test::RecordingPainter painter;
        window().Draw(0, Point3{});
    }
    // The window drawn alone on the sea blue, so that nothing of the town
    // or the hall's figures shows round it.
    void DrawAloneOnSea() {
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetClipRect(0, 0, screenWidth, screenHeight);
        rdx_SetConstantColor(test::kSea);
        rdx_FillSolidRect(0, 0, screenWidth, screenHeight);
        window().Draw(0, Point3{});
    }
    // A frame: the window's Update, then the window drawn.
    void Frame() {
        window().Update();
        DrawWindow();
    }
    // A click read by the window's Update, then the window drawn.
    void Press(CKestrelButton& b) {
        test::ClickControl(b);
        Frame();
    }
    static std::vector<CGameCommand> Sent() { return test::TakeSentCommands(); }
    bool Shows(std::string_view text) const { return test::AnyTextHolds(FindWindow<CGuildParchment>()->GetShownTexts(), text); }
    std::string AllTexts() const { return test::JoinTexts(FindWindow<CGuildParchment>()->GetShownTexts()); }

    uint16_t player = 0;
    CMerchant* me = nullptr;
    uint8_t home = 0;
};

// The pages' tests: the player belongs to his home town's guild (and to no
// other) with money to bid, the home and another town of the league.
class GuildWindowFixture : public GuildFixture {
protected:
    void SetUp() override {
        GuildFixture::SetUp();
        CGameState& state = State();
        other = home == 0 ? 1 : 0;
        for (uint8_t t : {home, other}) state.world.GetTown(t)->situation |= TownSituation::kLeagueTown;
        me->AddTownBit(home);
        me->cash = 100000;
    }
    void TearDown() override {
        State().settings.gameType = CGameSettings::kSinglePlayer;
        GuildFixture::TearDown();
    }

    // The window drawn alone on the sea blue and held against the kept
    // picture `name` (GoldenGrab.h).
    void ExpectWindowLikeGolden(const std::string& name) {
        DrawAloneOnSea();
        std::vector<uint32_t> pixels;
        for (int y = window().GetY(); y < window().GetY() + window().GetHeight(); ++y)
            for (int x = window().GetX(); x < window().GetX() + window().GetWidth(); ++x)
                pixels.push_back(test::PixelAt(x, y));
        // Strict: a figure changed in a line shows.
        test::ExpectLikeGolden(test::PictureOf(std::move(pixels), window().GetWidth()), name, 24, 2000);
    }

    uint8_t other = 1;
};

} // namespace velmora::test

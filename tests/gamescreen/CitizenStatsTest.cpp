// The inhabitants dialog over the generated data set with the null video: the
// game screen's inhabitants button opens it on the home town, it names each
// class with its mood and the way the mood is going, counts the beggars and
// warns in red when a class lacks housing; it follows the town view and
// repaints only when something it shows has changed.
#include "2DLib/PackedTexture/PackedTexture.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "parchments/CitizenStatsParchment.h"
#include "parchments/CitizenTexts.h"
#include "parchments/ParchmentBase.h"
#include "parchments/ParchmentKit.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <filesystem>
#include <string>

namespace velmora {
namespace {

using Stats = CCitizenStatsParchment;

TEST(CitizenMoods, EachMoodHasItsWord) {
    const struct {
        int16_t mood;
        std::string_view word;
    } cases[] = {{-40, "Descontentos"}, {-11, "Descontentos"},   {-10, "Insatisfechos"}, {-1, "Insatisfechos"},
                 {0, "Satisfechos"},    {9, "Satisfechos"},      {10, "Muy satisfechos"}, {19, "Muy satisfechos"},
                 {20, "Felices"},       {29, "Felices"},         {30, "Muy felices"},     {80, "Muy felices"}};
    for (const auto& c : cases) EXPECT_EQ(kMoodNames[size_t(MoodCategory(c.mood))], c.word) << c.mood;
}

class CitizenStatsInGame : public test::DataSetGameFixture {
protected:
    CTown& Town(int t) { return *TheSession().MutableState().world.GetTown(uint32_t(t)); }
    // A town whose three classes are content and housed, the mood steady.
    void Settle(CTown& t) {
        t.citizens = {100, 300, 900, 40};
        t.housingSpace = {200, 400, 1000, 0};
        t.satisfaction = {12, 4, -6, 0};
        t.supplyScore = {6, 2, -3, 0};
    }
};

// Housing holds at exactly 95 %; one citizen more is a shortage. A mood
// below twice its supply score is rising (the town's day moves it up), one
// above it falling, one at it steady.
TEST_F(CitizenStatsInGame, HousingAndTrendFollowTheTownsDay) {
    CGameState& state = TheSession().MutableState();
    CTown& t = Town(0);
    Settle(t);
    t.housingSpace[2] = 1000;
    t.citizens[2] = 950;
    EXPECT_FALSE(Stats::Read(state, 0).shortOfHousing);
    t.citizens[2] = 951;
    EXPECT_TRUE(Stats::Read(state, 0).shortOfHousing);
    t.citizens[2] = 950;
    t.housingSpace[0] = 20;
    t.citizens[0] = 19;
    EXPECT_FALSE(Stats::Read(state, 0).shortOfHousing);
    t.citizens[0] = 20;
    EXPECT_TRUE(Stats::Read(state, 0).shortOfHousing);

    t.satisfaction = {12, 4, -6, 0};
    t.supplyScore = {6, 5, -4, 0};
    const Stats::Shown s = Stats::Read(state, 0);
    EXPECT_EQ(s.trend[0], Stats::kSteady);
    EXPECT_EQ(s.trend[1], Stats::kRising) << "4 lies below the target 10";
    EXPECT_EQ(s.trend[2], Stats::kFalling) << "-6 lies above the target -8";
    EXPECT_EQ(s.mood[0], 3u);
    EXPECT_EQ(s.mood[2], 1u);
    // A town that does not exist shows nothing rather than another town.
    EXPECT_EQ(Stats::Read(state, 99), Stats::Shown{});
}

TEST_F(CitizenStatsInGame, TheInhabitantsButtonShowsTheTownInView) {
    CGameState& state = TheSession().MutableState();
    for (int i = 0; i < 5; ++i) Settle(Town(i));
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_NE(FindWindow<CCitizenStatsParchment>(), nullptr);
    Stats& stats = *FindWindow<CCitizenStatsParchment>();
    const int home = FindWindow<CLightningView>()->GetTown();
    // The home town is short of housing for its poor and their mood rises.
    CTown& t = Town(home);
    t.citizens[2] = 1200;
    t.supplyScore[2] = 5;

    Click(screen.GetButton(CGameScreen::kCitizensBtn));
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_TRUE(stats.IsShown());
    EXPECT_TRUE(stats.IsOpen());
    EXPECT_EQ(stats.GetTown(), home);
    EXPECT_TRUE(stats.GetShown().shortOfHousing);
    EXPECT_EQ(stats.GetShown().citizens[3], 40);
    // A second Open while shown changes nothing.
    const size_t open = CParchmentBase::GetOpenList().size();
    stats.Open();
    EXPECT_EQ(CParchmentBase::GetOpenList().size(), open);

    const auto pixels = FramePixels(stats.GetX(), stats.GetY(), stats.GetWidth(), stats.GetHeight());
    Grab("citizens.png");
    int red = 0;
    for (uint32_t p : pixels) red += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
    EXPECT_GT(red, 20) << "no red warning";

    // What the dialog writes, as the player reads it.
    {
        test::RecordingPainter painter;
        stats.Draw(kRdxBackBuffer, Point3{});
        const std::string town(state.names.GetTownName(uint32_t(home)));
        auto has = [&](const std::string& text, int font, uint32_t colour) {
            for (const test::PaintedText& p : painter.texts)
                if (p.text == text && p.font == font && p.colour == colour) return true;
            return false;
        };
        EXPECT_TRUE(has("Habitantes de " + town, Stats::kTitleFont, 0xFF000000));
        EXPECT_TRUE(has("Ricos :", Stats::kTextFont, 0xFF000000));
        EXPECT_TRUE(has("100 (Muy satisfechos) ", Stats::kTextFont, 0xFF000000));
        EXPECT_TRUE(has("300 (Satisfechos) ", Stats::kTextFont, 0xFF000000));
        EXPECT_TRUE(has("1200 (Insatisfechos) ", Stats::kTextFont, 0xFF000000));
        EXPECT_TRUE(has("Hay 40 mendigos en la ciudad.", Stats::kTextFont, 0xFF000000));
        EXPECT_TRUE(has(std::string("¡Viviendas insuficientes!"_cp), Stats::kTextFont, Stats::kWarningColour));
        // One arrow, the rising one, after the poor's line: the others hold.
        const CPackedTexture* arrows = g_ResourceTable.FindByID(
            g_ScriptCache.GetInt("CitizenStats0", "PfeilTexID", 0, CParchmentBase::kScript));
        ASSERT_NE(arrows, nullptr);
        int texture = 0;
        FrameRect rising{};
        ASSERT_TRUE(arrows->GetFrame(Stats::kRisingArrow, &texture, rising));
        std::vector<test::PaintedPicture> shown;
        for (const test::PaintedPicture& p : painter.pictures)
            if (p.texture == texture && p.w == rising.width && p.h == rising.height) shown.push_back(p);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].sx, rising.x);
        EXPECT_EQ(shown[0].sy, rising.y);
        EXPECT_GT(shown[0].dx, stats.GetX() + Stats::kValueColumn);
    }

    // Nothing changed: no repaint. A change: one repaint, then none.
    EXPECT_FALSE(stats.Refresh());
    t.citizens[3] = 41;
    EXPECT_TRUE(stats.Refresh());
    EXPECT_FALSE(stats.Refresh());
    t.citizens[2] = 900;
    EXPECT_TRUE(stats.Refresh());
    EXPECT_FALSE(stats.GetShown().shortOfHousing);

    // Another town in the view: its values on the next frame.
    const int other = home == 1 ? 2 : 1;
    Town(other).citizens[3] = 7;
    FindWindow<CLightningView>()->ShowTown(uint16_t(other), true, false, true, true);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_EQ(stats.GetTown(), other);
    EXPECT_EQ(stats.GetShown().citizens[3], 7);

    // The close button closes it.
    Click(stats.GetCloseButton());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_FALSE(stats.IsShown());
    EXPECT_FALSE(stats.IsOpen());
}

} // namespace
} // namespace velmora

// The prince's army before the player's home town of the standard map, on
// the generated data set, as the game screen's view shows it while the
// siege's ticks run.
#include "gamescreen/DataSetGame.h"

#include "2DLib/FrameClock.h"
#include "creatures/SiegeEngines.h"
#include "creatures/Soldiers.h"
#include "kit/PrinceArmy.h"
#include "rules/TownBuildings.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "townview/SiegeView.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

namespace velmora {
namespace {

// Game speed "Rápida".
constexpr uint32_t kMsPerTick = 117;

class SiegeOnData : public test::DataSetGameFixture {
protected:
    SiegeOnData() { standardGame = true; }
    static CGameState& State() { return TheSession().MutableState(); }
    // The home town shown with the prince's army near the end of its march
    // before it; only the test moves the world from here.
    void BesiegeTheShownHomeTown() {
        ASSERT_TRUE(InitAtScreenSize());
        view = FindWindow<CLightningView>();
        ASSERT_NE(view, nullptr);
        home = State().world.GetMerchant(uint16_t(State().seat.localMerchant))->homeTown;
        view->ShowTown(home, true, false, true, true);
        ASSERT_NE(test::PrincesArmyNearTheWalls(State(), home, 40), nullptr);
        TheSession().timeRuns = 0;
    }
    // One tick of the game and a frame of the screen after it, as the
    // program runs them at the game's speed.
    void Tick() {
        test::RunAsLonePlayer(State(), 1, [] { return false; });
        if (CSiegeView* siege = view->GetSiegeView()) siege->OnArmyTicked();
        g_FrameClock.gameClock += kMsPerTick;
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    }
    // The game saved and loaded again through the session as the load
    // screen does, and handed back to the shown view; the loaded view is
    // built at its first frame.
    void SaveAndLoad(const char* name) {
        CGameCommand save(kSaveGameMsg, 0);
        save.SetTextPiece(8, name, 12);
        TheSession().SaveGame(save);
        std::string error;
        const bool loaded = TheSession().LoadGame(name, 0, false, CGameSession::kLoadSingle, 0, &error);
        for (const char* ext : {".vlm", ".pst"})
            std::filesystem::remove(CGameSession::SavePath("Save/Ein", name, ext));
        ASSERT_TRUE(loaded) << error;
        // As the load screen hands the loaded game to the game screen.
        screen.ResetState();
        TheSession().timeRuns = 0;
        view->ShowTown(home, true, false, true, true);
        RefreshIsoObjects(State(), *State().world.GetTown(home), uint16_t(State().seat.localMerchant));
        g_FrameClock.gameClock += kMsPerTick;
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    }
    const CRammbock* Ram() const {
        const CSiegeView* siege = view->GetSiegeView();
        return siege ? dynamic_cast<const CRammbock*>(siege->RamFigure()) : nullptr;
    }
    const CFuerst* Army() const {
        const CTownGuard& guard = *State().world.GetTownGuard(home);
        return guard.army ? &*guard.army : nullptr;
    }
    // The swordsmen of a side in the middle of a blow at a man of the other
    // within reach; `who` gathers their slots.
    size_t Striking(bool town, std::set<uint16_t>* who = nullptr) const {
        size_t n = 0;
        for (uint32_t i = 1; i <= view->GetCreatures().GetHighestIndex(); ++i) {
            auto* s = dynamic_cast<CSchwertkaempfer*>(view->GetCreatures().GetAt(uint16_t(i)));
            const auto* foe = s ? dynamic_cast<const CSchwertkaempfer*>(s->GetTarget()) : nullptr;
            if (!foe || s->IsDefender() != town || foe->IsDefender() == town || s->IsHit() ||
                s->GetSequence() != CPathCreature::kSeqAim)
                continue;
            const int64_t dx = foe->WholeX() - s->WholeX(), dy = (foe->WholeY() - s->WholeY()) * 34 / 22;
            if (dx * dx + dy * dy > CSchwertkaempfer::kStrikeReach) continue;
            ++n;
            if (who) who->insert(s->GetSlot());
        }
        return n;
    }
    CLightningView* view = nullptr;
    uint8_t home = 0;
};

// While the breach holds, the ram rolls down the road up to the gate it
// batters. The road before the walls is laid with the ground the army's
// soldiers keep off near the gate, wide enough for the ram: with soldiers
// standing on it the ram stopped fourteen tiles short of the gate.
TEST_F(SiegeOnData, TheRamRollsUpToTheGateWhileTheBreachHolds) {
    ASSERT_NO_FATAL_FAILURE(BesiegeTheShownHomeTown());
    uint16_t nearest = 0xFFFF;
    for (int t = 0; t < 1200 && Army() && !Army()->breachOpen && !HasFatalFailure(); ++t) {
        Tick();
        if (const CSiegeView* siege = view->GetSiegeView()) nearest = std::min(nearest, siege->GetRamDistance());
    }
    EXPECT_LE(nearest, 4) << "the ram's nearest to the tile before the gate";
}

// Before the walls the ram takes to striking the gate. Its place before the
// gate takes in the tile where a ladder carrier brings his ladder, and the
// ram waits there until he has lowered it: a carrier who walked on the spot
// at his tile for ever kept the ram from the gate.
TEST_F(SiegeOnData, TheRamStrikesTheGateWhileTheBreachHolds) {
    ASSERT_NO_FATAL_FAILURE(BesiegeTheShownHomeTown());
    bool struck = false;
    for (int t = 0; t < 1200 && !struck && Army() && !Army()->breachOpen && !HasFatalFailure(); ++t) {
        Tick();
        struck = Ram() && Ram()->GetSequence() == CSiegeEngine::kWorking;
    }
    EXPECT_TRUE(struck) << "the ram never struck the gate";
}

// A game saved while the army stands before the walls loads with its ram
// at the gate, striking within a few ticks: the ram made by the loaded view
// rolls the march already run at once. It set out from the map's edge and
// needed some 800 ticks to come back to the gate.
TEST_F(SiegeOnData, ALoadedSiegeShowsItsRamStrikingTheGateAtOnce) {
    ASSERT_NO_FATAL_FAILURE(BesiegeTheShownHomeTown());
    test::RunAsLonePlayer(State(), 200, [&] { return !Army() || Army()->approachCountdown == 0; });
    test::RunAsLonePlayer(State(), 100, [&] { return !Army() || Army()->breachOpen; });
    ASSERT_TRUE(Army() && Army()->IsActive() && Army()->approachCountdown == 0 && !Army()->breachOpen);
    ASSERT_NO_FATAL_FAILURE(SaveAndLoad("ariete"));
    bool struck = false;
    for (int t = 0; t < 20 && !struck && Army() && !HasFatalFailure(); ++t) {
        Tick();
        struck = Ram() && Ram()->GetSequence() == CSiegeEngine::kWorking;
    }
    ASSERT_TRUE(Ram()) << "no ram in the loaded siege";
    EXPECT_TRUE(struck) << "the ram at " << Ram()->GetFootCol() << ", " << Ram()->GetFootRow()
                        << " did not strike; distance to the gate " << view->GetSiegeView()->GetRamDistance();
}

// The ladder carriers bring their ladders to their passages while the
// breach holds. A carrier walks with the walk's mark and stands with his
// own; the walk's marks left behind on the tiles he and the others walked
// kept the second carrier pacing for good one tile short of his passage.
// The ram strikes this gate from the tile over the first carrier's passage
// and, marching with the army, comes there first: that carrier finds his
// passage taken as long as it stands there, and only his way is excused.
TEST_F(SiegeOnData, LadderCarriersReachTheirPassagesUnlessTheRamStandsThere) {
    ASSERT_NO_FATAL_FAILURE(BesiegeTheShownHomeTown());
    bool reached[2] = {false, false}, rammed[2] = {false, false};
    for (int t = 0; t < 1200 && !(reached[0] && reached[1]) && Army() && !Army()->breachOpen && !HasFatalFailure();
         ++t) {
        Tick();
        const CSiegeView* siege = view->GetSiegeView();
        for (int side = 0; siege && side < 2; ++side) {
            const CCreature* carrier = siege->LadderSoldier(side);
            const CSiegeView::MapTile passage = siege->LadderTile(side);
            rammed[side] = (siege->TileMarks(passage.x, passage.y) & CSiegeEngine::kRamMark) != 0;
            IsoTile at{};
            if (carrier && view->PixelToTile(carrier->WholeX(), carrier->WholeY(), &at))
                reached[side] |= at.col == passage.x && at.row == passage.y;
        }
    }
    EXPECT_TRUE(reached[0] || rammed[0]) << "the first carrier never reached his passage, which no ram took";
    EXPECT_TRUE(reached[1] || rammed[1]) << "the second carrier never reached his passage, which no ram took";
    EXPECT_FALSE(rammed[0] && rammed[1]) << "the ram stands over both passages";
}

// The breach open, the town's swordsmen come out at it and meet the
// army's: men of both sides strike at each other within reach, and the
// army's shown swordsmen fall as the game loses them.
TEST_F(SiegeOnData, AtTheOpenBreachTheSwordsmenFightAndFallAsTheGameLosesThem) {
    ASSERT_NO_FATAL_FAILURE(BesiegeTheShownHomeTown());
    test::RunAsLonePlayer(State(), 30000, [&] { return !Army() || Army()->breachOpen; });
    ASSERT_TRUE(Army() && Army()->breachOpen && Army()->IsActive()) << "the breach never opened";
    bool town = false, army = false;
    uint32_t armyMost = 0, armyLeast = 0xFFFF;
    for (int t = 0; t < 600 && Army() && Army()->IsActive() && !HasFatalFailure(); ++t) {
        Tick();
        town = town || Striking(true) > 0;
        army = army || Striking(false) > 0;
        if (!Army()) break;
        armyMost = std::max(armyMost, Army()->Attackers(0));
        armyLeast = std::min(armyLeast, Army()->Attackers(0));
    }
    EXPECT_TRUE(town) << "a town swordsman struck";
    EXPECT_TRUE(army) << "an army swordsman struck";
    EXPECT_LT(armyLeast, armyMost) << "the army lost men in the fight";
    ASSERT_TRUE(Army() && Army()->IsActive());
    // The game stopped, the picture catches up: every man the game lost
    // has fallen or is falling; none stands.
    for (int f = 0; f < 40; ++f) {
        g_FrameClock.gameClock += kMsPerTick;
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    }
    const CSiegeView* siege = view->GetSiegeView();
    ASSERT_NE(siege, nullptr);
    EXPECT_LE(siege->ShownCount(0) - siege->FallenCount(0), Army()->Attackers(0));
}

// The standard map's Emden, whose breach lies where the army's field ends
// just behind the wall on the town's side.
class SiegeAtEmden : public SiegeOnData {
protected:
    SiegeAtEmden() { standardHome = kEmden; }
    static constexpr uint8_t kEmden = 8;
};

// A game saved with the breach open loads with it closed, and the game
// opens it again at its next tick: the view, built on the closed breach,
// places the town's swordsmen behind the wall. Once the breach is open they
// come out to it and fight there, as in a view built on the open breach;
// they stood behind the wall for good, where one man at most met the army.
TEST_F(SiegeAtEmden, AfterALoadTheTownsSwordsmenComeOutToTheReopenedBreach) {
    ASSERT_NO_FATAL_FAILURE(BesiegeTheShownHomeTown());
    test::RunAsLonePlayer(State(), 30000, [&] { return !Army() || Army()->breachOpen; });
    ASSERT_TRUE(Army() && Army()->breachOpen && Army()->IsActive()) << "the breach never opened";
    ASSERT_NO_FATAL_FAILURE(SaveAndLoad("brecha"));
    ASSERT_TRUE(Army() && !Army()->breachOpen) << "the load closes the breach";
    const CSiegeView* siege = view->GetSiegeView();
    ASSERT_TRUE(siege && siege->IsBuilt());
    ASSERT_GT(view->GetGuardCount(0), 0) << "the town's swordsmen behind the closed breach";

    // The town's men who strike at the army's, and whether the army's strike back.
    std::set<uint16_t> town;
    bool army = false;
    for (int t = 0; t < 600 && Army() && Army()->IsActive() && !HasFatalFailure(); ++t) {
        Tick();
        Striking(true, &town);
        army = army || Striking(false) > 0;
    }
    ASSERT_TRUE(Army() && Army()->breachOpen) << "the breach opened again";
    EXPECT_GE(town.size(), 3u) << "town swordsmen who struck";
    EXPECT_TRUE(army) << "an army swordsman struck";
}

} // namespace
} // namespace velmora

// The shown town's harbour on the generated data set, through the game
// screen and its town view: the town's ships lie at their berths as ship
// figures, own ships from the first lane and others' from the last, keep
// their berths while the view looks elsewhere, leave along their lanes as
// the ticks run, and the traffic never changes the game it shows.
#include "gamescreen/DataSetGame.h"

#include "2DLib/FrameClock.h"
#include "battles/ShipActor.h"
#include "kit/ConvoyKit.h"
#include "kit/CommandRun.h"
#include "kit/GoldenGrab.h"
#include "kit/SoundOnFakeAudio.h"
#include "kit/Reload.h"
#include "rules/SailCommands.h"
#include "rules/Tick.h"
#include "session/GameSession.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenuShip.h"
#include "ships/Convoy.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "townview/Creature.h"
#include "townview/HarbourShipFigure.h"
#include "townview/HarbourTraffic.h"
#include "townview/LightningView.h"
#include "ui/FrontEnd.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/TownMapFile.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

namespace velmora {
namespace {

class HarbourTrafficTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        DataSetGameFixture::SetUp();
        g_ScreenList.SetGameScreen(&screen);
        ASSERT_TRUE(InitAtScreenSize());
        view = FindWindow<CLightningView>();
        ASSERT_NE(view, nullptr);
        me = uint8_t(State().seat.localMerchant);
        while (rival < State().world.GetMerchantCount() && !State().world.GetMerchant(rival)->IsComputer()) ++rival;
        ASSERT_LT(rival, State().world.GetMerchantCount());
    }
    void TearDown() override {
        DataSetGameFixture::TearDown();
        g_ScreenList.SetGameScreen(nullptr);
    }
    CGameState& State() { return TheSession().MutableState(); }
    // The view shows the place anew, as after a turn of another player.
    void Show(uint8_t town) {
        view->ShowTown(town, true, false, true, false);
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    }
    const std::vector<TownPoint>& Lane(uint16_t slot) { return view->GetPaths()[kPathHarbourLanes].at(slot); }
    // Where a ship at rest on the lane's berth stands, in the traffic's
    // square space.
    std::pair<int32_t, int32_t> Berth(uint16_t slot) {
        const TownPoint& p = Lane(slot).back();
        return {p.col, p.row * 34 / 22};
    }
    uint16_t SlotOf(uint16_t ship) {
        const CShipActor* a = HarbourTraffic().FindActorByShip(ship);
        return a ? a->slot : CHarbourTraffic::kNoSlot;
    }
    // A world tick with a few frames after it, their clock moving on.
    void TickWithFrames(int frames = 2) {
        AdvanceTick(State());
        for (int f = 0; f < frames; ++f) ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    }
    CLightningView* view = nullptr;
    uint8_t me = 0, rival = 0;
};

TEST_F(HarbourTrafficTest, ShipsLieAtTheirBerthsAsFiguresOwnFromTheFirstLaneOthersFromTheLast) {
    CGameState& state = State();
    const uint16_t mine[] = {test::AddFleetShip(state, me, 0, "Santa Ana", kShipIdle, 0),
                             test::AddFleetShip(state, me, 0, "Adler", kShipWaiting, 2)};
    const uint16_t theirs = test::AddFleetShip(state, rival, 0, "Falke", kShipIdle, 1);
    const uint16_t elsewhere = test::AddFleetShip(state, me, 1, "Möwe", kShipIdle, 3);
    Show(0);
    CHarbourTraffic& traffic = HarbourTraffic();
    ASSERT_EQ(traffic.ShownPlace(), 0);
    const uint32_t lanes = traffic.LaneCount();
    ASSERT_GE(lanes, 4u) << "the data set's town has its lanes";
    EXPECT_EQ(traffic.actorCount, 3);
    EXPECT_LT(SlotOf(mine[0]), 2);
    EXPECT_LT(SlotOf(mine[1]), 2);
    EXPECT_EQ(SlotOf(theirs), lanes - 1);
    EXPECT_EQ(SlotOf(elsewhere), CHarbourTraffic::kNoSlot);
    for (uint16_t ship : {mine[0], mine[1], theirs}) {
        const uint16_t slot = SlotOf(ship);
        ASSERT_NE(slot, CHarbourTraffic::kNoSlot);
        const CShipActor& a = *traffic.Actor(slot);
        EXPECT_EQ(traffic.StateOf(slot), CHarbourTraffic::kAtBerth);
        EXPECT_EQ(std::make_pair(a.motion.WorldX(), a.motion.WorldY()), Berth(slot)) << ship;
        EXPECT_EQ(a.motion.sails, 0) << "at rest";
        EXPECT_EQ(traffic.BerthHolder(0, slot), ship);
        EXPECT_NE(CHarbourShipFigure::FindShip(ship), nullptr) << "drawn by its figure";
    }

    // Showing the shown town again changes nothing.
    const CShipActor* before = traffic.Actor(SlotOf(mine[0]));
    traffic.SetTown(0, false);
    EXPECT_EQ(traffic.Actor(SlotOf(mine[0])), before);

    // Away and back: the berths are kept, but not for a ship that left.
    const uint16_t mineSlot = SlotOf(mine[0]), theirSlot = SlotOf(theirs);
    Show(1);
    EXPECT_NE(SlotOf(elsewhere), CHarbourTraffic::kNoSlot);
    EXPECT_EQ(CHarbourShipFigure::FindShip(mine[0]), nullptr);
    EXPECT_EQ(traffic.BerthHolder(0, mineSlot), mine[0]);
    state.ships.GetShip(mine[1])->town = 2;
    const uint16_t gone = SlotOf(mine[1]);
    Show(0);
    EXPECT_EQ(SlotOf(mine[0]), mineSlot);
    EXPECT_EQ(SlotOf(theirs), theirSlot);
    EXPECT_EQ(SlotOf(mine[1]), CHarbourTraffic::kNoSlot);
    EXPECT_EQ(traffic.BerthHolder(0, gone), CHarbourTraffic::kNoShip);
    EXPECT_NE(CHarbourShipFigure::FindShip(mine[0]), nullptr);
}

// A harbour rebuilt in place (a convoy left or dissolved) takes its figures
// down with its actors and puts them back at their berths; when the view
// shows another place it drops the figures and their sprites itself, and
// the old actors leave nothing behind in its sprite set, nor the old
// place's carriage chain.
TEST_F(HarbourTrafficTest, ARebuildInPlaceTakesTheFiguresDownAPlaceChangeLeavesThemToTheView) {
    CGameState& state = State();
    const uint16_t ships[] = {test::AddFleetShip(state, me, 0, "Santa Ana", kShipIdle, 0),
                              test::AddFleetShip(state, me, 0, "Adler", kShipIdle, 1)};
    const uint16_t away = test::AddFleetShip(state, me, 1, "Möwe", kShipIdle, 2);
    Show(0);
    CHarbourTraffic& traffic = HarbourTraffic();
    auto figures = [&](std::initializer_list<uint16_t> list) {
        size_t n = 0;
        for (uint16_t ship : list) n += CHarbourShipFigure::FindShip(ship) != nullptr;
        return n;
    };
    ASSERT_EQ(figures({ships[0], ships[1]}), 2u);
    EXPECT_EQ(view->BattleSprites().LiveCount(), size_t(traffic.actorCount));
    const uint16_t slots[] = {SlotOf(ships[0]), SlotOf(ships[1])};

    traffic.SetTown(CHarbourTraffic::kNoPlace, true);
    EXPECT_EQ(figures({ships[0], ships[1]}), 0u) << "taken down with the actors";
    EXPECT_EQ(view->BattleSprites().LiveCount(), 0u);
    traffic.SetTown(0, false);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_EQ(figures({ships[0], ships[1]}), 2u) << "back at their berths";
    EXPECT_EQ(SlotOf(ships[0]), slots[0]);
    EXPECT_EQ(SlotOf(ships[1]), slots[1]);

    for (int round = 0; round < 3; ++round) {
        Show(1);
        EXPECT_EQ(figures({ships[0], ships[1]}), 0u);
        EXPECT_EQ(figures({away}), 1u);
        EXPECT_EQ(view->BattleSprites().LiveCount(), size_t(traffic.actorCount)) << "only the shown town's ships";
        Show(0);
        EXPECT_EQ(figures({ships[0], ships[1]}), 2u);
        EXPECT_EQ(view->BattleSprites().LiveCount(), size_t(traffic.actorCount));
    }
}

// "Ir" in the fleet list turns the view to the ship lying at its berth.
TEST_F(HarbourTrafficTest, GoInTheFleetListCentresTheViewOnTheBerthedShip) {
    for (uint16_t m = 0; m < State().world.GetMerchantCount(); ++m) State().world.GetMerchant(m)->firstShip = 0xFFFF;
    const uint16_t ship = test::AddFleetShip(State(), me, 0, "Santa Ana", kShipIdle, 0);
    Show(0);
    const auto* figure = dynamic_cast<const CCreature*>(CHarbourShipFigure::FindShip(ship));
    ASSERT_NE(figure, nullptr);
    view->ScrollTo(0, 0);
    CShipList& list = *FindWindow<CShipList>();
    ShipListRequest fleet;
    fleet.kind = ShipListRequest::kFleet;
    fleet.merchant = me;
    list.Open(fleet);
    ASSERT_GE(list.GetRowButtonCount(), 1);
    CKestrelButton& go = *list.GetRowButton(0);
    ASSERT_EQ(go.GetText(), "Ir");
    Click(go);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // The figure stands within a tile of the view's middle, or as near as
    // the map's top edge lets it (the town's berths lie near it).
    const int32_t x = figure->WholeX() - view->GetScrollX(), y = figure->WholeY() - view->GetScrollY();
    EXPECT_NEAR(x, view->GetWidth() / 2, 40);
    if (view->GetTopRow() > 0) {
        EXPECT_NEAR(y, view->GetHeight() / 2, 40);
    } else {
        EXPECT_LE(y, view->GetHeight() / 2 + 40);
        EXPECT_GT(y, 0);
    }
}

// The harbour as the player sees it: his ships of three classes at their
// berths, one selected with its marker and name, one badly damaged, one
// under repair with its state picture.
TEST_F(HarbourTrafficTest, ShipsAtTheirBerthsAsThePlayerSeesThem) {
    InterfaceRand().Seed(1);
    CGameState& state = State();
    struct Berthed {
        uint8_t shipClass;
        uint16_t shipState;
        int32_t hullPercent;
    } const ships[] = {{0, kShipIdle, 100}, {2, kShipIdle, 20}, {3, kShipInRepair, 100}};
    std::vector<uint16_t> ids;
    for (const Berthed& b : ships) {
        ids.push_back(test::AddFleetShip(state, me, 0, "Grabada", b.shipState, b.shipClass));
        state.ships.GetShip(ids.back())->hull = 10 * b.hullPercent;
    }
    Show(0);
    ASSERT_EQ(HarbourTraffic().actorCount, 3);
    FindWindow<CSideMenu_Ship>()->ShowSelection(ShipSelection{{ids[0]}, 0});
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    const auto* middle = dynamic_cast<const CCreature*>(CHarbourShipFigure::FindShip(ids[1]));
    ASSERT_NE(middle, nullptr);
    IsoTile tile{};
    view->PixelToTile(middle->WholeX(), middle->WholeY(), &tile);
    view->CenterOnTile(tile.col, tile.row);
    view->RedrawAll(true);
    Frame(*view);
    view->RedrawAll(true);
    test::ExpectLikeGoldenIn("gamescreen", test::PictureOf(Frame(*view), view->GetWidth()), "harbour_ships.png");
}

TEST_F(HarbourTrafficTest, OtherOwnersTakeAtMostThreeQuartersOfTheLanes) {
    CGameState& state = State();
    std::vector<uint16_t> theirs;
    for (int i = 0; i < 40; ++i) theirs.push_back(test::AddFleetShip(state, rival, 0, "Hansa", kShipIdle, 0));
    const uint16_t mine = test::AddFleetShip(state, me, 0, "Santa Ana", kShipIdle, 0);
    Show(0);
    CHarbourTraffic& traffic = HarbourTraffic();
    const uint32_t lanes = traffic.LaneCount();
    int shownTheirs = 0;
    for (uint16_t ship : theirs) {
        const uint16_t slot = SlotOf(ship);
        if (slot == CHarbourTraffic::kNoSlot) continue;
        ++shownTheirs;
        EXPECT_GE(slot, lanes - (lanes * 3 + 3) / 4) << "others fill from the last lane down";
    }
    EXPECT_EQ(uint32_t(traffic.actorCount), (lanes * 3 + 3) / 4);
    EXPECT_EQ(shownTheirs + 1, traffic.actorCount);
    EXPECT_EQ(SlotOf(mine), 0) << "an own ship still finds the first lane";
}

TEST_F(HarbourTrafficTest, AShipLeavesAlongItsLaneOverTheTicksAndIsGoneAtSea) {
    CGameState& state = State();
    const uint16_t ship = test::AddFleetShip(state, me, 0, "Santa Ana", kShipIdle, 0);
    Show(0);
    CHarbourTraffic& traffic = HarbourTraffic();
    const uint16_t slot = SlotOf(ship);
    ASSERT_EQ(slot, 0);
    const auto [berthX, berthY] = Berth(slot);
    // As a sail order leaves it: the ship manager starts its passage out.
    state.ships.GetShip(ship)->state = kShipLeaving;
    state.ships.GetShip(ship)->timer = 0;
    int64_t farthest = 0;
    bool fullSail = false;
    for (int tick = 0; tick < 60; ++tick) {
        TickWithFrames();
        const CShipActor* a = traffic.Actor(slot);
        ASSERT_NE(a, nullptr) << tick;
        EXPECT_EQ(traffic.StateOf(slot), CHarbourTraffic::kSailingOut);
        const int64_t dx = a->motion.WorldX() - berthX, dy = a->motion.WorldY() - berthY;
        const int64_t away = dx * dx + dy * dy;
        if (tick > 4) {
            EXPECT_GT(away, 0) << tick;
        }
        farthest = std::max(farthest, away);
        fullSail = fullSail || a->motion.sails == 4;
    }
    EXPECT_TRUE(fullSail);
    const TownPoint sea = Lane(slot).front();
    const int64_t seaDx = sea.col - berthX, seaDy = sea.row * 34 / 22 - berthY;
    EXPECT_GT(farthest * 4, (seaDx * seaDx + seaDy * seaDy) * 3 / 4) << "well on the way to the sea end";
    for (int tick = 0; tick < 10 && state.ships.GetShip(ship)->state == kShipLeaving; ++tick) TickWithFrames();
    EXPECT_NE(state.ships.GetShip(ship)->state, kShipLeaving);
    // Out at sea for good (the ship manager's next step for a ship on its way).
    state.ships.GetShip(ship)->state = kShipAtSea;
    TickWithFrames();
    EXPECT_EQ(SlotOf(ship), CHarbourTraffic::kNoSlot);
    EXPECT_EQ(traffic.BerthHolder(0, slot), CHarbourTraffic::kNoShip);
    EXPECT_EQ(CHarbourShipFigure::FindShip(ship), nullptr);
}

// The harbour with the program's sound manager on the fake audio output,
// started before the view loads its sound lists.
class HarbourSoundTest : public HarbourTrafficTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(audio.Start());
        HarbourTrafficTest::SetUp();
    }
    // The ship's sounds of the generated town settings: leaving, then
    // slowing as it comes in.
    static constexpr int kLeaves = 6960, kSlows = 6961;
    // The voices that play the sound now.
    int Playing(int sound) const {
        int n = 0;
        for (int i = 0; i < CSoundManager::kVoices; ++i)
            n += audio.sound.GetVoiceKey(i) == sound && AIL_sample_status(audio.sound.GetVoice(i)) == SMP_PLAYING;
        return n;
    }
    test::SoundOnFakeAudio audio;
};

// The player's sail order in the shown town: his ship leaves its berth to
// the sound of a ship leaving; a ship sailing in takes in sail to the other.
TEST_F(HarbourSoundTest, ASailOrderSoundsTheShipOutAndAnArrivalSlowsToTheOther) {
    CGameState& state = State();
    const uint16_t ship = test::AddFleetShip(state, me, 0, "Santa Ana", kShipIdle, 0);
    // Manned and victualled, so that it may sail.
    CShip& s = *state.ships.GetShip(ship);
    s.crew = static_cast<uint16_t>(std::max<int>(s.crew, ShipClass(s.shipClass).minCrew));
    s.supplies = std::max<int16_t>(s.supplies, 2 << 8); // two days aboard
    ASSERT_TRUE(s.GetSailStatus(state.world, state.ships));
    Show(0);
    // The view on the berth: a ship far off the view is not heard.
    const auto* figure = dynamic_cast<const CCreature*>(CHarbourShipFigure::FindShip(ship));
    ASSERT_NE(figure, nullptr);
    IsoTile berth{};
    ASSERT_TRUE(view->PixelToTile(figure->WholeX(), figure->WholeY(), &berth));
    view->CenterOnTile(berth.col, berth.row);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_EQ(Playing(kLeaves), 0);
    ASSERT_TRUE(test::RunCommandFrom(state, ToCommand(cmd::SailShip{ship, 1, 0, 0}), TheSession().ownSlot));
    int leaving = 0;
    for (int tick = 0; tick < 40 && SlotOf(ship) != CHarbourTraffic::kNoSlot; ++tick) {
        TickWithFrames();
        leaving = std::max(leaving, Playing(kLeaves));
        if (SlotOf(ship) != CHarbourTraffic::kNoSlot) {
            EXPECT_EQ(HarbourTraffic().StateOf(SlotOf(ship)), CHarbourTraffic::kSailingOut) << tick;
        }
    }
    EXPECT_EQ(leaving, 1) << "one ship, one sound";
    EXPECT_EQ(Playing(kSlows), 0);

    // Another comes in from the sea: full sail, then less near the quay.
    const uint16_t in = test::AddFleetShip(state, me, 0, "Adler", kShipEntering, 1);
    state.ships.GetShip(in)->timer = 0;
    int slowing = 0;
    for (int tick = 0; tick < 60 && slowing == 0; ++tick) {
        TickWithFrames();
        slowing = Playing(kSlows);
    }
    EXPECT_EQ(slowing, 1) << "the ship sailing in took in sail to its sound";
}

TEST_F(HarbourTrafficTest, APatrolStopsHalfWayAndSeveralPlayersSeeShipsMoveOnlyAtTicks) {
    CGameState& state = State();
    const uint16_t ship = test::AddFleetShip(state, me, 0, "Santa Ana", kShipHoldingOff, 0);
    state.ships.GetShip(ship)->timer = 60;
    Show(0);
    CHarbourTraffic& traffic = HarbourTraffic();
    const uint16_t slot = SlotOf(ship);
    ASSERT_NE(slot, CHarbourTraffic::kNoSlot);
    EXPECT_EQ(traffic.StateOf(slot), CHarbourTraffic::kOnDuty);
    traffic.MoveActor(slot);
    const CShipActor& a = *traffic.Actor(slot);
    std::vector<std::array<int32_t, 2>> points;
    for (const TownPoint& p : Lane(slot)) points.push_back({p.col, p.row});
    const CHarbourTraffic::Pose half =
        CHarbourTraffic::WalkLane(CHarbourTraffic::CopyLane(points), CHarbourTraffic::LaneLength(points), 1024, false);
    EXPECT_EQ(std::make_pair(a.motion.WorldX(), a.motion.WorldY()), std::make_pair(half.x, half.y));

    // Several players at one machine: frames between ticks leave it be.
    state.ships.GetShip(ship)->state = kShipLeaving;
    state.ships.GetShip(ship)->timer = 10;
    state.seat.severalPlayers = 1;
    TickWithFrames(1);
    const int32_t x = a.motion.x, y = a.motion.y;
    for (int f = 0; f < 3; ++f) ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_EQ(std::make_pair(a.motion.x, a.motion.y), std::make_pair(x, y));
    state.seat.severalPlayers = 0;
}

// With "ORLOGONLY" a convoy of its owner's ships shows its lead alone.
TEST_F(HarbourTrafficTest, TheConvoyOptionShowsOnlyTheLeadOfAnOwnersConvoy) {
    CGameState& state = State();
    const uint16_t lead = test::AddFleetShip(state, me, 0, "Santa Ana", kShipIdle, 2);
    const uint16_t members[] = {test::AddFleetShip(state, me, 0, "Adler", kShipIdle, 0),
                                test::AddFleetShip(state, me, 0, "Falke", kShipIdle, 1)};
    for (uint16_t s : {lead, members[0], members[1]}) state.ships.UnlinkFromChain(state.ships.portList, s);
    CConvoy& convoy = *state.ships.GetConvoy(test::ConvoyOfShips(state.ships, {lead, members[0], members[1]}, kShipIdle));
    convoy.town = 0;
    convoy.flags |= kConvoyOwnersOnly;
    const int kept = g_GameOptions.convoyDisplay;
    for (int option : {1, 0}) {
        g_GameOptions.convoyDisplay = option;
        Show(1);
        Show(0);
        EXPECT_NE(SlotOf(lead), CHarbourTraffic::kNoSlot) << option;
        for (uint16_t m : members) EXPECT_EQ(SlotOf(m) != CHarbourTraffic::kNoSlot, option == 0) << option;
    }
    g_GameOptions.convoyDisplay = kept;
}

// The harbour's wind blows at strength 4 to 7 and turns by at most 8 in
// four ticks.
TEST_F(HarbourTrafficTest, TheHarbourWindTurnsSlowly) {
    Show(0);
    CHarbourTraffic& traffic = HarbourTraffic();
    uint8_t direction = 0, strength = 0;
    traffic.GetWind(&direction, &strength);
    for (int step = 0; step < 200; ++step) {
        State().world.tick += 4;
        const uint8_t before = direction;
        traffic.GetWind(&direction, &strength);
        EXPECT_LE(std::abs(int(int8_t(uint8_t(direction - before)))), 8) << step;
        EXPECT_GE(strength, 4);
        EXPECT_LE(strength, 7);
    }
}

// What the ship manager tells the game screen about the harbour, and
// nothing else of the screen's.
class HarbourCalls : public IGameView {
public:
    void ShipDeparts(uint16_t ship) override { HarbourTraffic().ShipDeparts(ship, true); }
    void ShipArrives(uint16_t ship) override { HarbourTraffic().ShipArrives(ship); }
    void RemoveHarbourShip(uint16_t ship) override { HarbourTraffic().RemoveShip(ship); }
    void PlaceAtBerth(uint16_t ship) override { HarbourTraffic().PlaceAtBerth(ship); }
    void HarbourTrafficTick() override { HarbourTraffic().Tick(); }
};

// Two copies of one game run as many ticks, one of them shown in the town
// view with its harbour's frame steps between the ticks: they save the
// same bytes.
TEST_F(HarbourTrafficTest, TheShownHarbourNeverChangesTheGame) {
    CGameState& state = State();
    for (uint16_t s : {test::AddFleetShip(state, me, 0, "Santa Ana", kShipIdle, 0),
                       test::AddFleetShip(state, rival, 0, "Falke", kShipEntering, 1)})
        state.ships.GetShip(s)->timer = 0;
    test::AddFleetShip(state, me, 0, "Adler", kShipLeaving, 2);
    std::unique_ptr<CGameState> shown = test::ReloadedGame(state), bare = test::ReloadedGame(state);
    ASSERT_TRUE(shown && bare);
    view->SetGameState(shown.get());
    Show(0);
    ASSERT_EQ(HarbourTraffic().actorCount, 3);
    HarbourCalls harbour;
    IGameView none;
    IGameView* screenView = SetGameView(&harbour);
    bool moved = false;
    for (int tick = 0; tick < 80; ++tick) {
        SetGameView(&harbour);
        AdvanceTick(*shown);
        for (int f = 0; f < 3; ++f) {
            g_FrameClock.gameClock += 40;
            HarbourTraffic().UpdateFrame();
        }
        moved = moved || HarbourTraffic().StateOf(0) != CHarbourTraffic::kAtBerth;
        SetGameView(&none);
        AdvanceTick(*bare);
    }
    SetGameView(screenView);
    view->SetGameState(&state);
    Show(0);
    EXPECT_TRUE(moved) << "the traffic had ships to move";
    EXPECT_TRUE(test::SavedGameImage(*shown) == test::SavedGameImage(*bare));
}

} // namespace
} // namespace velmora

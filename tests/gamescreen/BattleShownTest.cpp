// A battle of the player's in the running game on the generated data set:
// the chart's information parchment about it offers him the command, its
// button brings the battle's sea into the town view with the waves and
// the ships drawn where the battle has them, and a town shown in the view
// hands the battle back to the computer.
#include "gamescreen/DataSetGame.h"

#include "2DLib/RDXWnd.h"
#include "battles/BattleList.h"
#include "battles/HarbourAttack.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "creatures/HarbourShip.h"
#include "creatures/Shots.h"
#include "gamescreen/GameWindows.h"
#include "kit/ConvoyKit.h"
#include "kit/DrawnTexts.h"
#include "kit/GoldenGrab.h"
#include "kit/SmallGame.h"
#include "kit/TownRaid.h"
#include "parchments/DialogParchment.h"
#include "rules/BattleCommands.h"
#include "rules/Encounters.h"
#include "rules/HarbourAttackRules.h"
#include "rules/SeaBattleRules.h"
#include "rules/Tick.h"
#include "session/GameSession.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "townview/BattleControl.h"
#include "townview/HarbourShipFigure.h"
#include "world/TileGeometry.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <span>
#include <vector>

namespace velmora {
namespace {

class BattleShownTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        DataSetGameFixture::SetUp();
        g_ScreenList.SetGameScreen(&screen);
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CLightningView>(), nullptr);
        ASSERT_NE(FindWindow<CDialogParchment>(), nullptr);
    }
    void TearDown() override {
        DataSetGameFixture::TearDown();
        g_ScreenList.SetGameScreen(nullptr);
    }
    CGameState& State() { return TheSession().MutableState(); }
    uint16_t ShipOf(uint8_t owner, int x) {
        const uint16_t i = test::ShipAtSea(State(), owner, x, 1000);
        CShip& s = *State().ships.GetShip(i);
        s.strength = 100;
        s.captain = 0xFFFF;
        test::ConvoyOfShips(State().ships, {i}, kShipAtSea);
        return i;
    }
    // A fight of the local person's against a computer trader, which he
    // takes in hand from the chart's information parchment ("Dirigir
    // manualmente"); his ship comes back in `mine`.
    CSeaBattle& TakenFight(uint16_t* mine) {
        CGameState& state = State();
        const uint8_t me = static_cast<uint8_t>(state.seat.localMerchant);
        uint8_t computer = 0;
        while (computer < state.world.GetMerchantCount() && !state.world.GetMerchant(computer)->IsComputer()) ++computer;
        EXPECT_LT(computer, state.world.GetMerchantCount());
        *mine = ShipOf(me, 1000);
        EXPECT_TRUE(StartSeaBattle(state, *mine, ShipOf(computer, 990)));
        CSeaBattle& battle = *state.battles.Battle(0);
        OnBattleDecision(state, battle, me, true);
        if (FindWindow<CDialogParchment>()->IsShown()) FindWindow<CDialogParchment>()->Close();
        state.battles.parchmentBusy = 0;
        state.battles.ShowBattleInfo(state.ships, me, false, 0);
        FindWindow<CDialogParchment>()->CloseWithResult(CDialogParchment::kFirstAnswer);
        EXPECT_TRUE(FramesUntil([&] { return battle.automatic[0] == 0; })) << "the command reached the battle";
        return battle;
    }
    // Frames until the test holds, at most `frames`.
    template <class Test> bool FramesUntil(Test&& test, int frames = 20) {
        for (int f = 0; f < frames && !test(); ++f) EXPECT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        return test();
    }
};

TEST_F(BattleShownTest, TheInformationButtonBringsTheBattleIntoTheTownView) {
    CGameState& state = State();
    const uint8_t me = static_cast<uint8_t>(state.seat.localMerchant);
    uint8_t computer = 0;
    while (computer < state.world.GetMerchantCount() && !state.world.GetMerchant(computer)->IsComputer()) ++computer;
    ASSERT_LT(computer, state.world.GetMerchantCount());
    const uint16_t mine = ShipOf(me, 1000), theirs = ShipOf(computer, 990);
    ASSERT_TRUE(StartSeaBattle(state, mine, theirs));
    CSeaBattle& battle = *state.battles.Battle(0);
    // He let the computer fight for him; the question is gone.
    OnBattleDecision(state, battle, me, true);
    if (FindWindow<CDialogParchment>()->IsShown()) FindWindow<CDialogParchment>()->Close();
    state.battles.parchmentBusy = 0;
    ASSERT_EQ(state.battles.shownBattle, CSeaBattleList::kNoBattle);

    state.battles.ShowBattleInfo(state.ships, me, false, 0);
    ASSERT_TRUE(FindWindow<CDialogParchment>()->IsShown());
    ASSERT_EQ(FindWindow<CDialogParchment>()->GetButtonCount(), 1);
    FindWindow<CDialogParchment>()->CloseWithResult(CDialogParchment::kFirstAnswer);
    ASSERT_TRUE(FramesUntil([&] { return battle.automatic[0] == 0; })) << "the command reached the battle";
    EXPECT_EQ(state.battles.shownBattle, 0);
    EXPECT_TRUE(FindWindow<CLightningView>()->IsVisible());
    EXPECT_EQ(FindWindow<CLightningView>()->GetTown(), kOpenSeaPlace);

    // The waves and one ship figure per actor, where the battle has it.
    EXPECT_TRUE(FramesUntil([&] { return battle.Actor(0) && battle.Actor(0)->sprite != 0; }));
    const CBattleSpriteSet& sprites = FindWindow<CLightningView>()->BattleSprites();
    EXPECT_GE(sprites.LiveCount(), size_t{CBattleControl::kSeaEffects} + battle.actorCount);
    for (uint16_t slot = 0; slot < battle.actors.size(); ++slot) {
        const CShipActor* a = battle.Actor(slot);
        ASSERT_NE(a, nullptr);
        const CBattleSpriteSet::Sprite* figure = sprites.Get(a->sprite);
        ASSERT_NE(figure, nullptr) << slot;
        EXPECT_EQ(figure->kind, CBattleSpriteSet::Kind::Ship);
        EXPECT_EQ(figure->ship, a->motion.ship);
        EXPECT_EQ(figure->x, a->motion.WorldX());
    }

    // The ship menu lists his ships of the battle; a sail order of the keys
    // shows in its speed strip at once.
    ASSERT_NE(FindWindow<CSideMenu_Ship>(), nullptr);
    const std::span<const uint16_t> listed = FindWindow<CSideMenu_Ship>()->GetSelectedShips(nullptr, true);
    ASSERT_EQ(std::vector<uint16_t>(listed.begin(), listed.end()), std::vector<uint16_t>{mine});
    CBattleControl& control = FindWindow<CLightningView>()->BattleControl();
    ASSERT_TRUE(FramesUntil([&] { return !control.Selection(battle).empty(); }));
    BattleOrders sails = CBattleControl::NewOrders();
    const uint8_t level = battle.FindActorByShip(mine)->motion.sails > 2 ? 1 : 3;
    control.OrderSails(battle, level, sails);
    EXPECT_EQ(sails.commands.size(), 1u);
    EXPECT_EQ(FindWindow<CSideMenu_Ship>()->GetOrderedCell(), level);

    // Drawn: the hull's wood shows at the ship's place on the screen.
    const CShipActor& lead = *battle.Actor(0);
    const int32_t x = lead.motion.WorldX(), y = static_cast<int32_t>(lead.motion.WorldY() * 22 / 34);
    CLightningView& view = *FindWindow<CLightningView>();
    IsoTile tile{};
    view.PixelToTile(x, y, &tile);
    view.CenterOnTile(tile.col, tile.row);
    view.RedrawAll(true);
    std::vector<uint32_t> pixels = Frame(view);
    const CBattleSpriteSet::Sprite& figure = *sprites.Get(lead.sprite);
    const int sx = figure.x - view.GetScrollX(), sy = figure.y - view.GetScrollY();
    ASSERT_TRUE(sx > 12 && sx < view.GetWidth() - 12 && sy > 12 && sy < view.GetHeight() - 12) << sx << "," << sy;
    int wood = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -12; dx <= 12; ++dx) {
            const uint32_t p = pixels[static_cast<size_t>((sy + dy) * view.GetWidth() + sx + dx)];
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            wood += r > g && g > b && r - b > 40;
        }
    EXPECT_GT(wood, 20);

    // A town shown in the view hands the battle back; its figures go.
    const uint8_t home = state.world.GetMerchant(me)->homeTown;
    view.ShowTown(home, false, false, true, true);
    EXPECT_EQ(state.battles.shownBattle, CSeaBattleList::kNoBattle);
    EXPECT_EQ(sprites.LiveCount(), 0u);
    // The battle may end in these frames once the computer fights it fast.
    EXPECT_TRUE(FramesUntil([&] {
        const CSeaBattle* b = state.battles.Battle(0);
        return !b || b->automatic[0] == 1;
    })) << "the computer steers again";
}

// The battle's ships are drawn by their own figures: each follows its
// sprite, flies its flag, and shows the box of its crew and condition; his
// own ship carries its name, faded while it fights. An order's course arrow
// shows on his ship, and the figures leave with the battle.
// The person who steers an attack on a town fights it in the town's
// harbour: the town view shows that harbour.
TEST_F(BattleShownTest, AnAttackOnATownIsFoughtInItsHarbourInTheTownView) {
    const uint8_t town = 1;
    ASSERT_NE(FindWindow<CLightningView>()->GetTown(), int32_t{town} | kBattleHarbourFlag);
    GameView().ShowBattleHarbour(town);
    EXPECT_TRUE(FindWindow<CLightningView>()->IsVisible());
    EXPECT_EQ(FindWindow<CLightningView>()->GetTown(), int32_t{town} | kBattleHarbourFlag);
}

// The player's raid on the standard map's nearest town, through the real
// game screen: the attack's question stands on the screen's parchment and
// "Dirigir manualmente" opens the town's harbour on his ships, the view's
// middle on the water, not on the town's land far from the fight. Sent at
// a gun, his ships lie off it at the reach of their broadsides.
class HarbourAttackShownTest : public BattleShownTest {
protected:
    HarbourAttackShownTest() { standardGame = true; }
};

TEST_F(HarbourAttackShownTest, SteeringTheAttackOpensTheHarbourOnHisShips) {
    CGameState& state = State();
    const uint16_t me = static_cast<uint16_t>(state.seat.localMerchant);
    int target = -1;
    size_t ships = 0;
    ASSERT_NO_FATAL_FAILURE(test::ConvoyOffATown(state, me, target, ships));
    uint8_t index = CSeaBattleList::kNoBattle;
    for (int step = 0; step < 64 && index == CSeaBattleList::kNoBattle; ++step) {
        AdvanceTime(state, state.world.tick + 1);
        index = FindAnyHarbourAttack(state.battles, static_cast<uint8_t>(target));
    }
    ASSERT_NE(index, CSeaBattleList::kNoBattle) << "no attack on town " << target;
    const auto& attack = static_cast<const CHarbourAttack&>(*state.battles.Battle(index));
    CDialogParchment& question = *FindWindow<CDialogParchment>();
    ASSERT_TRUE(question.IsShown()) << "he is asked whether he steers";
    question.CloseWithResult(CDialogParchment::kFirstAnswer);
    CLightningView& view = *FindWindow<CLightningView>();
    ASSERT_TRUE(FramesUntil([&] { return attack.questionCountdown[0] == 0; }, 40)) << "the answer reached the attack";
    EXPECT_EQ(attack.automatic[0], 0);
    EXPECT_EQ(state.battles.shownBattle, index);
    ASSERT_TRUE(view.IsVisible());
    ASSERT_EQ(view.GetTown(), target | kBattleHarbourFlag);
    IsoTile middle{};
    ASSERT_TRUE(view.PixelToTile(view.GetScrollX() + view.GetWidth() / 2, view.GetScrollY() + view.GetHeight() / 2, &middle));
    EXPECT_TRUE(IsHarbourWaterTile(state, attack, middle.col, middle.row))
        << "the view opens on land at tile " << middle.col << ", " << middle.row;
    size_t seen = 0;
    for (uint16_t slot = 0; slot < attack.actors.size(); ++slot) {
        const CShipActor* a = attack.Actor(slot);
        if (!a || attack.SideOf(a->participant) != 0) continue;
        const int32_t x = a->motion.WorldX() - view.GetScrollX();
        const int32_t y = a->motion.WorldY() * kBattleViewYNum / kBattleViewYDen - view.GetScrollY();
        seen += x >= 0 && y >= 0 && x < view.GetWidth() && y < view.GetHeight();
    }
    EXPECT_EQ(seen, ships) << "of his " << ships << " ships, " << seen << " in the view";

    // A band dragged over the whole view selects each of his ships once,
    // however many pictures of it the battle draws.
    std::vector<uint16_t> his;
    for (uint16_t slot = 0; slot < attack.actors.size(); ++slot)
        if (const CShipActor* a = attack.Actor(slot); a && attack.SideOf(a->participant) == 0)
            his.push_back(static_cast<uint16_t>(a->motion.ship));
    ASSERT_TRUE(FramesUntil([&] {
        return std::all_of(his.begin(), his.end(), [](uint16_t i) { return CHarbourShipFigure::FindShip(i) != nullptr; });
    })) << "his ships' figures";
    view.OnMouse(Point3{2, 2, 0}, kMouseLeftDown);
    view.OnMouse(Point3{view.GetWidth() - 2, view.GetHeight() - 2, 0}, kMouseLeftDown);
    view.OnMouse(Point3{view.GetWidth() - 2, view.GetHeight() - 2, 0}, kMouseLeftUp);
    const std::span<const uint16_t> listed = FindWindow<CSideMenu_Ship>()->GetSelectedShips(nullptr, true);
    std::vector<uint16_t> picked(listed.begin(), listed.end());
    std::sort(picked.begin(), picked.end());
    std::sort(his.begin(), his.end());
    EXPECT_EQ(picked, his);

    // A right click on a gun's building in the view sends them at the gun.
    const HarbourGun& gun = attack.guns[0];
    ASSERT_GT(gun.value, 0);
    const int32_t col = gun.column + attack.mapOffsetX, row = gun.row + attack.mapOffsetY;
    view.CenterOnTile(col, row);
    Frame(view);
    const TilePixel at = TileAnchor(kStandardTileShape, col, row);
    const Point3 click{at.x - view.GetScrollX(), at.y - view.GetScrollY(), 0};
    view.OnMouse(click, kMouseRightDown);
    view.OnMouse(click, kMouseRightUp);
    EXPECT_TRUE(FramesUntil([&] {
        for (uint16_t slot = 0; slot < attack.actors.size(); ++slot)
            if (const CShipActor* a = attack.Actor(slot);
                a && attack.SideOf(a->participant) == 0 && a->target != CHarbourAttack::TargetOfGun(0))
                return false;
        return true;
    })) << "his ships were not sent at the gun on tile " << col << ", " << row;
    // They lie off it at the reach of their broadsides and fire, under the
    // guns' fire: none sails up to the towers. Each turns across the line
    // to the gun once in reach, and a wide turn carries it in a little.
    int64_t nearest2 = INT64_MAX;
    int firstInReach = -1;
    bool gunsFired = false;
    int32_t gunValue = gun.value;
    for (int f = 0; f < 6000 && state.battles.Battle(index) == &attack; ++f) {
        if (firstInReach >= 0 && f > firstInReach + 800 && gunValue < CHarbourAttack::kBombardValue) break;
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        if (state.battles.Battle(index) != &attack) break;
        for (uint16_t slot = 0; slot < attack.actors.size(); ++slot) {
            const CShipActor* a = attack.Actor(slot);
            if (!a || attack.SideOf(a->participant) != 0 || (a->flags & kActorOutOfFight)) continue;
            const int64_t dx = a->motion.WorldX() - gun.x, dy = a->motion.WorldY() - gun.y;
            nearest2 = std::min(nearest2, dx * dx + dy * dy);
            if (firstInReach < 0 && (a->flags & kActorInRange)) firstInReach = f;
        }
        for (const HarbourGun& g : attack.guns) gunsFired |= g.reload > 0;
        gunValue = gun.value;
    }
    ASSERT_GE(firstInReach, 0) << "his ships never came within reach of the gun";
    EXPECT_TRUE(gunsFired);
    EXPECT_LT(gunValue, CHarbourAttack::kBombardValue) << "his broadsides never hit the gun";
    // Half the reach at which a ship opens fire on a gun (451).
    EXPECT_GT(nearest2, 225 * 225) << "a ship came within " << std::sqrt(double(nearest2)) << " of the gun";
}

TEST_F(BattleShownTest, TheBattlesShipsAreDrawnByTheirFiguresWithTheirBoxes) {
    uint16_t mine = 0;
    const CSeaBattle& battle = TakenFight(&mine);
    CLightningView& view = *FindWindow<CLightningView>();
    const CBattleSpriteSet& sprites = view.BattleSprites();
    ASSERT_TRUE(FramesUntil([&] { return battle.Actor(0) && battle.Actor(0)->sprite && battle.Actor(1) && battle.Actor(1)->sprite; }));
    CIsoShip* own = nullptr;
    for (uint16_t slot = 0; slot < battle.actors.size(); ++slot) {
        const CShipActor& a = *battle.Actor(slot);
        SCOPED_TRACE(a.motion.ship);
        auto* figure = dynamic_cast<CIsoShip*>(CHarbourShipFigure::FindShip(uint16_t(a.motion.ship)));
        ASSERT_NE(figure, nullptr);
        const CBattleSpriteSet::Sprite& sprite = *sprites.Get(a.sprite);
        EXPECT_EQ(sprite.byFigure, 1) << "the plain hull is not drawn as well";
        EXPECT_EQ(figure->WholeX(), sprite.x);
        EXPECT_EQ(figure->WholeY(), sprite.y);
        EXPECT_EQ(figure->GetSpriteIndex() % CIsoShip::kPoses, std::min<uint32_t>(sprite.sails, 4));
        EXPECT_NE(figure->GetFlag(), nullptr);
        EXPECT_EQ(figure->BattleActor(), &a);
        EXPECT_FALSE(figure->InfoBoxRect().IsEmpty());
        EXPECT_EQ(figure->LabelRect().IsEmpty(), a.motion.ship != mine);
        if (a.motion.ship == mine) own = figure;
    }
    ASSERT_NE(own, nullptr);

    // Drawn: his ship's name, and its crew and condition in its box.
    CShip& ship = *State().ships.GetShip(mine);
    std::strncpy(ship.name, "Veloz", sizeof ship.name);
    IsoTile tile{};
    view.PixelToTile(own->WholeX(), own->WholeY(), &tile);
    view.CenterOnTile(tile.col, tile.row);
    view.RedrawAll(true);
    test::DrawnTextRecorder drawn;
    Frame(view);
    const Rect box = own->InfoBoxRect();
    auto drawnIn = [&](const std::string& text, const Rect& area) {
        return std::any_of(drawn.texts.begin(), drawn.texts.end(), [&](const DrawnText& t) {
            return t.text == text && t.box.left >= area.left && t.box.right <= area.right && t.box.top >= area.top;
        });
    };
    EXPECT_TRUE(drawnIn(ship.name, own->LabelRect()));
    const uint32_t me = State().seat.localMerchant;
    EXPECT_TRUE(drawnIn(std::to_string(ShipShownCrew(ship, mine, me)), box));
    EXPECT_TRUE(drawnIn(std::to_string(ShipShownCondition(ship, mine, me)), box));

    // A sent order's arrow fades from 60; the ship's sprite draws none.
    GameView().ShowCourseArrow(battle.FindActorByShip(mine)->sprite, 0, 0, own->WholeX() + 80, own->WholeY(), true);
    EXPECT_EQ(own->GetArrowAlpha(), 60);

    view.ShowTown(State().world.GetMerchant(static_cast<uint16_t>(State().seat.localMerchant))->homeTown, false, false,
                  true, true);
    EXPECT_EQ(CHarbourShipFigure::FindShip(mine), nullptr);
}

// Ships of every class and look on the battle's sea, as the player sees
// them: his selected ship of the battle with its marker, name and box, a
// rival's ship in white, a burnt hull without a flag, and a ship under
// repair with its state picture.
TEST_F(BattleShownTest, ShipsOfEveryClassAndLookAsThePlayerSeesThem) {
    // The sway and the waves draw from the screens' generator: the same
    // picture whatever ran before.
    InterfaceRand().Seed(1);
    uint16_t mine = 0;
    const CSeaBattle& battle = TakenFight(&mine);
    CLightningView& view = *FindWindow<CLightningView>();
    ASSERT_TRUE(FramesUntil([&] { return CHarbourShipFigure::FindShip(mine) != nullptr; }));
    const auto* own = dynamic_cast<const CIsoShip*>(CHarbourShipFigure::FindShip(mine));
    ASSERT_NE(own, nullptr);
    CGameState& state = State();
    std::strncpy(state.ships.GetShip(mine)->name, "Veloz", sizeof state.ships.GetShip(mine)->name);
    const uint8_t me = static_cast<uint8_t>(state.seat.localMerchant);
    struct Extra {
        uint8_t owner;
        uint8_t shipClass;
        uint16_t shipState;
        int32_t hullPercent, dx, dy;
        uint8_t direction;
    };
    const uint8_t other = state.ships.GetShip(battle.Actor(0)->motion.ship)->owner == me
                              ? state.ships.GetShip(battle.Actor(1)->motion.ship)->owner
                              : state.ships.GetShip(battle.Actor(0)->motion.ship)->owner;
    const Extra extras[] = {
        {other, 1, 0, 100, -150, -60, 64},
        {me, 2, 0, 20, 150, -60, 160},
        {me, 3, 6, 100, 0, 110, 224},
    };
    for (const Extra& e : extras) {
        const uint16_t id = test::AddFleetShip(state, e.owner, 0, "Grabada", e.shipState, e.shipClass);
        CShip& ship = *state.ships.GetShip(id);
        ship.maxHull = 1000;
        ship.hull = 10 * e.hullPercent;
        ASSERT_NE(view.AddCreature((own->WholeX() + e.dx) << 16, (own->WholeY() + e.dy) << 16, CIsoShip::kTypeCode,
                                   CIsoShip::SpawnParam(id, e.shipClass, 4), e.direction, 0, nullptr),
                  nullptr);
    }
    IsoTile tile{};
    view.PixelToTile(own->WholeX(), own->WholeY(), &tile);
    view.CenterOnTile(tile.col, tile.row);
    view.RedrawAll(true);
    Frame(view);
    view.RedrawAll(true);
    test::ExpectLikeGoldenIn("gamescreen", test::PictureOf(Frame(view), view.GetWidth()), "battle_ships.png");
}

// Taken in hand, his ship selected: a right click on the sea sends it there,
// and Space fires its broadsides, each as the one command the battle reads.
TEST_F(BattleShownTest, AClickSailsTheSelectedShipAndSpaceFiresItsBroadsides) {
    uint16_t mine = 0;
    const CSeaBattle& battle = TakenFight(&mine);
    CLightningView& view = *FindWindow<CLightningView>();
    const CBattleControl& control = view.BattleControl();
    ASSERT_TRUE(FramesUntil([&] { return !control.Selection(battle).empty(); })) << "the ship menu selects his ship";
    const uint16_t slot = battle.FindActorByShip(mine)->slot;
    ASSERT_LT(slot, 32);
    CGameSession& session = TheSession();
    auto sent = [&](const CGameCommand& expected) {
        for (uint16_t i = 0; i < session.OutgoingCount(); ++i) {
            CGameCommand c = expected;
            c.sender = session.outgoing[i].sender;
            if (session.outgoing[i] == c) return true;
        }
        return false;
    };

    // The view's point in the battle's square coordinates.
    const Point3 at{view.GetX() + 100, view.GetY() + 80, 0};
    const TileShape& shape = view.GetTileShape();
    const int32_t x = view.GetScrollX() + std::min(at.x, view.GetWidth() - 1);
    const auto y = int32_t(uint32_t(view.GetScrollY() - view.GetY() + std::max(at.y, view.GetY())) *
                           uint32_t(shape.tileW) / uint32_t(shape.tileH + 1));
    session.outgoing.Reset();
    view.HandleMouseEvent(at, kMouseRightDown);
    view.HandleMouseEvent(at, kMouseRightUp);
    ASSERT_EQ(session.OutgoingCount(), 1) << "the release only shows the arrows";
    EXPECT_TRUE(sent(ToCommand(cmd::OrderMove{.battle = 0,
                                              .x = static_cast<int16_t>(x),
                                              .y = static_cast<int16_t>(y),
                                              .high = 0,
                                              .low = 1u << slot})));

    session.outgoing.Reset();
    std::memset(g_KeyState, 0, sizeof g_KeyState);
    g_KeyState[kVkSpace] = kKeyPressed;
    ASSERT_TRUE(FramesUntil([&] { return session.OutgoingCount() > 0 || g_KeyState[kVkSpace] == 0; }, 1));
    EXPECT_TRUE(sent(ToCommand(cmd::FireBroadsides{.battle = 0, .force = 1, .group = 0, .high = 0, .low = 1u << slot})));
    std::memset(g_KeyState, 0, sizeof g_KeyState);

    // The computer steers again once his town is shown, and the game its
    // own speed.
    view.ShowTown(State().world.GetMerchant(static_cast<uint16_t>(State().seat.localMerchant))->homeTown, false, false,
                  true, true);
    EXPECT_TRUE(FramesUntil([&] {
        const CSeaBattle* b = State().battles.Battle(0);
        return !b || b->automatic[0] == 1;
    }));
}

// A ball of the shown battle flies as a ball figure that follows its
// sprite, raised over the water as the sprite is, while the sprite's plain
// ball is left undrawn; the battle keeps the sprite's id as before, and the
// figure goes when the ball lands.
TEST_F(BattleShownTest, TheShownBattlesBallsFlyAsBallFigures) {
    uint16_t mine = 0;
    CSeaBattle& battle = TakenFight(&mine);
    ASSERT_TRUE(FramesUntil([&] { return battle.Actor(0) && battle.Actor(0)->sprite != 0; }));
    ASSERT_GT(CCannonBall::ClassData().FrameCount(0), 0u) << "the data set has the ball's picture";
    const CShipActor& a = *battle.Actor(0);
    const uint16_t slot = battle.AllocShotSlot();
    ASSERT_NE(slot, CSeaBattle::kNoShot);
    CBattleShot& shot = battle.shots[slot];
    const int32_t sx = a.motion.WorldX(), sy = a.motion.WorldY();
    ASSERT_TRUE(shot.Launch(battle, slot, int16_t(sx + 400), int16_t(sy + 100), sx, sy, 0, 1, false,
                            CBattleShot::kNoShooter, CBattleShot::kShipLaunchHeight));
    CLightningView& view = *FindWindow<CLightningView>();
    const auto ballFigure = [&]() -> CCannonBall* {
        for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i)
            if (auto* b = dynamic_cast<CCannonBall*>(view.GetCreatures().GetAt(uint16_t(i)))) return b;
        return nullptr;
    };
    ASSERT_TRUE(FramesUntil([&] { return ballFigure() != nullptr; }, 200));
    const CBattleSpriteSet::Sprite* sprite = view.BattleSprites().Get(shot.sprite);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->kind, CBattleSpriteSet::Kind::Ball);
    EXPECT_TRUE(sprite->byFigure);
    std::vector<std::pair<int32_t, int32_t>> path;
    while (shot.InFlight() && path.size() < 400) {
        const CCannonBall* b = ballFigure();
        ASSERT_NE(b, nullptr);
        sprite = view.BattleSprites().Get(shot.sprite);
        if (sprite) {
            EXPECT_EQ(b->WholeX(), sprite->x);
            EXPECT_EQ(b->WholeY(), sprite->y);
            EXPECT_EQ(b->GetBallHeight(), uint16_t(std::max(0, sprite->height) * 22 / 34));
        }
        path.emplace_back(b->WholeX(), b->WholeY());
        EXPECT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    }
    EXPECT_FALSE(shot.InFlight()) << "the ball landed";
    const std::set<std::pair<int32_t, int32_t>> places(path.begin(), path.end());
    EXPECT_GT(places.size(), 2u) << "the figure flew";
    EXPECT_EQ(ballFigure(), nullptr) << "the landed ball's figure went with its sprite";
}

} // namespace
} // namespace velmora

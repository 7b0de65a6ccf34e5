// Figures in the town view: a placed figure stands in the chain of the tile
// under its feet, a move leaves the old tile for the new one and marks one
// rectangle over its old and new picture (shadow included), and a removed
// figure leaves its tile.
#include "townview/LightningView.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "creatures/CourseArrow.h"
#include "creatures/CreatureClasses.h"
#include "creatures/HarbourShip.h"
#include "creatures/ShipFlag.h"
#include "kit/ConvoyKit.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/SmallGame.h"
#include "kit/TempDir.h"
#include "kit/TestSession.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "townview/CreatureKit.h"
#include "townview/TownMap.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace velmora {
namespace {

using test::TestWalker;

class CreatureViewTest : public test::ViewFiguresTest {
protected:
    void TearDown() override {
        view.Reset();
        CFahne::ClassData().Release();
        CIsoShip().ReleaseClassData();
        test::ViewFiguresTest::TearDown();
    }
    // The ship flag's class: eight directions of four frames at 10 frames a
    // second (100 ms a frame), made through the maker its class entered.
    CFahne* AddFlag(CFlagHolder* holder) {
        textures.available.push_back("flag.tga");
        ICreatureFileReader reader;
        if (!CFahne::ClassData().Load(datagen::WriteLcr(test::WalkerFile(8, 4, "flag.tga")), "flag.lcr", 0, reader,
                                      textures.Source()))
            return nullptr;
        RegisterCreatureClasses();
        if (!holder) return dynamic_cast<CFahne*>(view.AddCreature(100 << 16, 100 << 16, CFahne::kTypeCode, 0, 64, 0, nullptr));
        return static_cast<CFahne*>(view.AddCreature(100 << 16, 100 << 16, CFahne::kTypeCode, 0, 64, 0, new CFahne(holder)));
    }
    // The harbour ship's class: the twenty pictures of `shipClass` (top
    // offset 30), read through a prototype the view's table keeps, so that
    // clearing the table releases them; and the flag's class.
    void LoadShipClass(uint32_t shipClass) {
        textures.available.insert(textures.available.end(), {"ship.tga", "flag.tga"});
        auto* prototype = new CIsoShip;
        view.GetCreatures().AddClassData(prototype);
        for (uint32_t group = 0; group < CIsoShip::kGroups; ++group)
            for (uint32_t pose = 0; pose < CIsoShip::kPoses; ++pose)
                ASSERT_TRUE(prototype->LoadImage(datagen::WriteLcr(test::ShipFile({shipClass, pose, 30, group})),
                                                 "ship.lcr", textures.Source()));
        ICreatureFileReader reader;
        ASSERT_TRUE(CFahne::ClassData().Load(datagen::WriteLcr(test::WalkerFile(8, 4, "flag.tga")), "flag.lcr", 0,
                                             reader, textures.Source()));
        RegisterCreatureClasses();
    }
    CIsoShip* AddShip(uint16_t ship, uint8_t shipClass, uint8_t pose) {
        return dynamic_cast<CIsoShip*>(view.AddCreature(200 << 16, 150 << 16, CIsoShip::kTypeCode,
                                                        CIsoShip::SpawnParam(ship, shipClass, pose), 64, 0, nullptr));
    }
    static Rect Unite(const Rect& a, const Rect& b) {
        return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
    }
};

TEST_F(CreatureViewTest, AMoveLeavesTheOldTileForTheNewAndDirtiesOneRectangleOverBoth) {
    TestWalker* a = Place(4, 10, 128);
    TestWalker* b = Place(4, 10, 128);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(ChainAt(4, 10), (std::vector<uint16_t>{1, 2}));
    ASSERT_EQ(view.rects.size(), 2u) << "each placement marks its picture";
    const Rect before = a->PictureRectOnScreen(a->GetClassData());
    EXPECT_EQ(view.rects[0], before);
    EXPECT_GT(before.right, a->FrameRectOnScreen(a->GetClassData()).right) << "the shadow reaches further right";

    // Down the screen far enough to stand on the tile below.
    view.rects.clear();
    view.GetCreatures().RemoveAt(2);
    EXPECT_EQ(ChainAt(4, 10), (std::vector<uint16_t>{1})) << "a removed figure leaves its tile";
    view.rects.clear();
    const int32_t startY = a->WholeY();
    g_FrameClock.gameClock += 1000; // 300 pixels in 10 s: 30 pixels
    view.GetCreatures().UpdateAll();
    const Rect after = a->PictureRectOnScreen(a->GetClassData());
    ASSERT_EQ(view.rects.size(), 1u);
    EXPECT_EQ(view.rects[0], Unite(before, after));
    EXPECT_EQ(a->WholeY(), startY + 30);
    EXPECT_TRUE(ChainAt(4, 10).empty());
    IsoTile now;
    int32_t px = 0, py = 0;
    a->GetPosition(px, py);
    view.PixelToTile(px, int32_t(a->GetSortKey()), &now);
    EXPECT_EQ(ChainAt(now.col, now.row), (std::vector<uint16_t>{1}));
}

TEST_F(CreatureViewTest, MarkingAllDirtyMakesEveryShadowDueAgain) {
    for (int i = 0; i < 6; ++i) Place(2 + i, 8 + 2 * i, uint8_t(64 * (i % 4)));
    EXPECT_EQ(view.GetCreatures().GetHighestIndex(), 6u);
    for (uint16_t i = 1; i <= 6; ++i) view.GetCreatures().GetAt(i)->shadowDue = 0;
    view.GetCreatures().MarkAllDirty();
    for (uint16_t i = 1; i <= 6; ++i) EXPECT_EQ(view.GetCreatures().GetAt(i)->shadowDue, 1) << i;
}

// The view makes a figure by its type code through the maker its class
// entered; a code with no maker, or one that names no class, makes none.
TEST_F(CreatureViewTest, AFigureIsMadeByItsCodeOnceItsClassEnteredItsMaker) {
    const CreatureMaker make = []() -> CCreature* { return new TestWalker; };
    // Code 0 without a maker, whatever tests before entered.
    SetCreatureMaker(0, nullptr);
    EXPECT_EQ(view.AddCreature(100 << 16, 100 << 16, 0, 0, 128, 0, nullptr), nullptr);
    for (int type : {0, 12, 37, -1}) SetCreatureMaker(type, make);
    EXPECT_NE(dynamic_cast<TestWalker*>(view.AddCreature(100 << 16, 100 << 16, 0, 0, 128, 0, nullptr)), nullptr);
    EXPECT_EQ(view.GetCreatures().GetHighestIndex(), 1u);
    for (int type : {12, 37, -1}) EXPECT_EQ(std::unique_ptr<CCreature>(CreateCreature(type)), nullptr) << type;
    SetCreatureMaker(0, nullptr);
    EXPECT_EQ(std::unique_ptr<CCreature>(CreateCreature(0)), nullptr);
}

// A flag waves once a frame duration in calm, twice as often at strength 10
// and at every frame at 20; each new frame turns it to the wind.
TEST_F(CreatureViewTest, AShipFlagWavesFasterInStrongerWindAndTurnsWithIt) {
    struct Case {
        uint8_t strength;
        uint32_t wait;
    };
    for (const Case c : {Case{0, 100}, Case{10, 50}, Case{20, 0}}) {
        view.SetWind(32, c.strength);
        CFahne* flag = AddFlag(nullptr);
        ASSERT_NE(flag, nullptr);
        EXPECT_FALSE(flag->IsPickable());
        EXPECT_EQ(flag->direction, 32) << "a new flag blows with the wind";
        ASSERT_LT(flag->GetNextFrameTime(), g_FrameClock.gameClock + 100);
        const uint8_t first = flag->frame;
        view.SetWind(160, c.strength);
        g_FrameClock.gameClock = flag->GetNextFrameTime();
        view.rects.clear();
        EXPECT_FALSE(flag->Update()) << "a flag is never finished by itself";
        EXPECT_EQ(flag->frame, (first + 1) % 4);
        EXPECT_EQ(flag->direction, 160);
        EXPECT_EQ(flag->GetNextFrameTime(), g_FrameClock.gameClock + c.wait) << int(c.strength);
        EXPECT_EQ(view.rects.size(), 1u) << "one rectangle over the old and new picture";
        // Before its time the flag keeps its frame.
        if (c.wait) {
            const uint8_t now = flag->frame;
            g_FrameClock.gameClock += c.wait - 1;
            flag->Update();
            EXPECT_EQ(flag->frame, now);
        }
        view.GetCreatures().UpdateAll();
        ASSERT_EQ(view.GetCreatures().GetAt(flag->GetSlot()), flag) << "the table's step keeps the flag";
        flag->Reposition(120 << 16, 90 << 16, 0);
        EXPECT_EQ(flag->WholeX(), 120);
        EXPECT_EQ(flag->WholeY(), 90);
        view.GetCreatures().RemoveAt(flag->GetSlot());
        CFahne::ClassData().Release();
    }
}

// A flag blowing away from the viewer (the wind from just off 64 round to
// just off 192 by the top) lets its ship redraw the mast over it.
TEST_F(CreatureViewTest, AFlagBlowingAwayFromTheViewerHasTheMastRedrawnOverIt) {
    struct Holder : CFlagHolder {
        void RedrawOverFlag(int32_t dx, int32_t dy, int32_t w, int32_t h) override {
            strips.push_back({dx, dy, w, h});
        }
        std::vector<std::array<int32_t, 4>> strips;
    };
    struct Case {
        uint8_t wind;
        bool strip;
    };
    for (const Case c : {Case{63, true}, Case{64, false}, Case{128, false}, Case{192, false}, Case{193, true},
                         Case{0, true}}) {
        Holder holder;
        view.SetWind(c.wind, 0);
        CFahne* flag = AddFlag(&holder);
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(flag->GetHolder(), &holder);
        flag->Draw(0);
        if (c.strip)
            EXPECT_EQ(holder.strips, (std::vector<std::array<int32_t, 4>>{{-1, 0, 3, 9}})) << int(c.wind);
        else
            EXPECT_TRUE(holder.strips.empty()) << int(c.wind);
        view.GetCreatures().RemoveAt(flag->GetSlot());
        CFahne::ClassData().Release();
    }
    // Without a holder the flag draws alone.
    view.SetWind(0, 0);
    CFahne* alone = AddFlag(nullptr);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->GetHolder(), nullptr);
    alone->Draw(0);
}

// A course arrow's outline for drags each way: a shaft 20 wide up to a head
// 40 wide and 20 long whose tip is the drag's end (the head alone for a drag
// shorter than it); a drag of no length has no direction and no arrow.
TEST_F(CreatureViewTest, ACourseArrowPointsFromTheShipToTheDragsEnd) {
    using P = CCourseArrow::Point;
    struct Case {
        const char* name;
        CCourseArrow::WorldPoint to;
        std::array<P, 7> points;
    };
    const Case cases[] = {
        {"right", {100, 0}, {{{0, -10}, {80, -10}, {80, -20}, {100, 0}, {80, 20}, {80, 10}, {0, 10}}}},
        {"down", {0, 100}, {{{10, 0}, {10, 80}, {20, 80}, {0, 100}, {-20, 80}, {-10, 80}, {-10, 0}}}},
        {"left", {-100, 0}, {{{0, 10}, {-80, 10}, {-80, 20}, {-100, 0}, {-80, -20}, {-80, -10}, {0, -10}}}},
        {"down right", {30, 40}, {{{8, -6}, {26, 18}, {34, 12}, {30, 40}, {2, 36}, {10, 30}, {-8, 6}}}},
        {"down left", {-30, 40}, {{{8, 6}, {-10, 30}, {-2, 36}, {-30, 40}, {-34, 12}, {-26, 18}, {-8, -6}}}},
        {"up right", {30, -40}, {{{-8, -6}, {10, -30}, {2, -36}, {30, -40}, {34, -12}, {26, -18}, {8, 6}}}},
        {"short up", {0, -10}, {{{-10, 0}, {-10, 0}, {-20, 0}, {0, -20}, {20, 0}, {10, 0}, {10, 0}}}},
    };
    const CCourseArrow::WorldPoint from{50, 60};
    for (const Case& c : cases) {
        CCourseArrow arrow;
        arrow.Set(from, {from.x + c.to.x, from.y + c.to.y});
        ASSERT_FALSE(arrow.IsEmpty()) << c.name;
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_NEAR(arrow.Points()[i].x, from.x + c.points[i].x, 1e-3) << c.name << " point " << i;
            EXPECT_NEAR(arrow.Points()[i].y, from.y + c.points[i].y, 1e-3) << c.name << " point " << i;
        }
    }
    // Its dirty rectangle holds the whole outline, one pixel more right and down.
    CCourseArrow right;
    right.Set(from, {150, 60});
    view.rects.clear();
    right.Invalidate(view);
    const int32_t ox = view.GetX() - view.GetScrollX(), oy = view.GetY() - view.GetScrollY();
    EXPECT_EQ(view.rects, (std::vector<Rect>{{50 + ox, 40 + oy, 151 + ox, 81 + oy}}));

    CCourseArrow none;
    none.Set(from, from);
    EXPECT_TRUE(none.IsEmpty());
    for (const P& p : none.Points()) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    view.rects.clear();
    none.Invalidate(view);
    none.Draw(view);
    EXPECT_TRUE(view.rects.empty());
}

// A ship shows the picture of its class, sails and damage look: the look
// follows the hull (a quarter left is the last look, without a flag) with
// the damage pictures on, the ship only greys with them off; a hull of no
// maximum counts as wrecked rather than dividing by zero.
TEST_F(CreatureViewTest, AHarbourShipShowsItsClassSailsAndDamage) {
    LoadShipClass(2);
    CGameState& state = Game();
    const uint16_t id = test::AddFleetShip(state, uint8_t(state.seat.localMerchant), 0, "Ana", 0, 2);
    CShip& record = *state.ships.GetShip(id);
    record.maxHull = 100;
    record.hull = 100;
    CIsoShip* ship = AddShip(id, 2, 3);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->GetSpriteIndex(), 2u * 20 + 3);
    EXPECT_EQ(CHarbourShipFigure::ChainHead(), ship);
    EXPECT_EQ(ship->GetOwnerColour(), 0xFF0000FFu);
    ASSERT_NE(ship->GetFlag(), nullptr);
    // Nothing changes, nothing is drawn again.
    view.rects.clear();
    ship->SetPose(200, 150, 64, 3);
    EXPECT_TRUE(view.rects.empty());
    ship->SetPose(204, 150, 64, 4);
    EXPECT_EQ(ship->GetSpriteIndex(), 2u * 20 + 4);
    // The flag moves with the ship, to the flag point of direction 64 (the
    // third of eight): (2, 2) from the frame's corner.
    const CreatureSpriteRecord* frame = CIsoShip::Variant(ship->GetSpriteIndex())->Frame(64, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(ship->GetFlag()->WholeX(), 204 + 2 + frame->dx - frame->left);
    EXPECT_EQ(ship->GetFlag()->WholeY(), 150 + 2 + frame->dy - frame->top);
    struct Case {
        bool damageSprites;
        int32_t hull, maxHull;
        uint32_t group, brightness;
        bool flag;
    } cases[] = {
        {true, 100, 100, 0, 4, true}, {true, 25, 100, 3, 4, false}, {true, 26, 100, 2, 4, true},
        {true, 80, 0, 3, 4, false},   {false, 25, 100, 0, 2, true}, {false, 35, 100, 0, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hull " << c.hull << " of " << c.maxHull << " pictures " << c.damageSprites);
        CIsoShip::SetDamageSprites(c.damageSprites);
        record.hull = c.hull;
        record.maxHull = c.maxHull;
        ship->Update();
        EXPECT_EQ(ship->GetSpriteIndex(), CIsoShip::SpriteIndex(2, c.group, 4));
        EXPECT_EQ(ship->GetBrightness(), c.brightness);
        EXPECT_EQ(ship->GetFlag() != nullptr, c.flag);
    }
    CIsoShip::SetDamageSprites(true);
    // A removed ship leaves the chain and takes its flag along.
    const uint16_t flagSlot = ship->GetFlag()->GetSlot();
    view.GetCreatures().RemoveAt(ship->GetSlot());
    EXPECT_EQ(CHarbourShipFigure::ChainHead(), nullptr);
    EXPECT_EQ(view.GetCreatures().GetAt(flagSlot), nullptr);
}

// A click flashes a ship's marker up from 50 to 170 and down to 20 in nine
// steps of 20 ms, and leaves an unselected ship without a marker.
TEST_F(CreatureViewTest, AClickedShipsMarkerFlashesUpAndDown) {
    LoadShipClass(0);
    CGameState& state = Game();
    CIsoShip* ship = AddShip(test::AddFleetShip(state, uint8_t(state.seat.localMerchant), 0, "Ana", 0), 0, 0);
    ASSERT_NE(ship, nullptr);
    ship->FlashMarker();
    EXPECT_EQ(ship->GetMarkerAlpha(), 50);
    std::vector<int> alphas;
    for (int step = 0; step < 9; ++step) {
        g_FrameClock.gameClock += 21;
        ship->Update();
        alphas.push_back(ship->GetMarkerAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<int>{80, 110, 140, 170, 140, 110, 80, 50, 20}));
    EXPECT_EQ(ship->GetMarkerState(), 0);
}

// The ship menu's choice marks its ships: a ship chosen before it is made
// shows its marker at once; the selection's step acts only on a change.
TEST_F(CreatureViewTest, ShipsChosenInTheShipMenuCarryTheirMarkers) {
    LoadShipClass(0);
    CGameState& state = Game();
    const uint8_t own = uint8_t(state.seat.localMerchant);
    const uint16_t a = test::AddFleetShip(state, own, 0, "Ana", 0), b = test::AddFleetShip(state, own, 0, "Berta", 0);
    std::vector<uint16_t> chosen{a};
    CIsoShip::SetSelectionSource([&chosen] { return chosen; });
    CIsoShip* shipA = AddShip(a, 0, 0);
    CIsoShip* shipB = AddShip(b, 0, 0);
    ASSERT_TRUE(shipA && shipB);
    EXPECT_EQ(shipA->GetMarkerState(), 1);
    EXPECT_EQ(shipA->GetMarkerAlpha(), 255);
    EXPECT_EQ(shipB->GetMarkerState(), 0);
    CIsoShip::SyncSelection();
    EXPECT_EQ(shipA->GetMarkerState(), 1);
    view.rects.clear();
    CIsoShip::SyncSelection();
    EXPECT_TRUE(view.rects.empty()) << "an unchanged choice marks nothing dirty";
    chosen = {b};
    CIsoShip::SyncSelection();
    EXPECT_EQ(shipA->GetMarkerState(), 0);
    EXPECT_EQ(shipB->GetMarkerState(), 1);
    EXPECT_EQ(shipB->GetMarkerAlpha(), 255);
    EXPECT_FALSE(view.rects.empty());
    CIsoShip::SetSelectionSource(nullptr);
}

// A ship lying idle rocks on the swell a pixel at a time, never more than
// two across and one up or down, and its flag rocks with it; a sinking
// ship does not rock.
TEST_F(CreatureViewTest, AnIdleShipRocksWithinItsSwayAndItsFlagFollows) {
    LoadShipClass(0);
    CGameState& state = Game();
    const uint8_t own = uint8_t(state.seat.localMerchant);
    const uint16_t idle = test::AddFleetShip(state, own, 0, "Ana", 0);
    const uint16_t sinking = test::AddFleetShip(state, own, 0, "Berta", 13);
    CIsoShip* rocking = AddShip(idle, 0, 0);
    CIsoShip* still = AddShip(sinking, 0, 0);
    ASSERT_TRUE(rocking && still && rocking->GetFlag());
    const int32_t flagX = rocking->GetFlag()->WholeX(), flagY = rocking->GetFlag()->WholeY();
    bool moved = false;
    for (int step = 0; step < 40; ++step) {
        const int32_t x = rocking->GetSwayX(), y = rocking->GetSwayY();
        g_FrameClock.gameClock += 4000;
        rocking->Update();
        still->Update();
        EXPECT_LE(std::abs(rocking->GetSwayX() - x), 1);
        EXPECT_LE(std::abs(rocking->GetSwayY() - y), 1);
        EXPECT_LE(std::abs(rocking->GetSwayX()), 2);
        EXPECT_LE(std::abs(rocking->GetSwayY()), 1);
        EXPECT_EQ(rocking->GetFlag()->WholeX(), flagX + rocking->GetSwayX());
        EXPECT_EQ(rocking->GetFlag()->WholeY(), flagY + rocking->GetSwayY());
        moved = moved || rocking->GetSwayX() != 0 || rocking->GetSwayY() != 0;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(still->GetSwayX(), 0);
    EXPECT_EQ(still->GetSwayY(), 0);
}

// A ship's state picture shows while it is mended or built, boarded, kept
// out of the lists (or its convoy's lead is) or has struck its flag in a
// battle, each with its own picture; the name label belongs to the local
// player's ships only, and a renamed ship's label marks room for the
// longest name it may have had.
TEST_F(CreatureViewTest, AShipsStatePictureAndNameLabelShowWhatItsRecordSays) {
    LoadShipClass(0);
    CGameState& state = Game();
    const uint8_t own = uint8_t(state.seat.localMerchant);
    const uint16_t id = test::AddFleetShip(state, own, 0, "Ana", 0), lead = test::AddFleetShip(state, own, 0, "Berta", 0);
    CIsoShip* ship = AddShip(id, 0, 0);
    ASSERT_NE(ship, nullptr);
    CShip& record = *state.ships.GetShip(id);
    const uint16_t convoy = test::ConvoyOfShips(state.ships, {lead, id}, 0);
    struct Case {
        const char* what;
        uint16_t shipState;
        uint8_t autoFlags, leadFlags;
        bool inConvoy;
        int32_t pictureWidth; // 0: none shown
    } cases[] = {
        {"at anchor", 0, 0, 0, false, 0},          {"mended", 6, 0, 0, false, 6},
        {"built", 7, 0, 0, false, 6},              {"boarded", 12, 0, 0, false, 8},
        {"kept out of the lists", 0, 1, 0, false, 10}, {"its lead kept out", 0, 0, 1, true, 10},
        {"in a convoy, lead listed", 0, 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record.state = c.shipState;
        record.autoFlags = c.autoFlags;
        state.ships.GetShip(lead)->autoFlags = c.leadFlags;
        record.convoy = c.inConvoy ? convoy : uint16_t(0xFFFF);
        view.rects.clear();
        ship->Update();
        EXPECT_EQ(ship->IsOverlayShown(), c.pictureWidth != 0);
        EXPECT_EQ(ship->OverlayRect().Width(), c.pictureWidth);
        if (c.pictureWidth) {
            // Centred on the ship below its top line (30 above its point).
            const Rect r = ship->OverlayRect();
            EXPECT_EQ(r.left + r.right, 2 * (view.GetX() + 200 + ship->GetSwayX() - view.GetScrollX()));
            EXPECT_EQ(r.top, view.GetY() + 150 - 30 + ship->GetSwayY() + 5 - view.GetScrollY());
        }
    }

    record.changeFlags = 0;
    const Rect label = ship->LabelRect();
    EXPECT_FALSE(label.IsEmpty());
    record.changeFlags = 0x01;
    EXPECT_GE(ship->LabelRect().Width(), 108) << "renamed";
    record.changeFlags = 0;
    // The label moves with the ship, marking its old and new place.
    view.rects.clear();
    ship->SetPose(230, 150, 64, 0);
    const Rect moved = ship->LabelRect();
    EXPECT_EQ(moved.left - label.left, 30);
    EXPECT_TRUE(std::any_of(view.rects.begin(), view.rects.end(), [&](const Rect& r) {
        return r.left <= label.left && r.right >= moved.right && r.top <= moved.top && r.bottom >= moved.bottom;
    }));
    record.owner = uint8_t(own + 1);
    EXPECT_TRUE(ship->LabelRect().IsEmpty()) << "another merchant's ship";
    EXPECT_TRUE(ship->InfoBoxRect().IsEmpty()) << "no battle shown";
}

// Ship pictures of no class, pose or damage look, or with fewer flag points
// than directions, are refused by name; the good ones load.
TEST_F(CreatureViewTest, ShipPicturesOutOfRangeAreRefusedByName) {
    textures.available.push_back("ship.tga");
    CIsoShip prototype;
    test::MessageBoxRecorder boxes;
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        uint32_t flagPoints;
        bool loads;
    } cases[] = {
        {"good", {1, 2, 30, 3}, 8, true},       {"no damage look word", {1, 2, 30}, 8, true},
        {"class 4", {4, 0, 30, 0}, 8, false},   {"pose 5", {0, 5, 30, 0}, 8, false},
        {"look 4", {0, 0, 30, 4}, 8, false},    {"two words", {0, 0}, 8, false},
        {"7 flag points", {0, 0, 30, 0}, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.texts.clear();
        const std::string name = std::string(c.what) + ".lcr";
        EXPECT_EQ(prototype.LoadImage(datagen::WriteLcr(test::ShipFile(c.words, c.flagPoints)), name,
                                      textures.Source()),
                  c.loads);
        ASSERT_EQ(boxes.texts.size(), c.loads ? 0u : 1u);
        if (!c.loads) {
            EXPECT_NE(boxes.texts[0].find(name), std::string::npos);
        }
    }
    EXPECT_NE(CIsoShip::Variant(CIsoShip::SpriteIndex(1, 3, 2)), nullptr);
    EXPECT_NE(CIsoShip::Variant(CIsoShip::SpriteIndex(1, 0, 2)), nullptr);
    EXPECT_EQ(CIsoShip::Variant(CIsoShip::SpriteIndex(0, 0, 0)), nullptr) << "a refused file fills no picture";
}

// The ships' shared state ends with the view's table: a second game in the
// process starts with no chain, no marker bob and no pictures.
TEST_F(CreatureViewTest, ClearingTheViewsTableForgetsTheShipsSharedState) {
    LoadShipClass(1);
    CGameState& state = Game();
    ASSERT_NE(AddShip(test::AddFleetShip(state, uint8_t(state.seat.localMerchant), 0, "Ana", 0, 1), 1, 0), nullptr);
    g_FrameClock.gameClock += 1000;
    CIsoShip::AnimateMarkers();
    EXPECT_EQ(CIsoShip::MarkerBob(), 1);
    view.GetCreatures().Clear();
    EXPECT_EQ(CHarbourShipFigure::ChainHead(), nullptr);
    EXPECT_EQ(CIsoShip::MarkerBob(), 0);
    EXPECT_EQ(CIsoShip::Variant(CIsoShip::SpriteIndex(1, 0, 0)), nullptr);
}


// While the town map shows, a ship that moves has its dot drawn again where
// it was and where it is; with the map hidden it asks for nothing.
TEST_F(CreatureViewTest, AShipMovedWhileTheTownMapShowsRedrawsItsOldAndNewDot) {
    LoadShipClass(0);
    CGameState& state = Game();
    CIsoShip* ship = AddShip(test::AddFleetShip(state, uint8_t(state.seat.localMerchant), 0, "Ana", 0), 0, 0);
    ASSERT_NE(ship, nullptr);
    CTownMap map;
    Windows().Attach<CLightningView>(WindowId::LightningView, &view);
    Windows().Attach<CTownMap>(WindowId::TownMap, &map);
    map.SetSize(41, 40, 0);
    map.SetPos(500, 10);
    map.Rebuild();
    const int clipper = rdx_GetRectClipper(), previous = GetScreenClipper();
    SetScreenClipper(clipper);
    const int mode = rdx_Set2dClippingMode(kRdxClipRegion);
    auto dirty = [&](const Rect& r) {
        rdx_SetActiveClipper(clipper);
        const RdxRect inside{r.left, r.top, r.right, r.bottom};
        return rdx_IsRectInClippingRegion(&inside) != 0;
    };
    int32_t x = 200, y = 150;
    for (bool shown : {false, true}) {
        map.SetVisible(shown);
        Rect before{}, after{};
        ASSERT_TRUE(map.WorldToMap(*ship, before));
        rdx_SetActiveClipper(clipper);
        rdx_ResetClipper();
        x += 120;
        y += 90;
        ship->SetPose(x, y, 64, 0);
        ASSERT_TRUE(map.WorldToMap(*ship, after));
        ASSERT_NE(before, after) << "the dot moves";
        EXPECT_EQ(dirty(before), shown) << (shown ? "shown" : "hidden");
        EXPECT_EQ(dirty(after), shown) << (shown ? "shown" : "hidden");
    }
    rdx_Set2dClippingMode(mode);
    SetScreenClipper(previous);
    rdx_FreeRectClipper(clipper);
    map.Reset();
    Windows().Detach(WindowId::TownMap);
    Windows().Detach(WindowId::LightningView);
}

} // namespace
} // namespace velmora

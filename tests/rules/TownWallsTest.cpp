// A town's wall rings: laid out, ordered piece by piece, completed (the
// inner rings pulled down, the offices levied), quoted for the build menu,
// and the guns and loopholes the town orders for itself.

#include "WallWorld.h"

#include "rules/TownDefences.h"
#include "sim/GameCommand.h"
#include "sim/GameView.h"
#include "world/BuildingKinds.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"

#include <algorithm>
#include <cmath>

using namespace velmora;
using namespace velmora::test;

namespace {

// Wall rings are followed from plan to standing wall, with the money and letters they cause. A
// building item is an index that moves between three lists of the town: LayOutWallRing fills the
// wall plan, OrderWallPiece moves a piece into construction, and FinishAllConstruction makes it
// part of the defences. Ordering the last piece of a ring pulls down the ring inside it and levies
// the offices. This view records what the game would draw; a test installs it with SetGameView and
// puts the old view back, since the recorder is a local object.
class PreviewView : public IGameView {
public:
    bool ShowsTown(uint8_t) const override { return true; }
    // The span only refers to the caller's pieces, so they are copied. Each call replaces the
    // preview before it.
    void SetWallPreview(uint8_t, std::span<const WallPreviewPiece> pieces) override {
        preview.assign(pieces.begin(), pieces.end());
    }
    // Removals add up over calls, so a test clears the list just before the step it wants to
    // watch.
    void RemoveTownObject(uint8_t, uint8_t row, uint8_t col) override { removed.emplace_back(row, col); }
    std::vector<WallPreviewPiece> preview;
    std::vector<std::pair<uint8_t, uint8_t>> removed;
};

class TownWalls : public WallWorld {
protected:
    // Orders every planned piece of the ring, gates first as a planner would
    // meet them; finishes them when `finish`.
    void OrderRing(unsigned ring, bool finish) {
        town->LayOutWallRing(ring);
        // An empty list has a head at or beyond Capacity, which ends the loop; the guard stops it
        // after 200 turns if the head never gets there.
        for (int guard = 0; guard < 200 && town->wallPlanHead < town->Capacity(); ++guard) {
            // Asking for the sort of piece at the head means the order always has a matching piece
            // in the plan.
            const bool gate = town->buildings[town->wallPlanHead].kind != kKindWallPiece;
            ASSERT_TRUE(OrderWallPiece(state, *town, kTownOwner, gate)) << "ring " << ring;
        }
        // Without this the pieces stay in the construction queue and do not yet count as defences.
        if (finish) FinishAllConstruction(state, *town);
    }
};

TEST_F(TownWalls, RingIsLaidOutAsAPlanInReverseOrder) {
    // Read before the ring is laid out, because laying it out uses up the anchor from which the
    // ring is found.
    const std::vector<WallPiece> pieces = Plan(1);
    ASSERT_EQ(pieces.size(), 32u);
    town->LayOutWallRing(1);
    const std::vector<uint16_t> plan = Chain(town->wallPlanHead);
    ASSERT_EQ(plan.size(), pieces.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        const CTownBuilding& b = town->buildings[plan[i]];
        // Each piece is put in front of the last, so plan entry 0 is piece 31 and entry 31 is
        // piece 0.
        const WallPiece& p = pieces[pieces.size() - 1 - i];
        EXPECT_EQ(b.row, p.row);
        EXPECT_EQ(b.col, p.col);
        EXPECT_EQ(b.kind, p.type);
        EXPECT_EQ(b.variant, p.code);
        EXPECT_EQ(b.owner, 254);
        EXPECT_EQ(b.workLeft, BuildingKind(p.type).work);
    }
    EXPECT_FALSE(town->grid.IsAnchorInside(1));
    EXPECT_EQ(town->grid.Cell(40, 24) & grid::kMark, 0) << "the walk's marks are gone";

    // One plan at a time; a ring already laid out is not laid out again.
    const uint16_t head = town->wallPlanHead;
    // Ring 2 still has its anchor, so it is the pending plan alone that turns this call away.
    town->LayOutWallRing(2);
    EXPECT_EQ(town->wallPlanHead, head);
    EXPECT_TRUE(town->grid.IsAnchorInside(2));
    // Dropping the plan by hand leaves just one reason for the next call to do nothing: ring 1 has
    // been laid out before.
    town->wallPlanHead = kNoBuilding;
    town->LayOutWallRing(1);
    EXPECT_EQ(town->wallPlanHead, kNoBuilding);
}

TEST_F(TownWalls, OrderingPaysAndQueuesTheNextGateOrPiece) {
    town->LayOutWallRing(0);
    CKontor* office = state.world.FindKontor(0, 0, true);
    ASSERT_NE(office, nullptr);
    // A load is 2,000 units, so 8,000 units are sold to the town, the same figure as in the price
    // check below.
    office->stock[19] = 4 * 2000; // four loads of bricks
    const int32_t cash = state.world.GetMerchant(0)->cash;
    const int32_t treasury = town->treasury;

    ASSERT_TRUE(OrderWallPiece(state, *town, 0, true));
    const CTownBuilding& gate = town->buildings[town->constructionHead];
    EXPECT_EQ(gate.kind, 55);
    EXPECT_EQ(CountKind(town->wallPlanHead, 55), 0);
    // He supplied the four loads, paid at base prices; the town paid the gate.
    EXPECT_EQ(office->stock[19], 0);
    EXPECT_EQ(state.world.GetMerchant(0)->cash - cash, static_cast<int32_t>(kGoodBasePrice[19] * 8000.0f));
    EXPECT_LT(town->treasury, treasury);
    // The lower six bits hold what stands on the cell; the two bits above are flags and are masked
    // off.
    EXPECT_EQ(town->grid.Cell(gate.row, gate.col) & 0x3F, grid::kSmallStructure);

    // No second gate; a merchant without an office orders nothing; a siege
    // stops the builders' orders.
    EXPECT_FALSE(OrderWallPiece(state, *town, 0, true));
    EXPECT_FALSE(OrderWallPiece(state, *town, 1, false));
    town->situation |= TownSituation::kSiege;
    EXPECT_FALSE(OrderWallPiece(state, *town, 0, false));
    town->situation &= ~TownSituation::kSiege;
    town->treasury = 0;
    EXPECT_FALSE(OrderWallPiece(state, *town, 0, false)) << "the treasury cannot pay";
    // The ring has twelve pieces. One order went through, and the four refused ones took nothing
    // from the plan.
    EXPECT_EQ(Chain(town->wallPlanHead).size(), 11u);
}

TEST_F(TownWalls, LastPieceOfRingOneTearsDownRingZeroAndLevies) {
    PreviewView view;
    IGameView* old = SetGameView(&view);
    OrderRing(0, true);
    ASSERT_EQ(CountKind(town->defenceHead, kKindWallPiece, 255), 11);
    ASSERT_EQ(CountKind(town->defenceHead, 55, 255), 1);
    // A gate bombard of ring 0 still building, a harbour gun that stays, and
    // a loophole waiting for ring 0's gate.
    const uint16_t gate0 = town->FindInList(town->defenceHead, [](uint16_t, const CTownBuilding& b) { return b.kind == 55; });
    // A copy, since the gate's item is gone by the time its cell is needed again.
    const CTownBuilding g0 = town->buildings[gate0];
    const uint16_t wall0 = town->FindInList(town->defenceHead, [](uint16_t, const CTownBuilding& b) { return b.kind == 54; });
    // Turns one finished wall piece into a bombard under construction, so ring 0 has parts in two
    // lists, and the count of its wall pieces falls from 11 to 10.
    BuildCannon(state, *town, town->buildings[wall0].row, town->buildings[wall0].col, kTownOwner);
    ASSERT_EQ(CountKind(town->constructionHead, 50, 255), 1);
    const uint16_t gun = town->AllocBuildingItem();
    town->buildings[gun] = CTownBuilding{60, 60, kTownOwner, 48, town->defenceHead, 0, 0};
    town->defenceHead = gun;
    const uint16_t loophole = town->AllocBuildingItem();
    town->buildings[loophole] = CTownBuilding{g0.row, g0.col, 254, 52, kNoBuilding, 0, g0.variant};
    // Queued for ring 0's gate, which it needs to stand on; when the gate falls, the queued work
    // must go too.
    town->InsertIntoQueue(loophole);

    // The offices: a human's farm and house, a computer's two breweries.
    CKontor* human = state.world.FindKontor(0, 0, true);
    CKontor* computer = state.world.FindKontor(1, 0, true);
    auto add = [&](uint16_t& head, uint8_t kind, uint8_t owner) {
        const uint16_t i = town->AllocBuildingItem();
        town->buildings[i] = CTownBuilding{70, static_cast<uint8_t>(i % 70), owner, kind, head, 0, 32};
        head = i;
    };
    add(human->firstBuilding, 9, 0);
    add(human->firstHouse, 27, 0);
    add(computer->firstBuilding, 6, 1);
    add(computer->firstBuilding, 6, 1);
    // A mayor who is no merchant, which is what allows the levy. His two name numbers return in
    // the letter as 7 * 256 + 9 = 1801.
    town->mayor = 0xFF; // a councillor
    town->councilFirstName[0] = 7;
    town->councilFamilyName[0] = 9;
    const int32_t levies = town->ledger[2];

    town->LayOutWallRing(1);
    const size_t pieces = Chain(town->wallPlanHead).size();
    // Stops one short of the full ring, so the tearing down can be tied to the single order that
    // follows.
    for (size_t n = 0; n + 1 < pieces; ++n)
        ASSERT_TRUE(OrderWallPiece(state, *town, kTownOwner, town->buildings[town->wallPlanHead].kind != 54));
    EXPECT_EQ(CountKind(town->defenceHead, kKindWallPiece, 255), 10) << "ring 0 stands until ring 1 is whole";
    // Forgets earlier removals, so the list shows only what the last order took away.
    view.removed.clear();
    ASSERT_TRUE(OrderWallPiece(state, *town, kTownOwner, town->buildings[town->wallPlanHead].kind != 54));
    SetGameView(old);

    int ringZero = 0;
    for (uint16_t head : {town->defenceHead, town->constructionHead})
        town->FindInList(head, [&](uint16_t, const CTownBuilding& b) {
            // Ring 0 carries 255 in the owner field and ring 1 has 254, which tells the rings
            // apart in both lists. The harbour gun has kind 48 and falls below the limit of 50.
            ringZero += b.kind >= 50 && b.owner == 255;
            // Never accepting an item makes the search visit the whole list, which turns it into a
            // loop.
            return false;
        });
    EXPECT_EQ(ringZero, 0) << "ring 0's walls, gate and queued gun are gone";
    EXPECT_EQ(CountKind(town->defenceHead, 48), 1) << "the harbour gun stays";
    EXPECT_EQ(CountKind(town->constructionHead, 52), 0) << "the loophole lost its gate";
    EXPECT_TRUE(town->buildingFlags & TownBuildings::kTownWall);
    // The gate's two towers go with it from the view.
    const auto at = [&](int r, int c) {
        return std::count(view.removed.begin(), view.removed.end(), std::make_pair(uint8_t(r), uint8_t(c))) > 0;
    };
    // The gate fills three cells, each step one row down and two columns left, and the view must
    // lose all of them.
    EXPECT_TRUE(at(g0.row, g0.col) && at(g0.row + 1, g0.col - 2) && at(g0.row + 2, g0.col - 4));
    EXPECT_EQ(town->wallStrength, 1) << "ring 1 is ordered, not finished: no walls stand";

    // The levy: 100 x the money columns, due in 20 days, nobody's claim.
    struct Levy {
        uint8_t owner;
        int32_t amount;
    } expected[] = {{0, 100 * (30 + 50)}, {1, 100 * (50 + 50)}};
    const std::vector<CEvent> owed0 = state.events.ListDebtsOf(0);
    const std::vector<CEvent> owed1 = state.events.ListDebtsOf(1);
    for (const Levy& l : expected) {
        const std::vector<CEvent>& debts = l.owner == 0 ? owed0 : owed1;
        ASSERT_EQ(debts.size(), 1u) << int(l.owner);
        // The human owes 100 * (30 + 50) = 8,000 and the computer 100 * (50 + 50) = 10,000. The
        // ceiling is 50,000 at a wall strength of 1, so neither is cut.
        EXPECT_EQ(debts[0].I32At(8), std::min(l.amount, 100 * 500 * town->wallStrength));
        EXPECT_EQ(debts[0].dueTick, state.world.tick + 20 * kTicksPerDay);
        EXPECT_EQ(debts[0].U8At(16), 255);
        EXPECT_EQ(debts[0].U8At(18), 0);
        EXPECT_EQ(debts[0].U8At(20), 0);
    }
    // The town books the whole levy at once, although the debts fall due only after 20 days.
    EXPECT_EQ(town->ledger[2] - levies, owed0[0].I32At(8) + owed1[0].I32At(8));
    EXPECT_EQ(state.world.GetMerchant(1)->accounts[kAccOtherPayments], owed1[0].I32At(8));
    // Only the human hears of it, with the councillor's name.
    std::vector<uint16_t> letters = state.letters.ListOf(0);
    ASSERT_EQ(letters.size(), 1u);
    const CLetter& letter = *state.letters.GetLetter(letters[0]);
    EXPECT_EQ(letter.type, BRIEFSINN_STADTMAUER_ZAHLEN);
    EXPECT_EQ(letter.U16At(10), 7 * 256 + 9);
    EXPECT_EQ(letter.U16At(12), 80);
    EXPECT_TRUE(state.letters.ListOf(1).empty());
}

TEST_F(TownWalls, LevyIsBoundByWallStrengthAndSparedUnderAMerchantMayor) {
    struct Case {
        const char* what;
        uint8_t mayor;
        // Nine buildings at 130 make 117,000. A strength of 2 caps that at 100,000, while 500
        // allows 25,000,000 and leaves the sum alone.
        uint16_t wallStrength;
        int32_t levy; // 0: none
    } cases[] = {
        {"a councillor mayor", 0xFF, 500, 100 * 130 * 9},
        {"at most 50,000 per wall strength", 0xFE, 2, 2 * 50000},
        {"a merchant mayor levies nothing", 1, 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        CKontor* office = state.world.FindKontor(1, 0, true);
        for (int n = 0; n < 9; ++n) {
            const uint16_t i = town->AllocBuildingItem();
            town->buildings[i] = CTownBuilding{70, static_cast<uint8_t>(n), 1, 0, office->firstBuilding, 0, 32};
            office->firstBuilding = i;
        }
        town->mayor = c.mayor;
        town->LayOutWallRing(0);
        // The recount would give the ring's own strength: hold it fixed by
        // letting the defences count nothing but the case's figure.
        while (town->wallPlanHead < town->Capacity() && Chain(town->wallPlanHead).size() > 1)
            ASSERT_TRUE(OrderWallPiece(state, *town, kTownOwner, town->buildings[town->wallPlanHead].kind != 54));
        // Cuts the ordered pieces of ring 0 out of the lists, so the town's strength comes from
        // the pieces added next and nothing else.
        town->constructionHead = kNoBuilding;
        // Each wall piece in the defence list counts as 1, so the list gets as many as the case
        // asks for. They belong to no ring, with 200 as owner.
        for (int s = 0; s < c.wallStrength; ++s) {
            const uint16_t i = town->AllocBuildingItem();
            town->buildings[i] = CTownBuilding{1, 1, 200, kKindWallPiece, town->defenceHead, 0, 0};
            town->defenceHead = i;
        }
        // The last piece completes the ring, which brings the recount of the strength and then the
        // levy bound by it.
        ASSERT_TRUE(OrderWallPiece(state, *town, kTownOwner, town->buildings[town->wallPlanHead].kind != 54));
        ASSERT_EQ(town->wallStrength, c.wallStrength);
        const std::vector<CEvent> debts = state.events.ListDebtsOf(1);
        if (c.levy == 0) {
            EXPECT_TRUE(debts.empty());
        } else {
            ASSERT_EQ(debts.size(), 1u);
            EXPECT_EQ(debts[0].I32At(8), c.levy);
        }
    }
}

TEST_F(TownWalls, WallPieceBecomesGateBombardThenGateCannon) {
    OrderRing(0, true);
    const uint16_t wall = town->FindInList(town->defenceHead, [](uint16_t, const CTownBuilding& b) { return b.kind == 54; });
    const uint8_t row = town->buildings[wall].row, col = town->buildings[wall].col;
    // The item keeps its index through all the steps: wall piece 54, bombard 50 and cannon 51 are
    // the same entry with a changed kind.
    BuildCannon(state, *town, row, col, kTownOwner);
    EXPECT_EQ(town->buildings[wall].kind, 50);
    EXPECT_GT(town->buildings[wall].workLeft, 0) << "the builders build a bombard";
    // The piece now sits in the construction queue, where the search for a place does not look, so
    // a second call changes nothing.
    BuildCannon(state, *town, row, col, kTownOwner);
    EXPECT_EQ(town->buildings[wall].kind, 50) << "not in the defence list until finished";
    FinishAllConstruction(state, *town);
    BuildCannon(state, *town, row, col, kTownOwner);
    EXPECT_EQ(town->buildings[wall].kind, 51);
    EXPECT_EQ(town->buildings[wall].workLeft, 0) << "a cannon stands at once";
}

TEST_F(TownWalls, PitchLoopholeGoesOnAFinishedGateOnly) {
    OrderRing(0, true);
    const uint16_t gate = town->FindInList(town->defenceHead, [](uint16_t, const CTownBuilding& b) { return b.kind == 55; });
    const uint16_t wall = town->FindInList(town->defenceHead, [](uint16_t, const CTownBuilding& b) { return b.kind == 54; });
    const CTownBuilding w = town->buildings[wall];
    AddPitchLoophole(state, *town, w.row, w.col, kTownOwner);
    EXPECT_EQ(town->buildings[wall].kind, 54) << "a wall piece takes no loophole";
    // Read after the refused call, so the difference holds the price of the gate's loophole alone.
    const int32_t treasury = town->treasury;
    AddPitchLoophole(state, *town, town->buildings[gate].row, town->buildings[gate].col, kTownOwner);
    EXPECT_EQ(town->buildings[gate].kind, 52);
    EXPECT_EQ(town->buildings[gate].workLeft, 0);
    EXPECT_EQ(treasury - town->treasury, BuildingKind(52).money) << "materials from the town's stock";
}

TEST_F(TownWalls, TwentyPieceRingQuote) {
    // A ring of 20 pieces in place of ring 2.
    CTownGrid& g = town->grid;
    // Wipes the drawn ring 2 from columns 0 to 29, so the smaller ring is the only one found
    // there. Ground already laid out differently is left alone.
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < 30; ++c)
            if ((g.Cell(r, c) & 0x3F) == grid::kWallPlan || g.Cell(r, c) == grid::kGateC) g.SetCell(r, c, 0);
    DrawRing(g, 40, 4, 5, true);
    // The anchor is where the walk around the ring starts, so it has to lie on the ring just
    // drawn.
    g.points[2] = GridPoint{40, 4};
    ASSERT_EQ(Plan(2).size(), 20u);

    PreviewView view;
    IGameView* old = SetGameView(&view);
    CBuildQuote q;
    q.kind = 56;
    // A value the quote must not touch; all other checked fields are filled in by QuoteWallRing.
    q.reason = 9;
    const std::vector<uint8_t> before = g.cells;
    QuoteWallRing(state, *town, q);
    SetGameView(old);

    EXPECT_EQ(q.need, (std::array<int32_t, 4>{275, 26, 26, 0}));
    // Nothing is in stock for the quote, so the whole need is missing and has to be bought.
    EXPECT_EQ(q.shortfall, q.need);
    EXPECT_EQ(q.have, (std::array<int32_t, 4>{}));
    int64_t materials = 0;
    for (int i = 0; i < 4; ++i) {
        const int good = kBuildMaterialGoods[static_cast<size_t>(i)];
        const float price = state.prices.GetUnitBuyPrice(good, CPriceModel::MarketOf(*town, good));
        // Each good's cost is cut to a whole number before it is added, so summing first and
        // rounding once could miss the quoted figure.
        materials += static_cast<int32_t>(price * static_cast<float>(q.need[i]) * static_cast<float>(GoodTradeUnit(good)));
    }
    EXPECT_GT(materials, 0);
    EXPECT_EQ(q.materialsCost, materials);
    EXPECT_EQ(q.total, 5200 + materials);
    EXPECT_EQ(q.days, 21);
    // The request came in as kind 56, the build menu's entry, and leaves as 54, the wall piece.
    EXPECT_EQ(q.kind, 54);
    EXPECT_EQ(q.reason, 9) << "the caller's reason stays";
    EXPECT_TRUE(q.affordable && q.available && q.permitted);
    EXPECT_EQ(g.cells, before) << "a quote lays nothing out";
    ASSERT_EQ(view.preview.size(), 20u);
    EXPECT_EQ(std::count_if(view.preview.begin(), view.preview.end(), [](const WallPreviewPiece& p) { return p.kind == 55; }), 1);

    // The plan once laid out shows the same pieces, last first.
    town->LayOutWallRing(2);
    SetGameView(&view);
    town->ShowBuildSites();
    SetGameView(old);
    ASSERT_EQ(view.preview.size(), 20u);
    EXPECT_EQ(view.preview.back().kind, 54);
}

TEST_F(TownWalls, BusinessesOutsideTheWallsAreListed) {
    CKontor* a = state.world.FindKontor(0, 0, true);
    CKontor* b = state.world.FindKontor(1, 0, true);
    auto add = [&](uint16_t& head, uint8_t row, bool inside) {
        const uint16_t i = town->AllocBuildingItem();
        town->buildings[i] = CTownBuilding{row, 5, 0, 9, head, 0, 32};
        head = i;
        // Bit 0x80 of the cell says that it lies within the walls, and it alone decides here
        // whether a business is listed.
        town->grid.SetCell(row, 5, inside ? 0x80 : 0);
        return i;
    };
    add(a->firstBuilding, 1, true);
    const uint16_t out1 = add(a->firstBuilding, 2, false);
    const uint16_t out2 = add(b->firstBuilding, 3, false);
    std::vector<uint16_t> outside = town->ListBusinessesOutsideWalls(state.world);
    // Sorted so that the check does not depend on the order in which the offices are walked.
    std::sort(outside.begin(), outside.end());
    EXPECT_EQ(outside, (std::vector<uint16_t>{out1, out2}));
}

TEST_F(TownWalls, TownOrdersItsGunsAndLoopholesByCommand) {
    OrderRing(0, true);
    state.outbox.clear();
    // Checks that exactly one build order of the given kind is waiting, unpacks its cell and
    // payer, and clears the outbox for the next step. With no order it returns an empty building
    // rather than reading from an empty list.
    auto only = [&](uint8_t kind) {
        EXPECT_EQ(state.outbox.size(), 1u);
        if (state.outbox.empty()) return CTownBuilding{};
        const CGameCommand& c = state.outbox.back();
        EXPECT_EQ(c.id, kOrderBuildingByKind);
        EXPECT_EQ(c.a2 & 0xFF, kind);
        // The fields are unpacked as CarryOutTownCommands does it: payer in the low byte of a1,
        // row from bit 16, column from bit 24, variant in the second byte of a2.
        const CTownBuilding at = {static_cast<uint8_t>(c.a1 >> 16), static_cast<uint8_t>(c.a1 >> 24),
                                  static_cast<uint8_t>(c.a1), kind, 0, 0, static_cast<uint8_t>(c.a2 >> 8)};
        state.outbox.clear();
        return at;
    };

    // No harbour bombard yet: no cannon ordered; with one, a cannon (51).
    OrderHarbourCannon(state, *town);
    EXPECT_TRUE(state.outbox.empty());
    const uint16_t gun = town->AllocBuildingItem();
    town->buildings[gun] = CTownBuilding{60, 60, kTownOwner, 48, town->defenceHead, 0, 0};
    town->defenceHead = gun;
    // The cannon is ordered for the very cell of the bombard it replaces, 60, 60.
    OrderHarbourCannon(state, *town);
    const CTownBuilding h = only(51);
    EXPECT_EQ(h.row, 60);
    EXPECT_EQ(h.col, 60);

    // The gate's neighbours in the ring get the bombards: a wall piece there
    // is answered, an empty cell is not.
    const uint16_t wall = town->FindInList(town->defenceHead, [](uint16_t, const CTownBuilding& b) { return b.kind == 54; });
    const CTownBuilding w = town->buildings[wall];
    EXPECT_TRUE(OrderGateBombard(state, *town, w.row, w.col));
    EXPECT_EQ(only(50).row, w.row);
    // No wall piece stands on 1, 1, so the call answers false and must leave the outbox empty; a
    // caller can then try another cell.
    EXPECT_FALSE(OrderGateBombard(state, *town, 1, 1));
    EXPECT_TRUE(state.outbox.empty());
    OrderGateGuns(state, *town);
    ASSERT_EQ(state.outbox.size(), 1u);
    EXPECT_EQ(state.outbox[0].a2 & 0xFF, 50);
    state.outbox.clear();

    // A loophole is paid by a human merchant (or a stranger); none without.
    state.world.GetMerchant(0)->computerFlags = 1;
    state.world.GetMerchant(0)->homeTown = 0;
    state.world.GetMerchant(1)->homeTown = 0;
    OrderPitchLoophole(state, *town);
    EXPECT_TRUE(state.outbox.empty());
    // While both merchants were computers at home in this town, nobody could be charged. Moving
    // merchant 1 to town 1 makes him a stranger, and he is named as the payer.
    state.world.GetMerchant(1)->homeTown = 1;
    OrderPitchLoophole(state, *town);
    ASSERT_EQ(state.outbox.size(), 1u);
    EXPECT_EQ(state.outbox[0].a1 & 0xFF, 1);
    EXPECT_EQ(state.outbox[0].a2 & 0xFF, 52);
}

} // namespace

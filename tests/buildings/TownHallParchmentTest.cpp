// The town hall's window in a one-player game on the generated data set:
// it opens on the town view's town, repaints once when the game's day
// changes, leafs through the world's supply offers and the prince's decree,
// and tells what the town asks of a patrol ship. Every command it queues is
// read back from the session's outgoing block and put to the game's own
// check, as a peer would receive it.
#include "buildings/TownHallKit.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "battles/TownGuard.h"
#include "buildings/TownHallKit.h"
#include "kit/CommandRun.h"
#include "rules/AldermanTasks.h"
#include "rules/GameCommand.h"
#include "rules/SpiceAndRequests.h"
#include "rules/TownWorks.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace velmora {
namespace {

constexpr uint8_t kHallBeer = 3;   // counted in barrels
constexpr uint8_t kHallTimber = 11; // counted in loads

// Every test starts with an empty notice board. SetUp clears both of its sources, the world's
// request table and each guard's wanted goods, so a notice is there only if the test put it there.
// A test then writes state, opens a page, presses buttons and reads the queued commands with Sent,
// which also empties the queue. Running such a command through RunCommandFrom is what changes the
// game; the press alone only queues it.
class TownHallParchmentTest : public test::TownHallFixture {
protected:
    void SetUp() override {
        test::TownHallFixture::SetUp();
        CGameState& state = State();
        // The window takes its town from the town view, so the view has to exist and show `home`
        // before a page is opened.
        ASSERT_TRUE(FindWindow<CLightningView>() && FindWindow<CLightningView>()->ShowsTown(home));
        for (TownRequest& r : state.world.townRequests) r.Clear();
        for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) Guard(t).wantedGoods.fill(kNoWantedGood);
        // Throws away whatever the setup queued, so a later Sent holds only what the test itself
        // caused.
        Sent();
    }

    // Dereferences the guard without a check, so `town` must be below GetTownCount.
    CTownGuard& Guard(uint32_t town) { return *State().world.GetTownGuard(town); }

    // An offer of the world's table: `units` of `good` for town `town` at
    // `price`, due in ten days.
    void Offer(size_t slot, uint8_t town, uint8_t good, uint8_t units, uint32_t price, bool bonus) {
        const uint32_t until = State().world.tick + 10 * kTicksPerDay + 40;
        // The entry is twelve raw bytes with the lowest byte of each number first: the due tick in
        // bytes 4 to 7, the price in bytes 8 and 9. A price of 300 is stored as 44, 1. Just
        // sixteen bits of the price are kept, so it must stay below 65536.
        const uint8_t bytes[12] = {town,
                                   good,
                                   static_cast<uint8_t>(bonus ? 1 : 0),
                                   units,
                                   static_cast<uint8_t>(until),
                                   static_cast<uint8_t>(until >> 8),
                                   static_cast<uint8_t>(until >> 16),
                                   static_cast<uint8_t>(until >> 24),
                                   static_cast<uint8_t>(price),
                                   static_cast<uint8_t>(price >> 8),
                                   0,
                                   0};
        std::copy(std::begin(bytes), std::end(bytes), State().world.townRequests[slot].bytes);
    }
    // A ship of the player in the home town, fit to lead a convoy.
    uint16_t Escort(int32_t strength, const char* name) {
        const uint16_t i = test::AddFleetShip(State(), static_cast<uint8_t>(player), home, name, kShipIdle, 2);
        EXPECT_NE(i, kNoIndex);
        CShip& s = *State().ships.GetShip(i);
        s.crew = 30;
        s.captain = State().ships.AllocCaptain(State().world, false);
        // The patrol page measures a ship by this number: it is what the town's minimum armament
        // is compared with.
        s.strength = strength;
        return i;
    }

};

// The window's town follows the view at each opening, and a page number decides which controls
// show. kNoPage leaves only the close button of those checked here.
TEST_F(TownHallParchmentTest, OpensOnTheViewsTownAndEmptiesForNoPage) {
    OpenOn(CTownHallParchment::kNoticesPage);
    EXPECT_EQ(window().GetTown(), home);
    window().Close();
    // The next town, wrapping from the last to the first. It differs from `home` only where the
    // world has at least two towns.
    const uint8_t other = static_cast<uint8_t>((home + 1) % State().world.GetTownCount());
    FindWindow<CLightningView>()->ShowTown(other, true, false, true, true);
    // Without a notice to show, drawing the notices page would fall back to kNoPage and the action
    // button checked below would be hidden.
    Offer(0, other, kHallBeer, 5, 30, false);
    OpenOn(CTownHallParchment::kNoticesPage);
    EXPECT_EQ(window().GetTown(), other) << "every page shows the view's town";
    DrawWindow();
    EXPECT_TRUE(window().GetActionButton().IsVisible());

    window().SetPage(CTownHallParchment::kNoPage);
    EXPECT_EQ(window().GetPage(), CTownHallParchment::kNoPage);
    EXPECT_TRUE(window().GetCloseButton().IsVisible());
    for (CKestrelButton* b : {&window().GetActionButton(), &window().GetSecondActionButton(), &window().GetShipMinus(),
                              &window().GetShipPlus(), &window().GetNoticeBack(), &window().GetNoticeNext()})
        EXPECT_FALSE(b->IsVisible());
    EXPECT_FALSE(window().GetAmountBox().IsVisible());
    // 12 is no page of the window, so the page set before it stays.
    window().SetPage(12);
    EXPECT_EQ(window().GetPage(), CTownHallParchment::kNoPage) << "an unknown page only repaints";
}

TEST_F(TownHallParchmentTest, APageOpenOverMidnightRepaintsOnceAtTheDayChange) {
    CWorld& world = State().world;
    // Two ticks before the next midnight. With days of D ticks and a clock at 2.5 D this gives 3 D
    // - 2, so the first step below stays in the same day and the second lands exactly on 3 D, the
    // new day's first tick.
    world.tick = (world.tick / kTicksPerDay + 1) * kTicksPerDay - 2;
    OpenOn(CTownHallParchment::kPatrolPage);
    const uint32_t opened = window().GetLastDrawTick();
    EXPECT_EQ(opened, world.tick);
    ++world.tick;
    window().Update();
    EXPECT_EQ(window().GetLastDrawTick(), opened) << "the same day";
    ++world.tick;
    window().Update();
    EXPECT_EQ(window().GetLastDrawTick(), world.tick) << "the new day repaints";
    ++world.tick;
    window().Update();
    // The clock is now one tick past midnight. The last draw still carries midnight's tick, which
    // shows that the update compares days and not ticks.
    EXPECT_EQ(window().GetLastDrawTick(), world.tick - 1) << "and only once";
}

// Draws the board straight into a recording painter and checks the text area it returns, then the
// source and place of each tile, and at the end the one extra picture laid over them.
TEST_F(TownHallParchmentTest, TheNoticeBoardIsTenBySixTilesOfItsPictures) {
    OpenOn(CTownHallParchment::kNoPage);
    const int columns = (CTownHallParchment::kWidth - 100) / CTownHallParchment::kBoardTile;
    ASSERT_EQ(columns, 10);
    test::RecordingPainter painter;
    const Rect text = window().DrawNoticeBoard(100, 50, columns, CTownHallParchment::kBoardRows);
    // The text is set in by 16 on the left, top and right, and by 96, three tiles of 32, at the
    // bottom: from 116, 66 to 404, 146.
    EXPECT_EQ(text.left, 116);
    EXPECT_EQ(text.top, 66);
    EXPECT_EQ(text.right, 100 + 320 - 16);
    EXPECT_EQ(text.bottom, 50 + 192 - 96);
    // Sixty tiles and the seal. This has to be an ASSERT, since the loop below indexes the first
    // sixty entries.
    ASSERT_EQ(painter.pictures.size(), 61u);
    // Where each tile comes from: corners, the edges by column or row
    // modulo 3, the inside by both.
    auto expected = [](int r, int c) -> std::pair<int, int> {
        const bool top = r == 0, low = r == 5, left = c == 0, right = c == 9;
        // Corners come first, because a corner also meets the tests for its two edges. Frames 0
        // and 1 are the upper left and right, 2 and 3 the lower ones.
        if ((top || low) && (left || right)) return {CTownHallParchment::kBoardCornersPicture, (low ? 2 : 0) + (right ? 1 : 0)};
        if (top) return {CTownHallParchment::kBoardTilesPicture, 10 + c % 3};
        if (low) return {CTownHallParchment::kBoardTilesPicture, 21 + c % 3};
        if (left) return {CTownHallParchment::kBoardTilesPicture, 14 + r % 3};
        if (right) return {CTownHallParchment::kBoardTilesPicture, 17 + r % 3};
        // Nine inner frames repeat in blocks of three by three. Row 4, column 5 gives 30 + 1 * 3 +
        // 2 = 35.
        return {CTownHallParchment::kBoardTilesPicture, 30 + (r % 3) * 3 + c % 3};
    };
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 10; ++c) {
            // The tiles are painted row by row from the left, so row 2, column 3 is entry 23.
            const test::PaintedPicture& p = painter.pictures[static_cast<size_t>(r * 10 + c)];
            const auto [picture, frame] = expected(r, c);
            int texture = 0;
            FrameRect f;
            // Turns picture and frame into the texture and source corner the painter recorded, so
            // the test depends on the resource table and not on fixed coordinates.
            ASSERT_TRUE(g_ResourceTable.GetFrame(picture, frame, &texture, f)) << picture << " " << frame;
            EXPECT_EQ(p.texture, texture) << r << "," << c;
            EXPECT_EQ(p.sx, f.x) << r << "," << c;
            EXPECT_EQ(p.sy, f.y) << r << "," << c;
            EXPECT_EQ(p.dx, 100 + 32 * c);
            EXPECT_EQ(p.dy, 50 + 32 * r);
        }
    // Painted last, so it lies on top of the tiles. It starts 64 left of the board's right edge
    // and level with the top of the text.
    const test::PaintedPicture& seal = painter.pictures.back();
    EXPECT_EQ(seal.dx, 100 + 320 - 64);
    EXPECT_EQ(seal.dy, 66);
}

TEST_F(TownHallParchmentTest, TheArrowsLeafThroughTheValidNoticesOnly) {
    // Slots 2 and 5 leave gaps before, between and perhaps after them. GetNoticeIndex gives the
    // table's slot, not a running number, so leafing has to jump from 2 to 5 and wrap round in
    // both directions.
    Offer(2, home, kHallBeer, 5, 30, false);
    Offer(5, home, kHallTimber, 8, 60, true);
    OpenOn(CTownHallParchment::kNoticesPage);
    DrawWindow();
    EXPECT_EQ(window().GetNoticeIndex(), 2);
    EXPECT_TRUE(window().GetNoticeNext().IsEnabled());
    EXPECT_TRUE(window().GetNoticeBack().IsEnabled());
    Press(window().GetNoticeNext());
    EXPECT_EQ(window().GetNoticeIndex(), 5);
    Press(window().GetNoticeNext());
    EXPECT_EQ(window().GetNoticeIndex(), 2);
    Press(window().GetNoticeBack());
    EXPECT_EQ(window().GetNoticeIndex(), 5);
    Press(window().GetNoticeBack());
    EXPECT_EQ(window().GetNoticeIndex(), 2);

    // The notice on show disappears under the open window. The next draw has to move on to a valid
    // slot instead of reading the cleared entry.
    State().world.townRequests[2].Clear();
    DrawWindow();
    EXPECT_EQ(window().GetNoticeIndex(), 5) << "the next valid one upwards";
    EXPECT_FALSE(window().GetNoticeNext().IsEnabled()) << "one valid entry";
    EXPECT_FALSE(window().GetNoticeBack().IsEnabled());
    // With no offer left, and no decree since SetUp removed the wanted goods, the draw itself
    // switches the page off.
    State().world.townRequests[5].Clear();
    DrawWindow();
    EXPECT_EQ(window().GetPage(), CTownHallParchment::kNoPage) << "nothing to show";
}

TEST_F(TownHallParchmentTest, AnOfferNamesItsGoodsUnit) {
    struct Case {
        uint8_t good;
        bool bonus;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {kHallBeer, false, {"barril", "\\t16030_"}},
        {kHallBeer, true, {"\\t16030_", "\\B"}},
        {kHallTimber, false, {"fardo", "\\t16031_"}},
        {kHallTimber, true, {"\\t16031_", "\\L"}},
    };
    for (const Case& c : cases) {
        // Slot 0 is overwritten each round, so exactly one offer is on the board and the texts can
        // only come from this case.
        Offer(0, home, c.good, 6, 25, c.bonus);
        OpenOn(CTownHallParchment::kNoticesPage);
        DrawWindow();
        for (const std::string& w : c.words) EXPECT_TRUE(Shows(w)) << w << " in " << AllTexts();
        EXPECT_TRUE(Shows(c.bonus ? "Bonificación para el comercio de"_cp : "Precio garantizado para el suministro"_cp));
        window().Close();
    }
}

TEST_F(TownHallParchmentTest, TheDecreeListsFurtherGoodsUpToTheFirstGap) {
    CTownGuard& guard = Guard(home);
    // The empty entry after beer ends the list, so the timber behind it is not named and the word
    // for further goods is missing.
    guard.wantedGoods = {kHallBeer, kNoWantedGood, kHallTimber, kNoWantedGood};
    guard.wantLevels.fill(0);
    OpenOn(CTownHallParchment::kNoticesPage);
    DrawWindow();
    // The decree has an index of its own beside the table's slots. It is shown here because no
    // offer is valid.
    EXPECT_EQ(window().GetNoticeIndex(), CTownHallParchment::kDecreeNotice);
    EXPECT_TRUE(Shows("El decreto del Príncipe"_cp));
    EXPECT_TRUE(Shows("la entrega de cerveza este mes"));
    EXPECT_FALSE(Shows("además"_cp)) << AllTexts();
    EXPECT_TRUE(window().GetActionButton().IsVisible());
    EXPECT_FALSE(window().GetActionButton().IsEnabled());
    // A 0 is a real good, grain, and not an empty entry; only kNoWantedGood ends the list. Beer
    // stays the main good, timber and grain become the further ones.
    guard.wantedGoods = {kHallBeer, kHallTimber, 0, kNoWantedGood};
    DrawWindow();
    EXPECT_TRUE(Shows("Se necesitan además partidas de madera y grano."_cp)) << AllTexts();
}

TEST_F(TownHallParchmentTest, AcceptingNeedsATrustOfTwenty) {
    const uint8_t other = static_cast<uint8_t>((home + 1) % State().world.GetTownCount());
    // The offer belongs to another town than the hall that is open, so the command must name the
    // offer's town and not the window's.
    Offer(3, other, kHallTimber, 8, 60, true);
    me->esteem = requests::kLeastTrust - 1;
    OpenOn(CTownHallParchment::kNoticesPage);
    Sent(); // the league's tasks the host's window asks for
    DrawWindow();
    Press(window().GetActionButton());
    EXPECT_TRUE(window().IsMissionResultShown());
    EXPECT_FALSE(window().IsMissionGranted());
    EXPECT_TRUE(Shows("No se concederá el contrato."_cp));
    EXPECT_TRUE(Sent().empty()) << "a refusal queues nothing";

    me->esteem = requests::kLeastTrust;
    // Setting the page again leaves the refusal and brings the notice back, so the button can be
    // pressed a second time.
    window().SetPage(CTownHallParchment::kNoticesPage);
    DrawWindow();
    Press(window().GetActionButton());
    EXPECT_TRUE(window().IsMissionGranted());
    EXPECT_TRUE(Shows("Misión aceptada."_cp));
    EXPECT_TRUE(Shows("Obtendrás la bonificación"_cp));
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const CGameCommand& c = sent[0];
    // Read before the command runs, since running it marks the slot as taken.
    const TownRequestEntry e = ReadTownRequest(State(), 3);
    const CTown& offerTown = *State().world.GetTown(other);
    // Picks one of four officials from good, hall town and units: in town 2 this is (11 + 2 + 8) %
    // 4 = 1. The sum uses the town of the hall, while the names come from the offer's town.
    const size_t contact = (size_t{kHallTimber} + home + 8) % 4;
    EXPECT_EQ(c.id, kAcceptDeliveryContract);
    EXPECT_EQ(c.a1, CGameCommand::Pack8(other, kHallTimber, offerTown.officialFirstName[contact],
                                        offerTown.officialFamilyName[contact]));
    // The due tick travels with its lowest byte filled up, so 0x1234 would be sent as 0x12FF.
    EXPECT_EQ(static_cast<uint32_t>(c.a2), e.untilTick | 0xFF);
    EXPECT_EQ(c.a3, CGameCommand::Pack16(8, 8));
    EXPECT_EQ(c.a4, CGameCommand::Pack8(60, 0, static_cast<uint8_t>(player), 1));
    EXPECT_TRUE(test::RunCommandFrom(State(), c, kClientSlot)) << "the game takes it as sent";
    // 255 in the town byte marks the entry as used up.
    EXPECT_EQ(State().world.townRequests[3].bytes[0], 255);
}

TEST_F(TownHallParchmentTest, WithNoArmedShipTheTownAsksForLevelTwenty) {
    // With every ship unarmed, no merchant's fleet raises the terms, and no ship can reach the 67
    // asked for, so the page also has no candidate to offer.
    for (CShip& s : State().ships.Ships()) s.strength = 0;
    OpenOn(CTownHallParchment::kPatrolPage);
    DrawWindow();
    EXPECT_EQ(window().GetPatrolLevel(), 20);
    EXPECT_EQ(window().GetPatrolMinArmament(), 67);
    EXPECT_EQ(CTownHallParchment::ArmamentIcons(67), " \\t31111_\\t31111_");
    EXPECT_TRUE(Shows("estar armada con  \\t31111_\\t31111_. "));
    EXPECT_EQ(window().GetPatrolState(), CTownHallParchment::kShipSought);
    EXPECT_TRUE(Shows("No dispones de un barco anclado que reúna los requisitos."_cp)) << AllTexts();
    EXPECT_FALSE(window().GetActionButton().IsEnabled());
    // The marks by the float rule: ones, a half, fives that carry a one or
    // a half, five fives at most.
    EXPECT_EQ(CTownHallParchment::ArmamentIcons(10), " \\t31110_\\t31110_");
    EXPECT_EQ(CTownHallParchment::ArmamentIcons(20), " \\t31110_\\t31110_\\t31110_\\t31110_\\t31109_");
    // More armament can mean fewer marks: 20 needs five small ones, 25 a single larger one. That
    // is why whole strings are compared and not their lengths.
    EXPECT_EQ(CTownHallParchment::ArmamentIcons(25), " \\t31112_");
    EXPECT_EQ(CTownHallParchment::ArmamentIcons(100), " \\t31113_\\t31113_");
    EXPECT_EQ(CTownHallParchment::ArmamentIcons(1'000'000), " \\t31111_\\t31111_\\t31111_\\t31111_\\t31111_");
    // A negative value still gives one mark, never an empty text.
    EXPECT_EQ(CTownHallParchment::ArmamentIcons(-50), " \\t31110_");
}

TEST_F(TownHallParchmentTest, TheOwnPatrolShipIsReplacedOnlyByAStrongerShip) {
    // Disarms the ships of the data set, so the four made below are the only armed ones. Their
    // strengths average 85; without the boat it would be about 107, more than the serving ship's
    // 100.
    for (CShip& s : State().ships.Ships()) s.strength = 0;
    // A lightly armed boat keeps the merchants' average low enough for
    // the serving ship to meet the town's terms.
    Escort(20, "Bote");
    const uint16_t serving = Escort(100, "Vigia");
    const uint16_t weaker = Escort(100, "Lenta");
    const uint16_t stronger = Escort(120, "Fuerte");
    const PatrolTerms terms = PatrolTermsOf(State(), home);
    ASSERT_LE(terms.minArmament, 100);
    // The serving ship is hired through the same command the window sends, so the town's state is
    // what a real hiring leaves behind.
    ASSERT_TRUE(test::RunCommandFrom(State(), CGameCommand(kOfferPatrolShip, home, serving, terms.pay), kClientSlot));
    OpenOn(CTownHallParchment::kPatrolPage);
    Sent(); // the league's tasks the host's window asks for
    DrawWindow();
    EXPECT_EQ(window().GetPatrolState(), CTownHallParchment::kOwnPatrolShip);
    // The serving ship's 100 plus one. A ship of equal strength therefore fails, which keeps both
    // `weaker` and the serving ship itself off the list.
    EXPECT_EQ(window().GetPatrolMinArmament(), 101);
    EXPECT_EQ(window().GetCandidateShips(), std::vector<uint16_t>{stronger}) << "not the weaker " << weaker;
    EXPECT_EQ(window().GetActionButton().GetText(), "Cambiar barco patrulla");
    EXPECT_TRUE(window().GetActionButton().IsEnabled());
    EXPECT_FALSE(window().GetShipPlus().IsEnabled()) << "one candidate";
    EXPECT_TRUE(Shows("ya dispone de un barco patrulla"));
    EXPECT_TRUE(Shows("La paga semanal para el Vigia asciende a"));
    Click(window().GetActionButton());
    // The window notes at once that its offer is out, before the game has run the command.
    EXPECT_EQ(window().GetShownPatrolShip(), CTownHallParchment::kPatrolShipSent);
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const CGameCommand& c = sent[0];
    EXPECT_EQ(c.id, kOfferPatrolShip);
    EXPECT_EQ(c.a1, home);
    EXPECT_EQ(c.a2, stronger);
    // The pay is worked out from the state before the command runs; afterwards another ship serves
    // and the terms may differ.
    EXPECT_EQ(c.a3, PatrolTermsOf(State(), home).pay);
    EXPECT_EQ(c.a4, 0);
    EXPECT_TRUE(test::RunCommandFrom(State(), c, kClientSlot));
    EXPECT_EQ(State().world.GetTown(home)->hiredShip, stronger);
}

TEST_F(TownHallParchmentTest, OnlyTheHostAsksTheLeagueForItsTasksAndNoneTwice) {
    CGameState& state = State();
    // The window goes by the seat's own slot to tell whether it runs on the host.
    state.seat.ownSlot = kClientSlot;
    OpenOn(CTownHallParchment::kNoticesPage);
    EXPECT_TRUE(Sent().empty()) << "a client's window asks nothing";
    window().Close();
    state.seat.ownSlot = kHostSlot;
    // Counts the pending league tasks by kind, passing over all other events. Two maps taken at
    // different times can be compared directly.
    auto tasksByKind = [&] {
        std::map<uint8_t, int> kinds;
        for (uint16_t i : state.events.PendingIndices()) {
            const CEvent& e = *state.events.GetEvent(i);
            if (e.type == EREIGNIS_ELDERMANNAUFGABE) ++kinds[e.U8At(task::kKind)];
        }
        return kinds;
    };
    std::map<uint8_t, int> first;
    for (int visit = 0; visit < 2; ++visit) {
        OpenOn(CTownHallParchment::kNoticesPage);
        const std::vector<CGameCommand> sent = Sent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0].id, kCheckAldermanTasks);
        // Only running the commands creates tasks, so without this step the second visit would
        // have nothing to duplicate.
        for (const CGameCommand& c : sent) EXPECT_TRUE(test::RunCommandFrom(state, c, kHostSlot));
        window().Close();
        // The count after the first visit is the measure for the second.
        if (visit == 0) first = tasksByKind();
    }
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(tasksByKind(), first) << "a second visit adds no task of a kind";
    for (const auto& [kind, count] : first) EXPECT_EQ(count, 1) << int(kind);
}

} // namespace
} // namespace velmora

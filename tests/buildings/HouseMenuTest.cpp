// The house menu in the small one-player game on the generated data set:
// the rents and the tax the owner reads, the town's housing, the building's
// construction lines, the rent steppers and the questions that pull a
// building down or sell it, with the commands they send run as the
// player's peer would receive them.
#include "buildings/HouseMenu.h"

#include "buildings/HouseMenuKit.h"

#include "common/Cp1252.h"
#include "parchments/ParchmentKit.h"
#include "rules/GameCommand.h"
#include "rules/MerchantEstate.h"
#include "ui/WindowRegistry.h"
#include "world/BuildingKinds.h"
#include "world/Merchant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using Cmd = CGameCommand;
using test::HouseMenuFixture;

// Kinds of the three classes, size 1.
constexpr uint8_t kHouseTestBrick = 21, kHouseTestStone = 24, kHouseTestWood = 27;
// Rent classes, as opposed to building kinds: they index the office's residents, houseCapacity and
// rentLevel arrays. Wood is class 2, which the tests below write as a plain number.
constexpr int kHouseTestBrickRent = 0, kHouseTestStoneRent = 1;

// ---- Figures ------------------------------------------------------------------------------

TEST(HouseFigures, RentTaxAndOccupancyFollowTheirFormulas) {
    // One row of the rent table. The weekly figure is a whole number of sevens, because the shift
    // cuts the product down before it is multiplied by 7: 539 is 77 x 7 and 203 is 29 x 7.
    struct Rent {
        int level, houseClass;
        int32_t inhabitants, weekly;
    };
    for (const Rent& r : {
             // ((factor x inhabitants x base) >> 15) x 7 for each level's
             // factor 0, 64, 128, 142, 166 and each class's base.
             Rent{2, kHouseTestStoneRent, 140, 539},
             Rent{0, kHouseTestStoneRent, 140, 0},
             Rent{1, 2, 280, 203},
             Rent{3, kHouseTestStoneRent, 140, 595},
             Rent{4, kHouseTestBrickRent, 80, 777},
             // Nobody living there, a level or class out of range: no rent.
             Rent{4, kHouseTestBrickRent, 0, 0},
             Rent{5, kHouseTestBrickRent, 80, 0},
             Rent{2, 3, 80, 0},
         })
        EXPECT_EQ(CHouseMenu::WeeklyRent(r.level, r.houseClass, r.inhabitants), r.weekly) << r.level << " " << r.houseClass;
    // The tax is a flat 280 for each house, so three houses pay 3 x 280 = 840.
    EXPECT_EQ(CHouseMenu::WeeklyTax(3), 840);
    // Occupancy is inhabitants as a percentage of places: 70 of 140 gives 50.
    EXPECT_EQ(CHouseMenu::Occupancy(70, 140), 50);
    EXPECT_EQ(CHouseMenu::Occupancy(140, 140), 100);
    // A class without a single house shows 0 %, not a division by zero.
    EXPECT_EQ(CHouseMenu::Occupancy(5, 0), 0);
    EXPECT_EQ(CHouseMenu::Occupancy(0, 0), 0);
    // Each class has a run of kinds starting at its size 1. Kind 23 must still be brick while 24
    // is already stone, so these two checks sit on either side of the boundary.
    EXPECT_EQ(CHouseMenu::RentClassOfKind(kHouseTestBrick + 2), 0);
    EXPECT_EQ(CHouseMenu::RentClassOfKind(kHouseTestStone), 1);
    EXPECT_EQ(CHouseMenu::RentClassOfKind(kHouseTestWood + 1), 2);
}

TEST(HouseFigures, ConstructionLinesSayHowLongOrWhereInTheQueue) {
    // A status of 0 or more is the number of days left, and a negative one is the place in the
    // builders' queue: -1 is next, -5 is fifth. -1000 stands for no known place, which leaves the
    // waiting line alone.
    struct Case {
        int32_t status;
        std::vector<std::string> lines;
    };
    const std::string building("\\c\\f1_Este edificio todavía está en construcción"_cp);
    const std::string waiting("\\c\\f1_La construcción aún no ha comenzado puesto que no hay albañiles disponibles."_cp);
    // Makes a std::string of the converted literal, as the vector of expected lines holds strings.
    auto cp = [](std::string_view text) { return std::string(text); };
    for (const Case& c : {
             Case{3, {building, cp("\\c\\f1_Tiempo restante de construcción: 3 días"_cp)}},
             Case{1, {building, cp("\\c\\f1_Tiempo restante de construcción: 1 día"_cp)}},
             Case{0, {building, cp("\\c\\f1_No obstante, el edificio estará terminado hoy."_cp)}},
             Case{-1, {waiting, cp("\\c\\f1_La construcción empezará pronto."_cp)}},
             Case{-5, {waiting, cp("\\c\\f1_Este edificio será el 5. en ser construido."_cp)}},
             Case{-1000, {waiting}},
         })
        EXPECT_EQ(CHouseMenu::ConstructionLines(c.status), c.lines) << c.status;
}

// ---- The menu in a game -----------------------------------------------------------------

class HouseMenuTest : public HouseMenuFixture {
protected:
    CHouseMenu& menu() { return *FindWindow<CHouseMenu>(); }
    // ToggleFor closes a menu that already shows this tile, so call this only while the menu is
    // not open on it. The assertions leave just this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void Open(const BuildingTile& tile) {
        menu().ToggleFor(tile);
        Settle(menu());
        ASSERT_EQ(menu().GetSlideState(), CMenuBase::kOpen);
        ASSERT_EQ(CMenuBase::GetCurrent(), &menu());
    }
};

TEST_F(HouseMenuTest, TheOwnerReadsHisWeeklyRentsAndTaxAndStepsTheRent) {
    const BuildingTile stone = Lay(static_cast<uint8_t>(player), kHouseTestStone);
    Lay(static_cast<uint8_t>(player), kHouseTestWood);
    // The office's figures are written after both Lay calls, because each Lay runs
    // UpdateFromBuildings on the office.
    office->residents = {0, 140, 0};
    office->houseCapacity = {0, 140, 280};
    office->rentLevel = {2, 2, 2, 2};
    ASSERT_NO_FATAL_FAILURE(Open(stone));
    EXPECT_EQ(menu().GetOwner(), player);
    const std::string shown = Shown(menu());
    EXPECT_NE(shown.find("Renta normal"), std::string::npos) << shown;
    // The same case as in the rent table: level 2, stone, 140 inhabitants.
    EXPECT_NE(shown.find("539 \\C"), std::string::npos) << shown;
    // \xE1 is the single Cp1252 byte for á. The escape ends there because the x that follows is no
    // hexadecimal digit.
    EXPECT_NE(shown.find("140 (M\xE1ximo 140)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Impuesto semanal: 560\\C"), std::string::npos) << "280 for each of his two houses\n" << shown;
    // The wood class comes first, and an empty wood house earns nothing.
    EXPECT_LT(shown.find("Casas de madera"), shown.find("Casas de piedra"));
    // The markup in front pins the amount to exactly 0. Without it, "0 \C" would also be found at
    // the end of a larger sum such as 560.
    EXPECT_NE(shown.find("\\r\\f1_0 \\C"), std::string::npos) << shown;

    // Each click sends one rent command of the house's class; level 0 and
    // level 4 stop the steppers.
    for (int level : {0, 4}) {
        // The level is set straight in the office, without a command, so the menu has to read it
        // again in the next frame to switch the steppers.
        office->rentLevel[kHouseTestStoneRent] = static_cast<uint8_t>(level);
        Frame(menu());
        EXPECT_EQ(menu().GetRentDown().IsEnabled(), level > 0) << level;
        EXPECT_EQ(menu().GetRentUp().IsEnabled(), level < 4) << level;
    }
    office->rentLevel[kHouseTestStoneRent] = 2;
    Frame(menu());
    // Empties the outgoing list, so that what is taken below comes from the click alone.
    Sent();
    Click(menu().GetRentUp());
    // Two frames follow the one click, so a click that was handled again in the second frame would
    // show as a second command.
    Frame(menu());
    Frame(menu());
    std::vector<Cmd> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The command carries the new level itself, 3, and not a step of +1.
    EXPECT_TRUE(Same(sent[0], kSetHouseRent, player, home, 3, kHouseTestStoneRent));
    // Running the command moves the office to level 3, and the click on the lower stepper then
    // counts from there: 3 - 1 = 2.
    RunAll(sent);
    EXPECT_EQ(office->rentLevel[kHouseTestStoneRent], 3);
    Click(menu().GetRentDown());
    Frame(menu());
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(Same(sent[0], kSetHouseRent, player, home, 2, kHouseTestStoneRent));
}

TEST_F(HouseMenuTest, ATownHouseShowsItsOwnerAndTheTownsHousingWithoutButtons) {
    const BuildingTile brick = Lay(kTownOwner, kHouseTestBrick);
    Lay(kTownOwner, kHouseTestBrick + 1);
    CTown& t = Town();
    // All 120 tenants are in the brick class, the class of the two houses laid above.
    t.tenants = {120, 0, 0};
    // Nobody lodges in the offices' houses.
    State().world.Kontors().ForEachInChain(t.firstKontor, &CKontor::nextInTown, [](uint16_t, CKontor& k) {
        // Walks the chain of offices in this town and empties each one. Residents left there would
        // count towards the town's brick occupancy and move the 37 % expected below.
        k.residents = {0, 0, 0};
        return Walk::Next;
    });
    // 320 brick places at 80 persons a house make the 4 town houses expected below, though only
    // two are laid here. The zeros keep stone and wood off the list.
    t.housingSpace[0] = 320;
    t.housingSpace[1] = 0;
    t.housingSpace[2] = 0;
    ASSERT_NO_FATAL_FAILURE(Open(brick));
    EXPECT_EQ(menu().GetOwner(), CHouseMenu::kTownOwned);
    const HouseFigures& f = menu().GetFigures();
    EXPECT_EQ(f.ownerHouses[0], 2);
    EXPECT_EQ(f.ownerCapacity[0], 2 * 80) << "persons per house x the town's houses";
    EXPECT_EQ(f.townHouses[0], 4);
    const std::string shown = Shown(menu());
    EXPECT_NE(shown.find("Este edificio pertenece a la ciudad."), std::string::npos) << shown;
    // Its 120 tenants in 160 places; the town's 120 (and the offices' none)
    // in 320. A class with no room is not listed.
    EXPECT_NE(shown.find("2 (75%)"), std::string::npos) << shown;
    // 120 of 320 is 37.5 %, and the fraction is dropped, not rounded up.
    EXPECT_NE(shown.find("4 (37%)"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Casas de piedra"), std::string::npos) << shown;
    for (CKestrelButton* b : {&menu().GetDemolishButton(), &menu().GetAuctionButton(), &menu().GetRentDown(),
                              &menu().GetRentUp()})
        EXPECT_FALSE(b->IsVisible());
}

TEST_F(HouseMenuTest, AHouseUnderConstructionShowsOnlyItsOwnerAndTheBuilders) {
    // The 10 units of work left put the house in the town's construction list instead of the
    // office's list of houses.
    const BuildingTile site = Lay(static_cast<uint8_t>(player), kHouseTestStone, 10);
    ASSERT_NO_FATAL_FAILURE(Open(site));
    EXPECT_TRUE(menu().IsUnderConstruction());
    // The house window spells rank 5 as the letters do.
    CMerchant& owner = *State().world.GetMerchant(static_cast<uint16_t>(player));
    // The rank changes after the menu has opened, so the owner's line must be composed from the
    // current state.
    owner.townRank[owner.homeTown] = 5;
    const std::vector<MenuLine> lines = menu().ComposeStatus();
    // The expected lines are built from the status the menu itself reports, so the test holds
    // whether or not builders are free.
    const std::vector<std::string> expected = CHouseMenu::ConstructionLines(menu().GetConstructionStatus());
    ASSERT_EQ(lines.size(), 1 + expected.size());
    EXPECT_EQ(lines[0].text, CHouseMenu::OwnerLine(State(), static_cast<uint8_t>(player)));
    // rfind with position 0 matches only at the very start, so this checks that the line begins
    // with the rank.
    EXPECT_EQ(lines[0].text.rfind("\\c\\f1_tamberio ", 0), 0u) << lines[0].text;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i + 1].text, expected[i]);
    EXPECT_FALSE(menu().GetRentUp().IsVisible()) << "no rent for a house not yet standing";
}

TEST_F(HouseMenuTest, ASecondClickOnTheSameHouseRollsItUpAnotherHouseTakesItsPlace) {
    const BuildingTile a = Lay(static_cast<uint8_t>(player), kHouseTestStone);
    const BuildingTile b = Lay(kTownOwner, kHouseTestWood);
    ASSERT_NO_FATAL_FAILURE(Open(a));
    // Kept as a pointer, so the later comparison is about the record itself and not about equal
    // coordinates.
    const BuildingTile* kept = menu().GetTile();
    menu().ToggleFor(a);
    Settle(menu());
    EXPECT_EQ(menu().GetSlideState(), CMenuBase::kClosed);
    EXPECT_EQ(menu().GetTile(), kept) << "the same tile reuses the kept record";
    ASSERT_NO_FATAL_FAILURE(Open(a));
    menu().ToggleFor(b);
    // Settle returns as soon as the menu stands still, which can be the moment between the old
    // house rolling up and the new one opening. The second call carries it through to open.
    Settle(menu());
    Settle(menu());
    EXPECT_EQ(menu().GetSlideState(), CMenuBase::kOpen);
    EXPECT_EQ(menu().GetOwner(), CHouseMenu::kTownOwned);
    // The column is enough to tell the houses apart: Lay puts both in row 3, the first at column 4
    // and the second at column 6.
    EXPECT_EQ(menu().GetTile()->col, b.col);
}

TEST_F(HouseMenuTest, OneQuestionAtATimeAndOnlyYesPullsTheHouseDown) {
    const BuildingTile tile = Lay(static_cast<uint8_t>(player), kHouseTestStone);
    ASSERT_NO_FATAL_FAILURE(Open(tile));
    Click(menu().GetDemolishButton());
    Frame(menu());
    ASSERT_TRUE(CHouseMenu::QuestionShowing());
    // A second click asks nothing new: the first question still waits.
    const auto* callback = &FindWindow<CDialogParchment>()->GetCallback();
    Click(menu().GetDemolishButton());
    Frame(menu());
    EXPECT_TRUE(CHouseMenu::QuestionShowing());
    EXPECT_EQ(&FindWindow<CDialogParchment>()->GetCallback(), callback);
    // "No" sends nothing and the menu stays.
    ASSERT_NO_FATAL_FAILURE(Answer(1));
    // Button 1 is "No" and button 0 is "Sí".
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(menu().GetSlideState(), CMenuBase::kOpen);
    // Closing without an answer sends nothing either.
    Click(menu().GetDemolishButton());
    Frame(menu());
    ASSERT_TRUE(CHouseMenu::QuestionShowing());
    FindWindow<CDialogParchment>()->Close();
    EXPECT_TRUE(Sent().empty());

    // "Sí" sends the command once and the menu rolls up, even though the
    // menu let go of its tile record while the question waited.
    Click(menu().GetDemolishButton());
    Frame(menu());
    ASSERT_TRUE(CHouseMenu::QuestionShowing());
    // From here on the answer can't rely on the menu's tile record; the place has to have been
    // kept with the question.
    menu().ReleaseControls();
    ASSERT_NO_FATAL_FAILURE(Answer(0));
    const std::vector<Cmd> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(Same(sent[0], kDemolishBuilding, home, player, tile.row, tile.col));
    // Still closing, not closed, because no frame has run since the answer.
    EXPECT_EQ(menu().GetSlideState(), CMenuBase::kClosing);
    RunAll(sent);
    EXPECT_FALSE(CHouseMenu::FindBuildingAt(State(), Town(), tile).found());
}

TEST_F(HouseMenuTest, AnAuctionNeedsTheGuildCarriesTheStartPriceAndBlocksPullingDown) {
    const BuildingTile tile = Lay(static_cast<uint8_t>(player), kHouseTestStone);
    Town().buildingFlags |= TownBuildings::kGuild;
    // The town has a guild but the player is no member, so only the auction button may be barred.
    me->guildMask = 0;
    ASSERT_NO_FATAL_FAILURE(Open(tile));
    Frame(menu());
    EXPECT_TRUE(menu().GetDemolishButton().IsEnabled());
    EXPECT_FALSE(menu().GetAuctionButton().IsEnabled()) << "only a member of the town's guild sells at its auction";
    me->AddTownBit(home);
    Frame(menu());
    ASSERT_TRUE(menu().GetAuctionButton().IsEnabled());

    Click(menu().GetAuctionButton());
    Frame(menu());
    ASSERT_TRUE(CHouseMenu::QuestionShowing());
    const FoundBuilding found = CHouseMenu::FindBuildingAt(State(), Town(), tile);
    const int32_t price = BuildingAuctionPrice(State().world, home, found.item, true);
    // The text is joined over all lines and runs, since the layout breaks the question up before
    // it is shown.
    std::string text;
    for (const TextLine& line : FindWindow<CDialogParchment>()->GetLayout().GetLines())
        for (const TextRun& run : line.runs) text += run.text;
    EXPECT_NE(text.find(std::to_string(price)), std::string::npos) << text;
    ASSERT_NO_FATAL_FAILURE(Answer(0));
    const std::vector<Cmd> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The four arguments name only the town, the player and the cell. The start price appears in
    // the question, not among them.
    EXPECT_TRUE(Same(sent[0], kSellBuilding, home, player, tile.row, tile.col));
    RunAll(sent);
    // The house keeps its item number while its auction is pending, so the one found before the
    // sale still identifies it.
    ASSERT_TRUE(BuildingInHouseAuction(State(), home, found.item));

    // While the auction is pending neither button may be used.
    Settle(menu());
    ASSERT_NO_FATAL_FAILURE(Open(tile));
    Frame(menu());
    EXPECT_FALSE(menu().GetDemolishButton().IsEnabled());
    EXPECT_FALSE(menu().GetAuctionButton().IsEnabled());
}

TEST_F(HouseMenuTest, BesiegedTownsKeepWhatStandsOutsideTheirWalls) {
    const BuildingTile tile = Lay(static_cast<uint8_t>(player), kHouseTestStone);
    ASSERT_NO_FATAL_FAILURE(Open(tile));
    Town().situation |= TownSituation::kSiege;
    // Lay marks its cell 0x80, inside the walls. Clearing it puts the house outside, and during a
    // siege that bars pulling it down.
    Town().grid.SetCell(tile.row, tile.col, 0);
    Frame(menu());
    EXPECT_FALSE(menu().GetDemolishButton().IsEnabled());
    Town().grid.SetCell(tile.row, tile.col, 0x80);
    Frame(menu());
    EXPECT_TRUE(menu().GetDemolishButton().IsEnabled()) << "inside the walls it may go";
}

TEST_F(HouseMenuTest, OnlyTheOwnerMayPullDownOrSellHisBuilding) {
    const BuildingTile tile = Lay(static_cast<uint8_t>(player), kHouseTestStone);
    // A slot that plays no part of the player's: not his, not the host's.
    int32_t stranger = -1;
    // Takes the first slot that may not act for the player. The host's slot is passed over, so
    // that the refusals below come from the sender having no right to the building.
    for (int32_t slot = 0; slot < kSlotCount && stranger < 0; ++slot)
        if (slot != kHostSlot && !SenderActsFor(State(), slot, static_cast<uint32_t>(player))) stranger = slot;
    ASSERT_GE(stranger, 0);
    for (int32_t id : {int32_t{kDemolishBuilding}, int32_t{kSellBuilding}})
        EXPECT_FALSE(test::RunCommandFrom(State(), Cmd(id, home, player, tile.row, tile.col), stranger)) << id;
    EXPECT_TRUE(CHouseMenu::FindBuildingAt(State(), Town(), tile).found());
    // The rent and the staffing are the sender's own office's, in range.
    EXPECT_FALSE(test::RunCommandFrom(State(), Cmd(kSetHouseRent, player, home, 3, kHouseTestStoneRent), stranger));
    // Sent from the player's own slot, so only the level can be the reason for refusal: levels run
    // from 0 to 4.
    EXPECT_FALSE(test::RunCommandFrom(State(), Cmd(kSetHouseRent, player, home, 5, kHouseTestStoneRent),
                                      TheSession().ownSlot));
    EXPECT_FALSE(test::RunCommandFrom(State(), Cmd(kSetBusinessProductivity, player, home, 6, 50), stranger));
    // 101 is just past the top of the range, while the stranger's 50 above is a valid value
    // refused for its sender.
    EXPECT_FALSE(test::RunCommandFrom(State(), Cmd(kSetBusinessProductivity, player, home, 6, 101),
                                      TheSession().ownSlot));
    // A house of the town is nobody's to give up.
    const BuildingTile townHouse = Lay(kTownOwner, kHouseTestBrick);
    // The player names himself as owner here, but the building's own record says the town, and
    // that decides.
    EXPECT_FALSE(test::RunCommandFrom(State(), Cmd(kDemolishBuilding, home, player, townHouse.row, townHouse.col),
                                      TheSession().ownSlot));
}

TEST_F(HouseMenuTest, TheOpenMenuDrawsTheRentOnTheScreen) {
    const BuildingTile stone = Lay(static_cast<uint8_t>(player), kHouseTestStone);
    office->residents = {0, 140, 0};
    office->rentLevel = {2, 2, 2, 2};
    ASSERT_NO_FATAL_FAILURE(Open(stone));
    // The painter has to exist before Draw, as it records the texts painted while it is there.
    test::RecordingPainter painter;
    menu().Draw(kRdxBackBuffer, Point3{});
    // Both flags gather over all painted texts, so the order in which the menu draws them does not
    // matter.
    bool title = false, rent = false;
    for (const test::PaintedText& t : painter.texts) {
        title |= t.text == "Casas de piedra";
        rent |= t.text.find("539") != std::string::npos;
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(rent);
}

} // namespace
} // namespace velmora

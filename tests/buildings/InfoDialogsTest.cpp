// The donated buildings' dialogs: the water and plague ratings, the health
// sentence's forms, the donor sentence by the donor's sex, the donor found
// at the clicked cell, and a second click while a dialog shows.
#include "ui/Session.h"
#include "buildings/BuildingInfoDialog.h"
#include "buildings/HospitalDialog.h"
#include "buildings/UniversityDialog.h"
#include "buildings/WellDialog.h"
#include "common/Cp1252.h"
#include "kit/GraphicsLibrary.h"
#include "kit/SmallGame.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

using Dialog = CBuildingInfoDialog;

// Ratings climb a step every two wells at this population, so each pair of wells in the table
// shares a word, and 7 and 12 both show that the top word has no upper limit.
TEST(InfoDialogsTest, FourThousandPeopleRateTheirWaterByTheirWells) {
    struct Case {
        int wells;
        std::string word;
    };
    const Case cases[] = {{1, "deficientes"}, {2, "deficientes"}, {3, "escasas"},     {4, "escasas"},
                          {5, "suficientes"}, {6, "suficientes"}, {7, std::string("óptimas"_cp)}, {12, std::string("óptimas"_cp)}};
    for (const Case& c : cases) EXPECT_EQ(Dialog::WaterRating(c.wells, 4000), c.word) << c.wells;
    // A town without people: the lowest word, no division.
    EXPECT_EQ(Dialog::WaterRating(3, 0), "deficientes");
    // One well takes the singular wording, more are given as a number, and the closing word agrees
    // with the table above for the same counts. The doubled backslash puts a literal backslash
    // before f1_ in the text.
    EXPECT_EQ(Dialog::WellSentence(1, 4000),
              "\\f1_\nHay un pozo en esta ciudad.\nLas previsiones de las reservas de agua en la ciudad son deficientes.");
    EXPECT_EQ(Dialog::WellSentence(5, 4000),
              "\\f1_\nHay 5 pozos en esta ciudad.\nLas previsiones de las reservas de agua en la ciudad son suficientes.");
}

TEST(InfoDialogsTest, TheHealthSentenceTakesTheFormOfItsCounts) {
    // Adjacent literals join before a suffix applies, so the _cp on the last piece converts the
    // accents in this piece too.
    const std::string tail = std::string(" el 40%% de las calles y caminos está pavimentado.\n Las medidas de prevención "
                                          "contra la peste se consideran escasas."_cp);
    // The last two figures are fixed: 40 is the paving percentage and 3 the rating that reads
    // "escasas", so only the two building counts vary the sentence.
    auto sentence = [](int h, int c) { return Dialog::HealthSentence(HealthFigures{h, c, 40, 3}); };
    struct Case {
        int h, c;
        std::string head;
    };
    // A zero count drops out when the other building exists, yet with neither the sentence still
    // says "0 hospitales". The comma before "y" appears only when both kinds are named.
    const Case cases[] = {
        {1, 0, "un hospital y"},
        {0, 0, "0 hospitales y"},
        {3, 0, "3 hospitales y"},
        {0, 1, "una iglesia y"},
        {1, 1, "un hospital y una iglesia, y"},
        {2, 1, "2 hospitales y una iglesia, y"},
        {0, 4, "4 iglesias y"},
        {1, 2, "un hospital y 2 iglesias, y"},
        {3, 2, "3 hospitales y 2 iglesias, y"},
    };
    std::string expectedTail = tail;
    // The dialog's text carries a single percent sign, so the doubled one is cut to one before
    // comparing. The replace relies on "%%" being in the tail, since it throws if the search finds
    // nothing.
    expectedTail.replace(expectedTail.find("%%"), 2, "%");
    for (const Case& c : cases)
        EXPECT_EQ(sentence(c.h, c.c), "\\f1_\nLa ciudad cuenta con " + c.head + expectedTail) << c.h << " " << c.c;
}

TEST(InfoDialogsTest, PavingAndCareBuildingsRateThePlague) {
    CGameState state;
    state.world.AppendTown(0, 0, state.names);
    CTown& t = *state.world.GetTown(0);
    t.population = 10000;
    t.hospitalsDone = 1;
    t.churchesDone = 1;
    t.streets = 12;
    t.streetLimit = 10;
    // More paved than planned still reads 100 percent; 2 x 20000 / 10000
    // and 4 x paved / to pave both reach 4: (4 + 1) x (4 + 1) is the best.
    HealthFigures h = Dialog::Health(t);
    EXPECT_EQ(h.paving, 100);
    EXPECT_EQ(h.rating, 5);
    t.streets = 5;
    // Chained so that both care counts drop to zero, leaving the first factor at 0 + 1 and the
    // rating to paving alone.
    t.hospitalsDone = t.churchesDone = 0;
    h = Dialog::Health(t);
    EXPECT_EQ(h.paving, 50);
    EXPECT_EQ(h.rating, 2);  // (0 + 1) x (2 + 1) = 3: below 5
    t.streets = 10;
    // A product of exactly 5 already earns 3, so that limit is inclusive.
    EXPECT_EQ(Dialog::Health(t).rating, 3);  // 1 x 5
    t.hospitalsDone = 1;
    EXPECT_EQ(Dialog::Health(t).rating, 4);  // (2 + 1) x 5 = 15
    t.hospitalsDone = 0;
    // Nothing to pave, nobody living there: no division, the lowest rating.
    t.streetLimit = 0;
    t.population = 0;
    h = Dialog::Health(t);
    EXPECT_EQ(h.paving, 100);
    // The 100 percent shown does not feed the rating here: full paving without care gave 1 x 5 and
    // a 3 above, while this empty town stays at 2.
    EXPECT_EQ(h.rating, 2);
    // The counts come from the town's finished buildings.
    for (uint8_t kind : {Dialog::kHospitalKind, Dialog::kChurchKind, Dialog::kChurchKind}) {
        // Each new item is pushed onto the front of the public list. Its next must take the old
        // head before the head moves, or the item would point to itself and the earlier ones would
        // be lost.
        const uint16_t item = t.AllocBuildingItem();
        t.buildings[item].kind = kind;
        t.buildings[item].next = t.publicHead;
        t.publicHead = item;
    }
    // hospitalsDone and churchesDone are both still 0, so the 1 and 2 expected here can come only
    // from walking the public list.
    h = Dialog::Health(t);
    EXPECT_EQ(h.hospitals, 1);
    EXPECT_EQ(h.churches, 2);
}

class DonorTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.AppendTown(0, 0, state.names);
        // Two merchants, so that indexes 0 and 1 both exist while larger ones such as 200 do not.
        state.world.AddMerchant(0, 0, 1, 2);
        state.world.AddMerchant(0, 0, 3, 4);
        CMerchant& m = *state.world.GetMerchant(0);
        m.homeTown = 0;
        m.townRank[0] = 4;
    }
    // Sets the sex on merchant 0 itself, and it stays set until the next call. The format's five
    // slots take the article, adjective, rank, first name and family name; f and m are the
    // articles for a woman and a man.
    std::string Sentence(bool male, const char* format, const char* f, const char* m, bool lower) {
        CMerchant& donor = *state.world.GetMerchant(0);
        donor.isMale = male ? 1 : 0;
        return Dialog::DonorText(state, donor, format, f, m, lower);
    }
    CGameState state;
};

TEST_F(DonorTest, TheDonorSentenceFollowsTheDonorsSex) {
    const CMerchant& m = *state.world.GetMerchant(0);
    const std::string names =
        std::string(m.GetFirstName(state.names)) + " " + std::string(m.GetFamilyName(state.names));
    const std::string adjective[] = {"inexperto", "emprendedor", "competente"};
    // The clamp keeps the index inside the three words, because the lookup runs before the
    // assertion below can stop the test.
    const std::string rank = std::string(adjective[std::min<int>(m.GetRankValue(), 2)]);
    ASSERT_LE(m.GetRankValue(), 2);
    EXPECT_EQ(Sentence(true, "%s %s %s %s %s.", "de la", "del", false), "del " + rank + " Consejero " + names + ".");
    // For a woman the article changes and the rank loses its capital even with lower false; the
    // adjective stays the same.
    EXPECT_EQ(Sentence(false, "%s %s %s %s %s.", "de la", "del", false), "de la " + rank + " consejero " + names + ".");
    // The university names him in lower case always.
    EXPECT_EQ(Sentence(true, "%s %s %s %s %s.", "la", "el", true), "el " + rank + " consejero " + names + ".");
}

TEST_F(DonorTest, TheDonorIsTheBuildingsAtTheCellOrElseThePlayer) {
    CTown& t = *state.world.GetTown(0);
    // The head is taken by reference, so the caller chooses which of the town's lists receives the
    // building.
    auto add = [&](uint16_t& head, uint8_t kind, uint8_t row, uint8_t col, uint8_t owner) {
        const uint16_t item = t.AllocBuildingItem();
        CTownBuilding& b = t.buildings[item];
        b.kind = kind;
        b.row = row;
        b.col = col;
        b.owner = owner;
        b.next = head;
        head = item;
    };
    add(t.publicHead, Dialog::kHospitalKind, 5, 6, 1);
    add(t.constructionHead, Dialog::kUniversityKind, 7, 8, 0);
    EXPECT_EQ(Dialog::FindDonor(t, BuildingTile{5, 6}, 0, false), 1);
    // Row and column swapped: both must match in their own order.
    EXPECT_EQ(Dialog::FindDonor(t, BuildingTile{6, 5}, 0, false), -1);
    // The second list only where the dialog looks there.
    EXPECT_EQ(Dialog::FindDonor(t, BuildingTile{7, 8}, Dialog::kUniversityKind, false), -1);
    // Merchant 0 is a real donor, so callers must test for -1 and not for zero.
    EXPECT_EQ(Dialog::FindDonor(t, BuildingTile{7, 8}, Dialog::kUniversityKind, true), 0);
    // The right cell with the wrong kind finds nobody.
    EXPECT_EQ(Dialog::FindDonor(t, BuildingTile{7, 8}, Dialog::kMintKind, true), -1);
    state.seat.localMerchant = 1;
    EXPECT_EQ(Dialog::DonorOrLocal(state, 0), 0);
    EXPECT_EQ(Dialog::DonorOrLocal(state, 255), 1);
    EXPECT_EQ(Dialog::DonorOrLocal(state, -1), 1);
    // With no valid local merchant either, there is nobody to fall back on and the result is -1.
    state.seat.localMerchant = 0xFFFF;
    EXPECT_EQ(Dialog::DonorOrLocal(state, 200), -1);
}

class OpenDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(64, 64));
        test::MakeSmallGame(TheSession());
    }
    // GoogleTest runs this even when SetUp fails an assertion, so the shared session does not
    // carry a game into the next test.
    void TearDown() override { test::EndSmallGame(TheSession()); }
};

TEST_F(OpenDialogTest, ASecondClickWhileADialogShowsChangesNothing) {
    const CGameState& state = TheSession().State();
    const int local = static_cast<int>(state.seat.localMerchant);
    CWellDialog well;
    well.OpenFor(250);  // no merchant: the player
    ASSERT_TRUE(well.IsShown());
    EXPECT_EQ(well.GetDonor(), local);
    EXPECT_EQ(well.GetWellsShown(), state.world.GetTown(0)->wells);
    // Has to differ from the local player, or an ignored second click would look the same as an
    // accepted one.
    const int other = local == 0 ? 1 : 0;
    well.OpenFor(static_cast<uint8_t>(other));
    EXPECT_EQ(well.GetDonor(), local);
    well.Close();
    // The same request that was ignored above is accepted once the dialog has closed.
    well.OpenFor(static_cast<uint8_t>(other));
    EXPECT_EQ(well.GetDonor(), other);
    well.Close();

    // The hospital keeps its own copy of the clicked cell while it shows,
    // and forgets it when it closes.
    CHospitalDialog hospital;
    hospital.OpenFor(BuildingTile{3, 4});
    hospital.OpenFor(BuildingTile{9, 9});
    EXPECT_EQ(hospital.GetTile().row, 3);
    EXPECT_EQ(hospital.GetTile().col, 4);
    EXPECT_EQ(hospital.GetDonor(), local);
    EXPECT_EQ(hospital.GetTitle(), "Hospital");
    hospital.Close();
    EXPECT_FALSE(hospital.IsShown());
    // A row of -1 marks that no cell is held.
    EXPECT_EQ(hospital.GetTile().row, -1);

    CUniversityDialog university;
    university.OpenFor(BuildingTile{1, 1});
    EXPECT_EQ(university.SecondSentence(state), std::string("\\f1_Aumenta el número de habitantes de la ciudad."_cp));
    // Releasing the controls also hides the dialog, without a call to Close.
    university.ReleaseControls();
    EXPECT_FALSE(university.IsShown());
}

} // namespace
} // namespace velmora

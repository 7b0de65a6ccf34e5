// The town information dialog's texts: the population as the chart and the
// town view show it, the mayor, the production lists and a pirate village.
#include "common/Cp1252.h"
#include "parchments/TownInfoDialog.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace velmora {
namespace {

class TownInfoDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.AppendTown(0, 0, state.names);
        state.world.AddMerchant(0, 0, 1, 2);
        CTown& t = Town();
        t.population = 12345;
        t.councilRankValue = {3, 5, 7, 9};
    }
    // Valid only after SetUp has appended town 0, since the pointer is dereferenced unchecked.
    CTown& Town() { return *state.world.GetTown(0); }
    // Composes the text of town 0 as the town view shows it: ShownFigure first works out the
    // number, and Compose puts it into the lines.
    CTownInfoDialog::Text Compose() {
        return CTownInfoDialog::Compose(state, 0, false, CTownInfoDialog::ShownFigure(state, 0, false, true));
    }
    // Entries carry the font tag before the good's name, so the whole entry is compared, tag
    // included.
    static bool Lists(const std::vector<std::string>& list, int good) {
        return std::find(list.begin(), list.end(), "\\f1_" + std::string(GoodName(good))) != list.end();
    }

    CGameState state;
};

TEST_F(TownInfoDialogTest, TheChartShowsHundredsAndTheTownViewEveryOne) {
    EXPECT_EQ(CTownInfoDialog::ShownFigure(state, 0, false, false), 12300);
    EXPECT_EQ(CTownInfoDialog::ShownFigure(state, 0, false, true), 12345);
    const auto text = Compose();
    // The three lines are the kind of settlement, the inhabitants and the mayor, in this order;
    // later tests rely on the mayor being lines[2].
    ASSERT_EQ(text.lines.size(), 3u);
    EXPECT_EQ(text.lines[0], "\\f0_Asentamiento comercial");
    EXPECT_EQ(text.lines[1], "\\f1_Habitantes: 12345");
    // rfind with position 0 can match only at the very start, so this checks how the title begins
    // and leaves the rest open.
    EXPECT_EQ(text.title.rfind("Informaci"_cp, 0), 0u);
}

TEST_F(TownInfoDialogTest, TheMayorIsAMerchantOrOneOfTheFourOfficials) {
    // A mayor of 0 is the index of the merchant made in SetUp, whose sex picks the article. The
    // values at the top of the byte mean officials, counted downwards: 255 is official 0 and 254
    // official 1. In a league town the title is "Alcalde", and it stays so for a woman, with only
    // the article changing.
    struct Case {
        uint8_t mayor;
        uint32_t situation;
        uint8_t male;
        std::string start;
    };
    const Case cases[] = {
        {255, 0, 1, "\\f1_Alcalde: el experimentado "},  // official 0
        {254, 0, 1, "\\f1_Alcalde: el eminente "},       // official 1
        {0, 0, 0, "\\f1_Regidora de la ciudad: la "},
        {0, 0, 1, "\\f1_Regidor de la ciudad: el "},
        {0, TownSituation::kLeagueTown, 0, "\\f1_Alcalde: la "},
    };
    // The cases share one town and one merchant, so every round sets all three fields and nothing
    // carries over from the round before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Town().mayor = c.mayor;
        Town().situation = c.situation;
        state.world.GetMerchant(0)->isMale = c.male;
        const auto text = Compose();
        ASSERT_EQ(text.lines.size(), 3u);
        EXPECT_EQ(text.lines[2].rfind(c.start, 0), 0u) << text.lines[2];
    }
}

TEST_F(TownInfoDialogTest, OutputAbove900IsHighAbove200Medium) {
    CTown& t = Town();
    // Both limits are exclusive: 901 is high but 900 only medium, and 201 is medium but 200 is in
    // neither list. The index here is the production unit, while Lists takes the number of the
    // good, so unit 9 is looked up as good 0 and unit 5 as good 2. Oil, good 10, comes from the
    // fishing yield instead of a unit.
    t.production[9].typeEfficiency = 901;   // grain
    t.production[5].typeEfficiency = 900;   // fish
    t.production[6].typeEfficiency = 200;   // beer
    t.production[13].typeEfficiency = 201;  // salt
    t.fishingYield = 1024;                  // oil
    const auto text = Compose();
    EXPECT_TRUE(Lists(text.high, 0));
    EXPECT_TRUE(Lists(text.medium, 2));
    EXPECT_FALSE(Lists(text.high, 3) || Lists(text.medium, 3));
    EXPECT_TRUE(Lists(text.medium, 4));
    EXPECT_TRUE(Lists(text.high, 10));
    // The guard, quay, street and weapon units make no trade good.
    t.production[0].typeEfficiency = 1024; // the spices' maker number
    // Composed afresh, because text was made before unit 0 was changed.
    EXPECT_FALSE(Lists(Compose().high, 6));
}

TEST_F(TownInfoDialogTest, APirateVillageSaysWhatGuardsItsHarbour) {
    // With the pirate flag set, the place needs no town behind it: only town 0 was appended, yet
    // place 3 gets its title. Nothing guards it, so even the guard sentence is left out.
    const auto text = CTownInfoDialog::Compose(state, 3, true, CTownInfoDialog::ShownFigure(state, 3, true, true));
    EXPECT_TRUE(text.lines.empty());
    EXPECT_TRUE(text.high.empty());
    EXPECT_EQ(text.title.rfind("Poblado del rey pirata", 0), 0u);

    // A count of one is written as a word and larger ones as digits. The verb is singular only for
    // a single guard of one kind; one tower and one ship together already take the plural.
    struct Case {
        int towers, ships;
        std::string sentence;
    };
    const Case cases[] = {
        {0, 0, ""},
        {0, 1, "Un barco vigila el puerto."},
        {0, 3, "3 barcos vigilan el puerto."},
        {1, 0, "Una torre de vigilancia protege el puerto."},
        {1, 1, "Una torre de vigilancia y un barco protegen el puerto."},
        {1, 2, "Una torre de vigilancia y 2 barcos protegen el puerto."},
        {2, 0, "2 torres de vigilancia protegen el puerto."},
        {4, 1, "4 torres de vigilancia y un barco protegen el puerto."},
        {2, 5, "2 torres de vigilancia y 5 barcos protegen el puerto."},
    };
    for (const Case& c : cases) EXPECT_EQ(CTownInfoDialog::GuardSentence(c.towers, c.ships), c.sentence);
    // For a pirate village the figure packs both counts: towers in the low byte and ships from bit
    // 8 up. The shift binds before the or, so this is 2 + 1280 = 1282, two towers and five ships.
    const auto guarded = CTownInfoDialog::Compose(state, 3, true, 2 | 5 << 8);
    ASSERT_EQ(guarded.lines.size(), 1u);
    EXPECT_EQ(guarded.lines[0], "2 torres de vigilancia y 5 barcos protegen el puerto.");
}

TEST(TownInfoDialogOpen, APlaceBeyondTheTownsOrASecondOpenIsIgnored) {
    CTownInfoDialog dialog;
    dialog.OpenFor(40, false);
    EXPECT_FALSE(dialog.IsShown());
    dialog.OpenFor(1, false);
    EXPECT_TRUE(dialog.IsShown());
    // While the dialog is open another place is refused, so it stays at 1 until Close.
    dialog.OpenFor(2, false);
    EXPECT_EQ(dialog.GetPlace(), 1);
    dialog.Close();
    EXPECT_FALSE(dialog.IsShown());
}

} // namespace
} // namespace velmora

// The fleet list in a running one-player game on the generated data set:
// what it lists for a fleet, a town's harbour and a given group, its five
// orders, how a long list splits over the town view, what its rows say, and
// what its rows and buttons do.
#include "gamescreen/DataSetGame.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "common/Cp1252.h"
#include "gamescreen/GameWindows.h"
#include "kit/ConvoyKit.h"
#include "kit/DrawnTexts.h"
#include "parchments/DialogParchment.h"
#include "parchments/ParchmentKit.h"
#include "ships/ShipManager.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Ships = std::vector<uint16_t>;

// Runs each test in a one-player game with the fleets emptied, so a test sees just the ships it
// adds. The helpers share the one global session and the windows found in the registry: Add puts
// ships into the game, Open and ClickRow drive the list, Selected reads the outcome from the ship
// menu, and Sent reads the commands that were queued.
class FleetListTest : public test::DataSetGameFixture {
protected:
    // The base game has to exist before the screen is initialised. The two window assertions
    // matter to the helpers below, which dereference the found windows without a check of their
    // own.
    void SetUp() override {
        DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CShipList>(), nullptr);
        ASSERT_NE(FindWindow<CSideMenu_Ship>(), nullptr);
        // The small game's own ships leave the fleets: each test lists the
        // ships it makes.
        for (uint16_t m = 0; m < State().world.GetMerchantCount(); ++m) State().world.GetMerchant(m)->firstShip = 0xFFFF;
        // Sent reports the whole outgoing queue, so it must start empty for a test to count its
        // own commands alone.
        TheSession().outgoing.SetCount(0);
    }
    void TearDown() override {
        // The key table is global; a key pressed by one test would otherwise still be down in the
        // next.
        std::memset(g_KeyState, 0, sizeof g_KeyState);
        DataSetGameFixture::TearDown();
    }
    static CGameState& State() { return TheSession().MutableState(); }
    static CShipList& List() { return *FindWindow<CShipList>(); }
    static CShip& Ship(uint16_t i) { return *State().ships.GetShip(i); }

    // Returns the ship's index, which is how the tests name a ship everywhere. By default the ship
    // lies idle and is of class 0.
    uint16_t Add(uint8_t owner, uint8_t town, const char* name, uint16_t state = kShipIdle, uint8_t cls = 0) {
        return test::AddFleetShip(State(), owner, town, name, state, cls);
    }
    static ShipListRequest Fleet() {
        ShipListRequest r;
        r.kind = ShipListRequest::kFleet;
        return r;
    }
    // Builds a request for an explicit group. The order of the ships passed in does not have to be
    // the order of the rows, since the list sorts them itself.
    static ShipListRequest Given(Ships ships, bool seenOnly = false, uint8_t selection = 0) {
        ShipListRequest r;
        r.kind = ShipListRequest::kGiven;
        r.ships = std::move(ships);
        r.seenOnly = seenOnly;
        r.selection = selection;
        return r;
    }
    static Ships Listed() {
        const auto s = List().GetShips();
        return {s.begin(), s.end()};
    }
    // The selection is read from the ship menu, not from the list, so these checks show that a
    // click on a row really reached the other window.
    static Ships Selected() {
        const auto s = FindWindow<CSideMenu_Ship>()->GetSelectedShips(nullptr, true);
        return {s.begin(), s.end()};
    }
    // Plays a complete click within one call: the pointer enters, presses, releases and leaves
    // again, so no button stays hovered for the next step.
    static void Click(CKestrelButton& button) {
        button.OnMouseEnter(0);
        button.HandleMouseEvent({}, kMouseLeftDown);
        button.HandleMouseEvent({}, kMouseLeftUp);
        button.OnMouseLeave(false);
    }
    // Presses the sort button until the wanted order comes up, as a player would. The key must be
    // one the button reaches, or the loop does not end; a list already in that order is left
    // untouched.
    static void SortBy(uint8_t key) {
        while (List().GetSortKey() != key) List().PressSort();
    }
    // Copies the queued commands without running them, so the game state is still as it was before
    // the orders.
    static std::vector<CGameCommand> Sent() {
        std::vector<CGameCommand> out;
        for (uint16_t i = 0; i < TheSession().OutgoingCount(); ++i) out.push_back(TheSession().outgoing[i]);
        return out;
    }
};

TEST_F(FleetListTest, EachKindListsItsShipsOwnFirst) {
    // All three ships belong to merchant 0. A lost ship keeps its row, while the record in state
    // 23 gets none, which is why the own count is 2 and not 3.
    const uint16_t ana = Add(0, 1, "Ana"), wreck = Add(0, 1, "Bea", kShipLost), gone = Add(0, 2, "Cid", 23);
    List().Open(Fleet());
    EXPECT_EQ(Listed(), (Ships{ana, wreck})) << "a deleted record is no longer in the fleet";
    EXPECT_EQ(List().GetOwnCount(), 2);
    (void)gone;

    // A harbour: the merchant's ships lying there, then the others' by
    // merchant from the last; the same name keeps the walk's order.
    const uint16_t eva2 = Add(2, 1, "Eva", kShipWaiting), eva3 = Add(3, 1, "Eva", kShipEntering);
    Add(1, 1, "Fia", kShipToYard);  // out of the harbour at the yard
    Add(2, 2, "Gil");               // another town
    ShipListRequest harbour;
    harbour.kind = ShipListRequest::kHarbour;
    harbour.town = 1;
    List().Open(harbour);
    EXPECT_EQ(Listed(), Ships{ana});
    harbour.includeOthers = true;
    List().Open(harbour);
    EXPECT_EQ(Listed(), (Ships{ana, eva3, eva2}));
    EXPECT_EQ(List().GetOwnCount(), 1);
    EXPECT_EQ(List().GetOtherCount(), 2);

    // A given group: the merchant's ships first; seen-only keeps another's
    // ship while one of the player's ships has it in sight.
    Ship(ana).contacts[0] = eva2;
    // The group is given in reverse on purpose: ana must move to the front as the player's own
    // ship. Of the rivals, eva2 stays because ana's first contact names it, and eva3 drops out
    // because no contact does.
    List().Open(Given({eva3, eva2, ana}, true));
    EXPECT_EQ(Listed(), (Ships{ana, eva2}));
    EXPECT_EQ(List().GetOtherCount(), 1);
    // 0xFFFF marks an empty contact. Update has to apply the seen-only rule again to the list that
    // is already open.
    Ship(ana).contacts[0] = 0xFFFF;
    List().Update();
    EXPECT_EQ(Listed(), Ships{ana}) << "out of sight, the rival's ship leaves the open list";

    // A ship of the list deleted by the ship manager leaves it at once.
    List().Open(Fleet());
    // The answer is 1 for a listed ship whatever the reason, and -1 for a ship that is not listed,
    // as with eva2 below. Only the deleted reason takes the row away.
    EXPECT_EQ(List().OnShipRemoved(wreck, 5), 1);
    EXPECT_EQ(Listed().size(), 2u) << "only a deleted record leaves";
    EXPECT_EQ(List().OnShipRemoved(wreck, CShipList::kDeletedReason), 1);
    EXPECT_EQ(Listed(), Ships{ana});
    EXPECT_EQ(List().OnShipRemoved(eva2, CShipList::kDeletedReason), -1);
}

// Four of the orders are checked here with one table; the fifth, by convoy, needs real convoys and
// has the next test to itself.
TEST_F(FleetListTest, TheFiveOrdersAndTheirTies) {
    struct Case {
        uint8_t key;
        std::vector<const char*> names;
        std::vector<int> values;  // class, strength or hull per key
        std::vector<const char*> expected;
    };
    // The table below keeps bare pointers to its names, so this string must live as long as the
    // table does; a temporary would leave the pointer dangling.
    const std::string abaco("ábaco"_cp);
    // Every order runs upwards and breaks ties by name. Names compare by character code: á is 0xE1
    // in code page 1252, so it follows Z. Condition compares whole percents: hulls 504 and 500
    // both count as 50, so Jo, Ka and Mo tie and fall into name order. Comparing the raw hulls
    // would put Jo last.
    const std::vector<Case> cases = {
        {CShipList::kByName, {abaco.c_str(), "Zeta", "Ana"}, {}, {"Ana", "Zeta", abaco.c_str()}},
        {CShipList::kByType, {"Bo", "Cy", "Al", "Ax"}, {2, 0, 2, 0}, {"Ax", "Cy", "Al", "Bo"}},
        {CShipList::kByWeapons, {"Ba", "Zo", "Aa"}, {300, 100, 300}, {"Zo", "Aa", "Ba"}},
        {CShipList::kByCondition, {"Mo", "Lu", "Ka", "Jo"}, {500, 200, 500, 504}, {"Lu", "Jo", "Ka", "Mo"}},
    };
    for (const Case& c : cases) {
        // Detaches the ships of the previous case from every merchant; their records remain, but
        // the fleet list no longer reaches them.
        for (uint16_t m = 0; m < State().world.GetMerchantCount(); ++m) State().world.GetMerchant(m)->firstShip = 0xFFFF;
        for (size_t i = 0; i < c.names.size(); ++i) {
            // The name case has no values, so its ships get 0. In the other cases the same number
            // serves as class, strength or hull, depending on the key.
            const int v = c.values.empty() ? 0 : c.values[i];
            const uint16_t s = Add(0, 1, c.names[i], kShipIdle, c.key == CShipList::kByType ? uint8_t(v) : 0);
            if (c.key == CShipList::kByWeapons) Ship(s).strength = v;
            if (c.key == CShipList::kByCondition) Ship(s).hull = v;
        }
        // The previous case left the list in its own order; after Reset and Open it must be back
        // on the names, which the next check relies on.
        List().Reset();
        List().Open(Fleet());
        EXPECT_EQ(List().GetSortKey(), CShipList::kByName) << "the list opens on the names";
        EXPECT_EQ(List().GetSortButton().GetText(), "Nombre");
        SortBy(c.key);
        EXPECT_EQ(List().GetSortButton().GetText(), CShipList::SortCaptions()[c.key]);
        std::vector<std::string> names;
        for (uint16_t s : Listed()) names.emplace_back(Ship(s).name);
        EXPECT_EQ(names, std::vector<std::string>(c.expected.begin(), c.expected.end())) << int(c.key);
    }
}

TEST_F(FleetListTest, ConvoysComeFirstByTheirLeadAndABandEndsEach) {
    // By plain name order the ships would run Ada, Berg, Bert, Xena, Zora and mix the two convoys.
    // Ada would also come first, yet as a lone ship she must go last.
    const uint16_t lone = Add(0, 1, "Ada"), z1 = Add(0, 1, "Zora"), z2 = Add(0, 1, "Bert"), b1 = Add(0, 1, "Berg"),
                   b2 = Add(0, 1, "Xena");
    test::ConvoyOfShips(State().ships, {z1, z2}, kShipIdle);
    test::ConvoyOfShips(State().ships, {b1, b2}, kShipIdle);
    List().Open(Fleet());
    SortBy(CShipList::kByConvoy);
    EXPECT_EQ(List().GetSortButton().GetText(), "Convoy");
    // Berg's convoy before Zora's, each by name, the lone ship last.
    EXPECT_EQ(Listed(), (Ships{b1, b2, z2, z1, lone}));
    // A band belongs to the last row of a convoy: rows 0 and 1 are Berg's, rows 2 and 3 Zora's, so
    // rows 1 and 3 carry one. Row 4 is the lone ship and has none.
    std::vector<bool> bands;
    for (int r = 0; r < 5; ++r) bands.push_back(List().HasConvoyBand(r));
    EXPECT_EQ(bands, (std::vector<bool>{false, true, false, true, false}));
    List().PressSort();
    EXPECT_FALSE(List().HasConvoyBand(1)) << "only the convoy order draws bands";
}

TEST_F(FleetListTest, ATallListSplitsItsRowsBetweenTheParts) {
    const CParchmentChart& chart = List().GetOwnChart();
    // The row counts below are divided by a pitch made from this height, so a chart that was not
    // laid out must stop the test here.
    ASSERT_GT(chart.GetRowHeight(), 0);
    // Starting at 100 keeps every number at three digits, so the order by name is also the order
    // of creation.
    auto fleet = [&](uint8_t owner, int n, uint8_t town) {
        for (int i = 0; i < n; ++i) Add(owner, town, ("S" + std::to_string(100 + i)).c_str());
    };
    // Town 1 gets two long parts, town 2 a long own part with two rival ships, and town 3 the
    // reverse. Together the player's 82 ships also make the long single list.
    fleet(0, 40, 1);
    fleet(2, 40, 1);
    fleet(0, 40, 2);
    fleet(3, 2, 2);
    fleet(0, 2, 3);
    fleet(2, 40, 3);
    // One part: it takes every row that fits in whole tiles of the view.
    List().Open(Fleet());
    const int T = CDialogBG::GetTileSize();
    const Rect view = CDialogParchment::GetViewArea();
    // Integer division cuts the view down to whole tiles. With a tile of 64 and a view of 470, for
    // instance, the height would be 7 * 64 = 448.
    const int height = T * (view.Height() / T);
    EXPECT_EQ(List().GetHeight(), height);
    const int pitch = chart.GetRowHeight() + chart.GetRowSpacing();
    const int head = chart.GetHeadHeight();
    // The close button is measured from the list's lower edge, so the value is negative when the
    // button lies above that edge. Adding the height again gives its place from the top.
    const int closeY = List().GetCloseButton().GetY() - (List().GetY() + height);
    const int chartY = chart.GetPosition().y - List().GetY();
    // The rows fill the space from the chart's top to the close button, less one heading; a
    // remainder smaller than a full pitch is left unused.
    EXPECT_EQ(List().GetOwnRows(), (closeY - chartY + height - head) / pitch);
    EXPECT_TRUE(List().GetOwnScroll().IsBarShown());
    // Two parts share n rows: half each when both are long, else the short
    // one keeps its count and the long one takes the rest.
    const int n = (closeY - chartY + height - 2 * head - pitch) / pitch;
    // An odd number of rows gives the extra one to the other merchants: 15 rows would split into 7
    // own and 8 others.
    const int h = n / 2;
    // The two-ship parts must be smaller than half, or they would not count as the short part in
    // the second and third case.
    ASSERT_GT(h, 2);
    struct Case {
        uint8_t town;
        int own, other;
    };
    for (const Case& c : {Case{1, h, n - h}, Case{2, n - 2, 2}, Case{3, 2, n - 2}}) {
        ShipListRequest harbour;
        harbour.kind = ShipListRequest::kHarbour;
        harbour.includeOthers = true;
        harbour.town = c.town;
        List().Open(harbour);
        EXPECT_EQ(List().GetHeight(), height);
        EXPECT_EQ(List().GetOwnRows(), c.own) << int(c.town);
        EXPECT_EQ(List().GetOtherRows(), c.other) << int(c.town);
        // The long parts scroll.
        EXPECT_EQ(List().GetOwnScroll().IsBarShown(), c.own < List().GetOwnCount()) << int(c.town);
        EXPECT_EQ(List().GetOtherScroll().IsBarShown(), c.other < List().GetOtherCount()) << int(c.town);
    }
}

TEST_F(FleetListTest, AnEmptyFleetSaysSoInsteadOfTheSortLine) {
    // The painter has to exist before Draw, because it collects the texts drawn while it is alive.
    test::RecordingPainter painter;
    List().Open(Fleet());
    List().Draw(kRdxBackBuffer, {});
    auto drawn = [&](std::string_view text) {
        return std::any_of(painter.texts.begin(), painter.texts.end(), [&](const auto& t) { return t.text == text; });
    };
    EXPECT_TRUE(drawn("Información de la flota: "_cp));
    EXPECT_TRUE(drawn("No hay barcos disponibles"));
    EXPECT_FALSE(drawn("Ordenar por:"));
    EXPECT_FALSE(List().GetSortButton().IsVisible());
    Add(0, 1, "Ana");
    // The list is still open; Update alone must notice the new ship and bring the sort line back.
    List().Update();
    // Without this the texts of the empty list would still be recorded, and the check that its
    // message is gone would fail.
    painter.Clear();
    List().Draw(kRdxBackBuffer, {});
    EXPECT_TRUE(drawn("Ordenar por:"));
    EXPECT_FALSE(drawn("No hay barcos disponibles"));
    EXPECT_TRUE(List().GetSortButton().IsVisible());
}

TEST_F(FleetListTest, RowsTellStateOwnerAndAWeakHullInRed) {
    CGameState& state = State();
    const uint16_t s = Add(0, 1, "Ana");
    const std::string town1(state.names.GetTownName(1)), town3(state.names.GetTownName(3));
    struct Case {
        uint16_t state;
        std::string text;
        int icon;
        bool grey;
    };
    // An icon of -2 means that the case does not check the icon, while -1 is a real expectation:
    // the pirate state has neither text nor icon.
    const std::vector<Case> cases = {
        {kShipIdle, town1, CShipList::kAnchorIcon, false},
        {kShipInRepair, town1, CShipList::kRepairIcon, false},
        {kShipLaidUp, "Subasta", -2, true},
        {kShipOffered, "Ofertas", -2, true},
        {kShipBuilding, town1, CShipList::kBuildIcon, true},
        {kShipLost, "hundido", CShipList::kSunkenIcon, false},
        {kShipExpedition, std::string("Expedición"_cp), CShipList::kSailingIcon, true},
        {kShipInBattle, "Batalla naval", CShipList::kSailingIcon, false},
        {kShipWarFleet, std::string("Flota de la Liga Hanseática"_cp), -2, false},
        {kShipAtSea, town3, CShipList::kSailingIcon, false},
        {kShipPirate, "", -1, false},
    };
    // The destination differs from the town the ship lies in, so the cases show which of the two a
    // state names: the idle, repair and building states name town 1, the one at sea names town 3.
    Ship(s).destTown = 3;
    for (const Case& c : cases) {
        Ship(s).state = c.state;
        // Both results start afresh in each round, so a value left by the previous state cannot
        // pass for this one's.
        int icon = 0;
        bool grey = false;
        EXPECT_EQ(CShipList::StateText(state, Ship(s), icon, grey), c.text) << c.state;
        if (c.icon != -2) {
            EXPECT_EQ(icon, c.icon) << c.state;
        }
        EXPECT_EQ(grey, c.grey) << c.state;
    }
    // No destination: at sea, at anchor unless it moves.
    Ship(s).state = kShipAtSea;
    // 255 stands for no destination. The text is then the same for a resting and a moving ship,
    // and the step alone picks the icon; a step on one axis is enough.
    Ship(s).destTown = 255;
    Ship(s).stepX = Ship(s).stepY = 0;
    int icon = 0;
    bool grey = false;
    EXPECT_EQ(CShipList::StateText(state, Ship(s), icon, grey), "En el mar");
    EXPECT_EQ(icon, CShipList::kAnchorIcon);
    Ship(s).stepX = 5;
    CShipList::StateText(state, Ship(s), icon, grey);
    EXPECT_EQ(icon, CShipList::kSailingIcon);

    // Owners: a merchant by initial and family name, a nameless one by his
    // family name, a pirate as such.
    const uint16_t o = Add(2, 1, "Otro");
    CMerchant& m = *state.world.GetMerchant(2);
    const std::string first(m.GetFirstName(state.names)), family(m.GetFamilyName(state.names));
    // The expected text takes the first letter of this name, so the merchant must have one.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(CShipList::OwnerText(state, Ship(o)), first.substr(0, 1) + ". " + family);
    // The hostile mark outweighs the owner: the ship still belongs to merchant 2 and yet reads as
    // a pirate.
    Ship(o).hostile = 1;
    EXPECT_EQ(CShipList::OwnerText(state, Ship(o)), "Pirata");
    Ship(o).hostile = 0;
    // With the mark cleared again, an owner number of 200 leads to the same text on its own.
    Ship(o).owner = 200;
    EXPECT_EQ(CShipList::OwnerText(state, Ship(o)), "Pirata");

    // Below 40 percent an own ship's row is red; at 40 it is black.
    Ship(s).state = kShipIdle;
    const uint16_t weak = Add(0, 1, "Weak"), sound = Add(0, 1, "Zound");
    // The hull counts in tenths of a percent and is shown rounded down: 399 appears as 39 and is
    // below the limit, 400 is exactly 40 and is not.
    Ship(weak).hull = 399;
    Ship(sound).hull = 400;
    List().Open(Fleet());
    test::RecordingPainter painter;
    List().Draw(kRdxBackBuffer, {});
    // Takes the colour of the first text that matches exactly. The ships therefore need distinct
    // names, and a further row showing 39 could be picked up in place of Weak's.
    auto colourOf = [&](std::string_view text) {
        for (const auto& t : painter.texts)
            if (t.text == text) return t.colour;
        return 0u;
    };
    EXPECT_EQ(colourOf("Weak"), CShipList::kWarningColour);
    EXPECT_EQ(colourOf("39"), CShipList::kWarningColour);
    EXPECT_EQ(colourOf("Zound"), CShipList::kTextColour);
}

TEST_F(FleetListTest, RowButtonsDeleteAWreckAndIgnoreAnExpedition) {
    const uint16_t ana = Add(0, 1, "Ana"), wreck = Add(0, 1, "Bea", kShipLost), away = Add(0, 1, "Cid");
    Ship(away).state = kShipExpedition;
    List().Open(Fleet());
    ASSERT_EQ(Listed(), (Ships{ana, wreck, away}));
    ASSERT_EQ(List().GetRowButtonCount(), 3);
    EXPECT_EQ(List().GetRowButton(1)->GetText(), "Borrar");
    EXPECT_EQ(List().GetRowButton(0)->GetText(), "Ir");
    EXPECT_FALSE(List().GetRowButton(2)->IsEnabled());

    // The wreck is selected together with Ana, so that the click on its button also has to take it
    // out of the selection.
    FindWindow<CSideMenu_Ship>()->ShowSelection(ShipSelection{{ana, wreck}, 0});
    Click(*List().GetRowButton(1));
    List().Update();
    // The command is merely queued at this point. The wreck's record still exists, yet the ship
    // menu must already have let go of it.
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kRemoveShip);
    EXPECT_EQ(sent[0].a1, wreck);
    EXPECT_EQ(sent[0].a2, 0);
    EXPECT_TRUE(List().IsShown()) << "the list stays open";
    EXPECT_EQ(Selected(), Ships{ana});

    // The expedition's row ignores clicks.
    FindWindow<CSideMenu_Ship>()->ShowSelection(ShipSelection{{ana}, 0});
    // Two presses 100 ms apart would run the row action on an ordinary row. Here neither the
    // selection nor the queue may change.
    List().ClickRow(false, 2, false, 1000);
    List().ClickRow(false, 2, false, 1100);
    EXPECT_EQ(Selected(), Ships{ana});
    EXPECT_TRUE(List().IsShown());
    EXPECT_EQ(Sent().size(), 1u);

    // A wreck that sank while the list was open gets its Delete button.
    Ship(ana).state = kShipLost;
    // The state is written directly into the record, so the change flag is set by hand along with
    // it before Update looks at the ship.
    Ship(ana).changeFlags = kShipChangedState;
    List().Update();
    EXPECT_EQ(List().GetRowButton(0)->GetText(), "Borrar");
}

TEST_F(FleetListTest, ASecondPressWithinHalfASecondRunsTheRowAction) {
    const uint16_t ana = Add(0, 1, "Ana"), bea = Add(0, 2, "Bea");
    // The limit is inclusive: 500 ms after the first press still runs the action, while 501 ms
    // counts as a new single press.
    for (uint32_t gap : {500u, 501u}) {
        // The first round ends with the list closed by the row action, so each round opens it
        // anew.
        List().Open(Fleet());
        List().ClickRow(false, 1, false, 10000);
        EXPECT_EQ(Selected(), Ships{bea});
        List().ClickRow(false, 1, false, 10000 + gap);
        // The row action shows the ship alone and takes the view to it.
        EXPECT_EQ(List().IsShown(), gap > 500) << gap;
        EXPECT_EQ(Selected(), Ships{bea});
    }
    EXPECT_EQ(screen.GetShownTown(), 2) << "the view went to Bea's town";
    (void)ana;
}

TEST_F(FleetListTest, CtrlTogglesOwnShipsAndTakesAnotherMerchantsAlone) {
    const uint16_t ana = Add(0, 1, "Ana"), bea = Add(0, 1, "Bea"), cid = Add(0, 1, "Cid"), eva = Add(2, 1, "Eva");
    ShipListRequest harbour;
    harbour.kind = ShipListRequest::kHarbour;
    harbour.town = 1;
    harbour.includeOthers = true;
    List().Open(harbour);
    ASSERT_EQ(Listed(), (Ships{ana, bea, cid, eva}));
    // The presses in this test are 2000 ms apart, so none of them counts as a second press that
    // would run the row action.
    List().ClickRow(false, 0, false, 1000);
    List().ClickRow(false, 2, true, 3000);
    EXPECT_EQ(Selected(), (Ships{ana, cid}));
    List().ClickRow(false, 0, true, 5000);
    EXPECT_EQ(Selected(), Ships{cid});
    // Rows are numbered within their part: row 0 of the others' part is Eva, although she is the
    // fourth ship of the whole list.
    List().ClickRow(true, 0, true, 7000);
    EXPECT_EQ(Selected(), Ships{eva}) << "another's ship is selected alone, Ctrl or not";
    List().ClickRow(false, 1, true, 9000);
    EXPECT_EQ(Selected(), Ships{bea}) << "an own ship does not join another's";
    // A row of -1 is a press beside the rows. With Ctrl held it keeps the selection, without Ctrl
    // it clears it.
    List().ClickRow(false, -1, true, 11000);
    EXPECT_EQ(Selected(), Ships{bea});
    List().ClickRow(false, -1, false, 13000);
    EXPECT_TRUE(Selected().empty()) << "a press beside the rows clears the selection";
}

TEST_F(FleetListTest, F6ShowsTheFleetWithIconsMoneyAndTheSortButton) {
    // A wreck off the harbour, a ship at sea, and a convoy in port with
    // cargo aboard; the game runs on while the frames are drawn.
    const uint16_t sunk = Add(0, 1, "Hundido", kShipLost), lead = Add(0, 1, "Capitana"), member = Add(0, 1, "Escolta");
    // The wreck leaves the port's chain but stays in the merchant's fleet, so it still counts
    // among the four ships listed below.
    State().ships.UnlinkFromChain(State().ships.portList, sunk);
    const uint16_t sailing = test::ShipAtSea(State(), 0, 2000, 2000);
    std::strcpy(Ship(sailing).name, "Velero");
    test::ConvoyOfShips(State().ships, {lead, member}, kShipIdle);
    for (uint16_t s : {sailing, lead, member}) Ship(s).AddCargo(State().ships, 0, 40 * 200, 60000);
    // The key is only set in the table; the frame drawn next is what reads it and opens the list.
    g_KeyState[kVkF1 + 5] = kKeyPressed;
    FramePixels(0, 0, 1, 1);
    ASSERT_TRUE(List().IsShown());
    EXPECT_EQ(List().GetOwnCount(), 4);
    // The grab: paper over the view where the list lies.
    const std::vector<uint32_t> grab = FramePixels(List().GetX(), List().GetY(), List().GetWidth(), List().GetHeight());
    size_t paper = 0;
    // Every pixel that is not the sea colour counts as paper, and more than three quarters of the
    // list's area must be covered.
    for (uint32_t p : grab) paper += p != test::kSea;
    EXPECT_GT(paper, grab.size() * 3 / 4);
    // What the frame drew on it.
    test::RecordingPainter painter;
    FramePixels(0, 0, 1, 1);
    auto drawn = [&](std::string_view text) {
        return std::any_of(painter.texts.begin(), painter.texts.end(), [&](const auto& t) { return t.text == text; });
    };
    EXPECT_TRUE(drawn("Información de la flota: "_cp));
    EXPECT_TRUE(drawn("Hundido") && drawn("hundido") && drawn("Velero") && drawn("Ordenar por:"));
    // Finds the texture behind frame 0 of a picture and looks for it among the drawn ones. The
    // match is by texture alone, so any other frame on the same texture would count as well. An id
    // without a frame counts as not drawn.
    auto pictureOf = [&](int id) {
        int texture = 0;
        FrameRect f;
        if (!g_ResourceTable.GetFrame(id, 0, &texture, f)) return false;
        return std::any_of(painter.pictures.begin(), painter.pictures.end(),
                           [&](const auto& p) { return p.texture == texture; });
    };
    // The sunken and sailing icons, the money piles of the cargo.
    EXPECT_TRUE(pictureOf(20104));
    EXPECT_TRUE(pictureOf(20105));
    EXPECT_TRUE(pictureOf(20112));
    EXPECT_TRUE(List().GetSortButton().IsVisible());
    EXPECT_EQ(List().GetSortButton().GetText(), "Nombre");
    // The row buttons, the column switch and the sort button say what they
    // do in an ink that reads on their plaques.
    {
        test::DrawnTextRecorder recorder;
        // Marks the whole screen for redrawing, so that the recorder also gets the captions that
        // did not change since the last frame.
        g_ScreenList.InvalidateRect({0, 0, screenWidth, screenHeight});
        FramePixels(0, 0, 1, 1);
        std::vector<CKestrelButton*> buttons{&List().GetSortButton(), &List().GetChangeButton(0)};
        for (int r = 0; r < List().GetRowButtonCount(); ++r)
            if (CKestrelButton* b = List().GetRowButton(r)) buttons.push_back(b);
        for (CKestrelButton* b : buttons) {
            if (!b->IsVisible()) continue;
            // Several rows can carry the same caption, so the text alone is not enough: its box
            // must have a width and lie inside this very button.
            const auto caption = std::find_if(recorder.texts.begin(), recorder.texts.end(), [&](const DrawnText& t) {
                return t.text == b->GetText() && t.box.right > t.box.left && test::Inside(t.box, test::AreaOf(*b));
            });
            ASSERT_NE(caption, recorder.texts.end()) << "\"" << b->GetText() << "\" was not drawn on its button";
            EXPECT_GE(test::ContrastUnder(*caption), 4.5) << "\"" << caption->text << "\" " << std::hex << caption->colour;
        }
    }
    // F6 again leaves the shown list as it is.
    g_KeyState[kVkF1 + 5] = kKeyPressed;
    FramePixels(0, 0, 1, 1);
    EXPECT_TRUE(List().IsShown());
}

} // namespace
} // namespace velmora

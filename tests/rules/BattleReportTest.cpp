// The end of a sea battle in words: each side's report with its result
// text, the report letters to merchants the computer steered for, the
// message of the person who steered himself, the chronicle letter of a
// pirate's success and the loss counts the missions read.

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "common/Cp1252.h"
#include "kit/ConvoyKit.h"
#include "rules/BattleReport.h"
#include "rules/Encounters.h"
#include "rules/SeaBattleRules.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/WorldLimits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// What the battle shows the player at this machine.
class ReportView : public IGameView {
public:
    // A shown message also raises visible, and nothing here lowers it again, so the parchment
    // counts as open for the rest of this view's life.
    void ShowBattleMessage(std::string_view text) override {
        messages.emplace_back(text);
        visible = true;
    }
    bool TextParchmentVisible() const override { return visible; }
    // Of the arguments only the type and the first number are kept; the second number and both
    // texts are dropped, so no test can check them.
    void ShowEventPicture(int type, int first, int, std::string_view, std::string_view) override {
        pictures.push_back({type, first});
    }
    std::vector<std::string> messages;
    std::vector<std::pair<int, int>> pictures;
    bool visible = false;
};

// These are merchant slots in the order the kit adds them, so they also pick the name: kTrader is
// slot 1, the Otto Kamp of the expected messages. The pirates' 255 lies outside the four slots.
constexpr uint8_t kPerson = 0, kTrader = 1, kEscortOwner = 2, kSecondPerson = 3;
constexpr uint8_t kPirate = 255;

// Three merchants and a person at sea, with names, and the view installed
// for as long as the kit lives.
class ReportKit {
public:
    ReportKit() {
        // The view is installed globally and the former one kept, so kits nest: a kit made inside
        // a test hides the fixture's view and hands it back when it dies. This needs kits to end
        // in the reverse order of their making, and it is why copying is deleted.
        previous = SetGameView(&view);
        // The clock starts deep in the year 1300, which lets a test set a tick 31 days back
        // without the unsigned subtraction wrapping below zero.
        state.world.Clear(1300 * kTicksPerYear + 59 * kTicksPerDay);
        state.world.AppendTown(0, 0, state.names);
        for (int i = 0; i < 4; ++i) state.world.AddMerchant(0, 1, 3, 4);
        const char* names[4][2] = {{"Hans", "Berg"}, {"Otto", "Kamp"}, {"Ulf", "Rode"}, {"Eike", "Lund"}};
        for (uint8_t m = 0; m < 4; ++m) {
            CMerchant& merchant = *state.world.GetMerchant(m);
            // Slot 1 alone is run by the computer; the other three count as persons, whose letters
            // are kept and can be read by the tests.
            merchant.computerFlags = m == kTrader ? 1 : 0;
            Name(m, &merchant.firstNameIndex, &merchant.familyNameIndex, names[m][0], names[m][1]);
        }
        // Slot 4 follows the merchants' slots 0 to 3, so the pirate's name takes none of theirs.
        // The two indices stay in the kit until a test copies them into its battle.
        Name(4, &pirateFirst, &pirateFamily, "Klaus", "Wolf");
        state.ships.Clear(0, 3);
        state.battles.Clear();
        state.battles.openSlots = 8;
        state.seat.ownSlot = 0;
        // This value matches none of the four merchants, so nobody plays at this machine until a
        // test sets localMerchant.
        state.seat.localMerchant = 0xFFFF;
    }
    ~ReportKit() { SetGameView(previous); }
    ReportKit(const ReportKit&) = delete;
    ReportKit& operator=(const ReportKit&) = delete;

    // The indices come back through pointers because ASSERT_TRUE needs a function returning void.
    // If no name can be added, the function returns before the family index is written. List 0
    // takes the first name, list 2 the family name.
    void Name(uint32_t slot, uint8_t* first, uint8_t* family, std::string_view a, std::string_view b) {
        uint8_t familyIndex = 0;
        ASSERT_TRUE(state.names.AddCustomName(first, &familyIndex, slot, true));
        state.names.SetCustomName(0, *first, a);
        state.names.SetCustomName(2, familyIndex, b);
        *family = familyIndex;
    }

    // Ships lie at one chart point and start without a captain. The class decides the word in the
    // reports: 0 reads goleta, 1 carabela, 2 nao and 3 galeón.
    uint16_t Ship(uint8_t owner, const char* name, uint8_t shipClass = 1) {
        const uint16_t i = test::ShipAtSea(state, owner, 1000, 1000);
        CShip& s = S(i);
        s.shipClass = shipClass;
        s.state = owner == kPirate ? kShipPirate : kShipAtSea;
        s.strength = 100;
        s.captain = 0xFFFF;
        std::strncpy(s.name, name, sizeof s.name - 1);
        return i;
    }
    CShip& S(uint16_t i) { return *state.ships.GetShip(i); }

    // Two convoys meet; every participant lets the computer steer unless
    // told otherwise, and nobody is asked any more.
    CSeaBattle& Fight(std::initializer_list<uint16_t> attackers, std::initializer_list<uint16_t> victims) {
        // The first ship of a list stands for its convoy: its owner decides whether the attackers
        // sail as pirates, and it is the one handed to StartSeaBattle. Both lists must therefore
        // hold at least one ship.
        test::ConvoyOfShips(state.ships, attackers, S(*attackers.begin()).owner == kPirate ? kShipPirate : kShipAtSea);
        test::ConvoyOfShips(state.ships, victims, kShipAtSea);
        EXPECT_TRUE(StartSeaBattle(state, *attackers.begin(), *victims.begin()));
        // The battle is expected in slot 0, which holds for the first fight of a kit. A test that
        // needs another battle makes another kit.
        CSeaBattle& b = *state.battles.Battle(0);
        for (uint8_t p = 0; p < b.participantCount; ++p) {
            b.automatic[p] = 1;
            b.questionCountdown[p] = 0;
        }
        return b;
    }
    CShipActor& ActorOf(CSeaBattle& b, uint16_t ship) { return *b.FindActorByShip(ship); }

    // The owner is a merchant slot or kToGlobalList for the chronicle. The pointers lead into the
    // letter pool of this state, so read them before anything changes the pool.
    std::vector<const CLetter*> Letters(int owner, uint8_t type) {
        std::vector<const CLetter*> out;
        for (uint16_t i : state.letters.ListOf(owner))
            if (const CLetter* l = state.letters.GetLetter(i); l && l->type == type) out.push_back(l);
        return out;
    }
    // The length comes from the block itself, not from a terminator. The bytes are in the game's
    // code page, so expected texts with accents need the _cp suffix.
    static std::string Text(const CLetter& l) {
        return std::string(reinterpret_cast<const char*>(l.TextBlock().data()), l.TextBlock().size());
    }

    ReportView view;
    IGameView* previous = nullptr;
    CGameState state;
    uint8_t pirateFirst = 0, pirateFamily = 0;
};

// Inheriting the kit gives each test a fresh world and lets it call the helpers directly.
class BattleReportTest : public ::testing::Test, public ReportKit {};

} // namespace

TEST_F(BattleReportTest, TheComputerSteeredPersonReadsTheWholeReport) {
    const uint16_t ana = Ship(kPerson, "Ana"), berta = Ship(kPerson, "Berta", 3);
    const uint16_t carla = Ship(kTrader, "Carla", 0), dora = Ship(kTrader, "Dora", 2);
    CSeaBattle& b = Fight({ana, berta}, {carla, dora});
    // Condition is a share of the full hull: 25000 reads as 50% and Dora's 10000 as 20%, so a full
    // hull here is 50000.
    S(berta).hull = 25000;
    ActorOf(b, carla).flags |= kActorSinking;
    CShipActor& taken = ActorOf(b, dora);
    // Moving the actor to participant 0 is what makes Dora a prize. She is then listed twice,
    // among the captured ships and, marked as captured, among the enemy's.
    taken.participant = 0;
    S(dora).hull = 10000;
    // Lines follow the convoys' chains, the lead last.
    b.unattended = 1;
    FinishBattle(state, b, 0);

    const auto reports = Letters(kPerson, BRIEFSINN_SEESCHLACHTTEXT);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->key, state.world.GetMerchant(kPerson)->homeTown);
    const std::string expected = std::string("\\l\\f1_Tu ataque ha sido todo un éxito.\n"_cp) +
                                 "\n\\f0_Barcos propios:\n\\f1_" + std::string("galeón Berta: 50%\n"_cp) + "carabela Ana: 100%\n" +
                                 "\n\\f0_Barcos capturados:\n\\f1_nao Dora: 20%\n"
                                 "\n\\f0_Barcos enemigos:\n\\f1_nao Dora: 20%, capturado\ngoleta Carla: hundido\n";
    EXPECT_EQ(Text(*reports[0]), expected);
    // The computer merchant's letters are not kept; the missions' count of
    // the victim's losses reaches the person.
    EXPECT_TRUE(state.letters.ListOf(kTrader).empty());
    const auto losses = Letters(kPerson, BRIEFSINN_KAMPFINFO_MISSION);
    ASSERT_EQ(losses.size(), 1u);
    // The expected letter is built with OfWords, so the test does not depend on how the words are
    // packed into bytes. Carla is the one sunk, Dora the one taken.
    EXPECT_EQ(losses[0]->params, CLetter::OfWords(BRIEFSINN_KAMPFINFO_MISSION, 0, kTrader, 1, 1, 0).params)
        << "sunk, taken, plundered";
    EXPECT_EQ(b.finished, 1);
    EXPECT_EQ(b.questionCountdown[0], 1) << "an unattended battle closes at the next step";
}

TEST_F(BattleReportTest, EscortOwnersReadTheirSideAndFollowUpsOnlyTheirParticipants) {
    const uint16_t attacker = Ship(kTrader, "Ana");
    const uint16_t victim = Ship(kSecondPerson, "Carla"), escort = Ship(kEscortOwner, "Eva");
    // The beaten convoy has two owners. Eva is unharmed, yet her owner must read the same lost
    // battle as the owner of the sinking Carla.
    CSeaBattle& b = Fight({attacker}, {victim, escort});
    ActorOf(b, victim).flags |= kActorSinking;
    FinishBattle(state, b, 0);
    for (uint8_t reader : {kSecondPerson, kEscortOwner}) {
        const auto reports = Letters(reader, BRIEFSINN_SEESCHLACHTTEXT);
        ASSERT_EQ(reports.size(), 1u) << int(reader);
        EXPECT_TRUE(Text(*reports[0]).starts_with("\\l\\f1_Has perdido la batalla naval.\n")) << Text(*reports[0]);
    }

    ReportKit k;
    const uint16_t a2 = k.Ship(kTrader, "Ana");
    const uint16_t v2 = k.Ship(kSecondPerson, "Carla"), e2 = k.Ship(kEscortOwner, "Eva");
    CSeaBattle& follow = k.Fight({a2}, {v2, e2});
    // In a follow-up battle the owner of the victims' lead ship still gets his letter, while the
    // owner of the escort gets none.
    follow.followUp = 1;
    FinishBattle(k.state, follow, 0);
    EXPECT_EQ(k.Letters(kSecondPerson, BRIEFSINN_SEESCHLACHTTEXT).size(), 1u);
    EXPECT_TRUE(k.Letters(kEscortOwner, BRIEFSINN_SEESCHLACHTTEXT).empty());
}

TEST_F(BattleReportTest, ResultTextsTurnOnHowManyOfTheLosersEscaped) {
    struct Case {
        uint8_t winner;
        uint32_t lines, kept, broken;
        std::string_view attackerReads;
        std::string_view victimReads;
    } cases[] = {
        // More than half of the beaten victim's ships got away.
        {0, 4, 3, 0, "Tu enemigo ha escapado.", "Has sido derrotado por el enemigo, pero has conseguido escapar."},
        // Exactly half, or struck ships, do not count as an escape.
        {0, 4, 2, 0, "Tu ataque ha sido todo un éxito."_cp, "Has perdido la batalla naval."},
        {0, 4, 3, 1, "Tu ataque ha sido todo un éxito."_cp, "Has perdido la batalla naval."},
        {1, 4, 2, 0, "¡Tu ataque ha sido un fracaso total! ¡Has perdido la batalla naval!"_cp, "Has derrotado al enemigo."},
        {1, 4, 3, 0, "¡Tu ataque ha sido un fracaso! ¡Tus barcos han sido derrotados y han tenido que huir!"_cp,
         "Los enemigos han huido."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.attackerReads);
        // Only the loser's numbers are filled in. With 4 lines, 3 kept ships are more than half
        // and read as an escape, 2 are not, and 3 kept with 1 broken read like 2 kept.
        BattleSideReport sides[2];
        BattleSideReport& loser = sides[k.winner ^ 1];
        loser.lines = k.lines;
        loser.kept = k.kept;
        loser.broken = k.broken;
        // The result sentence ends at the first line break; the ship lists after it are left out
        // of the comparison.
        auto head = [](const std::string& text) { return text.substr(0, text.find('\n')); };
        // The last argument is the side that reads: 0 the attacker, 1 the victim.
        EXPECT_EQ(head(BattleReportText(sides, k.winner, 0)), "\\l\\f1_" + std::string(k.attackerReads));
        EXPECT_EQ(head(BattleReportText(sides, k.winner, 1)), "\\l\\f1_" + std::string(k.victimReads));
    }
}

TEST_F(BattleReportTest, ThePersonWhoSteeredReadsHowTheBattleEnded) {
    const std::string heading = "\\c\\f3_Batalla naval:\n\n\\l\\f1_";
    struct Case {
        bool personAttacks;
        uint8_t winner, kind;
        bool leaverIsAttacker;
        std::string_view text;
    } cases[] = {
        {true, 0, 0, false, "la nao del mercader Otto Kamp ha huido."},
        {false, 1, 0, true, "el mercader Otto Kamp ha huido junto a su nao como un auténtico cobarde."_cp},
        {true, 0, 1, false, "el mercader Otto Kamp ha sido derrotado."},
        {true, 1, 0, true, "En un acto propio de cobardes, has huido de Otto Kamp."},
        {false, 0, 0, false, "Aprovechándote al máximo de las condiciones del viento, te has puesto a salvo."_cp},
        {true, 1, 1, true, "el mercader Otto Kamp te ha derrotado."},
        // A boarding tells its own end; other ways of leaving say nothing.
        {true, 0, 2, false, ""},
        {true, 0, 3, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ReportKit k;
        const uint16_t mine = k.Ship(kPerson, "Ana", 2), theirs = k.Ship(kTrader, "Dora", 2);
        CSeaBattle& b = c.personAttacks ? k.Fight({mine}, {theirs}) : k.Fight({theirs}, {mine});
        // Participant 0 is the attacker and 1 the victim, so this gives the helm to the person's
        // side, whichever it is in this case.
        b.automatic[c.personAttacks ? 0 : 1] = 0;
        k.state.seat.localMerchant = kPerson;
        b.lastLeavingKind = c.kind;
        // The leaver is the person's own ship when both flags agree. If the person defends and the
        // attacker leaves, they differ and the trader's ship is taken; if both are false, the
        // defending person himself left.
        b.lastLeavingActor = k.ActorOf(b, c.leaverIsAttacker == c.personAttacks ? mine : theirs).slot;
        FinishBattle(k.state, b, c.winner);
        if (c.text.empty()) {
            EXPECT_TRUE(k.view.messages.empty());
            continue;
        }
        ASSERT_EQ(k.view.messages.size(), 1u);
        EXPECT_EQ(k.view.messages[0], heading + std::string(c.text));
        EXPECT_TRUE(k.Letters(kPerson, BRIEFSINN_SEESCHLACHTTEXT).empty()) << "he steered: no report letter";
    }
}

TEST_F(BattleReportTest, PiratesAreNamedOnlyWhenTheirCaptainIsKnownAndMessagesWait) {
    const uint16_t pirate = Ship(kPirate, "Negra"), mine = Ship(kPerson, "Ana");
    CSeaBattle& b = Fight({pirate}, {mine});
    b.automatic[1] = 0;
    state.seat.localMerchant = kPerson;
    b.lastLeavingKind = 1;
    b.lastLeavingActor = ActorOf(b, mine).slot;
    // Without a captain on the pirates' lead the pirate stays unknown.
    EXPECT_EQ(BattleMessageText(state, b, 0, 1), "\\c\\f3_Batalla naval:\n\n\\l\\f1_el pirata desconocido te ha derrotado.");
    // Side 1's lead ship carries the captain that names the winner in this
    // row; here the victim's side has none, so he stays unknown too.
    S(pirate).captain = state.ships.AllocCaptain(state.world, false);
    // The names are set before the second check, which shows that they alone do not name the
    // pirate; the captain given to the victim's lead afterwards is the one change that does.
    b.pirateFirstName = pirateFirst;
    b.pirateFamilyName = pirateFamily;
    EXPECT_EQ(BattleMessageText(state, b, 0, 1), "\\c\\f3_Batalla naval:\n\n\\l\\f1_el pirata desconocido te ha derrotado.");
    S(mine).captain = state.ships.AllocCaptain(state.world, false);
    EXPECT_EQ(BattleMessageText(state, b, 0, 1), "\\c\\f3_Batalla naval:\n\n\\l\\f1_el pirata Klaus Wolf te ha derrotado.");

    // Another battle's message is on the parchment: this one waits.
    state.battles.parchmentBusy = 1;
    // The view has shown nothing yet and its parchment is not visible, so parchmentBusy alone
    // holds the message back.
    FinishBattle(state, b, 0);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(b.messagePending, 1);
}

TEST_F(BattleReportTest, APiratesSuccessGoesIntoTheChronicleOnEveryMachine) {
    constexpr uint32_t kDay = kTicksPerDay;
    struct Case {
        const char* name;
        bool captain;
        bool sunk;       // else struck
        bool computerLoser;
        uint32_t lastPictureDaysAgo;
        bool localLoser;
        int loss; // -1 no letter
    } cases[] = {
        {"one ship sunk", true, true, false, 1, false, 1},
        {"no captain, no name", false, true, false, 1, false, -1},
        {"a struck computer, pictured lately", true, false, true, 10, false, -1},
        {"a struck computer, a month later", true, false, true, 31, false, 255},
        {"a struck person", true, false, false, 1, false, 255},
        {"the local player lost", true, true, false, 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportKit k;
        const uint8_t loser = c.computerLoser ? kTrader : kSecondPerson;
        const uint16_t pirate = k.Ship(kPirate, "Negra"), victim = k.Ship(loser, "Ana"), other = k.Ship(loser, "Berta");
        // The first two cases differ in this captain alone: the same sinking goes unrecorded
        // without him.
        if (c.captain) k.S(pirate).captain = k.state.ships.AllocCaptain(k.state.world, false);
        CSeaBattle& b = k.Fight({pirate}, {victim, other});
        b.pirateFirstName = k.pirateFirst;
        b.pirateFamilyName = k.pirateFamily;
        // One of the loser's two ships is hit and the other stays whole. A sinking gives a loss of
        // 1 in the letter, a struck ship gives 255.
        k.ActorOf(b, victim).flags |= c.sunk ? kActorSinking : kActorStruck;
        // The wait applies to a computer's struck ship: 10 days after the last picture is too
        // soon, 31 days is enough. A sinking or a person's struck ship is recorded after a single
        // day.
        k.state.battles.lastEventPictureTick = k.state.world.tick - c.lastPictureDaysAgo * kDay;
        if (c.localLoser) k.state.seat.localMerchant = loser;
        // Taken before the battle ends, because a recorded success moves the tick to the present
        // and a silent one must leave it alone.
        const uint32_t before = k.state.battles.lastEventPictureTick;
        FinishBattle(k.state, b, 0);
        const auto chronicle = k.Letters(kToGlobalList, BRIEFSINN_SEESCHLACHTINFO);
        if (c.loss < 0) {
            EXPECT_TRUE(chronicle.empty());
            EXPECT_EQ(k.state.battles.lastEventPictureTick, before);
            EXPECT_TRUE(k.view.pictures.empty());
            continue;
        }
        ASSERT_EQ(chronicle.size(), 1u);
        const CMerchant& m = *k.state.world.GetMerchant(loser);
        const CLetter& l = *chronicle[0];
        EXPECT_EQ(l.key, m.homeTown);
        // The first five bytes describe the loser, the next two name the pirate, and the loss
        // comes last.
        const std::array<uint8_t, 8> params = {m.isMale,          m.GetRankValue(), m.GetHomeTownLevel(),
                                               m.firstNameIndex,  m.familyNameIndex, k.pirateFirst,
                                               k.pirateFamily,      static_cast<uint8_t>(c.loss)};
        EXPECT_EQ(l.params, params);
        // The month between pictures is counted alike everywhere, the
        // picture itself only where the victim does not play.
        EXPECT_EQ(k.state.battles.lastEventPictureTick, k.state.world.tick);
        EXPECT_EQ(k.view.pictures.size(), c.localLoser ? 0u : 1u);
        if (!k.view.pictures.empty()) {
            EXPECT_EQ(k.view.pictures[0], std::make_pair(kPirateSuccessEvent, int{k.pirateFamily}));
        }
    }
}

// What the town's people say when clicked: citizens tell of the town's
// troubles or of their class's opinion of the player, guards report on the
// defences. A town of the game read by the real view; the screens'
// generator seeded so that each pick is known.
#include "townview/LightningView.h"

#include "common/Cp1252.h"
#include "kit/GraphicsLibrary.h"
#include "sim/GameState.h"
#include "townview/Creature.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Merchant numbers in the order Fresh() adds them, so the three AddMerchant calls there must stay
// in step with these values.
constexpr uint16_t kLocal = 0, kRival = 1, kMayor = 2;

// The first seed of the screens' generator whose draws pass the test.
uint32_t SeedWhere(const std::function<bool(CRand&)>& draws) {
    // The search has no upper limit: a condition that no seed can meet makes the test hang instead
    // of fail.
    for (uint32_t seed = 1;; ++seed) {
        // A new generator for each candidate, so the condition sees the first draws after seeding.
        // It has to draw in the same order as the view does, or the seed found steers the wrong
        // pick.
        CRand r;
        r.Seed(seed);
        if (draws(r)) return seed;
    }
}

// A talking town with no trouble at all, shown in the view; the local
// player and two computer merchants.
class TownTalk : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    // A new game of the quiet town, read by the view.
    void Fresh() {
        // The view lets go of the old state before the next line destroys it.
        view.SetGameState(nullptr);
        owned = std::make_unique<CGameState>();
        CGameState& state = *owned;
        state.world.AppendTown(0, 0, state.names);
        state.world.AppendTown(1, 1, state.names);
        for (int i = 0; i < 3; ++i) state.world.AddMerchant(0, 0, 1, 1);
        state.world.GetMerchant(kRival)->computerFlags = 1;
        state.world.GetMerchant(kMayor)->computerFlags = 1;
        state.seat.localMerchant = kLocal;
        // Far enough from zero that a case can set an event thousands of ticks back without going
        // below it.
        state.world.tick = 100000;
        CTown& t = Town();
        t.buildingFlags = TownBuildings::kMarketOpen;
        t.population = 5000;
        // Five wells are enough for 5000 people; the cases below show that four are not.
        t.wells = 5;
        t.lastFestivalTick = state.world.tick;
        t.hospitals = t.hospitalsDone = 1;
        t.churches = t.churchesDone = 1;
        t.streets = t.streetLimit = 10;
        t.project.stage = CTownProject::kFinished;
        t.housingSpace.fill(1000);
        t.citizens.fill(100);
        // The order matters to the guards' test, which turns the entries at index 1 and index 4
        // into kind 60. That leaves one of the harbour's two guns (48, 49) or two of the gates'
        // three (50, 51, 51).
        for (uint8_t kind : {48, 49, 50, 51, 51}) {
            CTownBuilding b;
            b.kind = kind;
            b.workLeft = 0;
            t.buildings.push_back(b);
        }
        // Equal counts mean that no business stands outside the wall; the guards' test raises only
        // the total.
        t.businessesInside = t.businessesTotal = 1;
        t.wallStrength = 1;
        t.guards = {5, 2, 0, 0};
        // The view gets the new state before the town number, so that town 0 is looked up in this
        // game.
        view.SetGameState(&state);
        view.SetTown(0);
    }
    void TearDown() override { view.Reset(); }
    CGameState& State() { return *owned; }
    CTown& Town() { return *owned->world.GetTown(0); }
    // standing is indexed by town, and 0 is the town that the view shows.
    void Reputation(uint16_t merchant, float value) { owned->world.GetMerchant(merchant)->standing[0] = value; }
    // The citizen's words when the generator's draws are those of `seed`.
    std::string Said(uint32_t seed, uint8_t cls = 0) {
        // The generator is shared, so it is seeded right before the call; otherwise earlier draws
        // would decide the pick.
        InterfaceRand().Seed(seed);
        return view.CitizenText(cls);
    }
    std::string Reported(uint32_t seed) {
        InterfaceRand().Seed(seed);
        return view.GuardReport();
    }

    // Declared before the view and therefore destroyed after it, since members go in reverse
    // order. The view never outlives the state it was given.
    std::unique_ptr<CGameState> owned;
    CLightningView view;
};

TEST_F(TownTalk, CitizensSayNothingWithoutTheMarketOrInAnAttackedHarbour) {
    // An even first draw lets the citizen speak of troubles. The quiet town has none, so the
    // opinion comes even then.
    const uint32_t even = SeedWhere([](CRand& r) { return r.Next() % 2 == 0; });
    EXPECT_EQ(Said(even), "Muy pocos ciudadanos pobres te conocen.");
    // The fire gives the citizen something to say, so the silence that follows is due to the
    // closed market alone.
    Town().situation = TownSituation::kFire;
    Town().buildingFlags = 0;
    EXPECT_EQ(Said(even), "");
    Town().buildingFlags = TownBuildings::kMarketOpen;
    // Place 128 is the attacked harbour. Market and fire stay as they are, and going back to town
    // 0 brings the cry of fire, so only the place silences him.
    view.SetTown(128);
    EXPECT_EQ(Said(even), "");
    view.SetTown(0);
    EXPECT_EQ(Said(even), std::string("¡Fuego! ¡Fuego!"_cp));
}

TEST_F(TownTalk, WithoutEventOrComplaintEveryClickGivesTheOpinion) {
    Reputation(kLocal, 30);
    // Seeded once, outside the loop: the twenty clicks run on through the sequence instead of
    // repeating one draw.
    InterfaceRand().Seed(7);
    for (int click = 0; click < 20; ++click)
        EXPECT_EQ(view.CitizenText(2), "Muchos ciudadanos ricos te conocen.") << click;
}

TEST_F(TownTalk, ThePickCountsEventsFirstThenComplaintsOfTheClass) {
    // Each trouble counts as an entry of its own in the pick. Blockade and boycott share one
    // sentence, yet it has to be listed twice, or the count n used for the remainder would be 3
    // instead of 4.
    struct Case {
        const char* what;
        std::function<void(CGameState&, CTown&)> trouble;
        uint8_t cls;
        std::vector<std::string> texts; // in the order the pick counts them
    } cases[] = {
        {"famine, plague and the siege",
         [](CGameState&, CTown& t) { t.situation = 0x1000 | 0x8 | 0x10; },
         0,
         {std::string("La hambruna está diezmando a la población."_cp), "La Peste Negra amenaza la ciudad.",
          std::string("¿Sobreviviremos al asedio?"_cp)}},
        {"pirates, ice, blockade and boycott",
         [](CGameState&, CTown& t) { t.situation = 0x800 | 0x4000000 | 0x200 | 0x400; },
         0,
         {std::string("Los piratas están entrando en el puerto."_cp),
          std::string("Con suerte, la ruta naval pronto volverá a estar disponible."_cp),
          std::string("La Liga Hanseática nos prohíbe comerciar."_cp),
          std::string("La Liga Hanseática nos prohíbe comerciar."_cp)}},
        {"both harvests, then wells and the festival",
         [](CGameState& s, CTown& t) {
             t.situation = 0x2000 | 0x4000;
             t.wells = 4;
             // The last festival is put at 100000 - 7169 = 92831, long enough ago for the
             // complaint.
             t.lastFestivalTick = s.world.tick - 7169;
         },
         1,
         {"La cosecha es muy mala en este momento.", std::string("¡De nuevo hemos tenido una buena cosecha!"_cp),
          "No hay pozos suficientes.", "Hace mucho tiempo que no celebramos un buen festival."}},
        {"hospitals, streets and the cathedral",
         [](CGameState&, CTown& t) {
             // Twice the people with still one hospital brings the hospital complaint. Churches
             // and wells are doubled below so that they do not add complaints of their own and
             // change the count.
             t.population = 10000;
             t.churches = t.churchesDone = 2;
             t.wells = 10;
             // 7 of 10 streets is few enough for the stench to be complained of.
             t.streets = 7;
             t.project.stage = 0;
         },
         1,
         {std::string("Necesitamos más hospitales."_cp), "El hedor de nuestras calles es insoportable.",
          std::string("A la catedral le vendría bien una ampliación."_cp)}},
        {"the rich are crowded and churches wanted",
         [](CGameState&, CTown& t) {
             t.churches = t.churchesDone = 0;
             // The speaker is class 2, the rich, but the crowding is set at index 0, so the
             // counters are not numbered like the speakers. 951 of 1000 places taken leaves 49
             // free.
             t.citizens[0] = 951;
         },
         2,
         {"Hay poco espacio en la ciudad.", std::string("Necesitamos más iglesias"_cp)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the quiet town again; troubles left from the case before would
        // raise the number of entries.
        Fresh();
        c.trouble(State(), Town());
        const uint32_t n = uint32_t(c.texts.size());
        for (uint32_t i = 0; i < n; ++i) {
            // The first draw decides between trouble (even) and opinion (odd), the second picks
            // entry number draw % n. For three texts and i = 1 the seed must give an even number,
            // then one with remainder 1. A trouble too many or too few in the view shifts the
            // remainders and shows up as a wrong text.
            const uint32_t seed = SeedWhere([&](CRand& r) { return r.Next() % 2 == 0 && uint32_t(r.Next()) % n == i; });
            EXPECT_EQ(Said(seed, c.cls), c.texts[i]) << i;
        }
        // An odd first draw gives the opinion all the same.
        const uint32_t odd = SeedWhere([](CRand& r) { return r.Next() % 2 == 1; });
        // "te conocen." has 11 characters, so the find must land 11 before the end: the sentence
        // has to end in these words. If they are missing, find gives npos and the check fails.
        EXPECT_EQ(Said(odd, c.cls).find("te conocen"), Said(odd, c.cls).size() - 11);
    }
}

TEST_F(TownTalk, TheOpinionFollowsReputationAndTheMayorsLead) {
    const std::string doubts = "Los ciudadanos pobres tienen dudas sobre ti.";
    const std::string content = std::string("Los ciudadanos pobres están muy satisfechos contigo."_cp);
    // The first four rows share the player's reputation of 50 and change one condition at a time:
    // doubts need a rival who stands, has an office here and is strictly ahead. The mayor rows
    // compare 41 with 51, 40 and 41. The last rows walk the edges of the bands: below 0, up to 6,
    // 7 to 24, and from 25 on. At 40 even a mayor 60 ahead changes nothing.
    struct Case {
        const char* what;
        uint8_t mayor;
        float mine, rival, mayorsOwn;
        bool rivalStands, rivalOffice;
        uint8_t cls;
        std::string text;
    } cases[] = {
        {"a better-reputed rival candidate with an office", kLocal, 50, 51, 0, true, true, 0, doubts},
        {"the rival does not stand", kLocal, 50, 51, 0, false, true, 0, content},
        {"the rival has no office here", kLocal, 50, 51, 0, true, false, 0, content},
        {"the rival is level", kLocal, 50, 50, 0, true, true, 0, content},
        {"mayor 10 ahead", kMayor, 41, 0, 51, false, false, 1,
         "Muchos ciudadanos acomodados se sienten agradecidos."},
        {"mayor behind", kMayor, 41, 0, 40, false, false, 1, "Los ciudadanos acomodados ven en ti a su alcalde."},
        {"mayor level", kMayor, 41, 0, 41, false, false, 1,
         std::string("Los ciudadanos acomodados tienen buena opinión de ti."_cp)},
        {"-1", kMayor, -1, 0, 0, false, false, 0, "Ninguno de los ciudadanos pobres quiere saber de ti."},
        {"6", kMayor, 6, 0, 0, false, false, 0, "Muy pocos ciudadanos pobres te conocen."},
        {"7", kMayor, 7, 0, 0, false, false, 2, "Pocos ciudadanos ricos te conocen."},
        {"24", kMayor, 24, 0, 0, false, false, 2, "Pocos ciudadanos ricos te conocen."},
        {"25", kMayor, 25, 0, 0, false, false, 2, "Muchos ciudadanos ricos te conocen."},
        {"40 is not yet known to the mayor's lead", kMayor, 40, 0, 100, false, false, 2,
         "Muchos ciudadanos ricos te conocen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        // Set after Fresh(), which replaces the whole game state along with its town and
        // merchants.
        Town().mayor = c.mayor;
        Reputation(kLocal, c.mine);
        Reputation(kRival, c.rival);
        Reputation(kMayor, c.mayorsOwn);
        // Flag 0x4 takes the rival out of the candidates; the flag set by Fresh() is kept.
        if (!c.rivalStands) State().world.GetMerchant(kRival)->computerFlags |= 0x4;
        if (c.rivalOffice) {
            // Called for its effect, an office for the rival in town 0. Without one the row would
            // test the wrong condition, so the test stops here.
            ASSERT_NE(State().world.FindKontor(kRival, 0, true), nullptr);
        }
        // Asked directly instead of through CitizenText, so no draw has a say and no seed is
        // needed.
        EXPECT_EQ(view.CitizenOpinion(c.cls), c.text);
    }
}

TEST_F(TownTalk, GuardsReportInTableOrderElseAllIsWell) {
    EXPECT_EQ(Reported(1), "Todo marcha bien.");
    // Each case brings about a single shortfall. The pick is then among one report, and the seed
    // makes no difference.
    struct Case {
        const char* what;
        std::function<void(CTown&)> trouble;
        std::string text;
    } cases[] = {
        {"beer short", [](CTown& t) { t.demandToday[3] = 5; }, "No hay cerveza suficiente."},
        {"the wall too small", [](CTown& t) { t.businessesTotal = 4; },
         std::string("La muralla de la ciudad es demasiado pequeña."_cp)},
        {"one harbour gun", [](CTown& t) { t.buildings[1].kind = 60; }, std::string("El puerto necesita mayor protección."_cp)},
        {"two gate guns", [](CTown& t) { t.buildings[4].kind = 60; }, std::string("Las puertas de la ciudad tienen poca protección."_cp)},
        {"too few on the walls", [](CTown& t) { t.guards = {5, 0, 1, 1}; t.wallStrength = 51; },
         std::string("Las murallas necesitan más soldados."_cp)},
        {"too few guards", [](CTown& t) { t.guards[0] = 4; }, "Somos muy pocos."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        c.trouble(Town());
        EXPECT_EQ(Reported(1), c.text);
    }
    // Two reports: the draw picks among them in table order.
    Fresh();
    Town().demandToday[3] = 5;
    Town().guards[0] = 4;
    // Guards have no draw for an opinion: the first draw already picks. With two reports, even
    // gives remainder 0, the beer, and odd gives 1, the guards.
    EXPECT_EQ(Reported(SeedWhere([](CRand& r) { return r.Next() % 2 == 0; })), "No hay cerveza suficiente.");
    EXPECT_EQ(Reported(SeedWhere([](CRand& r) { return r.Next() % 2 == 1; })), "Somos muy pocos.");
}

TEST_F(TownTalk, EmptyCountersAreNoTroubleAndDivideNothing) {
    // A town without people, streets or wall strength: neither the stench
    // nor the guards' numbers nor the walls' soldiers are complained of.
    Town().population = 0;
    // streets keeps its 10, so a share of streets to limit would have zero to divide by.
    Town().streetLimit = 0;
    Town().wallStrength = 0;
    Town().guards = {0, 0, 0, 0};
    // The hospital is the one thing missed even with nobody living here, while missing churches
    // and wells bring no complaint.
    Town().hospitals = Town().hospitalsDone = 0;
    Town().churches = Town().churchesDone = 0;
    Town().wells = 0;
    EXPECT_EQ(Reported(3), "Todo marcha bien.");
    // Only the empty town's want of a hospital is left to say.
    const uint32_t even = SeedWhere([](CRand& r) { return r.Next() % 2 == 0; });
    // With one trouble in the list each second draw has remainder 0, so an even first draw is all
    // the seed has to ensure.
    EXPECT_EQ(Said(even), std::string("Necesitamos más hospitales."_cp));
}

// A figure standing where the test puts it.
class Standing : public CCreature {
public:
    // A fixed place well inside the view, so that a bubble can be put beside the figure.
    void GetPosition(int32_t& x, int32_t& y) const override {
        x = 200;
        y = 200;
    }
};

TEST_F(TownTalk, AClickedCitizenAndGuardSpeakInTheirBubbles) {
    ASSERT_TRUE(test::OpenTestScreen(640, 480));
    view.SetSize(640, 400, 0);
    // The figures stand in slots above 0, because a bubble whose creature is 0 belongs to nobody,
    // as the last check reads it.
    view.GetCreatures().SetAt(new Standing, 3);
    view.GetCreatures().SetAt(new Standing, 4);
    InterfaceRand().Seed(SeedWhere([](CRand& r) { return r.Next() % 2 == 1; }));
    view.SayCitizenText(1, 3);
    view.SayGuardReport(4);
    // Bubbles are handed out in the order of speaking: the citizen has the first, the guard the
    // second.
    EXPECT_EQ(view.GetSpeechBubble(0).creature, 3);
    EXPECT_EQ(view.GetSpeechBubble(1).creature, 4);
    // A town that does not talk leaves the citizen silent.
    Town().buildingFlags = 0;
    view.GetCreatures().SetAt(new Standing, 5);
    view.SayCitizenText(0, 5);
    // The third bubble would have been the next one; its creature is still 0, so none was opened.
    EXPECT_EQ(view.GetSpeechBubble(2).creature, 0);
}

} // namespace
} // namespace velmora

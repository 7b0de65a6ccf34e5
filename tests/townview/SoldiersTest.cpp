// The siege's soldiers on the besieged fixture town with their real
// classes: how far each kind goes toward the army's field target, the
// shooters' reload and shots, the swordsman's reach, the hits the army's
// reckoning allows, the variants by side and the files refused.
#include "creatures/Soldiers.h"

#include "creatures/LadderSoldier.h"

#include "battles/Direction.h"
#include "creatures/Shots.h"
#include "creatures/SiegeEngines.h"
#include "creatures/TownGate.h"
#include "kit/DataFolder.h"
#include "kit/GoldenGrab.h"
#include "kit/MessageBoxes.h"
#include "kit/SoundOnFakeAudio.h"
#include "kit/StateHash.h"
#include "rules/SyncCheck.h"
#include "rules/TownGuardDay.h"
#include "sim/GameView.h"
#include "townview/CreatureKit.h"
#include "townview/SiegeKit.h"
#include "townview/SiegePictureKit.h"
#include "world/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>

namespace velmora {
namespace {

using test::SiegeFigure;

class SoldiersTest : public test::SiegeViewTest {
protected:
    void SetUp() override {
        SiegeViewTest::SetUp();
        RegisterSoldierClasses();
        // Army and town looks of each class; the shooters fire on the frames
        // after 3 and 8.
        Load<CSchwertkaempfer>("sword0.lcr", test::ArmedSoldierFile(8, {0}));
        Load<CSchwertkaempfer>("sword1.lcr", test::ArmedSoldierFile(8, {1}, 1));
        for (uint32_t group : {0u, 1u}) {
            Load<CBogenschuetze>("bow.lcr", test::ArmedSoldierFile(9, {group, 3, 8, 3}, group));
            Load<CArmbrustschuetze>("xbow.lcr", test::ArmedSoldierFile(10, {group, 3, 8, 3}, group));
            // The army's musketeers never finish reloading; the town's at once.
            Load<CMusketier>("musket.lcr", test::ArmedSoldierFile(11, {group, 3, 8, group}, group));
        }
        Load<CKnappe>("squire.lcr", test::ArmedSoldierFile(36, {}));
        // The ladder's cycle by sequence id: carried (2), standing (5),
        // raised (24, 25), a man at its foot (21), going up (17), raising
        // it (22), pushing a man off the wall (15).
        datagen::LcrFile ladder = test::ArmedSoldierFile(32, {});
        ladder.sequences = {{0, 1, 2},  {2, 2, 5},   {3, 4, 24}, {5, 6, 21},
                            {7, 8, 17}, {9, 10, 22}, {11, 11, 25}, {9, 10, 15}};
        Load<CLeiterSoldat>("ladder.lcr", ladder);
        g_FrameClock.gameClock = 1000;
    }
    void TearDown() override {
        view.Reset();
        CSchwertkaempfer().ReleaseClassData();
        CBogenschuetze().ReleaseClassData();
        CArmbrustschuetze().ReleaseClassData();
        CMusketier().ReleaseClassData();
        CKnappe().ReleaseClassData();
        CLeiterSoldat().ReleaseClassData();
        for (int type : {CFuerstCreature::kTypeCode, CKnappe::kTypeCode, CLeiterSoldat::kTypeCode})
            SetCreatureMaker(type, nullptr);
        SiegeViewTest::TearDown();
    }
    template <class C> bool Load(const std::string& name, const datagen::LcrFile& file) {
        const std::vector<uint8_t> bytes = datagen::WriteLcr(file);
        dir.Write(name, std::string(bytes.begin(), bytes.end()));
        return C().Load(dir.File(name));
    }
    // A soldier of the siege's town at a tile, in a group, facing `dir`.
    template <class C> C* Put(IsoTile at, uint8_t group, uint8_t dir = 0) {
        int32_t px = 0, py = 0;
        view.TileToPixel(&at, &px, &py);
        return dynamic_cast<C*>(view.AddCreature(px << 16, py << 16, C::kTypeCode,
                                                 CSoldier::Packed(test::kSiegeTown, false, group), dir, 0, nullptr));
    }
    // The siege shown as the game screen runs it: a frame every 40 ms and
    // an army tick every eighth, until `done` or `frames` have passed.
    template <class Done> int RunSiege(int frames, Done done) {
        int f = 0;
        for (; f < frames && !done(); ++f) {
            if (f % 8 == 0) {
                ++state.world.tick;
                Siege().OnArmyTicked();
            }
            g_FrameClock.gameClock += 40;
            view.GetCreatures().UpdateAll();
            Siege().UpdateView();
        }
        return f;
    }
    // The swordsmen of one side in the middle of a blow at a man of the
    // other within striking reach.
    size_t Striking(bool town) {
        std::vector<CCreature*> men;
        if (town)
            for (int i = 0; i < view.GetGuardCount(0); ++i) men.push_back(view.GetGuardFigure(0, i));
        else
            for (size_t i = 0; i < Siege().ShownCount(0); ++i) men.push_back(Siege().ArmyFigure(0, i));
        size_t n = 0;
        for (CCreature* c : men) {
            auto* s = dynamic_cast<CSchwertkaempfer*>(c);
            const CCreature* foe = s ? s->GetTarget() : nullptr;
            auto* other = dynamic_cast<const CSchwertkaempfer*>(foe);
            if (!other || other->IsDefender() == s->IsDefender() || s->IsHit() ||
                s->GetSequence() != CPathCreature::kSeqAim)
                continue;
            const int64_t dx = foe->WholeX() - s->WholeX(), dy = (foe->WholeY() - s->WholeY()) * 34 / 22;
            n += dx * dx + dy * dy <= CSchwertkaempfer::kStrikeReach;
        }
        return n;
    }
    // Every army figure far off, so that only the one a test moves counts.
    void SendArmyAway() {
        for (int kind = 0; kind < 4; ++kind)
            for (size_t i = 0; i < Siege().ShownCount(kind); ++i)
                if (CCreature* c = Siege().ArmyFigure(kind, i)) c->x = c->y = 6000 << 16;
    }
};

// The values the soldiers hand to their behaviour, by kind and field
// target; divisions by 0 give 0.
TEST(SoldierParamsTest, EachKindHoldsBackByTheArmysMarchAndStorm) {
    using A = SoldierArmy;
    const A::Tile camp{5, 100}, entry{20, 110}, exit{20, 60}, other{20, 40};
    A base;
    base.active = true;
    base.camp = camp;
    base.entry = entry;
    base.exit = exit;
    base.attack = {20, 31};
    base.distEntry = 100;
    base.distAttack = 60;
    base.march = 600;
    base.marchEnd = 200;
    base.marchLength = 1000;
    base.stormLength = 2000; // half 1000
    enum Kind { kRanged, kPrince, kSquire, kSword, kDefender, kLadder };
    struct Case {
        const char* what;
        Kind kind;
        A::Tile target;
        uint32_t storm, objective, objectiveStart, withdrawal;
        bool fighting, staying;
        uint16_t hold, minimum;
        bool armed;
        uint8_t freeMask;
    } cases[] = {
        {"ranged, to the camp", kRanged, camp, 0, 255, 0, 0, false, false, 50, 1, false, 0},
        {"ranged, to the entry", kRanged, entry, 0, 255, 0, 0, false, false, 0, 1, false, 0},
        {"ranged, storm far from half", kRanged, exit, 1500, 255, 0, 0, false, false, 14, 1, false, 0},
        {"ranged, last 256 before half", kRanged, exit, 1256, 255, 0, 0, false, false, 0, 1, false, 0},
        {"ranged, toward the breach", kRanged, other, 0, 255, 0, 0, false, false, 8 + 92 * 600 / 1000, 8, false, 0},
        {"ranged, an objective", kRanged, other, 0, 0, 100, 0, false, false, 8 + (600 - 150) * 92 / (1000 - 150), 8,
         false, 0},
        {"ranged, an objective past", kRanged, other, 0, 0, 1000, 0, false, false, 8, 8, false, 0},
        {"prince, to the entry", kPrince, entry, 0, 255, 0, 0, false, false, 0, 1, true, 0},
        {"prince, staying", kPrince, entry, 0, 255, 0, 0, false, true, 0, 1, false, 0},
        {"prince, to the exit", kPrince, exit, 1500, 255, 0, 0, false, false, 60 * 756 / 1256, 1, false, 0},
        {"squire, toward the breach", kSquire, other, 0, 255, 0, 0, false, false, 16 + 84 * 600 / 1000, 16, false, 0},
        {"swordsman, to the camp", kSword, camp, 0, 255, 0, 0, false, false, 50, 1, false, 0},
        {"swordsman, storm far from half", kSword, other, 1500, 255, 0, 0, false, false, 14, 1, false, 0},
        {"swordsman, storm near half", kSword, other, 1200, 255, 0, 0, false, false, 0, 1, false, 0},
        {"swordsman, assault", kSword, other, 0, 255, 0, 0, false, false, 12 + 88 * 600 / 1000, 12, false, 0},
        {"swordsman, the fight inside", kSword, other, 0, 255, 0, 0, true, false, 0, 1, true, 0},
        {"swordsman, an objective", kSword, other, 0, 0, 100, 0, false, false, (600 - 150) * 100 / 850, 1, true, 0},
        {"swordsman, withdrawing to the exit", kSword, exit, 0, 255, 0, 50, false, false, 0, 1, false, 0},
        {"defender", kDefender, other, 0, 255, 0, 0, false, false, 0, 1, true, 0},
        {"defender, army holds the town", kDefender, other, 0, 255, 0, 0, false, true, 0, 1, true, 1},
        {"ladder, to the entry", kLadder, entry, 0, 255, 0, 0, false, false, 0, 1, true, 1},
        {"ladder, toward the breach", kLadder, other, 0, 255, 0, 0, false, false, 60, 1, false, 0},
        {"ladder, an objective past", kLadder, other, 0, 0, 1000, 0, false, false, 10, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        A a = base;
        a.target = c.target;
        a.storm = c.storm;
        a.objective = c.objective;
        a.objectiveStart = c.objectiveStart;
        a.withdrawal = c.withdrawal;
        a.fighting = c.fighting;
        a.staying = c.staying;
        CPathCreature::FrameParams p;
        switch (c.kind) {
        case kRanged: p = RangedParams(a); break;
        case kPrince: p = PrinceParams(a, false); break;
        case kSquire: p = PrinceParams(a, true); break;
        case kSword: p = SwordsmanParams(a, false, false); break;
        case kDefender: p = SwordsmanParams(a, true, false); break;
        case kLadder: p = LadderParams(a); break;
        }
        EXPECT_EQ(p.hold, c.hold);
        EXPECT_EQ(p.minimum, c.minimum);
        EXPECT_EQ(p.armed, c.armed);
        EXPECT_EQ(p.freeMask, c.freeMask);
    }
    // Without an active siege everybody passes (0, 1, no, 0).
    A idle = base;
    idle.active = false;
    for (const auto& p : {RangedParams(idle), PrinceParams(idle, false), SwordsmanParams(idle, true, false),
                          LadderParams(idle)}) {
        EXPECT_EQ(p.hold, 0);
        EXPECT_EQ(p.minimum, 1);
        EXPECT_FALSE(p.armed);
    }
    // Divisors of 0: a march ending where it began, no storm length, an
    // objective stretch of nothing.
    A zero = base;
    zero.marchEnd = zero.marchLength = 1000;
    zero.march = 1000;
    zero.target = camp;
    EXPECT_EQ(RangedParams(zero).hold, 0);
    zero.target = exit;
    zero.stormLength = 0;
    zero.storm = 300;
    EXPECT_EQ(RangedParams(zero).hold, 0);
    zero = base;
    zero.target = other;
    zero.objective = 0;
    zero.objectiveStart = 100;
    zero.marchEnd = 200;
    zero.marchLength = 150; // ml − o − t = 0
    zero.march = 600;
    EXPECT_EQ(RangedParams(zero).hold, 8);
    zero.marchLength = 0;
    zero.objective = SoldierArmy::kNoObjective;
    EXPECT_EQ(SwordsmanParams(zero, false, false).hold, 12);
}

// The army of the fixture as the soldiers read it.
TEST_F(SoldiersTest, TheSoldiersReadTheArmysTilesAndCountdowns) {
    Army().approachCountdown = 700;
    Army().approachLength = 2304;
    Army().departureMark = 300;
    Army().holdingCountdown = 0;
    Siege().UpdateView();
    const SoldierArmy a = SoldierArmy::Read(Siege());
    EXPECT_TRUE(a.active);
    EXPECT_EQ(a.entry, (SoldierArmy::Tile{20, 110}));
    EXPECT_EQ(a.attack, (SoldierArmy::Tile{20, 31}));
    EXPECT_EQ(a.march, 700u);
    EXPECT_EQ(a.marchEnd, 300u);
    EXPECT_EQ(a.marchLength, 2304u);
    EXPECT_EQ(a.objective, SoldierArmy::kNoObjective);
    EXPECT_LT(a.distEntry, 0xFFFFu) << "the entry lies on the army's field";
}

// With reload 3 the frame before the firing frame shows for three frame
// ticks and the shot flies on the fourth; with reload 0 none ever flies.
TEST_F(SoldiersTest, AShooterHoldsItsFrameWhileReloadingAndFiresOnTheLastTick) {
    Siege().UpdateView();
    auto* archer = Put<CBogenschuetze>({20, 40}, 0);
    auto* musket = Put<CMusketier>({22, 40}, 0);
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(musket, nullptr);
    auto shots = [&] { return Figures(CSchuss::kTypeCode).size(); };
    for (int tick = 1; tick <= 3; ++tick) {
        EXPECT_EQ(archer->Fire(9), 8) << "tick " << tick;
        EXPECT_EQ(shots(), 0u);
    }
    EXPECT_EQ(archer->Fire(9), 9);
    EXPECT_EQ(shots(), 1u);
    EXPECT_EQ(archer->Fire(4), 3) << "the other firing frame starts its own reload";
    EXPECT_EQ(archer->Fire(7), 7) << "other frames pass";
    for (int tick = 0; tick < 10; ++tick) EXPECT_EQ(musket->Fire(9), 8);
    EXPECT_EQ(shots(), 1u) << "reload 0 never fires";
}

// The projectile by side and reckoning, the heights the shot flies between
// and the musketeer's cloud before his muzzle.
TEST_F(SoldiersTest, AShotsKeyAndHeightsFollowTheSideAndTheTarget) {
    Siege().UpdateView();
    struct Case {
        const char* what;
        int type;
        uint8_t group, targetKind;
        bool townBeaten, objective;
        uint8_t key;
        uint16_t heights;
    } cases[] = {
        {"army archer at a defender", 9, 0, 0x80, false, false, CSchuss::kArrow, 0x0808},
        {"army archer at the wall", 9, 0, 0x81, false, false, CSchuss::kArrow, 0x083E},
        {"army archer, town beaten", 9, 0, 0x81, true, false, CSchuss::kSecondArrow, 0x083E},
        {"army archer at an objective", 9, 0, 0x84, false, true, CSchuss::kSecondArrow, 0x0808},
        {"army archer, other target", 9, 0, 0x05, false, false, CSchuss::kArrow, 0},
        {"town archer", 9, 1, 0x00, false, false, CSchuss::kArrow, 0x3E08},
        {"town crossbowman", 10, 1, 0x00, false, false, CSchuss::kBolt, 0x3E08},
        {"town crossbowman, objective", 10, 1, 0x00, false, true, CSchuss::kSecondBolt, 0x3E08},
        {"army crossbowman", 10, 0, 0x80, false, false, CSchuss::kBolt, 0x0808},
    };
    CFuerst& a = Army();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < 4; ++k) CFuerst::SetSoldiers(a.defenders[size_t(k)], c.townBeaten ? 0 : 5);
        a.burnCount = c.objective ? 1 : 0;
        a.burnCursor = c.objective ? 0 : army::kNoBurnLeft;
        CRangedSoldier* s = c.type == 9 ? static_cast<CRangedSoldier*>(Put<CBogenschuetze>({20, 40}, c.group))
                                        : static_cast<CRangedSoldier*>(Put<CArmbrustschuetze>({20, 40}, c.group));
        ASSERT_NE(s, nullptr);
        s->SetTarget(nullptr, c.targetKind);
        for (int tick = 0; tick < 4; ++tick) s->Fire(9);
        const std::vector<SiegeFigure*> shots = Figures(CSchuss::kTypeCode);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0]->facing, c.key);
        EXPECT_EQ(shots[0]->param & 0xFFFF, c.heights);
        IsoTile aim;
        view.PixelToTile(s->GetAimX(), s->GetAimY(), &aim);
        EXPECT_EQ(shots[0]->param >> 16, uint32_t(aim.col * 256 + aim.row));
        view.GetCreatures().RemoveAt(shots[0]->GetSlot());
        view.GetCreatures().RemoveAt(s->GetSlot());
    }
    // The cloud: 22 pixels above a musketeer facing up, 34 right of one
    // facing right.
    for (const auto& [dir, dx, dy] : {std::tuple{uint8_t(0), 0, -22}, std::tuple{uint8_t(64), 34, 0}}) {
        auto* m = Put<CMusketier>({20, 40}, 1, dir);
        ASSERT_NE(m, nullptr);
        m->direction = dir;
        for (const CCreature* c : Figures(18)) view.GetCreatures().RemoveAt(c->GetSlot());
        m->Fire(9);
        m->Fire(9);
        const std::vector<SiegeFigure*> clouds = Figures(18);
        ASSERT_EQ(clouds.size(), 1u) << int(dir);
        EXPECT_EQ(clouds[0]->WholeX() - m->WholeX(), dx);
        EXPECT_EQ(clouds[0]->WholeY() - m->WholeY(), dy);
        EXPECT_EQ(clouds[0]->param, (0x3Eu << 16) + CMusketier::kCloudParam);
        view.GetCreatures().RemoveAt(m->GetSlot());
    }
}

// A defender strikes an attacker 34 pixels away and walks toward one at
// 35; an attacker does nothing while the army storms.
TEST_F(SoldiersTest, ASwordsmanStrikesWithinThirtyFourPixels) {
    Army().breachOpen = 1; // the fight is inside the walls
    Siege().UpdateView();
    ASSERT_GT(Siege().ShownCount(0), 0);
    SendArmyAway();
    CCreature& enemy = *Siege().ArmyFigure(0, 0);
    auto* guard = Put<CSchwertkaempfer>({20, 40}, 1);
    ASSERT_NE(guard, nullptr);
    ASSERT_TRUE(guard->IsDefender());
    for (const auto& [dx, strikes] : {std::pair{34, true}, std::pair{35, false}, std::pair{-34, true}}) {
        SCOPED_TRACE(dx);
        enemy.x = guard->x + (dx << 16);
        enemy.y = guard->y;
        guard->SetTarget(nullptr, 0);
        const int answer = guard->FindTarget(false);
        EXPECT_EQ(answer == CPathCreature::kApproach, strikes);
        EXPECT_EQ(guard->GetTarget() == &enemy, strikes);
        if (strikes) {
            EXPECT_EQ(guard->GetTargetDirection(), dx > 0 ? 64 : 192);
        }
    }
    // An attacker beside a defender: nothing while the army storms.
    auto* attacker = Put<CSchwertkaempfer>({20, 40}, 0);
    ASSERT_NE(attacker, nullptr);
    guard->x = attacker->x + (20 << 16);
    view.AddGuardFigure(guard, 0);
    Army().holdingCountdown = 100;
    EXPECT_EQ(attacker->FindTarget(false), CPathCreature::kNoTarget);
    Army().holdingCountdown = 0;
    EXPECT_EQ(attacker->FindTarget(false), CPathCreature::kApproach);
    EXPECT_EQ(attacker->GetTargetKind(), CPathCreature::kAttackerBit | 0);
}

// The breach opens on the army before it: the town's swordsmen come out
// at the breach one by one, each stepping off to meet the army, and the
// two sides' swordsmen pair off and strike at each other. Nobody falls
// while the game has lost nobody; once it has lost five of the army's and
// two of the town's, blows fell that many, who fall, lie and are gone.
TEST_F(SoldiersTest, AtTheOpenBreachTheSwordsmenPairOffAndFallAsTheGameLosesThem) {
    CTown& town = *state.world.GetTown(test::kSiegeTown);
    town.guards[0] = 0;
    Siege().UpdateView();
    ASSERT_EQ(view.GetGuardCount(0), 0);
    ASSERT_EQ(Siege().ShownCount(0), 20);
    town.guards[0] = 6;
    CFuerst::SetSoldiers(Army().defenders[0], 6);
    Army().breachOpen = 1;
    Siege().OnTargetChanged(SiegeTarget::kAssembly, 0, true);

    RunSiege(600, [&] { return view.GetGuardCount(0) == 6 && Striking(true) >= 3 && Striking(false) >= 3; });
    EXPECT_EQ(view.GetGuardCount(0), 6) << "each man out at the breach makes room for the next";
    EXPECT_GE(Striking(true), 3u);
    EXPECT_GE(Striking(false), 3u);
    RunSiege(100, [] { return false; });
    EXPECT_EQ(Siege().FallenCount(0), 0) << "the game has lost nobody";
    EXPECT_EQ(Siege().TownFallenCount(0), 0);
    EXPECT_EQ(Siege().ShownCount(0), 20);
    EXPECT_EQ(view.GetGuardCount(0), 6);

    CFuerst::SetSoldiers(Army().attackers[0], 15);
    town.guards[0] = 4;
    CFuerst::SetSoldiers(Army().defenders[0], 4);
    size_t fell = 0;
    RunSiege(300, [&] {
        for (size_t i = 0; i < Siege().ShownCount(0); ++i)
            if (auto* s = dynamic_cast<CPathCreature*>(Siege().ArmyFigure(0, i)))
                fell += s->GetSequence() == CPathCreature::kSeqFall;
        return Siege().ShownCount(0) == 15 && view.GetGuardCount(0) == 4;
    });
    EXPECT_GT(fell, 0u) << "the fallen played their fall";
    EXPECT_EQ(Siege().ShownCount(0), 15);
    EXPECT_EQ(view.GetGuardCount(0), 4);
    RunSiege(200, [] { return false; });
    EXPECT_EQ(Siege().ShownCount(0), 15) << "no more than the game lost";
    EXPECT_EQ(view.GetGuardCount(0), 4);
}

// The fight at the breach is heard through the sound manager: the blows'
// clash (list 61070) and the fall of a man the game has lost (61000).
TEST_F(SoldiersTest, TheBlowsAndTheFallsAtTheBreachAreHeard) {
    std::string ini;
    for (const int list : {CSchwertkaempfer::kSounds, CPathCreature::kFallSounds}) {
        const std::string id = std::to_string(list);
        ini += "[SoundList" + id + "]\nCount=1\nFiles=sfx\nIDs=" + id + "\n[SAMPLE" + id + "]\nSampleFile=sfx/s" + id +
               ".wav\n";
        dir.Write("sfx/s" + id + ".wav", test::WavOfMs(400));
    }
    dir.Write("scripts/sound.ini", ini);
    test::SoundOnFakeAudio audio;
    ASSERT_TRUE(audio.Start({CSchwertkaempfer::kSounds, CPathCreature::kFallSounds}));
    view.CenterOnTile(20, 31);
    Army().breachOpen = 1;
    Siege().UpdateView();
    auto heard = [&](int key) {
        for (int v = 0; v < CSoundManager::kVoices; ++v)
            if (audio.sound.GetVoice(v) && audio.sound.GetVoiceKey(v) == key) return true;
        return false;
    };
    RunSiege(600, [&] { return heard(CSchwertkaempfer::kSounds); });
    EXPECT_TRUE(heard(CSchwertkaempfer::kSounds)) << "the blows";
    EXPECT_FALSE(heard(CPathCreature::kFallSounds)) << "nobody lost yet";
    CFuerst::SetSoldiers(Army().attackers[0], 19);
    RunSiege(300, [&] { return heard(CPathCreature::kFallSounds); });
    EXPECT_TRUE(heard(CPathCreature::kFallSounds)) << "a fall";
}

// With no blow or shot to show them, the men the game has lost still fall:
// seven of the army's twenty and three of the town's six play their fall,
// lie and are gone, and no more than that.
TEST_F(SoldiersTest, MenTheGameHasLostFallEvenWithNoBlowToShowIt) {
    Siege().UpdateView();
    ASSERT_EQ(Siege().ShownCount(0), 20);
    ASSERT_EQ(view.GetGuardCount(0), 6);
    RunSiege(100, [] { return false; });
    CFuerst::SetSoldiers(Army().attackers[0], 13);
    state.world.GetTown(test::kSiegeTown)->guards[0] = 3;
    CFuerst::SetSoldiers(Army().defenders[0], 3);
    std::vector<uint16_t> fell;
    auto note = [&](CCreature* c) {
        auto* s = dynamic_cast<CPathCreature*>(c);
        if (s && s->GetSequence() == CPathCreature::kSeqFall &&
            std::find(fell.begin(), fell.end(), s->GetSlot()) == fell.end())
            fell.push_back(s->GetSlot());
    };
    const int frames = RunSiege(1000, [&] {
        for (size_t i = 0; i < Siege().ShownCount(0); ++i) note(Siege().ArmyFigure(0, i));
        for (int i = 0; i < view.GetGuardCount(0); ++i) note(view.GetGuardFigure(0, i));
        return Siege().ShownCount(0) == 13 && view.GetGuardCount(0) == 3;
    });
    EXPECT_EQ(Siege().ShownCount(0), 13) << frames;
    EXPECT_EQ(view.GetGuardCount(0), 3);
    EXPECT_EQ(fell.size(), 10u) << "each played his fall";
    for (uint16_t slot : fell) EXPECT_EQ(view.GetCreatures().GetAt(slot), nullptr) << "and is gone";
    EXPECT_GE(frames * 40, int(CSiegeView::kUnseenLossMs)) << "a blow or a shot had its time first";
    RunSiege(200, [] { return false; });
    EXPECT_EQ(Siege().ShownCount(0), 13);
    EXPECT_EQ(view.GetGuardCount(0), 3);
    EXPECT_EQ(Siege().FallenCount(0), 0);
}

// A defender with no soldier of the army left goes for the army's
// trebuchet, then for its ram, which breaks only once the army's battle has
// worn it down to 1.
TEST_F(SoldiersTest, ADefenderWithNoSoldierLeftGoesForTheTrebuchetThenTheRam) {
    CFuerst& a = Army();
    a.breachOpen = 1;
    a.ramStrength = 3;
    CFuerst::SetSoldiers(a.attackers[CSiegeView::kEngines], 1);
    Siege().UpdateView();
    for (int i = 0; i < 5 && !Siege().CurrentEngine(); ++i) Siege().UpdateView();
    CCreature* engine = Siege().CurrentEngine();
    CCreature* ram = Siege().RamFigure();
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(ram, nullptr);
    for (int kind = 0; kind < 4; ++kind)
        for (size_t i = 0; i < Siege().ShownCount(kind); ++i)
            if (auto* s = dynamic_cast<CPathCreature*>(Siege().ArmyFigure(kind, i))) s->SetHit();
    auto* guard = Put<CSchwertkaempfer>({20, 40}, 1);
    ASSERT_NE(guard, nullptr);
    engine->x = guard->x + (20 << 16);
    engine->y = guard->y;
    ram->x = guard->x - (20 << 16);
    ram->y = guard->y;
    EXPECT_EQ(guard->FindTarget(false), CPathCreature::kApproach);
    EXPECT_EQ(guard->GetTarget(), engine);
    EXPECT_EQ(guard->GetTargetKind(), CPathCreature::kTargetPoint);

    CFuerst::SetSoldiers(a.attackers[CSiegeView::kEngines], 0); // the battle has lost it
    ASSERT_TRUE(Siege().StrikeFigure(engine->GetSlot(), CSiegeView::kEngines));
    EXPECT_EQ(guard->FindTarget(false), CPathCreature::kApproach);
    EXPECT_EQ(guard->GetTarget(), ram);
    EXPECT_EQ(guard->GetTargetKind(), CSchwertkaempfer::kRamTarget);
    EXPECT_EQ(guard->GetTargetDirection(), 192);
    EXPECT_FALSE(Siege().StrikeRam(ram->GetSlot())) << "strength 3 stands";
    a.ramStrength = 1;
    EXPECT_FALSE(Siege().StrikeRam(engine->GetSlot())) << "not the ram";
    EXPECT_TRUE(Siege().StrikeRam(ram->GetSlot()));
    EXPECT_FALSE(Siege().StrikeRam(ram->GetSlot())) << "broken once";
    EXPECT_TRUE(Siege().IsFallen(ram->GetSlot()));
    EXPECT_EQ(guard->FindTarget(false), CPathCreature::kNoTarget) << "nothing of the army left";
}

// Fighting for an objective, an attacker makes for the nearest point of the
// building's whole footprint, not only for its own tile; beyond 68 pixels of
// every point it seeks nothing.
TEST_F(SoldiersTest, AnAttackerGoesForTheNearestPointOfTheObjectivesFootprint) {
    CTown& town = *state.world.GetTown(test::kSiegeTown);
    ASSERT_GT(town.Capacity(), 0);
    CTownBuilding& b = town.buildings[0];
    b.kind = 2; // two rows by three columns
    b.row = 20;
    b.col = 50;
    CFuerst& a = Army();
    a.burnCount = 1;
    a.burnCursor = 0;
    a.burns[0].building = 0;
    Siege().UpdateView();
    EXPECT_EQ(Siege().ObjectiveFootprint(), (std::pair{2, 3}));
    int32_t px = 0, py = 0;
    ASSERT_TRUE(Siege().ObjectivePoint(px, py));
    auto* s = Put<CSchwertkaempfer>({20, 40}, 0);
    ASSERT_NE(s, nullptr);
    // 10 pixels right of the first row's third tile: 44 right of and 22 above
    // the building's own tile, too far for a blow at that alone.
    s->x = (px + 34 + 10) << 16;
    s->y = (py - 22) << 16;
    EXPECT_EQ(s->FindTarget(false), CPathCreature::kApproach);
    EXPECT_EQ(s->GetTargetKind(), CPathCreature::kAttackerBit | CPathCreature::kTargetPoint);
    EXPECT_EQ(s->GetTargetDirection(), 192);
    s->x = (px + 34 + 70) << 16;
    EXPECT_EQ(s->FindTarget(false), CPathCreature::kNoTarget);
}

// A town soldier falls only while the town has lost more of his kind than
// the picture shows fallen; a second blow on him counts nothing.
TEST_F(SoldiersTest, AStrikeOnTheTownsMenCountsOnceAndStopsAtTheReckoning) {
    Siege().UpdateView();
    CTown& town = *state.world.GetTown(test::kSiegeTown);
    const uint16_t shown = view.GetGuardCount(0);
    ASSERT_GE(shown, 3);
    town.guards[0] = uint16_t(shown - 2); // the game has lost two
    const uint16_t a = view.GetGuardFigure(0, 0)->GetSlot(), b = view.GetGuardFigure(0, 1)->GetSlot(),
                   c = view.GetGuardFigure(0, 2)->GetSlot();
    EXPECT_TRUE(Siege().StrikeTownFigure(a, 0));
    EXPECT_FALSE(Siege().StrikeTownFigure(a, 0)) << "already fallen";
    EXPECT_TRUE(Siege().StrikeTownFigure(b, 0));
    EXPECT_FALSE(Siege().StrikeTownFigure(c, 0)) << "the reckoning's quota is reached";
    EXPECT_TRUE(Siege().IsFallen(a));
    EXPECT_FALSE(Siege().IsFallen(c));
    EXPECT_FALSE(Siege().StrikeTownFigure(c, 7)) << "no such kind";
}

// Wanted group 5 makes a lane walker of lane 2 in the army's look; a
// wanted look the class lacks leaves a shooter without one, and it goes at
// its first update.
TEST_F(SoldiersTest, TheVariantFollowsTheGroupWanted) {
    Siege().UpdateView();
    auto* walker = Put<CSchwertkaempfer>({20, 40}, 5);
    ASSERT_NE(walker, nullptr);
    EXPECT_TRUE(walker->IsLaneWalker());
    EXPECT_EQ(walker->GetLane(), 2);
    EXPECT_EQ(CSchwertkaempfer::ClassData().records[walker->GetVariant()].group, 0);
    auto* townsman = Put<CSchwertkaempfer>({20, 42}, 1);
    ASSERT_NE(townsman, nullptr);
    EXPECT_EQ(CSchwertkaempfer::ClassData().records[townsman->GetVariant()].group, 1);
    EXPECT_TRUE(townsman->IsDefender());
    auto* lost = Put<CBogenschuetze>({20, 44}, 7);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->GetVariant(), CSoldier::kNoVariant);
    EXPECT_EQ(lost->GetClassData(), nullptr);
    EXPECT_TRUE(lost->Update()) << "finished at its first update";
}

// A road guard of lane 2 walks in along its road from the outer post to the
// inner one and stands there; when the army withdraws it turns round, walks
// out and is gone at the outer post, its mark taken off.
TEST_F(SoldiersTest, ARoadGuardWalksItsLaneInAndOutAgain) {
    Siege().UpdateView();
    const IsoTile outer{36, 70};
    IsoTile inner = outer;
    for (int i = 0; i < 3; ++i) view.StepTile(inner, 224);
    const CSiegeView::MapTile none{};
    Siege().SetRoadPosts({none, none, {outer.col, outer.row}, none}, {none, none, {inner.col, inner.row}, none},
                         {96, 224});
    auto* walker = Put<CSchwertkaempfer>(outer, 5, 32);
    ASSERT_NE(walker, nullptr);
    ASSERT_TRUE(walker->IsLaneWalker());
    EXPECT_EQ(walker->direction, 224) << "it heads along its road";
    Siege().MarkTile(outer.col, outer.row, 2);
    const uint16_t slot = walker->GetSlot();
    auto tileOf = [&] {
        IsoTile t;
        view.PixelToTile(walker->WholeX(), walker->WholeY(), &t);
        return t;
    };
    int frames = 0;
    for (; frames < 400 && walker->GetSequence() != CPathCreature::kSeqStand; ++frames) {
        g_FrameClock.gameClock += 40;
        view.GetCreatures().UpdateAll();
        ASSERT_EQ(view.GetCreatures().GetAt(slot), walker) << frames;
    }
    ASSERT_EQ(walker->GetSequence(), CPathCreature::kSeqStand);
    EXPECT_EQ(tileOf().col, inner.col);
    EXPECT_EQ(tileOf().row, inner.row);

    Army().withdrawalCountdown = Army().withdrawalLength + 100;
    ASSERT_TRUE(Army().IsActive());
    g_FrameClock.gameClock += 40;
    view.GetCreatures().UpdateAll();
    EXPECT_EQ(walker->GetSequence(), CPathCreature::kSeqWalk);
    EXPECT_EQ(walker->GetTargetDirection(), 96) << "turned round";
    for (int frame = 0; frame < 400 && view.GetCreatures().GetAt(slot); ++frame) {
        g_FrameClock.gameClock += 40;
        view.GetCreatures().UpdateAll();
    }
    EXPECT_EQ(view.GetCreatures().GetAt(slot), nullptr) << "gone at the outer post";
    EXPECT_FALSE(Siege().IsTileMarked(outer.col, outer.row, 2));
}

// A file whose class chunk lacks what the class reads is refused by name.
TEST_F(SoldiersTest, AFileWithoutTheClassWordsIsRefusedByName) {
    struct Case {
        const char* file;
        int type;
        std::vector<uint32_t> words;
    } cases[] = {
        {"nogroup.lcr", 8, {}},
        {"noframes.lcr", 9, {0}},
        {"noreload.lcr", 10, {0, 3, 8}},
        {"short.lcr", 11, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::MessageBoxRecorder messages;
        const size_t before = c.type == 8   ? CSchwertkaempfer::ClassData().variants.Count()
                              : c.type == 9 ? CBogenschuetze::ClassData().variants.Count()
                              : c.type == 10 ? CArmbrustschuetze::ClassData().variants.Count()
                                             : CMusketier::ClassData().variants.Count();
        bool loaded = true;
        const datagen::LcrFile f = test::ArmedSoldierFile(uint32_t(c.type), c.words);
        switch (c.type) {
        case 8: loaded = Load<CSchwertkaempfer>(c.file, f); break;
        case 9: loaded = Load<CBogenschuetze>(c.file, f); break;
        case 10: loaded = Load<CArmbrustschuetze>(c.file, f); break;
        default: loaded = Load<CMusketier>(c.file, f); break;
        }
        EXPECT_FALSE(loaded);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_NE(messages.texts[0].find(c.file), std::string::npos) << messages.texts[0];
        const size_t after = c.type == 8   ? CSchwertkaempfer::ClassData().variants.Count()
                             : c.type == 9 ? CBogenschuetze::ClassData().variants.Count()
                             : c.type == 10 ? CArmbrustschuetze::ClassData().variants.Count()
                                            : CMusketier::ClassData().variants.Count();
        EXPECT_EQ(after, before);
    }
    // The squire reads no class words.
    const size_t squires = CKnappe::ClassData().variants.Count();
    Load<CKnappe>("squire2.lcr", test::ArmedSoldierFile(36, {}));
    EXPECT_EQ(CKnappe::ClassData().variants.Count(), squires + 1);
}

// With the approach over and the breach closed, the ladders stand raised
// at the passage tiles. A carrier whose wall side has a defender at the
// wall's first place calls the nearest free swordsman; within 10 pixels of
// it the swordsman becomes its partner, stands off his own feet and, going
// up, counts as gone and shows once more.
TEST_F(SoldiersTest, TheLaddersStandAtThePassageAndTheirEscortGoesUp) {
    Siege().UpdateView();
    auto* ladder = dynamic_cast<CLeiterSoldat*>(Siege().LadderSoldier(0));
    ASSERT_NE(ladder, nullptr);
    ASSERT_NE(dynamic_cast<CLeiterSoldat*>(Siege().LadderSoldier(1)), nullptr);
    EXPECT_EQ(ladder->LadderSide(), 0);
    EXPECT_EQ(ladder->GetSequence(), CLeiterSoldat::kSeqRaised);
    EXPECT_EQ(ladder->direction, Army().passageDirection);
    const CSiegeView::MapTile at = Siege().LadderTile(0);
    int32_t px = 0, py = 0;
    const IsoTile atTile{at.x, at.y};
    view.TileToPixel(&atTile, &px, &py);
    EXPECT_EQ(ladder->WholeX(), px);
    EXPECT_EQ(ladder->WholeY(), py);
    EXPECT_FALSE(ladder->HasEscort()) << "nobody on the wall to push off";

    // A town archer on the wall at the first place of side 0.
    int32_t wx = 0, wy = 0;
    const IsoTile wall{20, 29};
    view.TileToPixel(&wall, &wx, &wy);
    auto* defender = dynamic_cast<CPathCreature*>(view.AddCreature(
        wx << 16, wy << 16, CBogenschuetze::kTypeCode, CSoldier::Packed(test::kSiegeTown, true, 1), 0, 0, nullptr));
    ASSERT_NE(defender, nullptr);
    ASSERT_EQ(defender->GetWallSide(), 0);
    ASSERT_EQ(Siege().WallHead(0), defender->GetSlot());
    SendArmyAway();
    auto* near = dynamic_cast<CSchwertkaempfer*>(Siege().ArmyFigure(0, 0));
    auto* far = dynamic_cast<CSchwertkaempfer*>(Siege().ArmyFigure(0, 1));
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    near->x = ladder->x + (40 << 16);
    near->y = ladder->y;
    far->x = ladder->x + (90 << 16);
    far->y = ladder->y;
    ladder->CallEscort();
    ASSERT_EQ(ladder->Escort(), near);
    EXPECT_EQ(near->GetEscorted(), ladder->GetSlot());

    near->x = ladder->x + (8 << 16);
    EXPECT_EQ(near->EscortStep(*near->GetClassData(), {}), CPathCreature::kEscortMoves);
    EXPECT_EQ(ladder->Partner(), near);
    EXPECT_EQ(ladder->GetSequence(), CLeiterSoldat::kSeqRaise);
    EXPECT_EQ(ladder->Escort(), far) << "the next escort is called";
    EXPECT_FALSE(near->HasFooting(false)) << "on the ladder";
    EXPECT_FALSE(near->Update()) << "kept while on the ladder";

    // The ladder's climb (145) ends: the partner goes up and a fading
    // ladder picture (130) stays at the foot.
    ladder->PlaySequence(*ladder->GetClassData(), CLeiterSoldat::kSeqUp);
    for (int i = 0; i < 100 && ladder->GetSequence() == CLeiterSoldat::kSeqUp; ++i) {
        g_FrameClock.gameClock += 40;
        view.GetCreatures().UpdateAll();
    }
    EXPECT_EQ(ladder->GetSequence(), CLeiterSoldat::kSeqRaised);
    EXPECT_EQ(ladder->Partner(), nullptr);
    size_t fading = 0;
    for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i)
        if (auto* c = dynamic_cast<SiegeFigure*>(view.GetCreatures().GetAt(uint16_t(i))))
            fading += c->type == 18 && c->param == CLeiterSoldat::kLadderUpAnim;
    EXPECT_EQ(fading, 1u);
    EXPECT_TRUE(near->IsHit());
    EXPECT_EQ(near->GetLyingTime(), 1);
    EXPECT_EQ(near->GetSequence(), CPathCreature::kSeqLie);
    EXPECT_EQ(near->direction, 160);
}

// A carrier walking in with his ladder comes to a stop on his ladder tile,
// turns to the wall and lowers the ladder, which lifts his walk's mark from
// the tile (the engines wait for it). He used to walk on the spot there for
// ever, the walk restarted every frame.
TEST_F(SoldiersTest, ACarrierAtHisLadderTileStopsLowersItAndLiftsHisWalksMark) {
    Siege().UpdateView();
    auto* ladder = dynamic_cast<CLeiterSoldat*>(Siege().LadderSoldier(0));
    ASSERT_NE(ladder, nullptr);
    const CSiegeView::MapTile at = Siege().LadderTile(0);
    ladder->PlaySequence(*ladder->GetClassData(), CPathCreature::kSeqWalk);
    Siege().MarkTile(at.x, at.y, 1);
    bool lowered = false;
    for (int f = 0; f < 400 && !(lowered && ladder->GetSequence() != CLeiterSoldat::kSeqLower); ++f) {
        g_FrameClock.gameClock += 40;
        view.GetCreatures().UpdateAll();
        lowered = lowered || ladder->GetSequence() == CLeiterSoldat::kSeqLower;
        if (ladder->GetSequence() == CLeiterSoldat::kSeqLower) {
            EXPECT_EQ(ladder->direction, Army().passageDirection);
        }
    }
    EXPECT_TRUE(lowered) << "the ladder was never lowered";
    EXPECT_EQ(Siege().TileMarks(at.x, at.y) & 1, 0) << "the walk's mark is lifted";
}

// The carrier at its raised ladder pushes the town's man at the wall's
// first place: nothing while the town has lost nobody of his kind; once it
// has, he is pushed off the wall and falls.
TEST_F(SoldiersTest, TheLadderPushesTheFirstManOffTheWallOnceTheTownHasLostHim) {
    CTown& town = *state.world.GetTown(test::kSiegeTown);
    // A piece of the town's standing wall ring under the man.
    CTownBuilding wall;
    wall.row = 20;
    wall.col = 29;
    wall.kind = 47;
    wall.owner = uint8_t(255 - town.GetWallStage());
    wall.workLeft = 0;
    town.buildings.push_back(wall);
    Army().wallCursors.fill(town.Capacity());
    town.guards[1] = 1;
    Siege().UpdateView();
    auto* ladder = dynamic_cast<CLeiterSoldat*>(Siege().LadderSoldier(0));
    ASSERT_NE(ladder, nullptr);
    int32_t wx = 0, wy = 0;
    const IsoTile at{20, 29};
    view.TileToPixel(&at, &wx, &wy);
    auto* man = dynamic_cast<CPathCreature*>(view.AddCreature(
        wx << 16, wy << 16, CBogenschuetze::kTypeCode, CSoldier::Packed(test::kSiegeTown, true, 1), 0, 0, nullptr));
    ASSERT_NE(man, nullptr);
    ASSERT_TRUE(view.AddGuardFigure(man, 1));
    town.guards[1] = view.GetGuardCount(1); // every archer shown stands
    ASSERT_EQ(Siege().WallHead(0), man->GetSlot());
    ASSERT_EQ(man->GetPlaceNumber(), 0);
    // A swordsman of the army comes up to the ladder: it is raised for him.
    SendArmyAway();
    auto* climber = dynamic_cast<CSchwertkaempfer*>(Siege().ArmyFigure(0, 0));
    ASSERT_NE(climber, nullptr);
    climber->x = ladder->x + (8 << 16);
    climber->y = ladder->y;
    ladder->CallEscort();
    ASSERT_EQ(ladder->Escort(), climber);
    ASSERT_EQ(climber->EscortStep(*climber->GetClassData(), {}), CPathCreature::kEscortMoves);
    // Only the carrier runs: the man on the wall stands still to be pushed.
    auto run = [&](int frames, auto done) {
        for (int i = 0; i < frames && !done(); ++i) {
            g_FrameClock.gameClock += 40;
            ladder->Update();
        }
    };
    run(200, [&] { return ladder->GetSequence() == CLeiterSoldat::kSeqPush; });
    ASSERT_EQ(ladder->GetSequence(), CLeiterSoldat::kSeqPush) << "the man at the ladder is pushed";
    run(100, [] { return false; });
    EXPECT_FALSE(man->IsHit()) << "the town has lost no archer";
    EXPECT_EQ(ladder->GetSequence(), CLeiterSoldat::kSeqPush) << "it pushes on";
    town.guards[1] = uint16_t(view.GetGuardCount(1) - 1);
    run(100, [&] { return man->IsHit(); });
    EXPECT_TRUE(man->IsHit());
    EXPECT_EQ(Siege().TownFallenCount(1), 1);
    g_FrameClock.gameClock += 40;
    EXPECT_FALSE(man->Update()) << "he stays to fall";
    EXPECT_EQ(man->GetSequence(), CPathCreature::kSeqFall);
}

// The army's real soldiers marching, shooting and fighting for many frames
// leave the game as it was.
TEST_F(SoldiersTest, SoldiersAtWorkLeaveTheGameAsItWas) {
    Army().breachOpen = 1;
    Siege().UpdateView();
    for (int i = 0; i < 4; ++i) Put<CSchwertkaempfer>({18 + i, 36}, 1);
    Put<CBogenschuetze>({20, 20}, 1);
    const uint64_t before = test::HashState(state);
    for (int frame = 0; frame < 600; ++frame) {
        g_FrameClock.gameClock += 40;
        view.GetCreatures().UpdateAll();
        Siege().UpdateView();
    }
    EXPECT_EQ(test::HashState(state), before);
}

// The whole siege of the fixture town, from the army before the closed
// breach until it has gone, ticked twice: once shown, with the army's
// notices handed to the view as the game screen hands them and the real
// soldiers marching, shooting and fighting between the ticks, once unseen.
// Both end alike, by the state's hash and by the sums machines compare.
TEST_F(SoldiersTest, AWholeSiegeEndsAlikeShownOrUnseen) {
    class Notices : public IGameView {
    public:
        explicit Notices(CLightningView& view) : view(view) {}
        void SiegeTargetChanged(uint8_t, SiegeTarget target, uint32_t building, bool campShown) override {
            if (CSiegeView* s = view.GetSiegeView()) s->OnTargetChanged(target, building, campShown);
        }
        void SiegeGunLost(uint8_t) override {
            if (CSiegeView* s = view.GetSiegeView()) s->OnGunLost();
        }
        void SiegeArmyTicked(uint8_t) override {
            if (CSiegeView* s = view.GetSiegeView()) s->OnArmyTicked();
        }
        CLightningView& view;
    } notices(view);
    // The army has yet to break the breach and wear down the town's men; a
    // shorter stay and withdrawal than the fixture's keep the run short.
    auto shorten = [](CGameState& g) {
        CFuerst& a = *g.world.GetTownGuard(test::kSiegeTown)->army;
        a.breachStrength = army::kFullStrength;
        a.ramStrength = army::kFullStrength;
        a.attackers[army::kEngines] = 0x1FFFF;
        a.holdingLength = 600;
        a.withdrawalLength = 300;
    };
    // The real engines and gate leaves too.
    SetCreatureMaker(CBlide::kTypeCode, [] { return static_cast<CCreature*>(new CBlide); });
    SetCreatureMaker(CRammbock::kTypeCode, [] { return static_cast<CCreature*>(new CRammbock); });
    SetCreatureMaker(CStadttorCr::kTypeCode, [] { return static_cast<CCreature*>(new CStadttorCr); });
    // (Their pictures are not there: the classes run, nothing is drawn.)
    Load<CBlide>("blide.lcr", test::EngineFile(CBlide::kTypeCode));
    Load<CRammbock>("ram.lcr", test::EngineFile(CRammbock::kTypeCode));
    Load<CStadttorCr>("gate.lcr", test::GateFile());
    ASSERT_EQ(CBlide::Variants().Count() + CRammbock::Variants().Count() + CStadttorCr::Variants().Count(), 3u);
    struct Release {
        ~Release() {
            view.Reset();
            CBlide().ReleaseClassData();
            CRammbock().ReleaseClassData();
            CStadttorCr().ReleaseClassData();
        }
        CLightningView& view;
    } release{view};
    // The engines roll along the roads: each road's second edge is the
    // first walked back.
    PathLists paths = view.GetPaths();
    paths[2] = paths[1];
    for (auto& road : paths[2]) std::reverse(road.begin(), road.end());
    view.SetPaths(paths);
    CGameState unseen;
    test::MakeSiegeTown(unseen);
    test::LaySiege(unseen);
    shorten(state);
    shorten(unseen);
    ASSERT_EQ(test::HashState(unseen), test::HashState(state));
    auto armyOf = [](CGameState& g) { return g.world.GetTownGuard(test::kSiegeTown)->army.has_value(); };
    size_t mostShown = 0;
    bool held = false, sawRam = false, sawTrebuchet = false;
    int tick = 0;
    for (; tick < 20000 && (armyOf(state) || armyOf(unseen)); ++tick) {
        {
            IGameView* before = SetGameView(&notices);
            TickSiegeArmy(state, test::kSiegeTown);
            SetGameView(before);
        }
        TickSiegeArmy(unseen, test::kSiegeTown);
        ++state.world.tick;
        ++unseen.world.tick;
        if (armyOf(state)) held = held || Army().holdingCountdown != 0;
        view.Update();
        g_FrameClock.gameClock += 60;
        view.GetCreatures().UpdateAll();
        mostShown = std::max(mostShown, LiveFigures());
        for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i) {
            const CCreature* c = view.GetCreatures().GetAt(uint16_t(i));
            sawRam = sawRam || dynamic_cast<const CRammbock*>(c);
            sawTrebuchet = sawTrebuchet || dynamic_cast<const CBlide*>(c);
        }
    }
    EXPECT_FALSE(armyOf(state)) << "the siege ended within " << tick << " ticks";
    EXPECT_TRUE(held) << "the army took the town";
    EXPECT_GT(mostShown, 20u) << "the siege was shown";
    EXPECT_TRUE(sawRam && sawTrebuchet) << "with its engines";
    EXPECT_EQ(test::HashState(state), test::HashState(unseen));
    EXPECT_EQ(SyncChecksums(state), SyncChecksums(unseen));
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// The data set's soldiers at a town wall on the null screen, as the view
// draws them: the army's swordsmen and archers before the wall, a ladder
// raised against it with its carrier, the town's archers up on the wall and
// a town swordsman behind it, kept as a picture.
using SoldiersAtAWall = test::SiegePictureTest;

TEST_F(SoldiersAtAWall, TheArmyBeforeTheWallAndTheTownOnItLookAsKept) {
    if (const uint16_t wall = view->FindObjectOfType(46, 0, 1))
        for (uint32_t c = 0; c < 13; c += 2) view->PutObject(c, 10, wall);
    for (const auto& [col, row] : {std::pair{2, 16}, std::pair{4, 18}, std::pair{6, 15}})
        ASSERT_NE(At(CSchwertkaempfer::kTypeCode, col, row, 224, CSoldier::Packed(0, false, 0)), nullptr);
    ASSERT_NE(At(CSchwertkaempfer::kTypeCode, 10, 17, 224, CSoldier::Packed(0, false, 2)), nullptr);
    for (const auto& [col, row] : {std::pair{3, 21}, std::pair{7, 21}})
        ASSERT_NE(At(CBogenschuetze::kTypeCode, col, row, 0, CSoldier::Packed(0, false, 0)), nullptr);
    ASSERT_NE(At(CLeiterSoldat::kTypeCode, 8, 13, 224, CLeiterSoldat::kRaisedBit), nullptr);
    ASSERT_NE(At(18, 8, 12, 224, CLeiterSoldat::kLadderUpAnim), nullptr);
    for (const auto& [col, row] : {std::pair{2, 10}, std::pair{5, 10}, std::pair{10, 10}})
        ASSERT_NE(At(CBogenschuetze::kTypeCode, col, row, 128, CSoldier::Packed(0, true, 1)), nullptr);
    ASSERT_NE(At(CSchwertkaempfer::kTypeCode, 4, 4, 128, CSoldier::Packed(0, false, 1)), nullptr);
    ExpectLike("soldiers_at_a_wall.png");
}

// The storm at the wall: the town's archer, crossbowman and musketeer up on
// it between its towers, two arrows in flight from them, the army's ladder raised
// against the wall with its carrier, two of the army's swordsmen marching
// up and before the wall two pairs of swordsmen striking at each other,
// kept as a picture.
TEST_F(SoldiersAtAWall, TheStormShowsShootersOnTheWallArrowsInFlightTheLadderAndAMelee) {
    LayRow(46, 10, 0, 12, 2);
    // The arrows from the archer's and the crossbowman's places toward the
    // marching men, a few frames on their way (the shots fly before the
    // soldiers come, who without a siege would leave at an update).
    std::vector<uint16_t> shots;
    for (const auto& [from, key, to] : {std::tuple{3, CSchuss::kArrow, 5}, std::tuple{5, CSchuss::kBolt, 9}}) {
        const auto [x, y] = Pixel(from, 10);
        const CCreature* shot = AtPixel(CSchuss::kTypeCode, x, y, key, CSchuss::Target(uint8_t(to), 22, 60, 8));
        ASSERT_NE(shot, nullptr) << int(key);
        shots.push_back(shot->GetSlot());
    }
    for (int i = 0; i < 8; ++i) {
        g_FrameClock.gameClock += 25;
        view->GetCreatures().UpdateAll();
    }
    for (uint16_t slot : shots) ASSERT_NE(view->GetCreatures().GetAt(slot), nullptr) << "still in flight";
    const std::pair<int, int32_t> shooters[] = {
        {CBogenschuetze::kTypeCode, 3}, {CArmbrustschuetze::kTypeCode, 5}, {CMusketier::kTypeCode, 9}};
    for (const auto& [type, col] : shooters)
        ASSERT_NE(At(type, col, 10, 128, CSoldier::Packed(0, true, 1)), nullptr) << type;
    ASSERT_NE(At(CLeiterSoldat::kTypeCode, 4, 13, 224, CLeiterSoldat::kRaisedBit), nullptr);
    ASSERT_NE(At(18, 4, 12, 224, CLeiterSoldat::kLadderUpAnim), nullptr);
    // Each pair 34 px apart, the army's man on the left facing right.
    for (const auto& [col, row] : {std::pair{2, 17}, std::pair{7, 18}}) {
        for (const auto& [dx, dir, group] : {std::tuple{-17, 64, 0}, std::tuple{17, 192, 1}}) {
            auto* s = dynamic_cast<CSchwertkaempfer*>(
                At(CSchwertkaempfer::kTypeCode, col, row, uint8_t(dir), CSoldier::Packed(0, false, uint8_t(group)), dx));
            ASSERT_NE(s, nullptr);
            s->PlaySequence(*s->GetClassData(), CPathCreature::kSeqStrike);
        }
    }
    for (const auto& [col, row] : {std::pair{5, 22}, std::pair{9, 23}}) {
        auto* s = dynamic_cast<CSchwertkaempfer*>(
            At(CSchwertkaempfer::kTypeCode, col, row, 0, CSoldier::Packed(0, false, 0)));
        ASSERT_NE(s, nullptr);
        s->PlaySequence(*s->GetClassData(), CPathCreature::kSeqWalk);
    }
    ExpectLike("siege_storm_at_the_wall.png");
}

} // namespace
} // namespace velmora

#pragma once
// One fight between two convoys on an open sea area: the participants and
// their sides, one ship actor per fighting ship, the wind, the reefs and
// rocks, the shots in flight, the battle's own random state and the
// question put to each person whether he steers his ships himself. It lives
// in a slot of the battle list; only the battle clock's steps change it.

#include "battles/BattleShot.h"
#include "battles/ShipScene.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CGameState;
class ByteReader;
class ByteWriter;
class CSeaBattleList;

// A reef or rock of the area: its tile, and its size, which also shapes its
// solid part. An empty place has column -1.
struct BattleObstacle {
    int16_t column = -1;
    int16_t row = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

// What one side adds up to in a step.
struct BattleSideTotals {
    int32_t firePower = 0;
    uint16_t largestCrew = 0;
    uint16_t largestBoarding = 0;
    uint32_t largestStrength = 0;
    uint32_t largestSpeed = 0;
};

class CSeaBattle : public CShipScene {
public:
    static constexpr int kParticipants = 255;
    static constexpr int kObstacles = 64;
    static constexpr int kSeaEffects = 224;
    static constexpr int kCourseArrows = 256;
    // A question countdown never started: the battle is idle and not stepped.
    static constexpr uint16_t kNeverAsked = 0xFFFF;
    static constexpr uint16_t kTimedOut = 0xFFFE;
    static constexpr uint16_t kNoShip = 0xFFFF;
    static constexpr uint8_t kPirate = 255;
    static constexpr uint8_t kWarFleet = 254;
    static constexpr uint8_t kNoLeaving = 255;
    static constexpr uint8_t kNoName = 255;
    // The area as the town view shows it (y scaled by 22 / 34).
    static constexpr uint32_t kAreaViewWidth = 8704;
    static constexpr uint32_t kAreaViewHeight = 4972;
    // The witness word of a new battle: offence level 2, no chance yet.
    static constexpr uint16_t kNewWitness = 2 << 10;

    // An idle battle in the list's slot.
    CSeaBattle(CSeaBattleList& list, uint8_t index);
    ~CSeaBattle() override;

    // The battle's operations in their fixed order (the scene's contact
    // report comes first).
    virtual size_t GetSaveSize() const;
    virtual void Save(ByteWriter& w) const;
    virtual bool Load(ByteReader& r, uint32_t version);
    virtual void Step(CGameState& state, uint16_t steps);
    virtual void Begin(CGameState& state, bool show);
    virtual void Finish(CGameState& state, uint8_t winner);
    virtual void UpdatePlayerControl();
    virtual void TakeCommand();
    virtual bool IsHarbourAttack() const { return false; }
    virtual void PlaceShips(CGameState& state);

    // Started and not yet deleted: its first countdown is no longer the idle
    // mark.
    bool IsStarted() const { return questionCountdown[0] != kNeverAsked; }
    // The side of the participant, 0 or 1.
    uint8_t SideOf(uint8_t participant) const { return participantSide[participant] & 1; }
    // The participant of the actor at the head of a side's list (else the
    // side's first participant; 0 when the side has none).
    uint8_t HeadParticipant(uint8_t side) const;

    // --- Shots, draws and offences of the fight ---
    // The first free shot slot; the slots grow by 32 (new ones free) when
    // all are taken, and kNoShot comes back when they cannot grow further.
    uint16_t AllocShotSlot();
    static constexpr uint16_t kNoShot = 0xFFFF;
    static constexpr uint16_t kShotSlotGrowth = 32;
    // One draw of the battle's own generator: x := ror32(x × 3141592653 +
    // 2718281827, 1).
    uint32_t NextRandom() {
        const uint32_t s = randomState * 3141592653u + 2718281827u;
        randomState = (s >> 1) | (s << 31);
        return randomState;
    }
    // The offence of a pirate's deed rises to `level` (a town attack counts
    // a ship's deeds as an attack on the town).
    void RaiseOffenceLevel(uint8_t level);
    bool ShotInFlight(uint16_t slot) const {
        return slot < shotSlotCount && slot / 32u < shotBitmap.size() && ((shotBitmap[slot / 32u] >> (slot % 32u)) & 1u);
    }
    // This machine shows this battle in its town view.
    bool IsShown() const;
    // The shots in flight, one per slot whose bit is set.
    std::vector<CBattleShot> shots;

    CSeaBattleList& list;

    uint8_t finished = 0;
    std::array<uint8_t, kParticipants> automatic{};
    // Per participant: steps left to answer; entry 0 doubles as the closing
    // countdown of a finished battle.
    std::array<uint16_t, kParticipants> questionCountdown{};
    std::array<uint16_t, kParticipants> participantMerchant{};
    uint8_t participantCount = 0;
    std::array<uint8_t, kParticipants> participantSide{};
    uint16_t sideCount[2] = {0, 0};
    uint16_t side1Head = kNone;
    uint16_t convoy[2] = {0, 0};
    uint16_t battleIndex = 0;
    std::vector<uint32_t> shotBitmap;
    // The shots in flight are the shot Part's; their slots are counted here.
    uint16_t shotSlotCount = 0;
    uint16_t shotBitmapWords = 0;
    std::vector<uint16_t> selection;
    uint8_t windDirection = 0;
    uint8_t windStrength = 0;
    std::array<BattleObstacle, kObstacles> rocks{};
    std::array<BattleObstacle, kObstacles> reefs{};
    std::vector<uint16_t> hullBoxes;
    std::vector<uint16_t> vicinityBoxes;
    uint32_t areaWidth = kAreaViewWidth;
    uint32_t areaHeight = kAreaViewHeight;
    uint32_t firstShipOfSide[2] = {kNoShip, kNoShip};
    uint8_t stepCounter = 0;
    BattleSideTotals sideTotals[2];
    uint8_t fleeFactor[2] = {1, 1};
    int32_t sideCentreX[2] = {0, 0};
    int32_t sideCentreY[2] = {0, 0};
    uint8_t lastLeavingKind = kNoLeaving;
    uint16_t lastLeavingActor = 0;
    // 1 when no person steers: the battle runs fast and without display.
    uint8_t unattended = 0;
    uint8_t side0Fleeing = 0;
    uint8_t volleyCounters[2] = {0, 0};
    uint8_t pirateBits = 0;
    int32_t midpointX = 0, midpointY = 0; // 16.16 chart position
    uint32_t randomState = 0;
    struct CourseArrow {
        int32_t x = 0, y = 0;
    };
    std::array<CourseArrow, kCourseArrows> courseArrows{};
    uint8_t moveOrderPending = 0;
    uint32_t selectionSource = 0;
    uint8_t followUp = 0;
    uint8_t messagePending = 0;
    uint8_t messageShown = 0;
    uint16_t followUpShip = kNoShip;
    uint8_t winner = 0;
    uint8_t stepRemainder = 0;
    std::string messageText;
    // The drifting wave sprites of the shown battle, 0 none.
    std::array<uint32_t, kSeaEffects> seaEffects{};
    uint8_t pirateFirstName = kNoName;
    uint8_t pirateFamilyName = kNoName;
    uint8_t markerPending = 0;
    uint16_t witness = kNewWitness;
};

} // namespace velmora

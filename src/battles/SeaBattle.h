#pragma once
// One fight between two convoys on an open sea area: the participants and
// their sides, one ship actor per fighting ship, the wind, the reefs and
// rocks, the shots in flight, the battle's own random state and the
// question put to each person whether he steers his ships himself. It lives
// in a slot of the battle list; only the battle clock's steps change it.

#include "battles/BattleShot.h"
#include "battles/HullOutline.h"
#include "battles/ShipScene.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// The town view shows the battle area's y scaled by 22 / 34.
inline constexpr int32_t kBattleViewYNum = 22, kBattleViewYDen = 34;

class ByteReader;
class ByteWriter;
class CNameLists;
class CSeaBattleList;
class CShipManager;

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
    static constexpr uint16_t kWitnessChanceMask = 0x3FF;
    static constexpr uint16_t kPerMille = 1000;
    // What one escort of another owner, or one ship that saw the attack,
    // adds to the chance that a pirate's deed is reported.
    static constexpr uint16_t kEscortWitness = 50;
    // Steps a person has to answer whether he steers his ships himself.
    static constexpr uint16_t kQuestionSteps = 250;
    // The area's centre in world units.
    static constexpr int32_t kAreaCentreX = 4352;
    static constexpr int32_t kAreaCentreY = 3842;
    // Reefs and rocks lie on the town view's tile grid: 256 columns of 34
    // world units, 452 staggered rows of 17; half a tile is 17 units.
    static constexpr int32_t kTileColumns = 256;
    static constexpr int32_t kTileRows = 452;
    static constexpr int32_t kHalfTile = 17;
    static constexpr int32_t kColumnWidth = 34;
    static constexpr int32_t kRowHeight = 17;
    // The halo around a reef or rock, which ships steer clear of.
    static constexpr int32_t kObstacleHalo = 200;
    // The vicinity of a ship: its hull box widened on every side.
    static constexpr int32_t kVicinity = 360;
    // Half the hull's length by ship class.
    static constexpr int32_t kHullHalfSize[4] = {55, 66, 70, 84};
    // Wind strength limits and the reach of a weather zone (squared).
    static constexpr uint8_t kMinWind = 2;
    static constexpr uint8_t kMaxWind = 10;
    static constexpr int32_t kWeatherReach2 = 900;

    // An idle battle in the list's slot.
    CSeaBattle(CSeaBattleList& list, uint8_t index);
    ~CSeaBattle() override;

    // The battle's block of the save game; an attack on a town saves a
    // block of its own.
    virtual size_t GetSaveSize() const;
    virtual void Save(ByteWriter& w) const;
    // Reads the block into a fresh battle; false on a damaged block (counts
    // beyond the bytes, links beyond the actors, a side list that misses
    // or repeats an actor, a ship beyond `shipCount`).
    virtual bool Load(ByteReader& r, uint32_t version, uint32_t shipCount);
    virtual bool IsHarbourAttack() const { return false; }
    // The starting rows: side 0 comes in from where its first ship met the
    // other, each side strongest first, the unarmed behind the fighting line.
    void PlaceShips(const CShipManager& ships);
    // The reefs and rocks of the area, clear of every ship's vicinity.
    void GenerateObstacles();
    // One draw of the battle's own generator.
    uint32_t NextRandom();
    // "Pirata" and the pirate captain's names, or "Pirata desconocido".
    std::string GetPirateName(const CNameLists& names) const;
    // Adds a chance in per mille that the deed is reported; chances combine
    // as independent events. The offence level is kept.
    void AddWitnessChance(uint16_t perMille);
    // As many ships saw the attack as `count` says: each adds 50 per mille.
    void AddWitnesses(uint32_t count);
    void RaiseOffenceLevel(uint8_t level);
    uint16_t WitnessChance() const { return witness & kWitnessChanceMask; }
    uint8_t OffenceLevel() const { return static_cast<uint8_t>(witness >> 10); }
    // The wind's drift of one step.
    void UpdateWind();
    // --- What a person may order (SeaBattleOrders.cpp) ---
    // Command 160: the enemy of the merchant's side sails away.
    void ReleaseEnemy(uint8_t merchant);
    // Whether ships of the participant may strike their flag now.
    bool CanStrike(uint8_t participant) const;
    // Whether the battle may be ended by the merchant: no enemy of his is
    // grappled or still fights.
    bool MayEndBattle(uint32_t merchant) const;
    // The ships of the merchant still in the fight (not gone, not sunk), in
    // the order of the sides' lists.
    std::vector<uint16_t> ShipsOf(uint32_t merchant) const;

    // The battle's chart position: the integer halves of its midpoint.
    int32_t ChartX() const { return midpointX >> 16; }
    int32_t ChartY() const { return midpointY >> 16; }
    // The battle's block: its fields listed once for the writer, the
    // reader and the size counter.
    template <class Archive> bool ReadWrite(Archive& ar, uint32_t shipCount);
    // Blocks before this version hold no pirate name: a loaded battle finds
    // it among the loaded ships.
    static constexpr uint32_t kVersionPirateName = 74;
    // The pirate captain's names: the lead of the pirates' side.
    void FindPirateName(const CShipManager& ships);
    // The hull and vicinity boxes of an actor at a world point.
    void PlaceActorBoxes(uint16_t slot, int64_t x, int64_t y, uint8_t shipClass);
    // The battle's message on the shared parchment, which was waiting.
    void ShowPendingMessage();
    // The solid box and the halo of a reef or rock (by their box kinds).
    void AddObstacleBoxes(uint8_t solidKind, uint8_t haloKind, uint16_t index, const BattleObstacle& obstacle);

    // Started and not yet deleted: its first countdown is no longer the idle
    // mark.
    bool IsStarted() const { return questionCountdown[0] != kNeverAsked; }
    // The side of the participant, 0 or 1.
    uint8_t SideOf(uint8_t participant) const { return participantSide[participant] & 1; }
    // The participant of the actor at the head of a side's list (else the
    // side's first participant; 0 when the side has none).
    uint8_t HeadParticipant(uint8_t side) const;

    // --- The geometry of contacts (SeaBattleContacts.cpp) ---
    // What a contact does (collisions, boardings, ball hits, reefs and
    // rocks) is the rules' step of the battle; these are the battle's own
    // arithmetic it is made of, on the hulls of the ships as they lie.
    // The hulls of actors a and b (a's slot lower) push each other apart;
    // true when they touch.
    bool CollideHulls(const CShipManager& ships, uint16_t a, uint16_t b);
    // Whether the two outlines cross, and the mean of the crossings.
    bool HullsIntersect(const CShipManager& ships, uint16_t a, uint16_t b, HullPoint* contact) const;
    // Where the segment from `from` to `to` first enters the actor's outline
    // and the edge it crosses (-1 and `to` when it crosses none).
    HullPoint HullEntryPoint(const CShipManager& ships, uint16_t actor, HullPoint from, HullPoint to, int* edge) const;
    // Whether the actor touches the solid part of the reef or rock of the
    // box, and the outward direction of the edge it lies behind.
    bool HitsObstacle(const CShipManager& ships, uint16_t box, uint16_t actor, uint8_t* direction) const;
    // Whether the actor's centre lies strictly inside the circle of the box.
    static bool InsideHalo(const BoxBounds& box, const CShipActor& actor);
    // Raises the actor's blocked courses toward the box's centre.
    static void MarkAvoidance(const BoxBounds& box, uint8_t kind, CShipActor& actor, int32_t margin, int32_t reach,
                              int32_t strength);
    // Which hull edges the ball's track of this step crosses: 1 port or
    // stern, 2 a bow edge, 3 starboard or several; 0 none.
    int BallHitsHull(const CShipManager& ships, uint16_t ball, uint16_t actor) const;

    // --- Shots, draws and offences of the fight ---
    // The first free shot slot; the slots grow by 32 (new ones free) when
    // all are taken, and kNoShot comes back when they cannot grow further.
    uint16_t AllocShotSlot();
    static constexpr uint16_t kNoShot = 0xFFFF;
    static constexpr uint16_t kShotSlotGrowth = 32;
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
    // The number of shot slots and of the bitmap's words that mark them.
    uint16_t shotSlotCount = 0;
    uint16_t shotBitmapWords = 0;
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
    uint8_t followUp = 0;
    uint8_t messagePending = 0;
    uint8_t messageShown = 0;
    uint16_t followUpShip = kNoShip;
    uint8_t winner = 0;
    uint8_t stepRemainder = 0;
    std::string messageText;
    uint8_t pirateFirstName = kNoName;
    uint8_t pirateFamilyName = kNoName;
    uint8_t markerPending = 0;
    uint16_t witness = kNewWitness;
    // The version of the block the battle was loaded from, until it took
    // what it needs from the loaded ships; 0 for a battle of this game.
    uint32_t loadedVersion = 0;
    // Which battle this is among those this machine made, never saved: the
    // screens keep their view of a battle under it, so that a new battle in
    // the slot of an ended one starts afresh.
    uint32_t serial = 0;
};

} // namespace velmora

#pragma once
// The ships of the shown town's harbour: one actor per ship that lies at a
// berth, sails in or leaves, walked along the town's harbour lanes (the
// place's kind-0 paths; lane n is berth n) from the ship's state and the
// ticks it has spent in it, smoothly between ticks. Display only: it reads
// the ships, convoys and towns of the game and writes nothing back, so a
// game runs the same whether a town is shown or not. One instance lives
// for the whole run; it also keeps, per town, which ship holds which
// berth, so a ship keeps its berth while the view looks elsewhere.

#include "battles/ShipScene.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

class CGameState;
class CLightningView;

class CHarbourTraffic : public CShipScene {
public:
    static constexpr uint16_t kNoShip = 0xFFFF;
    static constexpr uint16_t kNoSlot = 0xFFFF;
    // The berth table's towns and lanes; the shown place 255 is none, and
    // any place from 128 (a battle harbour, the open sea) has no traffic.
    static constexpr uint32_t kBerthTowns = 40;
    static constexpr uint32_t kLanes = 255;
    static constexpr int32_t kNoPlace = 255;
    static constexpr int32_t kFirstPlaceWithoutTraffic = 128;
    // A lane copy: position 0 unused, 1 the berth .. count - 1 the sea end.
    static constexpr uint32_t kLaneCopyPoints = 8;
    // The lane parameter runs 0 .. 2048 over 64 ticks of a ship's timer.
    static constexpr int32_t kFullParameter = 2048;
    static constexpr int32_t kParameterPerTick = 32;
    // A tick's length in fast time.
    static constexpr uint32_t kFastTickMs = 3375;

    // Harbour states of an actor.
    static constexpr uint8_t kAtBerth = 0, kSailingIn = 1, kSailingOut = 8, kSailingInToo = 9, kSailingOutToo = 16,
                             kOnDuty = 24, kToRemove = 17;
    // The view's ship sounds: leaving the berth, slowing to it.
    static constexpr uint16_t kSoundLeaves = 0, kSoundSlows = 1;

    // A lane as a passage reads it, in the square space (y scaled by 34/22).
    struct LaneCopy {
        std::array<int32_t, kLaneCopyPoints> x{}, y{};
        std::array<uint8_t, kLaneCopyPoints> kind{};
        uint8_t count = 0;
    };
    // Where the walk puts a ship: a point of the square space, its heading
    // (256 to the turn, 0 up, clockwise) and its speed stage 0 .. 4.
    struct Pose {
        int32_t x = 0, y = 0;
        uint8_t heading = 0, stage = 0;
        friend bool operator==(const Pose&, const Pose&) = default;
    };

    CHarbourTraffic();
    ~CHarbourTraffic() override;

    // Empty: no berths taken, no actors, no place shown.
    void Reset();
    // The view whose lanes, sounds and game the traffic uses; a view that
    // goes away lets go of it.
    void Attach(CLightningView* view) { m_View = view; }
    void Detach(const CLightningView* view);
    // Everything built anew for another shown place (255 none, from 128 no
    // traffic); showing the shown place again changes nothing.
    void SetTown(int32_t place, bool keepSprites);
    // The ship (and its convoy) starts sailing in, starts leaving (with
    // `create` false only ships already shown), or lies at its berth at once.
    void ShipArrives(uint16_t ship);
    void ShipDeparts(uint16_t ship, bool create);
    void PlaceAtBerth(uint16_t ship);
    // The ship left the harbour for good: its berth is free, its actor gone.
    void RemoveShip(uint16_t ship);
    // The ship's actor, made in a free lane if it may have one; kNoSlot none.
    uint16_t AddActor(uint16_t ship);
    // Once a world tick, and once a frame of the shown town.
    void Tick();
    void UpdateFrame();
    // One actor placed from its state and lane parameter.
    void MoveActor(uint16_t slot);
    // The harbour's wind, which turns slowly with the ticks.
    void GetWind(uint8_t* direction, uint8_t* strength);

    int32_t ShownPlace() const { return m_Town; }
    uint32_t LaneCount() const { return uint32_t(m_Lanes.size()); }
    uint16_t BerthHolder(uint32_t town, uint32_t lane) const;
    uint8_t StateOf(uint16_t slot) const { return slot < kLanes ? m_States[slot] : kToRemove; }
    uint16_t ParameterOf(uint16_t slot) const { return slot < kLanes ? m_Parameters[slot] : 0; }

    // The passage law: a ship at lane position b (0 at the berth .. 2048)
    // on a lane of the given length, sailing toward its berth or away.
    static Pose WalkLane(const LaneCopy& lane, int32_t length, int32_t b, bool towardBerth);
    // The heading of a vector of the square space, and the 16.16 sine.
    static uint8_t HeadingOf(int32_t dx, int32_t dy);
    static int32_t Sine(uint8_t heading);
    static LaneCopy CopyLane(const std::vector<std::array<int32_t, 2>>& points);
    static int32_t LaneLength(const std::vector<std::array<int32_t, 2>>& points);

private:
    const CGameState* State() const;
    void Clear();
    // The ship whose record drives the ship's passage: its convoy's state
    // and timer when it sails in one.
    bool PassageOf(uint16_t ship, uint16_t* state, uint16_t* timer) const;
    bool IsShipInShownTown(uint16_t ship) const;
    bool ShowsOnlyLead(uint16_t ship) const;
    // Calls `step` for the ship, then its convoy's members after it; false
    // from `step` stops the walk.
    template <class Step> void WalkConvoy(uint16_t ship, bool stopOutsideTown, Step&& step);
    void StartPassage(uint16_t ship, bool create, bool departs, bool* full);
    void SetBerth(uint16_t slot, uint16_t ship);
    void MakeActorAt(uint16_t slot, uint16_t ship);
    void DropActor(uint16_t slot);
    uint16_t Timer(uint16_t ship) const;

    CLightningView* m_View = nullptr;
    int32_t m_Town = kNoPlace;
    uint32_t m_LastTickTime = 0;
    // Per slot: the lane parameter, the base it grows from between ticks,
    // the harbour state and the lane copy of its passage.
    std::array<uint16_t, kLanes> m_Parameters{}, m_BaseParameters{};
    std::array<uint8_t, kLanes> m_States{};
    std::array<LaneCopy, kLanes> m_Copies{};
    // The shown place's lanes in file order (kind-0 paths, pixels) and their
    // lengths in the square space.
    std::vector<std::vector<std::array<int32_t, 2>>> m_Lanes;
    std::vector<int32_t> m_Lengths;
    std::array<std::array<uint16_t, kLanes>, kBerthTowns> m_Berths{};
    uint32_t m_WindTime = 0;
    uint8_t m_WindDir = 0, m_WindStrength = 0;
};

// The traffic of the whole run.
CHarbourTraffic& HarbourTraffic();

} // namespace velmora

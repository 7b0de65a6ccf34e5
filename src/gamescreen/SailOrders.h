#pragma once
// Sail orders from the chart: which of the selected ships may sail where
// the player clicked, and the pending groups of those that may not. Every
// ship that may sail gets its command at once; the others wait in groups,
// shown one after another on the text parchment as notices or questions,
// whose answers send the deferred commands. Nothing here changes the game:
// orders leave as commands through the session.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velmora {

class CGameState;
class CShip;
class ITextMetrics;

// Why a ship may not sail (one per entry of a group).
enum SailRefusal : uint16_t {
    kRefuseCrew = 0,         // crew below the class minimum, or a lead that may no longer lead
    kRefuseOverloaded = 1,   // negative free cargo room
    kRefuseHull = 2,         // the captain will not sail a wreck
    kRefuseMutiny = 3,       // morale at or below 0
    kRefuseRepair = 4,       // at the shipyard; also a member asked to leave its convoy
    kRefuseUpgrade = 5,      // being enlarged
    kRefusePublicConvoy = 6, // member of a convoy open to others
    kRefusePatrol = 7,       // guarding a town
    kRefuseRiver = 8,        // too big for a river
    kRefuseBlockadeDuty = 9, // taking part in a blockade
    kRefuseBlockaded = 10,   // its port is blockaded by the League
    kRefuseFleet = 11,       // may not leave its war fleet
    kRefuseFrozen = 12,      // its port is frozen
};

// What a group's dialog is: its text, its buttons and what the answer does.
enum OrderDialogKind : uint16_t {
    kAskLeaveConvoy = 0,
    kNoticeCannotSail = 1,
    kAskConvoySail = 2,
    kConvoyLead = 3,
    kAskStopRepairs = 4,
    kUnusedKind = 5,
    kNoticePublicConvoy = 6,
    kAskLeavePatrol = 7,
    kNoticeRiver = 8,
    kNoticeBlockadeDuty = 9,
    kNoticeBlockaded = 10,
    kNoticeFleet = 11,
    kNoticeFrozen = 12,
};

// A chart rectangle whose bounds are not inside it.
struct ChartArea {
    int left, top, right, bottom;
    constexpr bool Contains(int x, int y) const { return x > left && x < right && y > top && y < bottom; }
};

// The river mouths that large ships may not enter, in the order they are
// tested.
inline constexpr ChartArea kRiverAreas[] = {
    {442, 1521, 658, 1691},
    {2265, 147, 2332, 453},
    {1497, 1263, 1578, 1444},
};
// The chart's corner where a private convoy is sent on an expedition: the
// click and the answer to a convoy question test this one box.
inline constexpr ChartArea kExpeditionBox = {68, 1483, 118, 1736};

// Way-points one route takes while Control is held.
inline constexpr int kMaxWaypoints = 8;
// The way-point number that discards a ship's stored way-points.
inline constexpr int32_t kDiscardWaypoints = 100000;
// The way-point number that sends a ship along its stored way-points.
inline constexpr int32_t kStartWaypoints = -1;
// Ship classes 2 and 3 (nao, galeón) may not enter rivers.
inline constexpr int kFirstRiverlessClass = 2;

// Ships refused together, with the destination of their order.
struct CSailOrderGroup {
    std::vector<uint16_t> ships;
    std::vector<uint16_t> reasons; // one a ship
    uint16_t kind = kAskLeaveConvoy;
    // A convoy's lead ship, the ship count for the one collective group of
    // single ships, ship count + ship + 1 for a single ship alone, or the
    // ship for a river refusal.
    uint32_t key = 0;
    // (-1, -1): a way-point route.
    int16_t targetX = -1, targetY = -1;

    size_t Count() const { return ships.size(); }
    bool Holds(uint16_t ship) const;
    bool operator==(const CSailOrderGroup&) const = default;
};

// The largest class among the ships of the ship's convoy (its own alone).
int LargestConvoyClass(const CGameState& state, const CShip& ship);
// Whether ships of a class may go to a chart point: large ships keep out of
// the river areas except into a town there that is not a river town.
bool CanClassReach(const CGameState& state, int x, int y, int shipClass);
// A ship's free cargo room, worked out on a copy so that the game's record
// stays as it is.
int FreeCargoRoom(const CShip& ship);
// The crew's morale: the signed high byte of the supplies.
int ShipMorale(const CShip& ship);

// The chart's queue of pending groups and the checks that fill it. The
// queue holds at most one group a ship.
class CSailOrders {
public:
    CSailOrders();
    ~CSailOrders();
    CSailOrders(const CSailOrders&) = delete;
    CSailOrders& operator=(const CSailOrders&) = delete;

    // Checks the selected ships for sailing to a town (40 or more: none)
    // and queues a group for every refusal; shows the first group; true
    // when no ship was refused. With `autoRoute` it is the ship menu's
    // check before an automatic route: on true the menu starts the route
    // itself, on false any confirmed answer starts it.
    bool ValidateSailOrder(uint32_t town, bool autoRoute);
    void AddSailRefusal(uint16_t ship, uint16_t reason, bool convoyMode);
    // A ship too large for the river at its destination; shows the first
    // group when the text parchment is not up.
    void AddRiverRefusal(uint16_t ship);
    // A member selected without its lead is asked to leave its convoy; every
    // member of a war fleet opens its own refusal.
    void AskToLeaveConvoy(uint16_t ship, uint16_t lead, bool fleet);
    // Re-checks ships released by a confirmed question (a group put first);
    // true when none is refused.
    bool RecheckShips(std::span<const uint16_t> ships, uint32_t town);
    // Shows the first group on the text parchment.
    void ShowOrderDialog();
    // The parchment's answer for the first group: 0 closed, 10 + i button i.
    void OnOrderDialogClosed(int result);

    void SetTargets(int16_t x, int16_t y);
    // Whether a queued group keyed by the lead holds a ship of that convoy.
    bool ConvoyHeld(uint16_t lead, uint16_t convoy) const;
    // Whether the ship stands in a queued group keyed above `key`.
    bool HeldAbove(uint16_t ship, uint32_t key) const;
    void Clear();

    const std::vector<CSailOrderGroup>& Queue() const { return m_queue; }
    bool IsAutoRouteStart() const { return m_autoRouteStart; }

private:
    CSailOrderGroup* FindGroup(uint32_t key);
    // Opens a group, unless the queue already holds one a ship.
    CSailOrderGroup* OpenGroup(uint32_t key, uint16_t ship, uint16_t reason, uint16_t kind);
    void AssignKinds(size_t from);
    // Sends ships as the answered group's order said; `town` receives the
    // town the target resolved to.
    void SendGroup(const CSailOrderGroup& group, uint32_t* town);
    void SendConvoyQuestion(const CSailOrderGroup& group);

    std::vector<CSailOrderGroup> m_queue;
    bool m_autoRouteStart = false;
    // While an answer is worked out, the next dialog waits for its end.
    bool m_answering = false;
    // A shown dialog outliving the chart finds this expired.
    std::shared_ptr<int> m_life;
};

} // namespace velmora

// Sail orders from the chart: the checks of the selected ships, the queue of
// refused groups and the answers to their dialogs. The chart's own part (the
// click, the way-points held with Control) is at the end.
#include "gamescreen/SailOrders.h"

#include "2DLib/RDXWnd.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "rules/AutoRouteCommands.h"
#include "rules/SailCommands.h"
#include "ui/Session.h"
#include "buildings/ExpeditionParchment.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SailOrderDialogs.h"
#include "parchments/DialogParchment.h"
#include "session/GameSession.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"
#include "world/WorldLimits.h"

#include <algorithm>

namespace velmora {

namespace {

// The town's situation bit while the League blockades its port.
constexpr uint32_t kPortBlockaded = 0x200;
// Below this hull, in percent of its best, a captain will not sail.
constexpr int kLeastHullPercent = 20;
// A convoy's state while it sails.
// A town number past every town: no town.
constexpr uint32_t kNoTownHit = kMaxTowns;

const CGameState& State() { return TheSession().State(); }
std::span<const uint16_t> Selection() { return GameView().GetSelectedShips(nullptr, false); }

// An unknown town reads as 0, so every test of a situation bit fails for a ship at sea or a target
// that is no town.
uint32_t Situation(const CGameState& state, uint32_t town) {
    const CTown* t = state.world.GetTown(town);
    return t ? t->situation : 0;
}
bool IsLocal(const CGameState& state, const CShip& ship) { return ship.owner == state.seat.localMerchant; }

// Every ship of a convoy's list, bounded by the pool.
template <class Fn> void ForConvoyShips(const CGameState& state, const CConvoy& c, Fn fn) {
    // The guard ends the walk after as many steps as there are ships, so links that form a ring
    // cannot hang it. The next link is read after fn has run, so fn must leave the links of the
    // ship alone.
    int guard = state.ships.ShipCount();
    for (uint16_t s = c.firstShip; guard-- > 0;) {
        const CShip* ship = state.ships.GetShip(s);
        if (!ship) return;
        fn(s, *ship);
        s = ship->next;
    }
}

// A crew of exactly the minimum is enough.
bool BelowMinimumCrew(const CShip& ship) { return ship.crew < ShipClass(ship.shipClass).minCrew; }
// Without a captain nobody refuses, and a best hull of 0 is caught before the division. The
// percentage is cut down: 199 of 1000 gives 19 and is refused, 200 gives 20 and sails. The product
// is taken in 64 bits so that it cannot overflow.
bool HullTooLow(const CGameState& state, const CShip& ship) {
    if (!ship.HasCaptain(state.ships) || ship.maxHull <= 0) return false;
    return static_cast<int64_t>(ship.hull) * 100 / ship.maxHull < kLeastHullPercent;
}

template <CommandStruct C> void QueueOrder(const C& order) { TheSession().QueueCommand(order); }

// The sail command of an answered order: to the town the target names, to
// the sea point, or along the stored way-points when there is no target.
void SendShip(uint16_t ship, uint32_t town, int16_t x, int16_t y) {
    // Must come before the other two cases: ResolveTarget answers kNoTownHit for a target of -1,
    // so the last line would otherwise order the ship to the sea point (-1, -1).
    if (x == -1 || y == -1) QueueOrder(cmd::SailTo{ship, kStartWaypoints});
    else if (town < kNoTownHit) QueueOrder(cmd::SailShip{ship, static_cast<int32_t>(town)});
    else QueueOrder(cmd::SailShip{ship, CNavMap::kNoTown, x, y});
}

// The town at a group's target, which then becomes the town's approach point.
uint32_t ResolveTarget(const CGameState& state, int16_t& x, int16_t& y) {
    if (x == -1 || y == -1) return kNoTownHit;
    ChartPoint at{};
    const uint32_t town = FindTownAtPosition(state.world, state.townTable, x, y, &at);
    x = at.x;
    y = at.y;
    return town;
}

// The convoy is set before the window opens, so that it opens on the right one. Nothing happens
// when the window does not exist.
void OpenExpeditionWindow(uint16_t convoy) {
    if (!FindWindow<CExpeditionParchment>()) return;
    FindWindow<CExpeditionParchment>()->SetConvoy(convoy);
    FindWindow<CExpeditionParchment>()->Open();
}

} // namespace

bool CSailOrderGroup::Holds(uint16_t ship) const { return std::find(ships.begin(), ships.end(), ship) != ships.end(); }

// The largest ship decides where a convoy may go. The search starts from the ship's own class, so
// a ship of class 1 sailing with classes 2 and 3 gives 3, and a ship without a convoy gives its
// own class.
int LargestConvoyClass(const CGameState& state, const CShip& ship) {
    const CConvoy* c = state.ships.GetConvoy(ship.convoy);
    if (!c) return ship.shipClass;
    int largest = ship.shipClass;
    ForConvoyShips(state, *c, [&](uint16_t, const CShip& m) { largest = std::max<int>(largest, m.shipClass); });
    return largest;
}

// Small classes may go anywhere. A large one is turned away inside a river area, unless the point
// belongs to a town whose table entry is not on the river. The test uses the point reported by
// FindTownAtPosition, so a click near a town is judged by where the ship would really head.
bool CanClassReach(const CGameState& state, int x, int y, int shipClass) {
    ChartPoint at{};
    const uint32_t town = FindTownAtPosition(state.world, state.townTable, x, y, &at);
    if (shipClass < kFirstRiverlessClass) return true;
    const bool hit = IsTown(state, town);
    // A passed area does not end the search, as the point may also lie in a later one.
    for (const ChartArea& area : kRiverAreas) {
        if (!area.Contains(at.x, at.y)) continue;
        if (!hit || state.townTable.Get(state.world.townTableIndex[town]).onRiver) return false;
    }
    return true;
}

int FreeCargoRoom(const CShip& ship) {
    // RecountCargo runs on a copy, so asking for the room leaves the ship itself untouched.
    // Callers read a negative result as overloaded.
    CShip copy = ship;
    return copy.RecountCargo();
}

// Morale is the high byte of supplies, read as a signed number: 0x0514 gives 5, 0xFF10 gives -1.
// The unsigned cast comes first so that the shift brings down the plain byte, and the signed cast
// afterwards restores the sign. Zero and below count as mutiny in the checks.
int ShipMorale(const CShip& ship) { return static_cast<int8_t>(static_cast<uint16_t>(ship.supplies) >> 8); }

// --- The queue ---

CSailOrders::CSailOrders() : m_life(std::make_shared<int>(0)) {}
CSailOrders::~CSailOrders() = default;

// Drops the pending groups without answering them. A dialog still open for one of them does no
// harm: its callback finds the queue empty, or a different group in front, and returns.
void CSailOrders::Clear() {
    m_queue.clear();
    m_autoRouteStart = false;
}

// The pointer leads into the queue, so it must be used before a group is added or removed.
CSailOrderGroup* CSailOrders::FindGroup(uint32_t key) {
    for (CSailOrderGroup& g : m_queue)
        if (g.key == key) return &g;
    return nullptr;
}

// Adds a group with one ship and its reason. The two lists are parallel, so whoever adds to one
// must add to the other. The target is left unset here; SetTargets fills it in afterwards.
CSailOrderGroup* CSailOrders::OpenGroup(uint32_t key, uint16_t ship, uint16_t reason, uint16_t kind) {
    // At most as many groups wait as there are ships, with room for one when there are none.
    // Beyond that the refusal is dropped and null comes back.
    if (m_queue.size() >= std::max<size_t>(State().ships.ShipCount(), 1)) return nullptr;
    CSailOrderGroup g;
    g.key = key;
    g.kind = kind;
    g.ships.push_back(ship);
    g.reasons.push_back(reason);
    m_queue.push_back(std::move(g));
    return &m_queue.back();
}

// Gives every waiting group the latest target, including those left from an earlier order. It has
// to follow ValidateSailOrder and the questions to convoy members, since a group opened later
// would miss the target.
void CSailOrders::SetTargets(int16_t x, int16_t y) {
    for (CSailOrderGroup& g : m_queue) {
        g.targetX = x;
        g.targetY = y;
    }
}

// Besides the key, a ship of the group must still belong to the convoy, so a group that outlived
// its ships' membership does not hold the convoy back.
bool CSailOrders::ConvoyHeld(uint16_t lead, uint16_t convoy) const {
    const CGameState& state = State();
    for (const CSailOrderGroup& g : m_queue) {
        if (g.key != lead) continue;
        for (uint16_t s : g.ships)
            if (const CShip* ship = state.ships.GetShip(s); ship && ship->convoy == convoy) return true;
    }
    return false;
}

// The comparison is strict: a group with exactly the given key does not count.
bool CSailOrders::HeldAbove(uint16_t ship, uint32_t key) const {
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [&](const CSailOrderGroup& g) { return g.key > key && g.Holds(ship); });
}

// Files a refused ship under a key that tells the sorts of groups apart. Keys below the ship count
// are ship numbers, usually a convoy's lead; the count itself is the shared list; larger keys
// belong to one ship. With 1000 ships, a convoy led by ship 7 has key 7, the list has 1000, and
// ship 7 alone has 1008. AssignKinds depends on these ranges.
void CSailOrders::AddSailRefusal(uint16_t ship, uint16_t reason, bool convoyMode) {
    const CGameState& state = State();
    const CShip* s = state.ships.GetShip(ship);
    if (!s) return;
    const uint32_t count = state.ships.ShipCount();
    if (convoyMode) {
        const CConvoy* c = state.ships.GetConvoy(s->convoy);
        const uint32_t key = c ? c->lead : ship;
        if (CSailOrderGroup* g = FindGroup(key)) {
            g->ships.push_back(ship);
            g->reasons.push_back(reason);
        } else {
            // The kind is provisional. ValidateSailOrder lets AssignKinds replace it once all
            // reasons of the group are known.
            OpenGroup(key, ship, reason, kAskLeaveConvoy);
        }
        return;
    }
    // These four reasons leave the player nothing to decide for a single ship, so such ships are
    // gathered in one notice instead of one dialog after another.
    if (reason == kRefuseCrew || reason == kRefuseUpgrade || reason == kRefuseRiver || reason == kRefuseFrozen) {
        CSailOrderGroup* g = FindGroup(count);
        if (!g) {
            OpenGroup(count, ship, reason, kNoticeCannotSail);
            return;
        }
        const auto at = std::find(g->ships.begin(), g->ships.end(), ship);
        if (at != g->ships.end()) {
            // A ship refused again keeps its place in the list and takes the newer reason.
            g->reasons[static_cast<size_t>(at - g->ships.begin())] = reason;
        } else {
            g->ships.push_back(ship);
            g->reasons.push_back(reason);
        }
        return;
    }
    // The remaining reasons get a group for the ship alone. While it waits, a further refusal of
    // the same ship changes nothing.
    const uint32_t key = count + ship + 1;
    if (!FindGroup(key)) OpenGroup(key, ship, reason, kNoticeCannotSail);
}

// Uses the ship's own number as key, so the refusal of a convoy's lead joins a group already
// waiting for that convoy and leaves its kind as it was.
void CSailOrders::AddRiverRefusal(uint16_t ship) {
    if (CSailOrderGroup* g = FindGroup(ship)) {
        g->ships.push_back(ship);
        g->reasons.push_back(kRefuseRiver);
    } else {
        OpenGroup(ship, ship, kRefuseRiver, kNoticeRiver);
    }
    // While an answer is being worked through, ShowOrderDialog returns at once, and the notice
    // comes up when the answer is finished.
    if (!FindWindow<CDialogParchment>() || !FindWindow<CDialogParchment>()->IsShown()) ShowOrderDialog();
}

// The reason is a filler to keep the lists parallel; the texts of these two kinds do not read it.
// Callers ask before ValidateSailOrder, because AssignKinds would give another kind to a group
// opened during the check.
void CSailOrders::AskToLeaveConvoy(uint16_t ship, uint16_t lead, bool fleet) {
    for (CSailOrderGroup& g : m_queue) {
        if (g.key == lead && g.kind == kAskLeaveConvoy) {
            g.ships.push_back(ship);
            g.reasons.push_back(kRefuseRepair);
            return;
        }
    }
    OpenGroup(lead, ship, kRefuseRepair, fleet ? kNoticeFleet : kAskLeaveConvoy);
}

// Chooses the dialog of each group from position `from` on; earlier groups keep theirs. Where a
// reason is stored as the kind, the code relies on the two constants having the same number, so
// neither can be renumbered alone.
void CSailOrders::AssignKinds(size_t from) {
    const CGameState& state = State();
    const uint32_t count = state.ships.ShipCount();
    auto leads = [&](uint16_t s) {
        const CShip* ship = state.ships.GetShip(s);
        const CConvoy* c = ship ? state.ships.GetConvoy(ship->convoy) : nullptr;
        return c && c->lead == s;
    };
    for (size_t i = from; i < m_queue.size(); ++i) {
        CSailOrderGroup& g = m_queue[i];
        const uint16_t first = g.reasons.front();
        if (g.key < count) {
            // The count stands for "no lead found". The loop stops at the first lead because the
            // value then differs from the count.
            size_t lead = g.Count();
            for (size_t j = 0; j < g.Count() && lead == g.Count(); ++j)
                if (leads(g.ships[j])) lead = j;
            if (lead < g.Count()) {
                // A blocked or frozen port holds the whole convoy, so it outranks whatever is
                // wrong with the lead. Otherwise the lead's own reason decides.
                if (first == kRefuseBlockaded || first == kRefuseFrozen) g.kind = first;
                else g.kind = g.reasons[lead] == kRefusePublicConvoy ? kNoticePublicConvoy : kConvoyLead;
            } else if (first == kRefuseBlockaded || first == kRefuseFrozen || first == kRefuseRiver) {
                g.kind = first;
            } else {
                g.kind = first == kRefusePublicConvoy ? kNoticePublicConvoy : kAskConvoySail;
            }
        } else if (first == kRefuseRepair || first == kRefusePatrol || first == kRefuseBlockadeDuty ||
                   first == kRefuseBlockaded || first == kRefuseFrozen) {
            g.kind = first;
        } else {
            g.kind = kNoticeCannotSail;
        }
    }
}

// Checks the selection against a target town and queues a group for what it refuses. The result is
// true when the selection holds a ship of the local player and nothing was refused. It sends no
// command itself: callers set the targets next and then skip the ships that are held back.
bool CSailOrders::ValidateSailOrder(uint32_t town, bool autoRoute) {
    const CGameState& state = State();
    m_autoRouteStart = autoRoute;
    // Groups queued earlier, such as the questions to convoy members, lie below this mark and keep
    // their kinds.
    const size_t firstNew = m_queue.size();
    bool result = true;
    const std::span<const uint16_t> sel = Selection();
    const bool anyOwn = std::any_of(sel.begin(), sel.end(), [&](uint16_t s) {
        const CShip* ship = state.ships.GetShip(s);
        return ship && IsLocal(state, *ship);
    });
    const bool riverTown = IsTown(state, town) && (Situation(state, town) & TownSituation::kNoLargeShips);
    auto large = [](const CShip& s) { return s.shipClass >= kFirstRiverlessClass; };
    if (!anyOwn) result = false;
    for (size_t i = 0; anyOwn && i < sel.size(); ++i) {
        const uint16_t a = sel[i];
        const CShip* ship = state.ships.GetShip(a);
        if (!ship) continue;
        const CConvoy* c = state.ships.GetConvoy(ship->convoy);
        // A convoy is judged once, through its lead. Members selected without the lead are left to
        // AskMembersToLeave, and a convoy being dissolved is passed over.
        if (c && (c->lead != a || (c->flags & kConvoyDissolve))) continue;
        if (ship->state == kShipLost) continue;
        if (c) {
            if (IsTown(state, c->town) && (Situation(state, c->town) & kPortBlockaded)) {
                AddSailRefusal(c->firstShip, kRefuseBlockaded, true);
                result = false;
                continue;
            }
            if (!result) continue;
            // A convoy without the owners-only flag is a public one, which the player cannot order
            // to sail.
            if (!(c->flags & kConvoyOwnersOnly)) {
                AddSailRefusal(c->firstShip, kRefusePublicConvoy, true);
                result = false;
                continue;
            }
            ForConvoyShips(state, *c, [&](uint16_t mi, const CShip& m) {
                if (!IsLocal(state, m)) return;
                const bool inTown = IsTown(state, m.town);
                const bool leads = mi == c->lead;
                // The refusal is normally filed under the member itself; for ice it is filed under
                // the convoy's lead. The first matching reason wins, and -1 means none. Crew,
                // cargo and morale are looked at in a town, so a member at sea can fail just by
                // river, repair or upgrade.
                uint16_t refused = mi;
                int reason = -1;
                if (inTown && (Situation(state, m.town) & TownSituation::kIce)) {
                    refused = a;
                    reason = kRefuseFrozen;
                } else if (large(m) && riverTown) {
                    reason = kRefuseRiver;
                } else if (inTown && leads && (!m.CanLeadConvoy(state.ships) || m.hull < (m.maxHull >> 1))) {
                    reason = kRefuseCrew;
                } else if (inTown && !leads && BelowMinimumCrew(m)) {
                    reason = kRefuseCrew;
                } else if (inTown && FreeCargoRoom(m) < 0) {
                    reason = kRefuseOverloaded;
                } else if (inTown && ShipMorale(m) <= 0) {
                    reason = kRefuseMutiny;
                } else if (m.state == kShipInRepair) {
                    reason = kRefuseRepair;
                } else if (m.state == kShipUpgrading) {
                    reason = kRefuseUpgrade;
                }
                if (reason < 0) return;
                AddSailRefusal(refused, static_cast<uint16_t>(reason), true);
                result = false;
            });
            continue;
        }
        if (!IsLocal(state, *ship)) continue;
        const uint32_t t = ship->town;
        const bool inTown = IsTown(state, t);
        int reason = -1;
        // The order sets which single reason the player sees. Ice and river come first, then the
        // state of the ship, then the work it is busy with, and last a blockade of its port.
        if (inTown && (Situation(state, t) & TownSituation::kIce)) reason = kRefuseFrozen;
        else if (large(*ship) && riverTown) reason = kRefuseRiver;
        else if (inTown && BelowMinimumCrew(*ship)) reason = kRefuseCrew;
        else if (inTown && FreeCargoRoom(*ship) < 0) reason = kRefuseOverloaded;
        else if (inTown && HullTooLow(state, *ship)) reason = kRefuseHull;
        else if (inTown && ShipMorale(*ship) <= 0 && !(ship->state == kShipHoldingOff && town == t))
            reason = kRefuseMutiny;
        else if (ship->state == kShipInRepair) reason = kRefuseRepair;
        else if (ship->state == kShipUpgrading) reason = kRefuseUpgrade;
        else if (ship->state == kShipHoldingOff) reason = kRefusePatrol;
        else if (ship->state == kShipHoldingOff2) reason = kRefuseBlockadeDuty;
        else if (inTown && (Situation(state, t) & kPortBlockaded)) reason = kRefuseBlockaded;
        if (reason < 0) continue;
        AddSailRefusal(a, static_cast<uint16_t>(reason), false);
        result = false;
    }
    // The kinds must be settled before the dialog goes up, as DescribeOrderGroup picks its text by
    // them.
    AssignKinds(firstNew);
    if (!m_queue.empty()) ShowOrderDialog();
    if (result) m_autoRouteStart = false;
    return result;
}

// Looks again at ships whose question was answered with yes, for troubles the first reason had
// hidden. Ships already in `town` or in no town are passed over. Repair, patrol and blockade are
// left out, so the player is not asked again about what was just agreed to. Returns true when
// nothing new was found.
bool CSailOrders::RecheckShips(std::span<const uint16_t> ships, uint32_t town) {
    const CGameState& state = State();
    CSailOrderGroup front;
    front.kind = kNoticeCannotSail;
    front.key = state.ships.ShipCount();
    for (uint16_t s : ships) {
        const CShip* ship = state.ships.GetShip(s);
        if (!ship || !IsLocal(state, *ship) || ship->town == town || !IsTown(state, ship->town)) continue;
        int reason = -1;
        if (BelowMinimumCrew(*ship)) reason = kRefuseCrew;
        else if (FreeCargoRoom(*ship) < 0) reason = kRefuseOverloaded;
        else if (HullTooLow(state, *ship)) reason = kRefuseHull;
        else if (ShipMorale(*ship) <= 0) reason = kRefuseMutiny;
        else if (ship->state == kShipUpgrading) reason = kRefuseUpgrade;
        if (reason < 0) continue;
        front.ships.push_back(s);
        front.reasons.push_back(static_cast<uint16_t>(reason));
    }
    if (front.ships.empty()) return true;
    // Goes in front, so the result of the answer is seen before the groups that were already
    // waiting. It uses the key of the shared list.
    m_queue.insert(m_queue.begin(), std::move(front));
    if (m_queue.size() == 1) ShowOrderDialog();
    return false;
}

// --- Dialogs and answers ---

void CSailOrders::ShowOrderDialog() {
    // While an answer is being handled nothing is shown; OnOrderDialogClosed clears the flag and
    // calls again at the end.
    if (m_queue.empty() || m_answering || !FindWindow<CDialogParchment>()) return;
    // The first group is up already; its answer shows the next.
    if (FindWindow<CDialogParchment>()->GetAsker() == this) return;
    const CSailOrderGroup& group = m_queue.front();
    if (group.kind == kUnusedKind) return;
    const OrderDialog dialog = DescribeOrderGroup(State(), group, DefaultTextMetrics());
    CParchmentDesc request;
    request.text = dialog.text;
    request.style = CDialogBG::kPlain;
    request.captions = dialog.captions;
    request.aspect = dialog.aspect;
    request.width = dialog.width;
    request.canClose = true;
    request.asker = this;
    // The answer is for the group shown: its target may be set after it
    // went up, its ships and kind stay.
    request.callback = [this, life = std::weak_ptr<int>(m_life), shown = group](int result) {
        if (life.expired() || m_queue.empty()) return;
        const CSailOrderGroup& front = m_queue.front();
        if (front.key != shown.key || front.kind != shown.kind || front.ships != shown.ships) return;
        OnOrderDialogClosed(result);
    };
    FindWindow<CDialogParchment>()->Show(std::move(request));
}

// Resolves the target once and gives each ship its own command. With `town` the caller also learns
// the town it resolved to, which the recheck after a patrol question needs.
void CSailOrders::SendGroup(const CSailOrderGroup& group, uint32_t* town) {
    int16_t x = group.targetX, y = group.targetY;
    const uint32_t t = ResolveTarget(State(), x, y);
    if (town) *town = t;
    for (uint16_t s : group.ships) SendShip(s, t, x, y);
}

// Orders the convoy through the ship whose number is the group's key, its lead. A target inside
// the expedition box opens the expedition window in place of a sail command.
void CSailOrders::SendConvoyQuestion(const CSailOrderGroup& group) {
    const CGameState& state = State();
    int16_t x = group.targetX, y = group.targetY;
    const uint32_t town = ResolveTarget(state, x, y);
    const uint16_t key = static_cast<uint16_t>(group.key);
    if (x != -1 && y != -1 && kExpeditionBox.Contains(x, y)) {
        if (const CShip* s = state.ships.GetShip(key)) OpenExpeditionWindow(s->convoy);
        return;
    }
    SendShip(key, town, x, y);
}

void CSailOrders::OnOrderDialogClosed(int result) {
    if (m_queue.empty()) return;
    const CGameState& state = State();
    const bool confirmed = result == CDialogParchment::kFirstAnswer;
    if (m_queue.front().kind == kUnusedKind && !m_autoRouteStart) return;
    // Copied before the front group is erased. The code below may queue new groups, so a reference
    // into the queue would not survive.
    const CSailOrderGroup group = m_queue.front();
    m_queue.erase(m_queue.begin());
    m_answering = true;
    if (m_autoRouteStart) {
        if (confirmed) {
            // With a route start pending, agreement starts the route whatever the group's kind. A
            // ship in a convoy is replaced by the convoy's lead.
            uint16_t ship = group.ships.front();
            if (const CShip* s = state.ships.GetShip(ship))
                if (const CConvoy* c = state.ships.GetConvoy(s->convoy)) ship = c->lead;
            QueueOrder(cmd::SetRouteActive{ship, 1});
        }
    } else {
        // Questions whose ships are released and looked at again.
        bool recheck = false;
        // Without a resolved town no ship is passed over as already being at its target. The
        // patrol question overwrites it, so ships lying in the target town are not checked again.
        uint32_t recheckTown = CNavMap::kNoTown;
        switch (group.kind) {
        case kAskLeaveConvoy:
            if (confirmed) SendGroup(group, nullptr);
            recheck = confirmed;
            break;
        case kAskConvoySail:
            if (confirmed) SendConvoyQuestion(group);
            break;
        case kConvoyLead: {
            const auto lead = std::find_if(group.ships.begin(), group.ships.end(), [&](uint16_t s) {
                const CShip* ship = state.ships.GetShip(s);
                const CConvoy* c = ship ? state.ships.GetConvoy(ship->convoy) : nullptr;
                return c && c->lead == s;
            });
            const size_t at = static_cast<size_t>(lead - group.ships.begin());
            // When no ship of the group leads, `at` equals the count and is tested before it is
            // used as an index. Any reason but repair was shown as a plain notice, so closing it
            // sends nothing.
            if (confirmed && at < group.Count() && group.reasons[at] == kRefuseRepair) SendConvoyQuestion(group);
            break;
        }
        case kAskStopRepairs:
            if (confirmed) {
                int16_t x = group.targetX, y = group.targetY;
                const uint32_t town = ResolveTarget(state, x, y);
                for (uint16_t s : group.ships) {
                    const CShip* ship = state.ships.GetShip(s);
                    const bool set = x != -1 && y != -1;
                    // The river test needs a point, so it is left out when the ships follow
                    // way-points. A refused ship goes into a group of its own while the others
                    // sail, judged by the largest class in its convoy.
                    if (set && ship && !CanClassReach(state, x, y, LargestConvoyClass(state, *ship)))
                        AddRiverRefusal(s);
                    else SendShip(s, town, x, y);
                }
            }
            recheck = confirmed;
            break;
        case kAskLeavePatrol:
            if (confirmed) SendGroup(group, &recheckTown);
            recheck = confirmed;
            break;
        default: // notices
            break;
        }
        if (recheck) RecheckShips(group.ships, recheckTown);
    }
    // Cleared before the call, which would otherwise return at once and leave the next group
    // unseen.
    m_answering = false;
    ShowOrderDialog();
}

// --- The chart ---

namespace {

// Ships in these states get no direct command from a click. One in repair may still sail once the
// player agrees to stop the work.
bool SkippedState(const CShip& s) { return s.state == kShipExpedition || s.state == kShipLost || s.state == kShipInRepair; }

// The selected ships of the local player that lead their convoy.
std::vector<uint16_t> SelectedLeaders(const CGameState& state, std::span<const uint16_t> sel) {
    std::vector<uint16_t> leaders;
    for (uint16_t s : sel) {
        const CShip* ship = state.ships.GetShip(s);
        const CConvoy* c = ship ? state.ships.GetConvoy(ship->convoy) : nullptr;
        if (c && c->lead == s && IsLocal(state, *ship)) leaders.push_back(s);
    }
    return leaders;
}

// Members selected without their lead are asked to leave the convoy; with
// `fleets` a war fleet's member opens a notice of its own.
void AskMembersToLeave(CSailOrders& orders, const CGameState& state, std::span<const uint16_t> sel,
                       const std::vector<uint16_t>& leaders, bool fleets) {
    for (uint16_t s : sel) {
        const CShip* ship = state.ships.GetShip(s);
        const CConvoy* c = ship ? state.ships.GetConvoy(ship->convoy) : nullptr;
        if (!c || c->lead == s || !IsLocal(state, *ship)) continue;
        // With the lead selected too, the whole convoy is meant and no question is needed.
        if (std::find(leaders.begin(), leaders.end(), c->lead) != leaders.end()) continue;
        orders.AskToLeaveConvoy(s, c->lead, fleets && c->state == kShipWarFleet);
    }
}

// Whether the ship (or its convoy) waits in a refused group.
bool HeldBack(const CSailOrders& orders, const CGameState& state, uint16_t s, const CShip& ship) {
    if (const CConvoy* c = state.ships.GetConvoy(ship.convoy)) return orders.ConvoyHeld(c->lead, ship.convoy);
    return orders.HeldAbove(s, state.ships.ConvoyCount());
}

} // namespace

bool CNavMap::CanClassReach(const CShip& ship, int x, int y) const {
    const CGameState& state = TheSession().State();
    // The qualified name is needed because the member function of the same name hides the free
    // one.
    return velmora::CanClassReach(state, x, y, LargestConvoyClass(state, ship));
}

// Places the marker's corner 9 to the left of and above the point: (109, 209) gives (100, 200).
void CNavMap::MarkDestination(ChartPoint at) {
    if (!IsVisible()) return;
    m_MoverTargetX = at.x - 9;
    m_MoverTargetY = at.y - 9;
    PlaceAmbient(m_DestinationAnim, m_MoverTargetX, m_MoverTargetY);
    m_DestinationAnim.Start(true, false);
}

// Handles a click on the chart in turn as an expedition, a way-point, a visit to the town the ship
// lies in, or a sail order. For sailing, the selection is first validated, the targets are then
// stored with the refused groups, and the ships no group holds back get their commands.
bool CNavMap::OrderSelectedShips(Point3 chart) {
    const CGameState& state = TheSession().State();
    ChartPoint c{static_cast<int16_t>(chart.x), static_cast<int16_t>(chart.y)};
    // The navigator counts from its own origin, so that is taken off first. The test is made at
    // the clicked point, before the town below moves it to its approach.
    bool seaOK = state.navigator.IsPassable(c.x - kNavOriginX, c.y - kNavOriginY);
    const std::vector<uint16_t> sel(Selection().begin(), Selection().end());
    const bool own = std::any_of(sel.begin(), sel.end(), [&](uint16_t s) {
        const CShip* ship = state.ships.GetShip(s);
        return ship && IsLocal(state, *ship);
    });
    if (sel.size() != 1 && m_RouteColour != kRouteColour) {
        m_RouteColour = kRouteColour;
        InvalidateChart();
    }
    if (m_RouteDragging) return true;
    if (sel.empty()) return false;
    ChartPoint at{};
    uint32_t town = FindTownAtPosition(state.world, state.townTable, c.x, c.y, &at);
    if (IsTown(state, town)) c = at;

    if (kExpeditionBox.Contains(c.x, c.y)) {
        const CShip* first = state.ships.GetShip(sel.front());
        const CConvoy* convoy = first ? state.ships.GetConvoy(first->convoy) : nullptr;
        // An expedition takes exactly one selected ship, and it must lead a convoy. Anything else
        // gets the notice, and the way-points collected so far are thrown away.
        if (sel.size() > 1 || !convoy || convoy->lead != sel.front()) {
            if (FindWindow<CDialogParchment>()) {
                CParchmentDesc notice;
                notice.text = "\\f1\n\n" + std::string("Sólo se pueden enviar convoyes privados a una expedición."_cp);
                notice.style = CDialogBG::kPlain;
                notice.aspect = CParchmentDesc::kQuestionAspect;
                notice.canClose = true;
                FindWindow<CDialogParchment>()->Show(std::move(notice));
            }
            for (uint16_t s : sel) TheSession().QueueCommand(cmd::SailTo{s, kDiscardWaypoints});
            // The markers are invalidated while the count still tells how many there are; clearing
            // it first would leave them on the screen.
            for (int i = 0; i < m_WaypointCount && i < kMaxWaypoints; ++i) {
                const ChartPoint p = m_WaypointPos[static_cast<size_t>(i)];
                InvalidateTwice(ToScreen(p.x - 11, p.y - 11, p.x + 11, p.y + 11));
            }
            m_WaypointCount = 0;
            return false;
        }
        m_SailOrders.ValidateSailOrder(town, false);
        m_SailOrders.SetTargets(c.x, c.y);
        if (!IsLocal(state, *first)) return false;
        // When the check queued a dialog for this convoy, the expedition window waits;
        // SendConvoyQuestion can open it after a yes.
        if (m_SailOrders.ConvoyHeld(convoy->lead, first->convoy)) return false;
        if (convoy->flags & kConvoyOwnersOnly) OpenExpeditionWindow(first->convoy);
        return true;
    }

    if (m_WaypointMode && (IsTown(state, town) || seaOK)) {
        if (m_WaypointCount >= kMaxWaypoints) return true;
        const size_t n = static_cast<size_t>(m_WaypointCount);
        if (own) {
            m_WaypointPos[n] = c;
            MarkDestination(c);
        }
        for (uint16_t s : sel) {
            const CShip* ship = state.ships.GetShip(s);
            // The command carries the index from 0, so it is queued before the count goes up. The
            // label counts from 1: the first point has index 0 and shows "1".
            if (ship && IsLocal(state, *ship) && !SkippedState(*ship))
                TheSession().QueueCommand(cmd::SailTo{s, m_WaypointCount, c.x, c.y});
        }
        m_WaypointLabels[n] = std::to_string(m_WaypointCount + 1);
        ++m_WaypointCount;
        InvalidateTwice(ToScreen(c.x - 10, c.y - 10, c.x + 10, c.y + 10));
        return true;
    }

    bool settlement = false;
    town = TownAt(state, chart.x, chart.y, &settlement);
    if (settlement) {
        // The known pirate settlement is sailed to as a sea point: its approach.
        const CMerchant* m = state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
        const TownTableEntry& e = state.townTable.Get(m->markedSite);
        m_HoverApproachX = static_cast<int16_t>(e.approachX);
        m_HoverApproachY = static_cast<int16_t>(e.approachY);
        seaOK = true;
        // Without a town the order below goes out as a sea point, as intended for the settlement.
        town = kNoTown;
    }
    if (!own || !(IsTown(state, town) || seaOK)) return true;
    // Clicking the town where a single selected ship already lies opens its trade menu, since
    // there is nowhere to sail.
    if (sel.size() == 1) {
        const CShip* ship = state.ships.GetShip(sel.front());
        if (ship && (ship->state == kShipEntering || ship->state == kShipIdle || ship->state == kShipWaiting) &&
            ship->town == town) {
            if (auto* sideMenuShip = FindWindow<CSideMenu_Ship>()) sideMenuShip->OpenTrade();
            return true;
        }
    }
    const ChartPoint dest{m_HoverApproachX, m_HoverApproachY};
    MarkDestination(dest);
    const std::vector<uint16_t> leaders = SelectedLeaders(state, sel);
    // The order of these three calls matters: the questions to members must be queued before the
    // check assigns kinds, and the targets set after both so that all groups get them.
    AskMembersToLeave(m_SailOrders, state, sel, leaders, true);
    m_SailOrders.ValidateSailOrder(town, false);
    m_SailOrders.SetTargets(dest.x, dest.y);
    for (uint16_t s : sel) {
        const CShip* ship = state.ships.GetShip(s);
        if (!ship || SkippedState(*ship) || !IsLocal(state, *ship)) continue;
        if (HeldBack(m_SailOrders, state, s, *ship)) continue;
        const CConvoy* convoy = state.ships.GetConvoy(ship->convoy);
        // A member whose lead is selected gets no command of its own; the lead's command covers
        // the convoy.
        if (convoy && std::find(leaders.begin(), leaders.end(), convoy->lead) != leaders.end() && convoy->lead != s)
            continue;
        if (!CanClassReach(*ship, dest.x, dest.y)) {
            m_SailOrders.AddRiverRefusal(s);
            continue;
        }
        if (convoy && !(convoy->flags & kConvoyOwnersOnly)) continue;
        if (IsTown(state, town)) TheSession().QueueCommand(cmd::SailShip{s, static_cast<int32_t>(town)});
        else TheSession().QueueCommand(cmd::SailShip{s, kNoTown, dest.x, dest.y});
    }
    return true;
}

bool CNavMap::OrderAtScreenPoint(int x, int y) {
    // Takes off the window's top edge and adds the scroll: y 130 with the top at 30 and a scroll
    // of 200 gives chart y 300.
    return OrderSelectedShips(Point3{x + m_ScrollX, y - GetY() + m_ScrollY, 0});
}

// While Control is down this keeps way-point mode on. The first call after its release checks the
// selection, starts the ships along their stored points and ends the mode.
void CNavMap::CommitWaypoints() {
    const uint8_t ctrl = g_KeyState[kVkControl];
    // Clears the pressed bit but decides by the value read before, so a short press between two
    // calls still counts once.
    g_KeyState[kVkControl] = static_cast<uint8_t>(ctrl & ~kKeyPressed);
    if (ctrl != 0) {
        m_WaypointMode = 1;
        return;
    }
    if (!m_WaypointMode) return;
    InvalidateChart();
    if (m_WaypointCount > 0) {
        const CGameState& state = TheSession().State();
        const std::vector<uint16_t> sel(Selection().begin(), Selection().end());
        const std::vector<uint16_t> leaders = SelectedLeaders(state, sel);
        AskMembersToLeave(m_SailOrders, state, sel, leaders, false);
        // Way-points have no single target town, so the river is tested point by point below. The
        // target of -1 then tells a later yes to start the stored way-points.
        m_SailOrders.ValidateSailOrder(kNoTownHit, false);
        m_SailOrders.SetTargets(-1, -1);
        const int count = std::min(m_WaypointCount, kMaxWaypoints);
        for (uint16_t s : sel) {
            const CShip* ship = state.ships.GetShip(s);
            if (!ship || !IsLocal(state, *ship) || HeldBack(m_SailOrders, state, s, *ship)) continue;
            const CConvoy* convoy = state.ships.GetConvoy(ship->convoy);
            const bool leadSelected =
                convoy && convoy->lead != s && std::find(sel.begin(), sel.end(), convoy->lead) != sel.end();
            // A member sailing with its selected lead is tested through the lead. Each point must
            // be reachable for the largest class of the convoy, and the first that is not ends the
            // loop.
            const CShip* tested = leadSelected ? state.ships.GetShip(convoy->lead) : ship;
            bool reaches = true;
            for (int i = 0; i < count && reaches && tested; ++i) {
                const ChartPoint p = m_WaypointPos[static_cast<size_t>(i)];
                reaches = CanClassReach(*tested, p.x, p.y);
            }
            if (!reaches) {
                m_SailOrders.AddRiverRefusal(s);
                continue;
            }
            // The refusal above is noted for members too, but just the lead receives the start
            // command.
            if (leadSelected) continue;
            if (!convoy || (convoy->flags & kConvoyOwnersOnly))
                TheSession().QueueCommand(cmd::SailTo{s, kStartWaypoints});
        }
    }
    // Reset even when no point was set, so the next press of Control begins with an empty list.
    m_WaypointCount = 0;
    m_WaypointMode = 0;
}

} // namespace velmora

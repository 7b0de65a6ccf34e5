/*
 * Carries the alderman's tasks from offer to end, each task being an event record that comes due
 * again and again. The handler OnEldermannaufgabe offers a task nobody holds, hands it to a
 * computer merchant when the offers run out, starts a held one and then steps it by its kind. A
 * step returns true after moving dueTick on, or false when the task is finished with. All progress
 * lives in the record's bytes, and from byte 16 on their meaning depends on the kind, so the
 * start, the steps, the letters and OnAldermanTaskShip must agree on them. CompleteAldermanTask
 * rewards the holder, while FailTask punishes a missed deadline.
 */
#include "rules/AldermanTasks.h"

#include "battles/BattleList.h"
#include "battles/HarbourAttack.h"
#include "rules/Encounters.h"
#include "rules/EventDispatch.h"
#include "rules/HarbourAttackRules.h"
#include "rules/LeagueTasks.h"
#include "rules/PirateNests.h"
#include "rules/TownBuildings.h"
#include "rules/TownFounding.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Letter.h"
#include "world/Town.h"

#include <algorithm>

namespace velmora {

namespace {

using namespace task;

constexpr uint8_t kLetterDone = 111;
constexpr uint8_t kLetterFailed = 112;
constexpr uint8_t kLetterLandRoute = 128;
constexpr uint8_t kLetterNestPosition = 110;
constexpr uint8_t kLetterNestTask = 132;
constexpr int kNewsFailed = 30;
constexpr int kNewsDone = 31;
constexpr int kEventFailedPicture = 36;
constexpr int kEventDonePicture = 31;
// The failed task's picture says another merchant came first.
constexpr int kTaskFailedTooLate = 1;
// The offer byte rises by 2 each time, so a task that begins at 0 is offered 32 times, 512 ticks
// apart, before a computer merchant may have it.
constexpr uint8_t kOfferLimit = 63;
constexpr uint32_t kOfferStep = 512;
constexpr uint32_t kComputerTakes = 768;
constexpr uint32_t kStartDelay = 256;
// With 256 ticks to a day, this is 28 days; the follow-up's 47616 ticks are 186 days and the
// month's 7680 are 30.
constexpr uint32_t kFailedKept = 7168;
constexpr uint32_t kFollowUpDeadline = 47616;
constexpr uint32_t kMonth = 7680;
constexpr uint32_t kNoRouteDays = 620;
constexpr uint8_t kKindStables = 39;
// The land route's four materials (timber, bricks, tools, hemp) and what
// each stage of it uses.
constexpr int kStageNeed[4] = {3, 4, 1, 2};
// A kind-3 task's stages.
constexpr uint8_t kSearching = 0, kAttacking = 1, kDefeated = 2, kFailedSearch = 3;
// A squared distance, like the others compared with Distance2: a little over 14 chart units.
constexpr int kSiteNear2 = 200;

// A holder byte at or above the merchant count means that nobody holds the task.
bool IsHolder(const CWorld& world, const CEvent& ev) { return ev.U8At(kHolder) < world.GetMerchantCount(); }

// Packs two ranks into one byte, the merchant's own in the low five bits and the one in his home
// town above them: 3 and 2 give 3 + 32 * 2 = 67. Without a home town the upper part is 0.
uint8_t RankByte(const CMerchant& m) {
    const uint8_t rank = m.homeTown < kMaxTowns ? m.townRank[m.homeTown] : 0;
    return static_cast<uint8_t>(m.GetRankValue() + 32 * rank);
}

int Counter(const CEvent& ev, int i) { return TaskMaterialCounter(ev, i); }
void SetCounter(CEvent& ev, int i, int v) { SetTaskMaterialCounter(ev, i, v); }

// The land route between two towns' table entries, in either order (or
// only in the given order).
const LandRoute* RouteOf(const CWorld& world, uint8_t a, uint8_t b, bool ordered) {
    // The routes are listed by town table entry, not by town number, so both numbers are
    // translated first. A missing town or an unlisted pair gives null, and callers must allow for
    // that.
    if (!world.GetTown(a) || !world.GetTown(b)) return nullptr;
    const uint8_t ea = world.townTableIndex[a], eb = world.townTableIndex[b];
    for (const LandRoute& r : kLandRoutes)
        if ((r.townA == ea && r.townB == eb) || (!ordered && r.townA == eb && r.townB == ea)) return &r;
    return nullptr;
}

// Bytes 14 and 15 of the task letters, by kind.
void SubjectBytes(const CEvent& ev, CLetter& l) {
    // The kinds keep their subject at different bytes: the founded town at 22, the route's towns
    // at 16 and 17, the captain's names at 18 and 20, the nest's site at 17, the growing town at
    // 18. A change to a kind's layout has to be followed here.
    switch (ev.U8At(kKind)) {
    case kFound: l.SetU8At(14, ev.U8At(22)); l.SetU8At(15, 0); break;
    case kLandRoute: l.SetU8At(14, ev.U8At(16)); l.SetU8At(15, ev.U8At(17)); break;
    case kCaptain: l.SetU8At(14, ev.U8At(18)); l.SetU8At(15, ev.U8At(20)); break;
    case kNest: l.SetU8At(14, ev.U8At(17)); l.SetU8At(15, 0); break;
    default: l.SetU8At(14, ev.U8At(18)); l.SetU8At(15, 0); break;
    }
}

// The letter of a finished or failed task: kind, holder, alderman, subject.
CLetter TaskLetter(const CGameState& state, const CEvent& ev, uint8_t type, const CMerchant& holder) {
    // Reads the task's kind for byte 8 and for the subject, so it has to be called before the
    // record is set to kOver.
    CLetter l;
    l.type = type;
    l.key = state.world.aldermanTown;
    l.SetU8At(8, ev.U8At(kKind));
    l.SetU8At(9, RankByte(holder));
    l.SetU8At(10, holder.firstNameIndex);
    l.SetU8At(11, holder.familyNameIndex);
    uint8_t first = 0, family = 0;
    state.world.GetPersonNames(&first, &family);
    l.SetU8At(12, first);
    l.SetU8At(13, family);
    SubjectBytes(ev, l);
    return l;
}

bool IsLocal(const CGameState& state, uint32_t merchant) { return merchant == state.seat.localMerchant; }

// The event window's picture tells the local holder: a failed task with the
// holder and reason 1, a finished one with its kind and its subject bytes.
void TellOfEnd(CGameState& state, uint8_t holder, int news, int picture, int first, int second) {
    const CMerchant* m = state.world.GetMerchant(holder);
    if (!m || !m->IsHuman()) return;
    GameView().InterruptForEvent(holder, 0, 0, state.world.aldermanTown, news, holder);
    // The local seat may decide only what is shown. If it decided a change to the game state, the
    // machines of one game would drift apart.
    if (IsLocal(state, holder)) GameView().ShowEventPicture(picture, first, second);
}

// Follows the town's chain of public buildings. The walk takes no more steps than there are
// buildings, so a chain that loops still ends, and an index out of range ends it too.
bool HasStables(const CTown& town) {
    bool found = false;
    uint16_t i = town.publicHead;
    for (size_t steps = 0; steps < town.buildings.size() && i < town.buildings.size() && !found; ++steps) {
        found = town.buildings[i].kind == kKindStables;
        i = town.buildings[i].next;
    }
    return found;
}

ChartPoint SiteOf(const CGameState& state, uint8_t site) {
    const TownTableEntry& e = state.townTable.Get(site);
    return {static_cast<int16_t>(e.approachX), static_cast<int16_t>(e.approachY)};
}

// Works in 64 bits and leaves out the root; the limits it is compared with are squares as well,
// 1024 standing for 32 chart units.
int64_t Distance2(const CShip& s, ChartPoint p) {
    const int64_t dx = s.ChartX() - p.x, dy = s.ChartY() - p.y;
    return dx * dx + dy * dy;
}

// The failure: reputation lost, the holder told, the record kept as over
// for four weeks. A human's land route is finished by the league itself.
bool FailTask(CGameState& state, CEvent& ev) {
    CWorld& world = state.world;
    // Kept aside because ev.dueTick is overwritten below; the follow-up's due tick and deadline
    // count from the moment of failure.
    const uint32_t due = ev.dueTick;
    const uint8_t holder = ev.U8At(kHolder);
    CMerchant* m = world.GetMerchant(holder);
    if (m) {
        m->LoseBuildingReputation(world);
        if (m->IsHuman()) {
            // The letter is written while the record still has its real kind. After the change to
            // kOver it would carry the wrong kind and subject.
            state.letters.PostLetter(holder, TaskLetter(state, ev, kLetterFailed, *m));
            if (ev.U8At(kKind) == kNest) m->markedSite = 255;
            if (ev.U8At(kKind) == kLandRoute) {
                // The follow-up stays with the merchant who failed: the road
                // is his to finish (a town's number is no merchant).
                if (CEvent* f = state.events.Schedule(due + 1)) {
                    // The copied parameters bring along the two towns and the stages still to
                    // build; the lines below replace what must differ.
                    f->type = EREIGNIS_ELDERMANNAUFGABE;
                    f->params = ev.params;
                    f->SetU32At(kDeadline, due + kFollowUpDeadline);
                    f->SetU8At(kKind, kLandRoute);
                    f->SetU8At(kHolder, holder);
                    // Filling byte 19 and bytes 20 to 23 with ones sets all four counters to 1023.
                    // The largest need is 4 bricks a stage, at most 4 * 255 = 1020, so the
                    // follow-up is built to its end without a delivery.
                    f->SetU8At(19, 0xFF);
                    f->SetU32At(20, 0xFFFFFFFFu);
                }
            }
            TellOfEnd(state, holder, kNewsFailed, kEventFailedPicture, holder, kTaskFailedTooLate);
        }
    }
    // The holder stays in the record, so when it next comes due the handler passes over the
    // deadline check and lets it go in its default case.
    ev.SetU8At(kKind, kOver);
    ev.dueTick = world.tick + kFailedKept;
    ev.SetU32At(kDeadline, ev.dueTick + 1);
    return true;
}

// Runs in two phases told apart by byte 18: while stages are left the road is built from delivered
// material, and at 0 the task waits for stables in both towns. Should either town be gone, the
// task ends without reward or penalty.
bool LandRouteStep(CGameState& state, CEvent& ev) {
    CWorld& world = state.world;
    const uint8_t a = ev.U8At(16), b = ev.U8At(17);
    if (!world.GetTown(a) || !world.GetTown(b)) return false;
    uint8_t stages = ev.U8At(18);
    const uint32_t deadline = ev.U32At(kDeadline);
    if (stages > 0) {
        ev.dueTick += 384;
        bool enough = true;
        for (int i = 0; i < 4; ++i) enough = enough && Counter(ev, i) >= kStageNeed[i];
        // A call builds at most one stage, whatever is in store. Counters of 10, 9, 3 and 5 fall
        // to 7, 5, 2 and 3. If one material is short, none is used.
        if (enough) {
            for (int i = 0; i < 4; ++i) SetCounter(ev, i, Counter(ev, i) - kStageNeed[i]);
            ev.SetU8At(18, --stages);
            if (stages == 0) {
                StartStables(state, a);
                StartStables(state, b);
            }
        }
        // Measured after this call's stage is taken off. With two stages left the counters must
        // hold 6, 8, 2 and 4. Once everything needed is delivered, the deadline is pushed ahead of
        // the next step, so the holder does not fail merely because building takes time.
        bool covered = true;
        for (int i = 0; i < 4; ++i) covered = covered && Counter(ev, i) >= kStageNeed[i] * stages;
        if (ev.dueTick >= deadline && covered) ev.SetU32At(kDeadline, ev.dueTick + 512);
        return true;
    }
    ev.dueTick += 512;
    // Keeps the deadline one tick ahead of the next step. The handler tests it first, so a
    // finished road cannot fail while the stables are being built.
    if (ev.dueTick >= deadline) ev.SetU32At(kDeadline, ev.dueTick + 1);
    if (HasStables(*world.GetTown(a)) && HasStables(*world.GetTown(b))) {
        CompleteAldermanTask(state, ev);
        return false;
    }
    return true;
}

// Byte 22 holds the outcome: 0 while the captain is hunted, 1 when the holder has beaten him,
// anything else when he is lost to the holder. OnAldermanTaskShip writes it after a fight, and
// this step acts on it when the record next comes due.
bool CaptainStep(CGameState& state, CEvent& ev) {
    const CShipManager& sm = state.ships;
    switch (ev.U8At(22)) {
    case 0: {
        const CShip* s = sm.GetShip(ev.U16At(16));
        const CCaptain* p = s && s->HasCaptain(sm) ? sm.GetPerson(s->captain) : nullptr;
        // The ship's number alone is not enough: the ship must still be a pirate and its captain
        // must bear both names noted in the task.
        const bool still = s && s->state == kShipPirate && p && p->firstName == ev.U16At(18) &&
                           p->familyName == ev.U16At(20);
        if (!still) ev.SetU8At(22, 2);
        ev.dueTick += 1024;
        return true;
    }
    case 1:
        CompleteAldermanTask(state, ev);
        return false;
    default:
        // This end brings the news and the picture, but neither the letter nor the loss of
        // reputation that FailTask brings.
        TellOfEnd(state, ev.U8At(kHolder), kNewsFailed, kEventFailedPicture, ev.U8At(kHolder), kTaskFailedTooLate);
        return false;
    }
}

// Byte 18 holds the stage, 16 the nest's slot, 17 its site and 20 the ship that opened the attack.
// The stage moves from searching to attacking when one of the holder's ships comes near.
bool NestStep(CGameState& state, CEvent& ev) {
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    const uint8_t slot = ev.U8At(16), site = ev.U8At(17);
    const uint8_t holder = ev.U8At(kHolder);
    CMerchant* m = world.GetMerchant(holder);
    const CPirateNest* nest = sm.Nest(slot);
    // The slot may since have been given to a nest elsewhere, so the site has to match as well.
    const bool gone = !nest || nest->site != site;
    const ChartPoint at = SiteOf(state, site);
    switch (ev.U8At(18)) {
    case kSearching: {
        if (gone) {
            ev.SetU8At(18, kFailedSearch);
            ev.dueTick += 256;
            return true;
        }
        // The closer the holder's nearest ship, the sooner the next look. At 20 chart units the
        // squared distance is 400, which gives 6 ticks; with no ship inside 64 units it stays at
        // 64. The minimum keeps a distant ship from undoing what a near one has set.
        uint32_t delay = 64;
        bool found = false;
        sm.Ships().ForEachInChain(m ? m->firstShip : kNoIndex, &CShip::nextOfOwner, [&](uint16_t, const CShip& s) {
            const int64_t q = Distance2(s, at);
            if (q < kSiteNear2) found = true;
            else if (q <= 256) delay = std::min<uint32_t>(delay, 2);
            else if (q <= 512) delay = std::min<uint32_t>(delay, 6);
            else if (q <= 1024) delay = std::min<uint32_t>(delay, 12);
            else if (q < 4096) delay = std::min<uint32_t>(delay, 22);
        });
        if (found) {
            ev.SetU8At(18, kAttacking);
            if (m) m->markedSite = site;
            for (int s = 0; s < CShipManager::kNestSlots; ++s) AddTaskShips(state, s, site);
        }
        ev.dueTick += delay;
        return true;
    }
    case kAttacking: {
        if (gone) {
            ev.SetU8At(18, kFailedSearch);
            ev.dueTick += 1;
            return true;
        }
        // The ship that opened the attack is passed over below for as long as it lies exactly on
        // the site, or it would open another attack at each step. Once it has moved away or is
        // gone it is forgotten, and may attack again later.
        const CShip* opener = sm.GetShip(ev.U16At(20));
        if (!opener || opener->ChartX() != at.x || opener->ChartY() != at.y) ev.SetU16At(20, kNoIndex);
        uint32_t delay = 31;
        const uint16_t onSite =
            sm.Ships().ForEachInChain(m ? m->firstShip : kNoIndex, &CShip::nextOfOwner, [&](uint16_t i, const CShip& s) {
                if (s.state != kShipAtSea || i == ev.U16At(20)) return Walk::Next;
                // Stopping the walk hands this ship's index to `onSite`; a walk that runs to its
                // end leaves kNoIndex there.
                if (s.ChartX() == at.x && s.ChartY() == at.y) return Walk::Stop;
                const int64_t q = Distance2(s, at);
                // The masks can only shorten the delay. From 31, a ship within 40 units brings it
                // to 31 & 7 = 7, within 15 to 3 and within 8 to 1, and a farther ship later in the
                // chain leaves it there, since 1 & 7 is 1.
                if (q < 64) delay = 1;
                else if (q < 225) delay &= 3;
                else if (q < 1600) delay &= 7;
                return Walk::Next;
            });
        // A ship on the site opens the attack, but only when the battles
        // have a place for it: with none, it keeps its course, the
        // settlement is not stirred, and the task waits.
        if (onSite != kNoIndex) {
            // Nests are numbered as battle places downwards from the base: slot 2 is
            // kNestPlaceBase - 2.
            const uint8_t place = static_cast<uint8_t>(kNestPlaceBase - slot);
            // A later ship of the holder joins his attack on the settlement
            // while its fleet fights; it leaves the sea, so that it is never
            // taken in twice.
            const uint8_t running = nest && nest->IsEngaged(sm)
                                        ? state.battles.FindHarbourAttack(place, holder)
                                        : CSeaBattleList::kNoBattle;
            if (running != CSeaBattleList::kNoBattle) {
                TakeIntoBattle(state, onSite);
                AddHarbourAttackShips(state, static_cast<CHarbourAttack&>(*state.battles.Battle(running)), onSite);
                ev.dueTick += 64;
                return true;
            }
            const uint8_t battle = state.battles.NewHarbourAttack();
            if (battle != CSeaBattleList::kNoBattle) {
                // The ship leaves the sea only once a battle is certain; taken out sooner, it
                // would be stranded when none was free.
                TakeIntoBattle(state, onSite);
                ev.SetU16At(20, onSite);
                PrepareDefence(state, slot);
                StartHarbourAttack(state, state.battles, battle, onSite, static_cast<uint8_t>(kNestPlaceBase - slot));
                ev.dueTick += 64;
                return true;
            }
        }
        ev.dueTick += delay;
        return true;
    }
    case kDefeated:
        // 255 means no site. The mark set when the settlement was found has to go on each way out
        // of the attack, here, in the default case and in FailTask.
        if (m) m->markedSite = 255;
        CompleteAldermanTask(state, ev);
        return false;
    default:
        if (m) m->markedSite = 255;
        TellOfEnd(state, holder, kNewsFailed, kEventFailedPicture, holder, kTaskFailedTooLate);
        return false;
    }
}

} // namespace

bool StartStables(CGameState& state, uint8_t townIndex) {
    CTown* town = state.world.GetTown(townIndex);
    if (!town) return false;
    uint8_t row = 255, col = 255;
    // The site search fills row and col, and StartBuilding reads them, so the two calls must stay
    // in this order. Without a free site nothing is begun and the result is false.
    return town->grid.FindNearestSite(row, col, kKindStables, 0, true) &&
           StartBuilding(state, *town, 255, row, col, kKindStables, 0);
}

// The low eight bits of counter i lie at 20 + i, its high two bits at bits
// 2i and 2i + 1 of byte 19.
int TaskMaterialCounter(const CEvent& ev, int i) {
    // For counter 2 at 700, byte 22 holds 188 and bits 4 and 5 of byte 19 hold 2: 188 | 2 << 8 is
    // 700.
    return ev.U8At(20 + i) | (((ev.U8At(19) >> (2 * i)) & 3) << 8);
}

void SetTaskMaterialCounter(CEvent& ev, int i, int v) {
    // Without the clamp a value above 1023 would spill into the neighbouring counter's two bits of
    // byte 19.
    v = std::clamp(v, 0, kMaterialCounterMax);
    ev.SetU8At(20 + i, static_cast<uint8_t>(v));
    // Clears this counter's two bits before setting them; the other three counters share the byte
    // and must keep theirs.
    ev.SetU8At(19, static_cast<uint8_t>((ev.U8At(19) & ~(3 << (2 * i))) | ((v >> 8) << (2 * i))));
}

// Handles a record that has come due. Those that stay get a later dueTick, and for held tasks the
// order is start, deadline, then the kind's own step.
bool OnEldermannaufgabe(CGameState& state, uint16_t index, CEvent& ev) {
    CWorld& world = state.world;
    // Every step may change what the town hall tells of the task.
    GameView().RefreshTownHall();
    const uint8_t kind = ev.U8At(kKind);
    if (!IsHolder(world, ev)) {
        // A task nobody has taken is dropped as soon as its subject no longer holds good.
        if (kind >= kOver || !IsTaskEventValid(state, index)) return false;
        if (ev.U8At(kOffers) < kOfferLimit) {
            ev.SetU8At(kOffers, static_cast<uint8_t>(std::min(ev.U8At(kOffers) + 2, 255)));
            ev.dueTick += kOfferStep;
            return true;
        }
        // After its offers a computer merchant of standing takes it: the
        // lowest index among those who qualify.
        uint8_t taker = kNobody;
        // Counts down and overwrites the choice, so the last one written has the lowest index.
        for (uint16_t i = world.GetMerchantCount(); i-- > 0;) {
            const CMerchant& m = *world.GetMerchant(i);
            // A candidate count of 0 is no candidate, and one of 4 or more has already reached the
            // mark that CompleteAldermanTask reports.
            if (m.IsComputer() && m.aldermanCandidate >= 1 && m.aldermanCandidate <= 3 && m.GetTotalReputation(world) > 0)
                taker = static_cast<uint8_t>(i);
        }
        if (taker == kNobody || taker >= world.GetMerchantCount()) return false;
        ev.SetU8At(kHolder, taker);
        // Leaves the start to the next call, which comes 768 ticks later plus the day of the year:
        // 868 ticks on day 100.
        ev.SetU8At(kStarted, 0);
        ev.dueTick += kComputerTakes + world.dayOfYear;
        return true;
    }
    // Reached by a computer merchant's task. A task accepted by command has been started there
    // already and goes straight on to its steps.
    if (ev.U8At(kStarted) == 0) {
        StartAldermanTask(state, index);
        ev.dueTick += kStartDelay;
        return true;
    }
    // Tested before the goal, so a goal first looked at when the deadline has come is too late.
    // Kinds that must not run out move their deadline themselves.
    if (kind < kOver && ev.dueTick >= ev.U32At(kDeadline)) return FailTask(state, ev);
    switch (kind) {
    case kFound: {
        const CTown* town = world.GetTown(ev.U8At(22));
        if (town && (town->buildingFlags & TownBuildings::kMarketOpen)) {
            CompleteAldermanTask(state, ev);
            return false;
        }
        ev.dueTick += 512;
        return true;
    }
    case kLandRoute: return LandRouteStep(state, ev);
    case kCaptain: return CaptainStep(state, ev);
    case kNest: return NestStep(state, ev);
    case kGrowth: {
        const CTown* town = world.GetTown(ev.U8At(18));
        if (!town) return false;
        if (town->population >= ev.U16At(16)) {
            CompleteAldermanTask(state, ev);
            return false;
        }
        const uint32_t deadline = ev.U32At(kDeadline);
        // Looks once every seven days, but sets the last look one tick before the deadline, so
        // that growth in the final week still counts. Due at 9000 with a deadline of 10000, the
        // next look is at 9999; after that the maximum moves on to 10000, where the task fails.
        if (ev.dueTick + 1792 <= deadline) ev.dueTick += 1792;
        else ev.dueTick = std::max(ev.dueTick + 1, deadline - 1);
        return true;
    }
    default:
        // Over: the town hall's page shows it no more.
        return false;
    }
}

// Sets up what the kind needs and its deadline. Both the accepting command and the event handler
// call it; the started mark makes a second call do nothing, so letters and towns do not come
// twice. The holder must be in the record already.
void StartAldermanTask(CGameState& state, uint16_t index) {
    CEvent* ev = state.events.GetEvent(index);
    if (!ev || ev->type != EREIGNIS_ELDERMANNAUFGABE || ev->U8At(kStarted) != 0) return;
    CWorld& world = state.world;
    const uint32_t now = world.tick;
    const uint8_t holder = ev->U8At(kHolder);
    const CMerchant* m = world.GetMerchant(holder);
    ev->SetU8At(kStarted, 1);
    switch (ev->U8At(kKind)) {
    case kFound: {
        // The new town takes the number after the last one. With no number free, the task stays
        // started but founds no town.
        const uint32_t slot = world.GetTownCount();
        if (slot >= kMaxTowns) break;
        // Packs the table entry, from bytes 20 and 21, into the low half and the new town's number
        // into the high half: entry 5 as town 26 gives 0x1A0005.
        const uint32_t entry = ev->U8At(20) | (ev->U8At(21) << 8) | (slot << 16);
        const uint16_t town = FoundTown(state, 0, ev->U32At(16), 0, entry);
        if (town == kNoTownFounded) break;
        // The handler watches this byte for the open market, and the task's letters name the town
        // by it.
        ev->SetU8At(22, static_cast<uint8_t>(town));
        world.GetTown(town)->mayor = holder;
        if (CEvent* walls = state.events.Schedule(now + 256)) {
            walls->type = EREIGNIS_AUTO_MAUER_ERWEITERUNG;
            walls->params = {};
            walls->SetU8At(8, static_cast<uint8_t>(town));
        }
        break;
    }
    case kLandRoute: {
        const uint8_t a = ev->U8At(16), b = ev->U8At(17);
        for (uint8_t t : {a, b})
            if (CTown* town = world.GetTown(t)) town->buildingFlags |= TownBuildings::kLandRouteOpen;
        const LandRoute* r = RouteOf(world, a, b, false);
        const uint32_t c = r ? r->taskDays : 0;
        // One and a half times the route's days plus 20: 40 days give 40 + 20 + 20 = 80 days, or
        // 20480 ticks. A pair of towns without a listed route gets a fixed 620 days.
        const uint32_t deadline = r ? now + 256 * (c + c / 2 + 20) : now + kNoRouteDays * kTicksPerDay;
        ev->SetU32At(kDeadline, deadline);
        if (m) {
            CLetter l;
            l.type = kLetterLandRoute;
            l.key = world.aldermanTown;
            uint8_t first = 0, family = 0;
            world.GetPersonNames(&first, &family);
            l.SetU8At(8, first);
            l.SetU8At(9, family);
            l.SetU8At(10, a);
            l.SetU8At(11, b);
            l.SetU8At(12, holder);
            uint8_t day = 0, month = 0;
            uint16_t year = 0;
            TicksToDate(deadline, &day, &month, &year);
            l.SetU8At(13, day);
            // This letter carries the date as a running count of months, March 1300 being 1300 *
            // 12 + 2 = 15602, while the nest's letter holds month and year apart.
            l.SetU16At(14, static_cast<uint16_t>(year * 12 + month - 1));
            state.letters.PostLetter(holder, l);
        }
        break;
    }
    case kCaptain:
        // Setting the low eight bits moves the deadline to the last tick of its day: from tick
        // 1000, 8680 becomes 8703.
        ev->SetU32At(kDeadline, (now + kMonth) | 0xFF);
        break;
    case kNest: {
        const uint32_t deadline = (now + kMonth) | 0xFF;
        ev->SetU32At(kDeadline, deadline);
        // No ship has opened an attack yet; NestStep compares ship numbers with this field.
        ev->SetU16At(20, kNoIndex);
        if (!m) break;
        const TownTableEntry& e = state.townTable.Get(ev->U8At(17));
        CLetter pos;
        pos.type = kLetterNestPosition;
        pos.key = world.aldermanTown;
        pos.SetU16At(8, 0);
        pos.SetU16At(10, 0xFFFF);
        pos.SetU16At(12, static_cast<uint16_t>(e.approachX));
        pos.SetU16At(14, static_cast<uint16_t>(e.approachY));
        state.letters.PostLetter(holder, pos);
        CLetter info;
        info.type = kLetterNestTask;
        info.key = world.aldermanTown;
        const uint8_t rank = m->homeTown < kMaxTowns ? m->townRank[m->homeTown] : 0;
        info.SetU16At(8, static_cast<uint16_t>(rank * 256 + m->GetRankValue()));
        info.SetU16At(10, static_cast<uint16_t>(m->firstNameIndex * 256 + m->familyNameIndex));
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        TicksToDate(deadline, &day, &month, &year);
        info.SetU8At(12, day);
        info.SetU8At(13, static_cast<uint8_t>(month - 1));
        info.SetU16At(14, year);
        state.letters.PostLetter(holder, info);
        break;
    }
    case kGrowth: {
        ev->SetU32At(kDeadline, (now + kTicksPerYear) | 0xFF);
        const CTown* town = world.GetTown(ev->U8At(18));
        // The goal is 2000 people more than now, cut down to a full hundred: 3456 gives 5456 and
        // then 5400.
        const uint16_t people = static_cast<uint16_t>((town ? town->population : 0) + 2000);
        ev->SetU16At(16, static_cast<uint16_t>(people / 100 * 100));
        break;
    }
    default:
        break;
    }
}

// Gives the reward and sends the news but leaves the record alone; the caller ends the task by
// returning false, and must do so, or the holder would be rewarded again.
void CompleteAldermanTask(CGameState& state, CEvent& ev) {
    CWorld& world = state.world;
    const uint8_t holder = ev.U8At(kHolder);
    CMerchant* m = world.GetMerchant(holder);
    if (!m) return;
    const uint8_t kind = ev.U8At(kKind);
    // Tests for exactly 4, so the mark is reported once. A founded town adds two and may step over
    // it: from 3 the first step reaches 4 and the second 5, which is why the earlier result is
    // kept. The second increment stands left of the || because it must happen in either case.
    bool reachedFour = ++m->aldermanCandidate == 4;
    // A founded town counts twice.
    if (kind == kFound) reachedFour = ++m->aldermanCandidate == 4 || reachedFour;
    CLetter l = TaskLetter(state, ev, kLetterDone, *m);
    // The top bit of the kind byte tells the reader of the letter that this task brought the
    // merchant to 4.
    l.SetU8At(8, static_cast<uint8_t>(kind | (reachedFour ? 0x80 : 0)));
    state.letters.PostLetter(kToGlobalList, l);
    if (m->IsHuman()) {
        state.letters.PostLetter(holder, l);
        // Kinds above 4 share the last picture. The two subject bytes travel as one number: 3 and
        // 7 give 775.
        TellOfEnd(state, holder, kNewsDone, kEventDonePicture + std::min<int>(kind, 4), kind, l.U8At(14) << 8 | l.U8At(15));
    }
}

void GetAldermanTaskRequirements(const CGameState& state, uint32_t index, uint16_t out[12]) {
    // Cleared first, so a caller gets zeros when the record is no land route or belongs to another
    // merchant.
    std::fill(out, out + 12, uint16_t{0});
    const CEvent* ev = const_cast<CGameState&>(state).events.GetEvent(index);
    if (!ev || ev->type != EREIGNIS_ELDERMANNAUFGABE || ev->U8At(kKind) != kLandRoute) return;
    if (ev->U8At(kHolder) != state.seat.localMerchant) return;
    const LandRoute* r = RouteOf(state.world, ev->U8At(16), ev->U8At(17), true);
    if (!r) return;
    // For 10 route days with 4 stages left, 6 are done: the first four numbers are 30, 40, 10 and
    // 20, the next four 18, 24, 6 and 12, and the last four are what lies in store.
    const int d = r->taskDays, done = d - std::min<int>(ev->U8At(18), d);
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint16_t>(kStageNeed[i] * d);
        out[4 + i] = static_cast<uint16_t>(kStageNeed[i] * done);
        out[8 + i] = static_cast<uint16_t>(Counter(*ev, i));
    }
}

// Notes how the fight with a wanted captain ended; CaptainStep draws the consequence later. It has
// to be called while the ship still has its captain, because without him the names cannot match
// and the holder's win counts as lost.
void OnAldermanTaskShip(CGameState& state, uint16_t ship, uint8_t winner) {
    const CShipManager& sm = state.ships;
    for (uint16_t i : state.events.PendingIndices()) {
        CEvent& ev = *state.events.GetEvent(i);
        if (ev.type != EREIGNIS_ELDERMANNAUFGABE || ev.U8At(kKind) != kCaptain || ev.U16At(16) != ship) continue;
        if (!IsHolder(state.world, ev)) {
            // The captain was beaten before anyone took the task, so it is closed; the handler
            // drops it when it next comes due.
            ev.SetU8At(kKind, kOver);
            return;
        }
        const CShip* s = sm.GetShip(ship);
        const CCaptain* p = s && s->HasCaptain(sm) ? sm.GetPerson(s->captain) : nullptr;
        const bool named = p && p->firstName == ev.U16At(18) && p->familyName == ev.U16At(20);
        ev.SetU8At(22, winner == ev.U8At(kHolder) && named ? 1 : 2);
        return;
    }
}

void RegisterAldermanTaskEvents(CEventHandlerTable& table) {
    table.SetHandler(EREIGNIS_ELDERMANNAUFGABE, OnEldermannaufgabe);
}

} // namespace velmora

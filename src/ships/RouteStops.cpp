// The route-stop pool: growth, rings, the editor's moves and the save block.

#include "ships/RouteStops.h"

#include <algorithm>

namespace velmora {

namespace {
// A stop growth adds has never been used: no town, no flags.
void BlankStop(CRouteStop& s) {
    s.town = CRouteStop::kNoTown;
    s.flags = 0;
}

// With kNoIndex as `to` this takes the route away from the ships at `from`.
void RedirectShips(ShipPool& ships, uint16_t from, uint16_t to) {
    for (CShip& s : ships)
        if (s.routeStop == from) s.routeStop = to;
}
} // namespace

void CRouteStop::InitNew(uint16_t self) {
    next = self;
    town = 0;
    for (int g = 0; g < kGoodsCount; ++g) {
        order[g] = static_cast<uint8_t>(g);
        // Truncated like every float-to-integer conversion of the model.
        limit[g] = static_cast<int32_t>(kGoodBasePrice[g] * static_cast<float>(GoodTradeUnit(g)));
        amount[g] = 0;
    }
}

CRouteStops::CRouteStops() : m_pool({kGrowth, kGrowth}, BlankStop) {}

// The new stop comes back as a closed ring of one, so Ring, IsRing and MoveStop work on it before
// it is linked to others.
uint16_t CRouteStops::Grow() {
    const uint16_t i = m_pool.Alloc();
    if (i != kNoIndex) m_pool[i].InitNew(i);
    return i;
}

std::vector<uint16_t> CRouteStops::Ring(uint16_t start) const {
    std::vector<uint16_t> ring;
    if (!IsStop(start)) return ring;
    std::vector<bool> seen(Capacity(), false);
    // The seen marks end a walk whose links run into a loop past the start: 5 to 6 to 7 to 6 gives
    // 5, 6, 7.
    for (uint16_t i = start; IsStop(i) && !seen[i]; i = m_pool[i].next) {
        seen[i] = true;
        ring.push_back(i);
    }
    return ring;
}

bool CRouteStops::IsRing(uint16_t start) const {
    const std::vector<uint16_t> ring = Ring(start);
    // The last stop's link decides: in the chain 5, 6, 7 that turns back to 6, stop 7 names 6 and
    // not 5, so it is no ring.
    return !ring.empty() && m_pool[ring.back()].next == start;
}

// A stop alone on its route is its own predecessor; a chain that never comes back to `stop` gives
// kNoIndex.
uint16_t CRouteStops::Before(uint16_t stop) const {
    for (uint16_t i : Ring(stop))
        if (m_pool[i].next == stop) return i;
    return kNoIndex;
}

bool CRouteStops::InRing(uint16_t start, uint16_t stop) const {
    const std::vector<uint16_t> ring = Ring(start);
    return std::find(ring.begin(), ring.end(), stop) != ring.end();
}

void CRouteStops::ReleaseRoute(ShipPool& ships, uint16_t stop, bool clearShips) {
    // A free stop is linked into the free chain, so releasing it again would take free stops for a
    // route.
    if (!IsStop(stop) || m_pool.IsFree(stop)) return;
    const std::vector<uint16_t> ring = Ring(stop);
    if (clearShips)
        for (CShip& s : ships)
            if (std::find(ring.begin(), ring.end(), s.routeStop) != ring.end()) s.routeStop = kNoIndex;
    for (uint16_t i : ring) m_pool[i].flags = 0;
    // The ring goes in front of the free list as one chain, `stop` first; a
    // chain that did not close is freed stop by stop in the same order.
    if (m_pool[ring.back()].next == stop) {
        // The old free head must be linked in before the head is replaced. With ring 4, 7, 9 and
        // free head 12 the chain becomes 4, 7, 9, 12.
        m_pool[ring.back()].next = m_pool.FreeHead();
        m_pool.SetFreeHead(stop);
    } else {
        for (auto it = ring.rbegin(); it != ring.rend(); ++it) m_pool.Free(*it);
    }
}

void CRouteStops::RemoveStop(ShipPool& ships, uint16_t stop) {
    if (!IsStop(stop)) return;
    if (m_pool.IsFree(stop)) {
        RedirectShips(ships, stop, kNoIndex);
        return;
    }
    // The link is read and the ships and the predecessor are redirected before Free, which reuses
    // `next` for the free chain.
    const uint16_t after = m_pool[stop].next;
    const bool alone = after == stop || !IsStop(after);
    RedirectShips(ships, stop, alone ? kNoIndex : after);
    if (!alone)
        if (const uint16_t before = Before(stop); before != kNoIndex) m_pool[before].next = after;
    m_pool.Free(stop);
}

void CRouteStops::MoveStop(ShipPool& ships, uint16_t& head, uint16_t a, uint16_t b, bool mark) {
    if (!IsStop(a)) return;
    auto markOnly = [&](uint16_t stop) {
        for (uint16_t i : Ring(stop)) m_pool[i].flags &= static_cast<uint8_t>(~CRouteStop::kMarked);
        m_pool[stop].flags |= CRouteStop::kMarked;
    };
    if (a == b) {
        if (mark) markOnly(a);
        return;
    }
    // `a` already lies behind `b`, so no link changes and at most the mark moves.
    if (IsStop(b) && m_pool[b].next == a) {
        if (mark) markOnly(a);
        return;
    }
    // The stop before `a`, found along the ring of the head.
    uint16_t before = kNoIndex;
    for (uint16_t i : Ring(head))
        if (m_pool[i].next == a) {
            before = i;
            break;
        }
    if (before == kNoIndex) return;

    CRouteStop& stop = m_pool[a];
    const uint16_t after = stop.next;
    if (after == a) {
        // The only stop of its route: the route is gone.
        RedirectShips(ships, a, kNoIndex);
        m_pool.Free(a);
        head = kNoIndex;
        return;
    }
    // The mark passes to the following stop, so the route left behind still has one if `a` is
    // deleted.
    if (stop.flags & CRouteStop::kMarked) {
        stop.flags &= static_cast<uint8_t>(~CRouteStop::kMarked);
        m_pool[after].flags |= CRouteStop::kMarked;
    }
    m_pool[before].next = after;
    stop.next = kNoIndex;
    // The head has to leave `a` before the InRing test, because `a` no longer links anywhere.
    // Moving 1 behind 2 in the ring 1, 2, 3 makes 2 the head and gives 2, 1, 3.
    if (head == a) head = after;
    if (InRing(head, b)) {
        stop.next = m_pool[b].next;
        m_pool[b].next = a;
        if (mark) markOnly(a);
        return;
    }
    RedirectShips(ships, a, after);
    m_pool.Free(a);
}

void CRouteStops::RebuildFreeList(const ShipPool& ships) {
    // Slots that are already free start out as kept, so they are not freed a second time.
    std::vector<bool> keep = m_pool.FreeSlots();
    for (const CShip& s : ships)
        if (IsStop(s.routeStop))
            for (uint16_t i : Ring(s.routeStop)) keep[i] = true;
    for (uint16_t i = 0; i < Capacity(); ++i)
        if (!keep[i]) m_pool.Free(i);
}

bool CRouteStops::Load(ByteReader& r, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        r.Fail();
        return false;
    };
    // Reading into a separate pool leaves this one untouched until the checks have passed.
    CRouteStops fresh;
    ReadArchive ar(r, 0);
    fresh.ReadWrite(ar);
    if (!ar.Ok()) return fail("the route stops are cut short");
    if (!fresh.m_pool.ChainIsSound(fresh.FreeHead())) return fail("the free route stops form a loop");
    // Only used stops must link inside the pool, since the last stop of the free chain has no
    // successor there.
    const std::vector<bool> free = fresh.m_pool.FreeSlots();
    for (uint16_t i = 0; i < fresh.Capacity(); ++i)
        if (!free[i] && !fresh.IsStop(fresh.m_pool[i].next)) return fail("a route stop links out of the pool");
    *this = std::move(fresh);
    return true;
}

} // namespace velmora

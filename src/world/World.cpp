/*
 * Holds the world's records and keeps the links between them consistent. Records refer to each
 * other by index, and an office sits in two chains at once, its town's and its owner's, so
 * founding or closing one has to mend both. Closing an office also frees its businesses, which
 * takes their workers out of the town's population. The distance matrix is a flat square array
 * that must be rebuilt whenever the town count changes. A game begins with Clear, then towns and
 * merchants are added, and FinishSetup picks the stronger rivals and the alderman's town.
 */
#include "world/World.h"

#include "common/Saturating.h"
#include "world/NameLists.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace velmora {


namespace {

// Pool growth steps.
constexpr uint16_t kFirstMerchantCapacity = 45;
constexpr uint16_t kMerchantStep = 5;
constexpr uint16_t kFirstKontorCapacity = 64;
constexpr uint16_t kKontorStep = 32;
constexpr uint16_t kFirstBusinessCapacity = 128;
constexpr uint16_t kBusinessStep = 64;
constexpr size_t kMaxPoolSize = 0xFFFF; // 0xFFFF itself means "none"

// A free office belongs to no merchant; a free business says so in every
// field its list screens read.
void BlankKontor(CKontor& k) { k.owner = kNoIndex; }
void BlankBusiness(CBusiness& b) { b.FillFree(); }

// Goods the prince's requests leave to the towns' own building, per town.
struct BuildingReserve {
    // Index into the goods arrays; SumGoods takes perTown off this good once for each town in
    // play.
    int good;
    int32_t perTown;
};
constexpr BuildingReserve kBuildingReserves[] = {
    {8, 800}, {11, 84000}, {12, 4000}, {15, 3600}, {17, 20000}, {19, 160000},
};

} // namespace

CWorld::CWorld()
    : m_businesses({kFirstBusinessCapacity, kBusinessStep}, BlankBusiness),
      m_kontors({kFirstKontorCapacity, kKontorStep}, BlankKontor) {
    for (TownRequest& r : townRequests) r.Clear();
    // Before its first game the world has no pools and no free records.
    m_businesses.SetFreeHead(kNoIndex);
    m_kontors.SetFreeHead(kNoIndex);
}

// Works by address, so the pointer must point into the current merchant array. One kept from
// before the array grew may fall outside it and give kNoIndex.
uint16_t CWorld::GetMerchantIndex(const CMerchant* m) const {
    if (m_merchants.empty() || m < m_merchants.data() || m >= m_merchants.data() + m_merchants.size())
        return kNoIndex;
    return static_cast<uint16_t>(m - m_merchants.data());
}

// --- Towns and distances ---

uint8_t CWorld::AppendTown(uint8_t tableId, uint8_t layoutId, CNameLists& names) {
    // The count before the push becomes the new town's index. Town, guard, table entry and layout
    // are all stored under it, so the two pushes have to stay paired.
    size_t n = m_towns.size();
    if (n >= kMaxTowns) return 0xFF;
    CTown town;
    town.index = static_cast<uint8_t>(n);
    town.tableId = tableId;
    town.layoutId = layoutId;
    town.SetCouncilDefaults(aldermanTown, aldermanMerchant, GetMerchantCount());
    m_towns.push_back(town);
    CTownGuard guard;
    guard.town = static_cast<uint8_t>(n);
    m_guards.push_back(guard);
    townTableIndex[n] = tableId;
    townLayout[n] = layoutId;
    names.AssignTownName(static_cast<uint32_t>(n), tableId);
    // Keep the old rows; the new town's row and column start unknown.
    std::vector<uint8_t> grown((n + 1) * (n + 1), 255);
    // Rows get one entry longer, so each old value changes its place: going from 2 towns to 3, the
    // pair (1, 0) moves from position 2 to position 3. The old matrix must hold n * n entries
    // here.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) grown[i * (n + 1) + j] = m_distances[i * n + j];
    grown[n * (n + 1) + n] = 0;
    m_distances = std::move(grown);
    return static_cast<uint8_t>(n);
}

void CWorld::GrowTowns(uint32_t count) {
    const size_t n = m_towns.size();
    // A count above kMaxTowns is refused outright, not cut down to the limit, because the per-town
    // arrays of fixed size could not follow.
    if (count <= n || count > static_cast<uint32_t>(kMaxTowns)) return;
    std::vector<CTown> towns(count);
    // The array is built aside and swapped in afterwards, so pointers to towns taken before the
    // call must be fetched again.
    for (size_t i = 0; i < n; ++i) m_towns[i].MoveTo(towns[i]);
    for (size_t i = n; i < count; ++i) towns[i].index = static_cast<uint8_t>(i);
    m_towns = std::move(towns);
    m_guards.resize(count);
    for (size_t i = n; i < count; ++i) m_guards[i].town = static_cast<uint8_t>(i);
    std::vector<uint8_t> grown(size_t{count} * count, 255);
    for (size_t i = 0; i < count; ++i) grown[i * count + i] = 0;
    // A matrix whose size does not fit the old town count is not copied; its pairs then stay at
    // 255, unknown.
    if (m_distances.size() == n * n)
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) grown[i * count + j] = m_distances[i * n + j];
    m_distances = std::move(grown);
}

uint8_t CWorld::GetTownDistance(uint32_t a, uint32_t b) const {
    size_t n = m_towns.size();
    // The size test covers a matrix that does not match the town count, where a * n + b could
    // point past its end.
    if (a >= n || b >= n || m_distances.size() != n * n) return 255;
    return m_distances[a * n + b];
}

void CWorld::SetTownDistance(uint32_t a, uint32_t b, uint8_t distance) {
    size_t n = m_towns.size();
    // A town's distance to itself cannot be set, which keeps the diagonal as it was. The matrix
    // must already have n * n entries, as this is not tested here.
    if (a >= n || b >= n || a == b) return;
    m_distances[a * n + b] = distance;
    m_distances[b * n + a] = distance;
}

void CWorld::RebuildDistanceMatrix(const DistanceFn& distance) {
    size_t n = m_towns.size();
    // Sizing comes first because SetTownDistance writes into the matrix without checking its size.
    // Without a distance function the whole matrix is left at 0.
    m_distances.assign(n * n, 0);
    if (!distance) return;
    // Each pair is computed once, with j below i, and stored in both directions: 4 towns need 6
    // calls. The function receives table entries, not town indices.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < i; ++j)
            SetTownDistance(static_cast<uint32_t>(i), static_cast<uint32_t>(j),
                            distance(townTableIndex[i], townTableIndex[j]));
}

// --- Merchants ---

uint16_t CWorld::AddMerchant(uint8_t homeTown, uint16_t kind, uint8_t traitA, uint8_t traitB) {
    if (m_merchants.size() >= m_merchantCapacity) {
        // Capacity runs 45, 50, 55 and so on. The last step allowed is 65535, whose highest index
        // is 65534, so no merchant gets the index that means none.
        size_t grown = m_merchantCapacity < 40 ? kFirstMerchantCapacity : m_merchantCapacity + kMerchantStep;
        if (grown > kMaxPoolSize) return kNoIndex;
        // Reserving may move the records, so a CMerchant pointer does not outlive this call; keep
        // the index instead.
        m_merchants.reserve(grown);
        m_merchantCapacity = static_cast<uint16_t>(grown);
    }
    uint16_t n = static_cast<uint16_t>(m_merchants.size());
    m_merchants.emplace_back();
    // The new record is constructed with its defaults; it then gets its home
    // town and clean statistics.
    CMerchant& m = m_merchants.back();
    m.homeTown = homeTown;
    m.ClearStatistics();
    if (kind != 0) m.AddTownBit(homeTown);
    m.SetupNew(kind, traitA, traitB);
    return n;
}

// --- Offices ---

const CKontor* CWorld::FindKontor(uint16_t merchant, uint16_t town) const {
    if (town >= m_towns.size() || merchant >= m_merchants.size()) return nullptr;
    const uint16_t found =
        m_kontors.ForEachInChain(m_towns[town].firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) {
            // Stopping makes the walk return this office's index; a walk that runs to the end
            // yields kNoIndex.
            return k.owner == merchant ? Walk::Stop : Walk::Next;
        });
    return found != kNoIndex ? &m_kontors[found] : nullptr;
}

CKontor* CWorld::FindKontor(uint16_t merchant, uint16_t town, bool create) {
    if (const CKontor* found = std::as_const(*this).FindKontor(merchant, town)) return const_cast<CKontor*>(found);
    if (!create || town >= m_towns.size() || merchant >= m_merchants.size()) return nullptr;
    CTown& t = m_towns[town];

    const uint16_t k = m_kontors.Alloc();
    if (k == kNoIndex) return nullptr;
    CKontor& office = m_kontors[k];
    CMerchant& m = m_merchants[merchant];
    // Has to be read before the new office becomes the head of the merchant's chain, after which
    // it would be true for every merchant.
    bool ownedBefore = m.firstKontor < m_kontors.Size();
    office.Init(ownedBefore);
    office.owner = merchant;
    // The office goes to the front of both chains, and each old head is saved in the new record
    // before it is replaced. A town chain 5, 2 with new office 7 becomes 7, 5, 2.
    office.nextOfOwner = m.firstKontor;
    m.firstKontor = k;
    office.nextInTown = t.firstKontor;
    t.firstKontor = k;
    office.town = static_cast<uint8_t>(town);
    office.foundingTick = tick;
    return &office;
}

void CWorld::CloseKontor(uint16_t merchant, uint16_t town) {
    if (town >= m_towns.size() || merchant >= m_merchants.size()) return;
    CTown& t = m_towns[town];
    // Out of the town's chain.
    uint16_t& link = m_kontors.LinkWhere(t.firstKontor, &CKontor::nextInTown,
                                         [&](uint16_t, const CKontor& k) { return k.owner == merchant; });
    // Without a match the link is the chain's end, so both tests are needed before it is used as
    // an index.
    if (link >= m_kontors.Size() || m_kontors[link].owner != merchant) return;
    // A copy is needed because link refers to the chain field itself, which is overwritten two
    // steps on.
    const uint16_t k = link;
    CKontor& office = m_kontors[k];
    link = office.nextInTown;
    office.nextInTown = kNoIndex;
    office.town = 255;
    // Out of the merchant's chain.
    CMerchant& m = m_merchants[merchant];
    uint16_t& own = m_kontors.LinkWhere(m.firstKontor, &CKontor::nextOfOwner,
                                        [&](uint16_t i, const CKontor&) { return i == k; });
    // The link is changed just when the office was found; otherwise it is the end of the chain and
    // must stay so.
    if (own == k) own = office.nextOfOwner;
    office.owner = kNoIndex;
    // The pool's free chain runs through nextOfOwner, so the office must have left the merchant's
    // chain first. Freed earlier, it would lead that chain into the free records.
    m_kontors.Free(k);
    // Free its businesses; each free pushes the record on the free chain,
    // which the walk allows for.
    const uint16_t first = office.firstBusiness;
    office.firstBusiness = kNoIndex;
    m_businesses.ForEachInChain(first, &CBusiness::next, [&](uint16_t b, CBusiness&) { FreeBusiness(b); });
}

// --- Businesses ---

uint16_t CWorld::AllocBusiness() { return m_businesses.Alloc(); }

void CWorld::FreeBusiness(uint16_t i) {
    // Freeing a record twice does nothing, so the workers cannot be taken from the town a second
    // time.
    if (i >= m_businesses.Size() || m_businesses.IsFree(i)) return;
    m_businesses.Free(i);
    CBusiness& b = m_businesses[i];
    int32_t w = b.workers;
    if (w > 0 && b.town < m_towns.size()) {
        // The business's workers and their families leave the town: 2w poor
        // and 2w of the middle class; what the poor lack, the middle class
        // gives as well.
        CTown& t = m_towns[b.town];
        // With 10 workers, 20 poor and 20 of the middle class should go. If the town has 15 poor,
        // they drop to 0 and the middle class loses 20 + 5 = 25; what it cannot cover either is
        // dropped.
        int32_t gone = 2 * w;
        int32_t fromPoor = std::min(gone, std::max(t.citizens[2], 0));
        t.citizens[2] -= fromPoor;
        t.citizens[1] = std::max(0, t.citizens[1] - gone - (gone - fromPoor));
        t.population = t.citizens[0] + t.citizens[1] + t.citizens[2] + t.citizens[3];
    }
}

// --- Queries ---

std::vector<KontorListEntry> CWorld::ListKontorsInTown(uint32_t town, uint32_t localMerchant) const {
    std::vector<KontorListEntry> list;
    if (town >= m_towns.size()) return list;
    m_kontors.ForEachInChain(m_towns[town].firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& office) {
        // Leaving the lambda without a value skips this office and lets the walk go on.
        if (office.owner >= m_merchants.size()) return;
        if (m_merchants[office.owner].IsOutOfGame() || office.owner == localMerchant) return;
        list.push_back({office.owner, static_cast<uint16_t>(office.workerCount + office.workplaceCount)});
    });
    return list;
}

void CWorld::SumGoods(uint32_t townStock[kGoodsCount], uint32_t allStock[kGoodsCount]) const {
    // Sums run in 64 bits and are cut to the 32-bit range at the end, so a large total stops at
    // the maximum instead of wrapping.
    int64_t own[kGoodsCount] = {};
    int64_t all[kGoodsCount] = {};
    for (const CTown& t : m_towns) {
        for (int g = 0; g < kGoodsCount; ++g) {
            own[g] += t.stock[g];
            all[g] += int64_t(t.stock[g]) + t.goodsReserve[g];
        }
        m_kontors.ForEachInChain(t.firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) {
            for (int g = 0; g < kGoodsCount; ++g) all[g] += k.stock[g];
        });
    }
    // Taken off the towns' own sum but not off the overall one. For good 8 and 10 towns that is
    // 8000; a stock of 5000 gives -3000, reported as 0.
    for (const BuildingReserve& r : kBuildingReserves) own[r.good] -= int64_t(r.perTown) * int64_t(m_towns.size());
    for (int g = 0; g < kGoodsCount; ++g) {
        townStock[g] = static_cast<uint32_t>(std::clamp<int64_t>(own[g], 0, UINT32_MAX));
        allStock[g] = static_cast<uint32_t>(std::clamp<int64_t>(all[g], 0, UINT32_MAX));
    }
}

void CWorld::SumDailyFlows(int32_t produced[kGoodsCount], int32_t consumed[kGoodsCount],
                           int32_t expected[kGoodsCount]) const {
    for (int g = 0; g < kGoodsCount; ++g) produced[g] = consumed[g] = expected[g] = 0;
    for (const CTown& t : m_towns) {
        for (int g = 0; g < kGoodsCount; ++g) {
            AddSaturated(produced[g], t.producedToday[g]);
            // Widened before adding, since the two numbers could overflow 32 bits before
            // AddSaturated gets to limit them.
            AddSaturated(consumed[g], int64_t{t.consumedToday[g]} + t.demandToday[g]);
            AddSaturated(expected[g], t.expectedOutput[g]);
        }
        m_kontors.ForEachInChain(t.firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) {
            for (int g = 0; g < kGoodsCount; ++g) {
                AddSaturated(produced[g], k.producedToday[g]);
                AddSaturated(consumed[g], k.consumedToday[g]);
            }
        });
        // Workshops add to produced and expected but not to consumed. Offices, in the walk above,
        // add nothing to expected.
        t.AddWorkshopFlows(produced, expected);
    }
}

// --- Lifecycle ---

void CWorld::Clear(uint32_t start) {
    m_businesses.Clear();
    m_kontors.Clear();
    m_merchants.clear();
    m_merchantCapacity = 0;
    offers.Clear();
    sharedDiscovery.Clear();
    m_towns.clear();
    m_distances.clear();
    m_guards.clear();

    tick = startTick = start;
    month = 0;
    UpdateDate();
    setupPhase = start != 0 ? 1 : 0;

    std::fill(std::begin(townTableIndex), std::end(townTableIndex), 0);
    std::fill(std::begin(townLayout), std::end(townLayout), 0);
    aldermanMerchant = 0xFF;
    aldermanTown = 0;
    for (TownRequest& r : townRequests) r.Clear();
    expeditionHonourGiven = 0;
    startLevel = 0;
    expeditionCalmDays = 90;
    markedTown = 0xFF;
    // Nothing of a previous game may leak into the next one: the history and
    // the foreign places are emptied here as well as by their own set-up, and
    // the host's festival draw starts unarmed.
    history.Reset(*this);
    for (CForeignPlace& p : foreignPlaces) p.Clear();
    festivalTown = 0xFF;
    festivalDueTick = 0;
}

void CWorld::FinishSetup(int bonus) {
    constexpr uint16_t kSetupMark = 0x8000;
    constexpr uint16_t kRecomputedFactor = 0x8;
    for (CMerchant& m : m_merchants) {
        // Swaps the set-up mark for bit 0, so 0x8000 becomes 0x0001 and counts as level 1 below.
        // This must come before the promotions.
        if (m.computerFlags & kSetupMark) m.computerFlags = (m.computerFlags & ~kSetupMark) | 1;
        // Besides being the plain factor, 1.0 marks a merchant as not yet promoted, which the
        // second pass relies on.
        m.repFactor = 1.0f;
    }
    auto isLevelOne = [](const CMerchant& m) { return m.IsComputer() && (m.computerFlags & 7) == 1; };
    auto promote = [&](CMerchant& m) {
        m.repFactor = 2.0f;
        // This bit lies outside the three level bits, so a promoted rival still passes isLevelOne.
        m.computerFlags |= kRecomputedFactor;
        --bonus;
    };
    // First a rival of level 1 in each human's home town...
    for (size_t h = m_merchants.size(); h-- > 0 && bonus > 0;) {
        if (m_merchants[h].IsComputer()) continue;
        for (size_t c = m_merchants.size(); c-- > 0;) {
            if (isLevelOne(m_merchants[c]) && m_merchants[c].homeTown == m_merchants[h].homeTown) {
                promote(m_merchants[c]);
                // One promotion per human at most; the search runs from the highest index down, so
                // the latest matching rival is taken.
                break;
            }
        }
    }
    // ...then any other rival of level 1, in index order.
    for (CMerchant& m : m_merchants) {
        if (bonus <= 0) break;
        if (isLevelOne(m) && m.repFactor == 1.0f) promote(m);
    }
    // The league diet meets in the league town nearest table entry 14 that is
    // no human's home.
    aldermanTown = 0;
    int best = -1;
    for (size_t i = 0; i < m_towns.size(); ++i) {
        if (!(m_towns[i].situation & 0x40)) continue;
        bool humanHome = false;
        for (const CMerchant& m : m_merchants)
            if (!m.IsComputer() && m.homeTown == i) humanHome = true;
        if (humanHome) continue;
        // Nearness is the difference of table indices, not the distance matrix.
        int d = std::abs(int(townTableIndex[i]) - 14);
        // A tie keeps the earlier town: entries 12 and 16 both give 2, and the lower town index
        // wins. If no town qualifies, aldermanTown stays 0.
        if (best < 0 || d < best) {
            best = d;
            aldermanTown = static_cast<uint8_t>(i);
        }
    }
    setupPhase = 0;
    startTick = tick;
}

} // namespace velmora

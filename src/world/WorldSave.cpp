// The world's save block: the world's own fields, then every record it embeds
// in a fixed order. Written field by field, little-endian.

#include "world/World.h"

#include "world/NameLists.h"

#include <utility>

namespace velmora {

namespace {

// Sits between the distances and the guards. A mismatch on loading shows that the reader has lost
// its place in the block.
constexpr uint8_t kTownMarker[4] = {0xF1, 0xF2, 0xF3, 0xF4};
// Versions at which the block's layout changed.
constexpr uint32_t kVersionMarker = 90;       // marker after the distances
// Saves before this version have no such byte; loading them sets markedTown to 0xFF.
constexpr uint32_t kVersionMarkedTown = 109;  // trailing marked town
constexpr uint32_t kVersionFifteenPlaces = 117; // sixteen foreign places before
constexpr uint32_t kVersionNoSparePlaces = 129; // three spare places after the fifteen before

// Returns false so that a caller can report and leave in one statement. A null error drops the
// text.
bool Fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

// Offices on the free chain are written as free, whatever they still hold;
// saving changes nothing in the running world.
CKontor FreedCopy(const CKontor& k) {
    CKontor freed = k;
    freed.owner = kNoIndex;
    return freed;
}

} // namespace

// Must add up exactly what Save writes, section by section, so a change to either one needs the
// same change in the other.
size_t CWorld::GetSaveSize() const {
    size_t n = m_towns.size();
    SizeArchive header(kSaveVersion);
    SavedCounts counts;
    // The same ReadWriteHeader serves sizing, writing and reading, so it cannot be const; the cast
    // lets the const callers use it. Only the size is wanted here, so the counts keep their
    // defaults.
    const_cast<CWorld&>(*this).ReadWriteHeader(header, counts);
    size_t size = header.size;
    for (const CTown& t : m_towns) size += t.GetSaveSize();
    // One byte for each ordered pair of towns, then the marker: 24 towns take 576 + 4 bytes.
    size += n * n + sizeof(kTownMarker);
    for (const CTownGuard& g : m_guards) size += g.GetSaveSize();
    size += CBusiness::kSaveSize * m_businesses.Size();
    const std::vector<bool> onFreeChain = m_kontors.FreeSlots();
    // Free slots are measured through the same freed copy that Save writes, so the size holds even
    // if an office's length depends on its owner.
    for (uint16_t k = 0; k < m_kontors.Size(); ++k)
        size += onFreeChain[k] ? FreedCopy(m_kontors[k]).GetSaveSize() : m_kontors[k].GetSaveSize();
    for (const CMerchant& m : m_merchants) size += m.GetSaveSize();
    size += history.GetSaveSize();
    for (int i = 0; i < kForeignPlacesInPlay; ++i) size += foreignPlaces[i].GetSaveSize();
    size += offers.Empty() ? 0 : offers.GetSaveSize();
    // The two bytes are the flag for the offers and the marked town.
    return size + 2;
}

// Sections carry no lengths or tags of their own, apart from the town marker, so LoadBody has to
// read them in this same order.
void CWorld::Save(ByteWriter& w) const {
    const size_t n = m_towns.size();
    // The pool sizes and the heads of both free chains go ahead of the records, because the loader
    // needs the counts to know how many records follow.
    SavedCounts counts{static_cast<uint32_t>(n), GetBusinessCapacity(), GetKontorCapacity(), GetMerchantCount(),
                       m_businesses.FreeHead(), m_kontors.FreeHead()};
    WriteArchive header(w, kSaveVersion);
    const_cast<CWorld&>(*this).ReadWriteHeader(header, counts);

    for (const CTown& t : m_towns) t.Save(w);
    w.Bytes(m_distances.data(), n * n);
    w.Bytes(kTownMarker, sizeof kTownMarker);
    for (const CTownGuard& g : m_guards) g.Save(w);
    for (const CBusiness& b : m_businesses) b.Save(w);
    const std::vector<bool> onFreeChain = m_kontors.FreeSlots();
    // Free slots are written too, not skipped: links between records are pool indices, and leaving
    // a slot out would shift every later office.
    for (uint16_t k = 0; k < m_kontors.Size(); ++k) {
        if (onFreeChain[k])
            FreedCopy(m_kontors[k]).Save(w);
        else
            m_kontors[k].Save(w);
    }
    for (const CMerchant& m : m_merchants) m.Save(w);
    history.Save(w);
    for (int i = 0; i < kForeignPlacesInPlay; ++i) foreignPlaces[i].Save(w);
    // Empty offers cost just this zero byte; the list follows only after a 1.
    w.U8(offers.Empty() ? 0 : 1);
    if (!offers.Empty()) offers.Save(w);
    w.U8(markedTown);
}

// Reads into a separate world and takes it over only after both the body and the links pass, so a
// failed load leaves this world as it was. The reader, however, has moved on.
bool CWorld::Load(ByteReader& r, uint32_t version, std::string* error) {
    if (version > kSaveVersion)
        return Fail(error, "The saved world comes from a newer version of the game.");
    CWorld loaded;
    if (!loaded.LoadBody(r, version, error)) return false;
    if (!loaded.CheckLinks(error)) return false;
    TakeSavedState(loaded);
    return true;
}

// Expects a freshly built world, since towns, guards, offices and merchants are appended to what
// is already there.
bool CWorld::LoadBody(ByteReader& r, uint32_t version, std::string* error) {
    SavedCounts counts;
    ReadArchive header(r, version);
    ReadWriteHeader(header, counts);
    const uint32_t n = counts.towns;
    const uint16_t b = counts.businesses;
    const uint16_t k = counts.kontors;
    const uint16_t m = counts.merchants;
    // The heads are set before the pools hold any records; CheckLinks walks both free chains once
    // everything is loaded.
    m_businesses.SetFreeHead(counts.freeBusiness);
    m_kontors.SetFreeHead(counts.freeKontor);
    // Tested before the counts are used, as values from a header cut short mean nothing.
    if (!r.Ok()) return Fail(error, "The saved world ends inside its header.");
    // Also keeps the loop below inside the per-town arrays, which are indexed by town.
    if (n > kMaxTowns) return Fail(error, "The saved world holds more than 40 towns.");
    if (month > 11 || dayOfYear >= kDaysPerYear) return Fail(error, "The saved world has an impossible date.");

    // Records are appended one by one as they load, so a damaged count runs
    // out of data instead of allocating for it.
    for (uint32_t i = 0; i < n; ++i) {
        CTown town;
        if (!town.Load(r, version)) return Fail(error, "A saved town is damaged.");
        // The index comes from the position in the block, and the world's table and layout arrays
        // are refilled from the town's own record.
        town.index = static_cast<uint8_t>(i);
        townTableIndex[i] = town.tableId;
        townLayout[i] = town.layoutId;
        m_towns.push_back(std::move(town));
    }
    // The town limit above keeps this at 1600 bytes or less.
    m_distances.resize(size_t(n) * n);
    r.Bytes(m_distances.data(), m_distances.size());
    if (version >= kVersionMarker) {
        for (uint8_t marker : kTownMarker)
            if (r.U8() != marker) return Fail(error, "The saved world is damaged after its towns.");
    }
    // Guards have no count of their own: there is one for each town, at the same index. Its town
    // is set before loading, and its own error text is passed on.
    for (uint32_t i = 0; i < n; ++i) {
        CTownGuard guard;
        guard.town = static_cast<uint8_t>(i);
        std::string why;
        if (!guard.Load(r, version, &why)) return Fail(error, why.c_str());
        m_guards.push_back(std::move(guard));
    }
    // Businesses have a fixed size, so the data can be checked before the pool is resized to the
    // stored count.
    if (r.Remaining() < size_t(b) * CBusiness::kSaveSize)
        return Fail(error, "The saved world ends inside its businesses.");
    m_businesses.Resize(b);
    for (CBusiness& rec : m_businesses) rec.Load(r);
    // Appending in saved order gives each office its old index back, which the chains through
    // towns and merchants depend on.
    for (uint16_t i = 0; i < k; ++i) {
        CKontor office;
        if (!office.Load(r, version)) return Fail(error, "A saved trading office is damaged.");
        m_kontors.Append(office);
    }
    for (uint16_t i = 0; i < m; ++i) {
        CMerchant merchant;
        if (!merchant.Load(r, version)) return Fail(error, "A saved merchant is damaged.");
        m_merchants.push_back(std::move(merchant));
    }
    m_merchantCapacity = m;
    // The history is given the merchant count, so it loads after the header has supplied it.
    if (!history.Load(r, version, m)) return Fail(error, "The saved town history is damaged.");

    // Versions before 117 stored the full set of records and later ones only the places in play.
    // Reading the wrong number would misplace everything after them.
    const int places = version < kVersionFifteenPlaces ? kForeignPlaceRecords : kForeignPlacesInPlay;
    for (int i = 0; i < places; ++i)
        if (!foreignPlaces[i].Load(r, version)) return Fail(error, "A saved foreign place is damaged.");
    // Versions 117 to 128 carry three extra records. They are read and dropped only to move the
    // reader on: version 120 reads its places in play, then these three.
    if (version >= kVersionFifteenPlaces && version < kVersionNoSparePlaces) {
        for (int i = 0; i < 3; ++i) {
            CForeignPlace spare;
            if (!spare.Load(r, version)) return Fail(error, "A saved foreign place is damaged.");
        }
    }
    const uint8_t hasOffers = r.U8();
    // Only 0 and 1 are ever written here, so another value means damage or a lost place in the
    // data.
    if (hasOffers > 1) return Fail(error, "The saved offers between merchants are damaged.");
    if (hasOffers == 1 && !offers.Load(r, version)) return Fail(error, "The saved offers between merchants are damaged.");
    // Offers refer to merchants and towns by index, so this check has to wait until both are
    // loaded.
    for (const CMerchantOffer& o : offers.Nodes())
        if (o.seller >= m_merchants.size() || o.buyer >= m_merchants.size() || o.town >= m_towns.size())
            return Fail(error, "The saved offers between merchants are damaged.");
    markedTown = version >= kVersionMarkedTown ? r.U8() : 0xFF;
    // Catches any read past the end that the steps above did not report themselves.
    if (!r.Ok()) return Fail(error, "The saved world is cut short.");
    // Thresholds of older saves may follow older rules: they are computed
    // anew (the market counts as open when the saved grain threshold says
    // so). A save of this version keeps the thresholds its towns' day left,
    // so that a loaded game goes on exactly as the saved one would have.
    if (version < kSaveVersion)
        for (CTown& t : m_towns) t.ComputeThresholds(t.thresholds[0][0] > 1, *this);
    return true;
}

// Chains threaded through the pools must end: a circle would hang every walk
// over them.
bool CWorld::CheckLinks(std::string* error) const {
    // Each office can lie on two chains, one through its town and one through its owner, so each
    // link is checked from its own heads.
    for (const CTown& t : m_towns)
        if (!m_kontors.ChainIsSound(t.firstKontor, &CKontor::nextInTown))
            return Fail(error, "A town's chain of offices runs in a circle.");
    for (const CMerchant& m : m_merchants)
        if (!m_kontors.ChainIsSound(m.firstKontor, &CKontor::nextOfOwner))
            return Fail(error, "A merchant's chain of offices runs in a circle.");
    if (!m_kontors.ChainIsSound(m_kontors.FreeHead())) return Fail(error, "The free offices run in a circle.");
    // Free offices are passed over, since the business head they may still hold is not a chain in
    // use.
    for (const CKontor& office : m_kontors)
        if (!office.IsFree() && !m_businesses.ChainIsSound(office.firstBusiness))
            return Fail(error, "An office's chain of businesses runs in a circle.");
    if (!m_businesses.ChainIsSound(m_businesses.FreeHead()))
        return Fail(error, "The free businesses run in a circle.");
    return true;
}

// Takes the state member by member, so a newly saved field must be added here as well, or it loads
// correctly and is then lost.
void CWorld::TakeSavedState(CWorld& o) {
    day = o.day;
    month = o.month;
    year = o.year;
    dayOfYear = o.dayOfYear;
    startTick = o.startTick;
    tick = o.tick;
    // The arrays are copied whole, so entries beyond the loaded towns also come from the loaded
    // world and none of the old ones linger.
    std::copy(std::begin(o.townTableIndex), std::end(o.townTableIndex), townTableIndex);
    std::copy(std::begin(o.townLayout), std::end(o.townLayout), townLayout);
    expeditionHonourGiven = o.expeditionHonourGiven;
    setupPhase = o.setupPhase;
    expeditionCalmDays = o.expeditionCalmDays;
    startLevel = o.startLevel;
    aldermanMerchant = o.aldermanMerchant;
    aldermanTown = o.aldermanTown;
    markedTown = o.markedTown;
    townRequests = o.townRequests;
    // The large members are moved, which leaves the source unfit for further use; Load passes a
    // local world that ends right after.
    history = std::move(o.history);
    foreignPlaces = std::move(o.foreignPlaces);
    offers = std::move(o.offers);
    m_towns = std::move(o.m_towns);
    m_guards = std::move(o.m_guards);
    m_distances = std::move(o.m_distances);
    m_businesses = std::move(o.m_businesses);
    m_kontors = std::move(o.m_kontors);
    m_merchants = std::move(o.m_merchants);
    m_merchantCapacity = o.m_merchantCapacity;
}

} // namespace velmora

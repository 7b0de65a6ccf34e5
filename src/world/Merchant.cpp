/*
 * Sets up a merchant's record and keeps its smaller books: the person, tavern sailors, turnover,
 * discoveries, candidacy and ship groups. A new record gets empty list heads from the constructor;
 * the start money must come after Init, which zeroes the cash, and the person after the home town
 * is known. The guild mask decides whether discoveries also reach the record shared by guild
 * members. Ship lists pass through an ownership filter and are then stored together with their
 * count word, which later readers rely on.
 */
#include "world/Merchant.h"

#include <algorithm>

#include "world/NameLists.h"
#include "world/World.h"

namespace velmora {

namespace {
constexpr uint8_t kTavernSailorsAtStart = 50;
constexpr uint8_t kSailorRateAtBirth = 15;
constexpr uint8_t kSailorRateCap = 20;
// Standing below this in the home town keeps a rank-6 merchant out of office.
constexpr float kOfficeStanding = 38.0f;
} // namespace

CMerchant::CMerchant() {
    Init();
    discovery.Clear();
    for (auto& g : shipGroups) g.clear();
    shipGroupCount.fill(0);
    ResetPriceLimits();
    banMask = 0;
}

// Resets these fields and no others: person, statistics, discoveries and ship groups of a used
// record stay as they were. 0xFFFF marks an empty list, since 0 is a usable index.
CMerchant& CMerchant::Init() {
    homeTown = 0xFF;
    letterHead = 0xFFFF;
    firstKontor = 0xFFFF;
    firstShip = 0xFFFF;
    cash = 0;
    letterKeep.fill(0);
    tavernSailors.fill(kTavernSailorsAtStart);
    officePermits = 0;
    letterNotify = 63;
    return *this;
}

// Both values of each pair start out equal, in both sets of presets.
void CMerchant::ResetPriceLimits() {
    for (int g = 0; g < kGoodsCount; ++g) {
        // Truncated like every float-to-integer conversion of the model.
        float perUnit = kGoodBasePrice[g] * static_cast<float>(GoodTradeUnit(g));
        // The conversion passes through 32 bits because turning a float straight into a 16-bit
        // integer is undefined when the value does not fit.
        auto v = static_cast<int16_t>(static_cast<int32_t>(perUnit));
        priceLimits[g] = {v, v};
        priceLimitsSecond[g] = {v, v};
    }
}

// The kind word also settles what IsHuman answers: 0 is a human, and anything else makes a
// computer merchant whose bit 0x4 rules out standing for mayor.
void CMerchant::SetupNew(uint16_t kind, uint8_t traitA, uint8_t traitB) {
    targetCapacity = 0;
    voyageLoadSum = 0.0f;
    voyageCount = 0;
    computerFlags = kind;
    cash = kMerchantStartCash;
    firstShip = 0xFFFF;
    boldness = traitA;
    decisionDelay = traitB;
}

// Discoveries and ship groups survive this. Clearing guildMask also cuts the merchant off from the
// shared discovery record until a guild is joined again.
void CMerchant::ClearStatistics() {
    mayorCandidate = 1;
    for (auto& r : reputation) r.fill(0.0f);
    standing.fill(0.0f);
    standingYesterday.fill(0.0f);
    townRank.fill(0);
    guildMask = 0;
    companyValue = 0;
    fleetCapacity = 0;
    fleetCrew = 0;
    activeShips = 0;
    fleetCondition = 0;
    accounts.fill(0);
    repFactor = 1.0f;
}

void CMerchant::InitPerson(uint32_t tick, uint32_t age, uint16_t /*merchantIndex*/, bool exactAge, bool male) {
    const int32_t year = static_cast<int32_t>(tick / kTicksPerYear);
    // Without an exact age the low five bits give 25 to 56 years: an age argument of 40 leaves 8
    // and makes him 33.
    const int32_t birthYear =
        exactAge ? year - static_cast<int32_t>(age) : year - static_cast<int32_t>(age & 31) - 25;
    // The remainder picks a day within the birth year, so it varies with the tick. The product is
    // formed in 64 bits and narrowed afterwards.
    const int64_t birth = (int64_t(birthYear) * kDaysPerYear + tick % kDaysPerYear) * kTicksPerDay;
    birthTick = static_cast<int32_t>(birth);
    // homeTown must already be set, or the birth town becomes the "none" value 0xFF.
    birthTown = homeTown;
    isMale = male ? 1 : 0;
    spouseBirthTick = -1;
    marriageTick = -1;
    spouseStanding = 0;
    spouseTraitB = 0;
    childCount = 0;
    weekFlag = 0;
    aldermanCandidate = 0;
    firstNameIndex = 0;
    familyNameIndex = 0;
    penaltyWeeks = 0;
    socialPoints = 0;
    notoriety = 0;
    titleScore = 0;
    convoyMerit = 0;
    personReserveByte = 0;
    officePermits = 0;
    personSpare = 0;
    spouseTraitA = 0xFF;
    spouseFirstName = 0xFF;
    spouseTown = 0xFF;
    markedSiteAux = 0xFF;
    markedSite = 0xFF;
    firstChild = 0xFFFF;
    personReserveWord = 0xFFFF;
    sailorRate = kSailorRateAtBirth;
    esteem = 1;
}

std::string_view CMerchant::SetFirstName(const CNameLists& names) {
    // Bit 7 of the index tells the two sexes' names apart, clear for men and set for women: index
    // 5 becomes 133 for a woman. The corrected index is stored.
    firstNameIndex = isMale ? (firstNameIndex & 0x7F) : (firstNameIndex | 0x80);
    return GetFirstName(names);
}

// Nothing is stored here; family names have no bit for the sex that would need correcting.
std::string_view CMerchant::SetFamilyName(const CNameLists& names) { return GetFamilyName(names); }

std::string_view CMerchant::GetFirstName(const CNameLists& names) const {
    return names.GetFirstName(firstNameIndex);
}

std::string_view CMerchant::GetFamilyName(const CNameLists& names) const {
    return names.GetFamilyName(familyNameIndex);
}

std::string_view CMerchant::GetSpouseFirstName(const CNameLists& names) const {
    // The opposite choice of bit 7 from SetFirstName, made on a copy so that the record stays
    // unchanged.
    const auto index = static_cast<uint8_t>(isMale ? (spouseFirstName | 0x80) : (spouseFirstName & 0x7F));
    return names.GetFirstName(index);
}

int16_t CMerchant::GetTownReputation(int town) const {
    if (town < 0 || town >= kMaxTowns) return 0;
    float s = standing[town];
    // The range is tested before the cast, which would be undefined for a figure too large. Values
    // above 32758 already report the maximum, so 32760 gives 32767.
    if (s > 32758.0f) return 32767;
    // Written as a negated comparison so that a NaN, which fails every comparison, also ends up
    // here instead of reaching the cast.
    if (!(s > -32768.0f)) return -32768;
    return static_cast<int16_t>(static_cast<int32_t>(s));
}

uint8_t CMerchant::GetHireableSailors(int town, int32_t beggars) const {
    if (town < 0 || town >= kMaxTowns) return 0;
    // One beggar is held back: with 5 beggars and 50 sailors waiting he may hire 4, and with a
    // single beggar none.
    int32_t p = beggars - 1;
    if (p < 1) return 0;
    return static_cast<uint8_t>(std::min<int32_t>(tavernSailors[town], p));
}

void CMerchant::TakeTavernSailors(int town, int townCount, int32_t n) {
    // A zero or negative number is ignored, so this call cannot add sailors.
    if (town < 0 || town >= townCount || town >= kMaxTowns || n <= 0) return;
    tavernSailors[town] = static_cast<uint8_t>(std::max<int32_t>(tavernSailors[town] - n, 0));
}

void CMerchant::RefreshTavernSailors(std::span<const int32_t> beggars) {
    // The step uses the rate before it is capped.
    const int32_t step = sailorRate / 4;
    // The capped rate is stored, so a high rate speeds up one event: a rate of 40 gives a step of
    // 10 now, then 20 / 4 = 5 the next time.
    sailorRate = std::min<uint8_t>(sailorRate, kSailorRateCap);
    const size_t towns = std::min<size_t>(beggars.size(), kMaxTowns);
    for (size_t t = 0; t < towns; ++t) {
        const int32_t b = beggars[t];
        // The limit grows with the beggars up to 100 of them. At rate 15, 60 beggars allow 45
        // sailors and 100 or more allow 75.
        const int32_t limit = (b <= 100 ? b * sailorRate : sailorRate * 100) / 20;
        // The limit can also pull the number down: 50 sailors plus a step of 3 become 45 where 60
        // beggars set the limit.
        const int32_t next = std::min<int32_t>(tavernSailors[t] + step, limit);
        tavernSailors[t] = static_cast<uint8_t>(std::clamp<int32_t>(next, 0, 255));
    }
}

namespace {
// The sum is formed in 64 bits so that an overflow can be seen and held at INT32_MAX. A balance at
// or below zero is dropped, not offset: -50 with 100 booked gives 100.
void BookTurnover(int32_t& account, int32_t amount) {
    if (account > 0)
        account = static_cast<int32_t>(std::min<int64_t>(int64_t(account) + amount, INT32_MAX));
    else
        account = amount;
}
} // namespace

void CMerchant::BookSale(int32_t revenue, bool automatic) {
    BookTurnover(accounts[automatic ? kAccAutoSales : kAccOwnSales], revenue);
}

void CMerchant::BookPurchase(int32_t cost, bool automatic) {
    BookTurnover(accounts[automatic ? kAccAutoPurchases : kAccOwnPurchases], cost);
}

bool CMerchant::DiscoverRegion(const CExpeditionTable& map, CDiscoveryRecord& shared, int x, int y, bool visited) {
    const bool result = MarkNearestPoint(discovery, map, x, y, visited);
    if (guildMask != 0) MarkNearestPoint(shared, map, x, y, visited);
    return result;
}

void CMerchant::DiscoverRegionBits(CDiscoveryRecord& shared, int region) {
    discovery.AddRegion(region);
    if (guildMask != 0) shared.AddRegion(region);
}

CDiscoveryRecord CMerchant::GetDiscoveryView(const CDiscoveryRecord& shared) const {
    CDiscoveryRecord view;
    // The records are joined in a fresh copy, so looking at the chart does not write the guild's
    // discoveries into his own record.
    view.Merge(discovery);
    if (guildMask != 0) view.Merge(shared);
    return view;
}

int CMerchant::GetHouseLevel() const {
    if (homeTown >= kMaxTowns) return 0;
    const uint8_t rank = townRank[homeTown];
    // Ranks 3 and 4 share level 3, and ranks from 5 up give level 4.
    if (rank <= 3) return rank;
    return rank == 4 ? 3 : 4;
}

bool CMerchant::IsEligibleForOffice() const {
    // The candidate flag opens the office before any other test, even to a merchant without a home
    // town.
    if (aldermanCandidate) return true;
    if (homeTown >= kMaxTowns) return false;
    return townRank[homeTown] >= 6 && standing[homeTown] >= kOfficeStanding;
}

// For a computer merchant the answer is worked out anew from bit 0x4 at each call and written to
// the record, so a value stored earlier does not count.
bool CMerchant::IsMayorCandidate() {
    if (IsHuman()) return mayorCandidate != 0;
    if (computerFlags & 0x4) {
        mayorCandidate = 0;
        return false;
    }
    mayorCandidate = 1;
    return true;
}

bool CMerchant::StandsForMayor() const { return IsHuman() ? mayorCandidate != 0 : (computerFlags & 0x4) == 0; }

// For a computer merchant the given value is ignored and 1 is stored.
void CMerchant::SetMayorCandidate(int32_t value) { mayorCandidate = IsHuman() ? value : 1; }

// ---- Ship groups ----------------------------------------------------------

void CMerchant::StoreGroup(int group, std::vector<uint16_t> ships, bool flag) {
    // The count word has 15 bits for the count.
    if (ships.size() > 0x7FFF) ships.resize(0x7FFF);
    // Bit 15 holds the flag and the rest the count, so three ships with the flag give 0x8003. Word
    // and list change together because saving takes the number of entries from the word.
    shipGroupCount[group] = static_cast<uint16_t>(ships.size() | (flag ? kGroupFlag : 0));
    if (ships.empty()) {
        shipGroups[group].clear();
        shipGroups[group].shrink_to_fit();
    } else {
        shipGroups[group] = std::move(ships);
    }
}

namespace {
// Removes the ships he does not own: a removed entry is replaced by the last
// one, as the game has always done, so the order of the rest may change.
void DropForeignShips(std::vector<uint16_t>& list, const CMerchant::ShipFilter& owns) {
    // The position stays put after a removal, since the entry moved in from the end has not been
    // tested yet. With 4 foreign, {4, 7, 9} becomes {9, 7}. An empty filter owns nothing and
    // clears the list.
    size_t i = 0;
    while (i < list.size()) {
        if (owns && owns(list[i])) {
            ++i;
            continue;
        }
        list[i] = list.back();
        list.pop_back();
    }
}
} // namespace

void CMerchant::FilterShipGroup(int group, std::span<const uint16_t> ships, bool flag, const ShipFilter& owns) {
    if (!ValidGroup(group)) return;
    // Working on a copy lets the caller pass a span of this same group, which storing the new list
    // would otherwise invalidate.
    std::vector<uint16_t> list(ships.begin(), ships.end());
    DropForeignShips(list, owns);
    StoreGroup(group, std::move(list), flag);
}

void CMerchant::FilterAppendShipGroup(int group, std::span<const uint16_t> ships, const ShipFilter& owns) {
    if (!ValidGroup(group)) return;
    std::vector<uint16_t> list(ships.begin(), ships.end());
    DropForeignShips(list, owns);
    std::vector<uint16_t> joined = shipGroups[group];
    // The list is brought to the length its count word states, so the new ships follow directly
    // after the counted ones. If the total passes 32767, StoreGroup cuts from the end, where the
    // new ships are.
    joined.resize(shipGroupCount[group] & 0x7FFF);
    joined.insert(joined.end(), list.begin(), list.end());
    StoreGroup(group, std::move(joined), (shipGroupCount[group] & kGroupFlag) != 0);
}

std::span<const uint16_t> CMerchant::GetShipGroup(int group, bool* flag) const {
    if (!ValidGroup(group)) {
        if (flag) *flag = false;
        return {};
    }
    if (flag) *flag = (shipGroupCount[group] & kGroupFlag) != 0;
    // The smaller of count and list length is used, so the span cannot reach past the list. It
    // points into the record and holds until the group is next changed.
    const size_t n = std::min<size_t>(shipGroupCount[group] & 0x7FFF, shipGroups[group].size());
    return {shipGroups[group].data(), n};
}

void CMerchant::FilterShipGroups(const ShipFilter& owns) {
    for (int g = 0; g < kShipGroups; ++g) {
        std::vector<uint16_t> list = shipGroups[g];
        DropForeignShips(list, owns);
        // The flag is kept even when the last ship goes, leaving a count word of 0x8000.
        StoreGroup(g, std::move(list), (shipGroupCount[g] & kGroupFlag) != 0);
    }
}

std::vector<ShipGroupPacket> CMerchant::BuildShipGroupPackets(uint16_t merchant, int group, bool flag, bool replace,
                                                              std::span<const uint16_t> ships) {
    std::vector<ShipGroupPacket> out;
    // Appending nothing needs no packet, whereas replacing with nothing must still be sent.
    if (!replace && ships.empty()) return out;
    size_t end = ships.size();
    bool first = true;
    // An emptied group still sends one packet, so the others empty it too.
    do {
        ShipGroupPacket p{};
        p[0] = kShipGroupCommand;
        // Bit 7 asks for replacement and is set on the first packet alone; on a later one it would
        // wipe the ships just delivered.
        p[4] = static_cast<uint8_t>((merchant & 0x7F) | (replace && first ? 0x80 : 0));
        p[5] = static_cast<uint8_t>((group & 0x7F) | (flag ? 0x80 : 0));
        for (int k = 0; k < kShipsPerPacket; ++k) {
            // Nine ships make two packets: entries 8 down to 2, then 1 and 0 followed by five
            // fillers of 0xFFFF.
            uint16_t ship = end > 0 ? ships[--end] : 0xFFFF;
            p[6 + 2 * k] = static_cast<uint8_t>(ship);
            p[7 + 2 * k] = static_cast<uint8_t>(ship >> 8);
        }
        out.push_back(p);
        first = false;
    } while (end > 0);
    return out;
}

} // namespace velmora

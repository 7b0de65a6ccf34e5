#pragma once
// One merchant of the world: a human player or a computer merchant. The world
// owns the array and addresses a merchant by its index. The record holds his
// money, his person, his reputation and rank in every town, his fleet totals,
// the running accounts the statistics read, the computer merchant's
// personality, the price-limit presets of the trade dialogs and his eleven
// ship groups (the digit keys of the game screen).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "common/Goods.h"
#include "world/DiscoveryRecord.h"
#include "world/WorldLimits.h"

namespace velmora {

class CWorld;
class CShipManager;
class CNameLists;

inline constexpr int32_t kMerchantStartCash = 1000000;

// The running totals in `accounts`.
enum MerchantAccount : int {
    kAccRunningCosts = 0,
    kAccRunningCostsStat = 1,
    kAccRentsReceived = 2,
    kAccRentsReceivedStat = 3,
    kAccWages = 4,
    kAccWagesStat = 5,
    kAccLoansOwed = 6,
    kAccOwnSales = 7,
    kAccOwnPurchases = 8,
    kAccTaxesStat = 9,
    kAccTaxes = 10,
    kAccShipRepairs = 11,
    kAccAutoSales = 12,
    kAccAutoPurchases = 13,
    kAccOtherIncome = 14,
    kAccOtherPayments = 15,
    kAccBuildingCosts = 16,
    kAccNewShips = 17,
    kAccOtherReceipts = 18,
    kAccOverflowFeesStat = 19,
    kAccRentsPaid = 20,
    kAccTaxesNamed = 21,
    kAccountCount = 22
};

// A command 191 packet: the 20 bytes of a ship-group command (id 191, then
// merchant byte, group byte and seven ship indices).
using ShipGroupPacket = std::array<uint8_t, 20>;

class CMerchant {
public:
    static constexpr int kShipGroups = 11;
    // Groups 0..9 are saved; group 10 lives for the session only.
    static constexpr int kSavedShipGroups = 10;
    static constexpr uint16_t kGroupFlag = 0x8000;
    static constexpr int kPersonSize = 268;
    static constexpr int kReputationSize = 1056;
    static constexpr int kComputerSize = 228;
    static constexpr uint8_t kShipGroupCommand = 191;
    static constexpr int kShipsPerPacket = 7;

    CMerchant();

    // The defaults of the list heads, cash, letter keeping, tavern sailors,
    // office permits and letter notification.
    CMerchant& Init();
    // Rank, reputation, fleet totals and accounts back to nothing.
    void ClearStatistics();
    // A new person: birth, family, spouse and the per-person counters.
    void InitPerson(uint32_t tick, uint32_t age, uint16_t merchantIndex, bool exactAge, bool male);

    // Three fixed pieces (person, reputation and totals, computer merchant
    // and group counts) and the group lists. Reading expects a fresh record.
    template <class Archive> void ReadWrite(Archive& ar);
    size_t GetSaveSize() const { return FieldsSize(*this, kSaveVersion); }
    void Save(ByteWriter& w) const { SaveFields(*this, w, kSaveVersion); }
    // Loads one record of the given save version; on failure the record is
    // left as it was.
    bool Load(ByteReader& r, uint32_t version);

    // What the world sets when it adds a merchant: the kind word (0 human,
    // else a computer merchant), his start money, no ships, the voyage
    // statistics cleared and the two personality bytes.
    void SetupNew(uint16_t kind, uint8_t traitA, uint8_t traitB);
    // Marks the town's guild as joined (bit town mod 32).
    void AddTownBit(uint8_t town) { guildMask |= 1u << (town & 31); }

    // Money to or from the merchant, booked to one of his running accounts
    // as well (to none when `account` is negative).
    void AddCash(int32_t amount, int account) {
        cash += amount;
        if (account >= 0 && account < kAccountCount) accounts[static_cast<size_t>(account)] += amount;
    }

    bool IsHuman() const { return computerFlags == 0; }
    bool IsComputer() const { return computerFlags != 0; }
    // Flag 0x4 keeps a special computer merchant out of lists and elections.
    bool IsOutOfGame() const { return (computerFlags & 0x4) != 0; }

    // Name indices into the name lists; the texts are looked up on demand.
    std::string_view SetFirstName(const CNameLists& names);
    std::string_view SetFamilyName(const CNameLists& names);
    std::string_view GetFirstName(const CNameLists& names) const;
    std::string_view GetFamilyName(const CNameLists& names) const;
    // The spouse's first name in the list of the other sex; reads only, so
    // a window may call it without touching the game.
    std::string_view GetSpouseFirstName(const CNameLists& names) const;

    // The town's standing as a whole number (0 for a town outside the table).
    int16_t GetTownReputation(int town) const;
    // Sailors he may hire in a town's tavern, given the town's beggars.
    uint8_t GetHireableSailors(int town, int32_t beggars) const;
    void TakeTavernSailors(int town, int townCount, int32_t n);
    // The new-sailors event: `beggars` holds the beggars of each town in play.
    void RefreshTavernSailors(std::span<const int32_t> beggars);

    // The same, reading the towns, offices and ships of the world
    // (MerchantWorld.cpp).
    uint8_t GetHireableSailors(const CWorld& world, int town) const;
    void TakeTavernSailors(const CWorld& world, int town, int32_t n);
    void RefreshTavernSailors(const CWorld& world);
    // Bit (town mod 32) for the home town, every office's town and the town
    // of every ship of his lying in a port.
    uint32_t GetPresenceMask(const CWorld& world, const CShipManager& ships) const;
    // Whether he is in the town by those same rules: his home town, a town
    // with his office, a town where a ship of his lies. The town itself, not
    // its bit: towns 32 and up share the mask's bits with the first ones.
    bool IsPresentIn(const CWorld& world, const CShipManager& ships, uint32_t town) const;
    // His index in the world's array (0xFFFF when he is not in it).
    uint16_t GetIndex(const CWorld& world) const;
    bool OwnsShip(const CWorld& world, const CShipManager& ships, uint16_t ship) const;
    // The ship groups of the game screen's digit keys, of his own ships only
    // (the session sends the player's groups to the other machines as
    // command 191: session/ShipGroups.h).
    void SetShipGroup(const CWorld& world, const CShipManager& fleet, int group, std::span<const uint16_t> ships, bool flag);
    void AppendShipGroup(const CWorld& world, const CShipManager& fleet, int group, std::span<const uint16_t> ships);
    void PruneShipGroups(const CWorld& world, const CShipManager& fleet);

    // Books the money of a sale to or a purchase from a town market in the
    // turnover accounts (automatic trade: routes, administrators, computer
    // offices). An account above 0 saturates; one at 0 or below restarts.
    void BookSale(int32_t revenue, bool automatic);
    void BookPurchase(int32_t cost, bool automatic);

    // Discovery on expeditions: the map point nearest to (x, y) is marked in
    // his record, and in the record the guild members share when he belongs
    // to any guild; gives what the map reports for his own record (whether
    // the point is one of the near coasts). A far region likewise.
    bool DiscoverRegion(const CExpeditionTable& map, CDiscoveryRecord& shared, int x, int y, bool visited);
    void DiscoverRegionBits(CDiscoveryRecord& shared, int region);
    // What his discovery chart shows: his own record, joined with the shared
    // one when he belongs to any guild.
    CDiscoveryRecord GetDiscoveryView(const CDiscoveryRecord& shared) const;

    // Reputation (MerchantReputation.cpp). A sale to or a purchase from a
    // town's market, booked as BookSale and BookPurchase do; for goods 0..19
    // it also moves his trade reputation in the town by how much of the
    // town's need it met or took (read from the town's stock as it stands
    // when called).
    void RecordSaleToTown(const CWorld& world, uint32_t town, int good, int32_t revenue, int32_t amount, bool byOffice);
    void RecordPurchaseFromTown(const CWorld& world, uint32_t town, int good, int32_t cost, int32_t amount, bool byOffice);
    // Civic reputation: money given to the town's poor or its church (the
    // part that counted), at the game's difficulty level; a fine let pass.
    void AddTownDonation(uint32_t town, int32_t money, int difficulty);
    void PenaliseFine(uint32_t town, int32_t money);

    // Building reputation: public works he paid for in a town. A well counts
    // only where wells are scarce, a hospital or church only where the care
    // buildings do not yet serve everyone; a street is a small public work.
    void CreditWell(const CWorld& world, uint32_t town);
    void CreditPublicWork(const CWorld& world, uint32_t town, bool isCareBuilding);
    void CreditSchoolBuilding(uint32_t town);
    void CreditLeagueServiceAll();
    void LoseBuildingReputation(const CWorld& world);

    // Civic reputation: his deeds for a town and for the league.
    void CreditLeagueHonour();
    void PenaliseTownAttack(const CWorld& world, uint32_t town);
    void RewardFleetService(const CWorld& world);
    void LoseTownFavour(uint32_t town);
    void RewardPirateVictory(const CWorld& world, bool allTowns);
    void CreditTownGift(uint32_t town, int32_t money);
    void LoseTownTrust(uint32_t town);
    void CreditFestival(uint32_t town, int guests);
    void PenaliseAccusation(uint32_t town, int charge);
    void LendMoney(uint32_t town, int term, int32_t money);
    void RecordEscort(const CWorld& world, int count, bool success);
    void AddTownReputation(uint32_t town, int32_t amount);
    void LoseLeagueReputation(const CWorld& world);
    void CreditTownSupport(uint32_t town, int32_t money);

    // His ships able to escort a boycott or blockade of the town, in fives:
    // afloat and at hand (states 0..3, 15, 16), no large ship where the town
    // takes none, only armed ones when asked.
    uint16_t CountEscortShips(const CWorld& world, const CShipManager& ships, uint32_t town, bool armedOnly) const;
    // The reputation factor a computer merchant starts with (1.3, 1.0, 0.7
    // by his number); a human keeps his.
    void InitReputationFactor(int n);
    // A computer merchant of flag 0x8 keeps pace with the best human: his
    // factor follows the ratio of `best` (the humans' total reputation) to
    // his own, within bounds that rise with the difficulty.
    void UpdateReputationFactor(const CWorld& world, int32_t best);
    // The reputation elections and rankings weigh: the trade part of every
    // town, the building and civic parts of league and home-kind towns, and
    // twice the day's other contributions in town 0.
    int16_t GetTotalReputation(const CWorld& world) const;

    // The standing figure 0..14 by which letters and screens address him:
    // 0..7 by social points and company value, 8..14 by title score when
    // that weighs more.
    uint8_t GetRankValue() const;
    // His rank 0..7 in his home town (0 without one).
    uint8_t GetHomeTownLevel() const { return homeTown < townRank.size() ? townRank[homeTown] : 0; }
    // Whether the governor's office of the league's seat is open to him: a
    // candidate for the office takes the league's tasks there.
    bool HoldsGovernorOffice() const { return aldermanCandidate != 0; }
    // House picture level 0..4 from the rank in the home town.
    int GetHouseLevel() const;
    bool IsEligibleForOffice() const;
    bool IsMayorCandidate();
    // What IsMayorCandidate answers, without settling a computer merchant's
    // answer in the record.
    bool StandsForMayor() const;
    void SetMayorCandidate(int32_t value);

    // Ship groups with the ownership test given: `owns` tells whether a ship
    // index belongs to this merchant.
    using ShipFilter = std::function<bool(uint16_t)>;
    void FilterShipGroup(int group, std::span<const uint16_t> ships, bool flag, const ShipFilter& owns);
    void FilterAppendShipGroup(int group, std::span<const uint16_t> ships, const ShipFilter& owns);
    // The group's ships; `flag` receives bit 15 of its count.
    std::span<const uint16_t> GetShipGroup(int group, bool* flag = nullptr) const;
    void FilterShipGroups(const ShipFilter& owns);
    // The command 191 packets that carry a group to the other machines: the
    // list from its end backwards, seven ships a packet, padded with 0xFFFF.
    static std::vector<ShipGroupPacket> BuildShipGroupPackets(uint16_t merchant, int group, bool flag,
                                                              bool replace, std::span<const uint16_t> ships);

    // The price-limit presets of a new merchant: the base price of a load or
    // a barrel.
    void ResetPriceLimits();

    bool operator==(const CMerchant&) const = default;

    // Person
    int32_t cash = 0;
    int32_t personSpare = 0;
    uint16_t computerFlags = 0;
    uint16_t letterHead = 0xFFFF;
    uint16_t firstKontor = 0xFFFF;
    uint16_t firstShip = 0xFFFF;
    int32_t birthTick = 0;
    uint16_t socialPoints = 0;
    int16_t notoriety = 0;
    uint8_t birthTown = 0xFF;
    uint8_t homeTown = 0xFF;
    uint8_t isMale = 1;
    uint8_t titleScore = 0;
    uint8_t firstNameIndex = 0;
    uint8_t familyNameIndex = 0;
    uint8_t penaltyWeeks = 0;
    uint8_t sailorRate = 15;
    int8_t convoyMerit = 0;
    uint8_t personReserveByte = 0;
    int16_t esteem = 1;
    uint8_t officePermits = 0;
    uint8_t weekFlag = 0;
    uint8_t letterNotify = 63;
    uint8_t spouseTraitA = 0xFF;
    int32_t spouseBirthTick = -1;
    int32_t marriageTick = -1;
    uint8_t spouseFirstName = 0xFF;
    uint8_t spouseTown = 0xFF;
    uint8_t spouseStanding = 0;
    uint8_t spouseTraitB = 0;
    uint16_t firstChild = 0xFFFF;
    uint8_t childCount = 0;
    uint8_t aldermanCandidate = 0;
    std::array<uint8_t, 8> letterKeep{};
    std::array<uint32_t, kMaxTowns> producingTypes{};
    uint8_t markedSiteAux = 0xFF;
    uint8_t markedSite = 0xFF;
    uint16_t personReserveWord = 0xFFFF;
    std::array<uint8_t, kMaxTowns> tavernSailors{};

    // Reputation and totals
    int32_t mayorCandidate = 1;
    std::array<std::array<float, 3>, kMaxTowns> reputation{};
    std::array<float, kMaxTowns> standing{};
    std::array<uint8_t, kMaxTowns> townRank{};
    std::array<float, kMaxTowns> standingYesterday{};
    float repFactor = 1.0f;
    uint32_t guildMask = 0;
    int32_t companyValue = 0;
    int32_t fleetCapacity = 0;
    int32_t fleetCrew = 0;
    uint16_t activeShips = 0;
    uint16_t fleetCondition = 0;
    int32_t shipCount = 0; // not saved
    std::array<int32_t, kAccountCount> accounts{};
    CDiscoveryRecord discovery;

    // Computer merchant
    int32_t targetCapacity = 0;
    float voyageLoadSum = 0.0f;
    uint16_t voyageCount = 0;
    uint8_t boldness = 0;
    uint8_t decisionDelay = 0;
    std::array<std::array<int16_t, 2>, kGoodsCount> priceLimits{};
    std::array<std::array<int16_t, 2>, kGoodsCount> priceLimitsSecond{};
    uint32_t banMask = 0;

    // Count words of the groups: bits 0..14 the count, bit 15 the flag.
    std::array<uint16_t, kShipGroups> shipGroupCount{};
    std::array<std::vector<uint16_t>, kShipGroups> shipGroups{};

    // The way-points of the route the player is clicking on the sea chart,
    // (x, y) each, the first clicked first. The list outlives no save: it
    // is only ever built and sailed within a few commands.
    static constexpr size_t kMaxWayPoints = 1024;
    std::vector<std::array<int16_t, 2>> wayPoints;

private:
    static bool ValidGroup(int group) { return group >= 0 && group < kShipGroups; }
    void StoreGroup(int group, std::vector<uint16_t> ships, bool flag);
};

template <class Archive> void CMerchant::ReadWrite(Archive& ar) {
    // Save versions that changed the record.
    constexpr uint32_t kVersionReputationArrays = 93;
    constexpr uint32_t kVersionRepFactor = 94;
    constexpr uint32_t kVersionPriceLimits = 107;
    constexpr uint32_t kVersionStandingYesterday = 110;
    constexpr uint32_t kVersionGroupLists = 123;
    constexpr uint32_t kVersionSecondPriceLimits = 126;
    // Before the reputation arrays took their present shape, 960 bytes stood
    // in place of `reputation` and `standing`.
    constexpr size_t kOldReputationBytes = 960;
    constexpr bool kReading = Archive::kReading;

    // Piece 1: the person (268 bytes).
    ar.I32(cash);
    ar.I32(personSpare);
    ar.U16(computerFlags);
    ar.U16(letterHead);
    ar.U16(firstKontor);
    ar.U16(firstShip);
    ar.I32(birthTick);
    ar.U16(socialPoints);
    ar.I16(notoriety);
    ar.U8(birthTown);
    ar.U8(homeTown);
    ar.U8(isMale);
    ar.U8(titleScore);
    ar.U8(firstNameIndex);
    ar.U8(familyNameIndex);
    ar.U8(penaltyWeeks);
    ar.U8(sailorRate);
    ar.I8(convoyMerit);
    ar.U8(personReserveByte);
    // The one field this record keeps high byte first.
    ar.U16BE(esteem);
    ar.U8(officePermits);
    ar.U8(weekFlag);
    if constexpr (kReading) weekFlag = weekFlag ? 1 : 0;
    ar.U8(letterNotify);
    ar.U8(spouseTraitA);
    ar.I32(spouseBirthTick);
    ar.I32(marriageTick);
    ar.U8(spouseFirstName);
    ar.U8(spouseTown);
    ar.U8(spouseStanding);
    ar.U8(aldermanCandidate);
    ar.U8(spouseTraitB);
    ar.U8(childCount);
    ar.U16(firstChild);
    for (uint8_t& b : letterKeep) ar.U8(b);
    for (uint8_t& b : tavernSailors) ar.U8(b);
    for (uint32_t& v : producingTypes) ar.U32(v);
    ar.U8(markedSiteAux);
    ar.U8(markedSite);
    ar.U16(personReserveWord);

    // Piece 2: reputation and totals (1056 bytes).
    ar.I32(mayorCandidate);
    if (ar.version >= kVersionReputationArrays) {
        for (auto& parts : reputation)
            for (float& v : parts) ar.F32(v);
        for (float& v : standing) ar.F32(v);
    } else {
        ar.Reserved(kOldReputationBytes);
        if constexpr (kReading) {
            for (auto& parts : reputation) parts.fill(0.0f);
            standing.fill(0.0f);
        }
    }
    if (ar.version >= kVersionStandingYesterday)
        for (float& v : standingYesterday) ar.F32(v);
    else if constexpr (kReading)
        standingYesterday = standing;
    if (ar.version >= kVersionRepFactor) ar.F32(repFactor);
    else if constexpr (kReading) repFactor = 1.0f;
    for (uint8_t& v : townRank) ar.U8(v);
    ar.U32(guildMask);
    ar.I32(companyValue);
    ar.I32(fleetCapacity);
    ar.I32(fleetCrew);
    ar.U16(activeShips);
    ar.U16(fleetCondition);
    for (int32_t& a : accounts) ar.I32(a);
    discovery.ReadWrite(ar);

    // Piece 3: the computer merchant and the group counts (228 bytes).
    ar.I32(targetCapacity);
    ar.F32(voyageLoadSum);
    ar.U16(voyageCount);
    ar.U8(boldness);
    ar.U8(decisionDelay);
    if (ar.version >= kVersionPriceLimits) {
        ar.U32(banMask);
        for (auto& pair : priceLimits)
            for (int16_t& v : pair) ar.I16(v);
    } else if constexpr (kReading) {
        banMask = 0;
        ResetPriceLimits();
    }
    if (ar.version >= kVersionSecondPriceLimits)
        for (auto& pair : priceLimitsSecond)
            for (int16_t& v : pair) ar.I16(v);
    else if constexpr (kReading)
        priceLimitsSecond = priceLimits;

    for (int g = 0; g < kSavedShipGroups; ++g) ar.U16(shipGroupCount[g]);
    for (int g = 0; g < kSavedShipGroups; ++g) {
        size_t n = shipGroupCount[g] & 0x7FFF;
        if (n == 0) continue;
        std::vector<uint16_t>& list = shipGroups[g];
        if (ar.version < kVersionGroupLists) {
            // Old saves held a 4-byte slot per non-empty group instead of its
            // list. The slot holds at most two indices; a longer count
            // pointed past it, so only what the slot holds is taken.
            n = std::min<size_t>(n, 2);
            std::array<uint16_t, 2> slot{0xFFFF, 0xFFFF};
            for (size_t i = 0; i < n && i < list.size(); ++i) slot[i] = list[i];
            for (uint16_t& v : slot) ar.U16(v);
            if constexpr (kReading) {
                list.assign(slot.begin(), slot.begin() + static_cast<std::ptrdiff_t>(n));
                shipGroupCount[g] = static_cast<uint16_t>((shipGroupCount[g] & kGroupFlag) | n);
            }
            continue;
        }
        if constexpr (kReading) {
            // Checked against what is left before reserving, so a damaged
            // count cannot ask for a huge allocation.
            if (!ar.Ok() || ar.Reader().Remaining() < 2 * n) return ar.Fail();
            list.assign(n, 0);
        }
        for (size_t i = 0; i < n; ++i) {
            uint16_t ship = i < list.size() ? list[i] : 0xFFFF;
            ar.U16(ship);
            if constexpr (kReading) list[i] = ship;
        }
    }
    if constexpr (kReading) {
        // Group 10 is the session's own.
        shipGroupCount[10] = 0;
        shipGroups[10].clear();
    }
}

} // namespace velmora

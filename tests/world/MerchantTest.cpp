/*
 * Checks a merchant's record from three sides: its saved bytes, the rules that change or read its
 * fields, and the packets that carry its ship groups. SampleMerchant fills a record, SaveBytes
 * writes it in today's layout and OldImage cuts that image back to an earlier version, so the load
 * tests compare against known values. The offsets in these tests are tied to the layout Save
 * writes, and a field added or moved there shifts them all. The remaining tests start from a fresh
 * or sample merchant and run their calls in sequence, so later expectations often depend on the
 * state earlier calls left.
 */
#include <gtest/gtest.h>

#include <set>

#include "common/Goods.h"
#include "sim/GameView.h"
#include "world/ExpeditionTable.h"
#include "world/Merchant.h"

using namespace velmora;

namespace {

// Goes to Load with images in today's layout. It lies above 126, the last change OldImage knows,
// so no field is filled in from a default.
constexpr uint32_t kVersion = 133;

// A merchant with every field set to something other than its default.
CMerchant SampleMerchant() {
    CMerchant m;
    m.cash = 123456789;
    m.personSpare = -7;
    m.computerFlags = 0x0A;
    m.letterHead = 17;
    m.firstKontor = 3;
    m.firstShip = 44;
    m.birthTick = 1250 * 365 * 256;
    m.socialPoints = 2560;
    m.notoriety = -300;
    m.birthTown = 4;
    m.homeTown = 5;
    m.isMale = 0;
    m.titleScore = 12;
    m.firstNameIndex = 0x83;
    m.familyNameIndex = 21;
    m.penaltyWeeks = 2;
    m.sailorRate = 18;
    m.convoyMerit = -40;
    m.personReserveByte = 9;
    // Two different bytes, so that a swapped byte order shows up in the saved image.
    m.esteem = 0x1234;
    m.officePermits = 3;
    m.weekFlag = 1;
    m.letterNotify = 21;
    m.spouseTraitA = 4;
    m.spouseBirthTick = 99999;
    m.marriageTick = 88888;
    m.spouseFirstName = 7;
    m.spouseTown = 2;
    m.spouseStanding = 6;
    m.spouseTraitB = 1;
    m.firstChild = 300;
    m.childCount = 2;
    m.aldermanCandidate = 4;
    m.letterKeep = {1, 2, 3, 4, 5, 0, 1, 2};
    for (int t = 0; t < kMaxTowns; ++t) {
        m.producingTypes[t] = 0x10001u * t;
        m.tavernSailors[t] = static_cast<uint8_t>(t + 3);
        m.reputation[t] = {t * 0.5f, -t * 0.25f, t * 1.125f};
        // Differs from standingYesterday in each town but 0, which lets the old-version test tell
        // a saved value from one copied over from standing.
        m.standing[t] = t * 2.5f;
        m.standingYesterday[t] = t * 2.0f;
        m.townRank[t] = static_cast<uint8_t>(t % 8);
    }
    m.markedSiteAux = 3;
    m.markedSite = 8;
    m.personReserveWord = 0x5555;
    m.mayorCandidate = 0;
    m.repFactor = 1.3f;
    m.guildMask = 0x80000021u;
    m.companyValue = 5000000;
    m.fleetCapacity = 120000;
    m.fleetCrew = 80;
    m.activeShips = 4;
    m.fleetCondition = 950;
    for (int a = 0; a < kAccountCount; ++a) m.accounts[a] = a * 1000 - 5000;
    m.discovery.MarkSeen(5, true);
    m.discovery.MarkSeen(150, false);
    m.discovery.AddRegionBit(3);
    m.targetCapacity = 800000;
    m.voyageLoadSum = 3.75f;
    m.voyageCount = 5;
    m.boldness = 200;
    m.decisionDelay = 30;
    m.banMask = 0x104;
    for (int g = 0; g < kGoodsCount; ++g) {
        m.priceLimits[g] = {static_cast<int16_t>(g * 10), static_cast<int16_t>(g * 20)};
        // Unlike the first limits for each good but 0, so a load that copies the first pair
        // instead of reading the second is noticed.
        m.priceLimitsSecond[g] = {static_cast<int16_t>(-g), static_cast<int16_t>(g * 3)};
    }
    auto all = [](uint16_t) { return true; };
    const uint16_t three[] = {7, 8, 9};
    const uint16_t one[] = {42};
    // Groups 0 and 4 hold four ships together, which gives the 2 * 4 bytes at the end of the
    // expected save size. Group 0 has three so that the old two-ship slots have something to lose.
    m.FilterShipGroup(0, three, true, all);
    m.FilterShipGroup(4, one, false, all);
    m.FilterShipGroup(10, one, true, all); // not saved
    return m;
}

std::vector<uint8_t> SaveBytes(const CMerchant& m) {
    ByteWriter w;
    m.Save(w);
    return w.Take();
}

TEST(MerchantTest, ConstructionDefaults) {
    CMerchant m;
    EXPECT_EQ(m.homeTown, 0xFF);
    EXPECT_EQ(m.letterHead, 0xFFFF);
    EXPECT_EQ(m.firstKontor, 0xFFFF);
    EXPECT_EQ(m.firstShip, 0xFFFF);
    EXPECT_EQ(m.cash, 0);
    EXPECT_EQ(m.letterNotify, 63);
    EXPECT_EQ(m.banMask, 0u);
    for (uint8_t s : m.tavernSailors) EXPECT_EQ(s, 50);
    for (int g = 0; g < CMerchant::kShipGroups; ++g) EXPECT_TRUE(m.GetShipGroup(g).empty());
    // The presets are a load's or a barrel's base price, truncated.
    const struct {
        int good;
        int16_t limit;
    } presets[] = {{0, 110}, {3, 34}, {11, 55}, {19, 79}, {20, 2000}, {23, 2800}};
    for (const auto& p : presets) {
        EXPECT_EQ(m.priceLimits[p.good][0], p.limit) << p.good;
        EXPECT_EQ(m.priceLimits[p.good][1], p.limit) << p.good;
        EXPECT_EQ(m.priceLimitsSecond[p.good][0], p.limit) << p.good;
    }
}

TEST(MerchantTest, SaveRoundTripKeepsEveryField) {
    CMerchant m = SampleMerchant();
    std::vector<uint8_t> bytes = SaveBytes(m);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(m.GetSaveSize()));
    // The fixed part is 268 + 1056 + 228 = 1552 bytes. The ship numbers of the saved groups follow
    // it at two bytes each, so this merchant takes 1560.
    EXPECT_EQ(bytes.size(), 268u + 1056u + 228u + 2u * 4u);
    // esteem sits at offset 34, high byte first.
    EXPECT_EQ(bytes[34], 0x12);
    EXPECT_EQ(bytes[35], 0x34);

    CMerchant loaded;
    ByteReader r(bytes);
    ASSERT_TRUE(loaded.Load(r, kVersion));
    EXPECT_TRUE(r.AtEnd());
    CMerchant expected = m;
    // Group 10 is not written, so it comes back empty. Its count must be reset along with its
    // list, because the count word also carries the group's flag.
    expected.shipGroupCount[10] = 0;
    expected.shipGroups[10].clear();
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(loaded.esteem, 0x1234);
    EXPECT_EQ(SaveBytes(loaded), bytes);
    bool flag = false;
    EXPECT_EQ(loaded.GetShipGroup(0, &flag).size(), 3u);
    EXPECT_TRUE(flag);
}

TEST(MerchantTest, NegativeEsteemSurvivesTheBigEndianField) {
    CMerchant m;
    m.esteem = -2;
    std::vector<uint8_t> bytes = SaveBytes(m);
    // -2 is 0xFFFE, written high byte first like the positive value.
    EXPECT_EQ(bytes[34], 0xFF);
    EXPECT_EQ(bytes[35], 0xFE);
    CMerchant loaded;
    ByteReader r(bytes);
    ASSERT_TRUE(loaded.Load(r, kVersion));
    EXPECT_EQ(loaded.esteem, -2);
}

TEST(MerchantTest, WeekFlagLoadsAsZeroOrOne) {
    std::vector<uint8_t> bytes = SaveBytes(CMerchant());
    // Any value but 0 would do; 0x7E shows that the load reduces the byte to a truth value instead
    // of copying it.
    bytes[37] = 0x7E;
    CMerchant loaded;
    ByteReader r(bytes);
    ASSERT_TRUE(loaded.Load(r, kVersion));
    EXPECT_EQ(loaded.weekFlag, 1);
}

// Builds the image an older writer produced from today's bytes.
std::vector<uint8_t> OldImage(const CMerchant& m, uint32_t version) {
    // The steps below are cumulative: an image for version 92 passes through each of them, one for
    // version 126 through none.
    std::vector<uint8_t> b = SaveBytes(m);
    auto erase = [&b](size_t from, size_t to) { b.erase(b.begin() + from, b.begin() + to); };
    if (version < 123) {
        // Each non-empty group had a 4-byte slot in place of its list.
        std::vector<uint8_t> slots;
        // Walks the ship numbers, which start right behind the fixed part.
        size_t at = 1552;
        for (int g = 0; g < CMerchant::kSavedShipGroups; ++g) {
            // The top bit of the count is the group's flag, not part of the number of ships.
            size_t n = m.shipGroupCount[g] & 0x7FFF;
            if (n == 0) continue;
            // A slot has room for two ship numbers. Three ships lose the third, and a single ship
            // is padded with 0xEE, which the load must not take for a ship. The count in the fixed
            // part stays as it was, so it can say 3 where the slot holds two.
            for (size_t i = 0; i < 4; ++i) slots.push_back(i < 2 * n ? b[at + i] : 0xEE);
            // Steps over the whole list, including ships that found no room in the slot; otherwise
            // the next group would start at the wrong number.
            at += 2 * n;
        }
        b.resize(1552);
        b.insert(b.end(), slots.begin(), slots.end());
    }
    // Offsets of today's layout, removed from the back to the front.
    if (version < 126) erase(1436, 1532);   // priceLimitsSecond
    // Cutting from the back keeps the smaller offsets valid for the steps that follow. These 100
    // bytes are 4 for banMask and 96 for the price limits.
    if (version < 107) erase(1336, 1436);   // banMask, priceLimits
    if (version <= 115) erase(1276, 1324);  // the discovery's visited bits
    if (version < 94) erase(1072, 1076);    // repFactor
    if (version < 110) erase(912, 1072);    // standingYesterday
    if (version < 93) {                     // 960 bytes of an older layout
        // Takes out 640 bytes, the reputation and standing of 40 towns, and puts the longer old
        // block in their place. The 0xAB filler would show up as odd values if the load read it
        // into those fields.
        erase(272, 912);
        b.insert(b.begin() + 272, 960, 0xAB);
    }
    return b;
}

TEST(MerchantTest, OlderVersionsFillTheMissingFields) {
    const CMerchant m = SampleMerchant();
    const CMerchant fresh;
    // The versions sit on both sides of the changes at 93, 94, 107, 110, 116 and 126. Version 122,
    // the last with ship slots, has its own test below.
    for (uint32_t version : {92u, 93u, 94u, 106u, 107u, 109u, 110u, 115u, 116u, 123u, 125u, 126u}) {
        std::vector<uint8_t> bytes = OldImage(m, version);
        CMerchant loaded;
        ByteReader r(bytes);
        ASSERT_TRUE(loaded.Load(r, version)) << version;
        EXPECT_TRUE(r.AtEnd()) << version;
        EXPECT_EQ(loaded.cash, m.cash);
        EXPECT_EQ(loaded.esteem, m.esteem);
        EXPECT_EQ(loaded.townRank, m.townRank);
        EXPECT_EQ(loaded.accounts, m.accounts);
        EXPECT_EQ(loaded.GetShipGroup(0).size(), version < 123 ? 2u : 3u);
        EXPECT_EQ(loaded.GetShipGroup(4).size(), 1u);
        // Before version 93 the old block is skipped, not converted, so the town values start at
        // zero.
        if (version < 93) {
            EXPECT_EQ(loaded.standing[7], 0.0f);
            EXPECT_EQ(loaded.reputation[7][2], 0.0f);
        } else {
            EXPECT_EQ(loaded.reputation, m.reputation) << version;
        }
        // Without a saved yesterday the loaded standing is used, which for version 92 is itself
        // zero.
        EXPECT_EQ(loaded.standingYesterday, version < 110 ? loaded.standing : m.standingYesterday) << version;
        EXPECT_FLOAT_EQ(loaded.repFactor, version < 94 ? 1.0f : m.repFactor) << version;
        EXPECT_EQ(loaded.banMask, version < 107 ? 0u : m.banMask) << version;
        // A version-106 save gets the presets of a new merchant.
        EXPECT_EQ(loaded.priceLimits, version < 107 ? fresh.priceLimits : m.priceLimits) << version;
        // The fallback copies the limits just loaded. Before version 107 those are the presets, so
        // both pairs then hold the presets.
        EXPECT_EQ(loaded.priceLimitsSecond, version < 126 ? loaded.priceLimits : m.priceLimitsSecond) << version;
        // Region 5 was marked as visited and 150 as seen only. The seen marks are in each of these
        // versions, the visited ones just from 116 on.
        EXPECT_EQ(loaded.discovery.IsVisited(5), version > 115) << version;
        EXPECT_TRUE(loaded.discovery.IsSeen(150));
    }
}

TEST(MerchantTest, OldGroupSlotsHoldAtMostTwoShips) {
    CMerchant m;
    auto all = [](uint16_t) { return true; };
    const uint16_t ships[] = {11, 12, 13};
    m.FilterShipGroup(2, ships, true, all);
    std::vector<uint8_t> bytes = OldImage(m, 122);
    CMerchant loaded;
    ByteReader r(bytes);
    ASSERT_TRUE(loaded.Load(r, 122));
    bool flag = false;
    auto group = loaded.GetShipGroup(2, &flag);
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[0], 11);
    EXPECT_EQ(group[1], 12);
    // The flag survives because it travels in the count word, not in the slot.
    EXPECT_TRUE(flag);
}

TEST(MerchantTest, DamagedRecordIsRefusedAndChangesNothing) {
    CMerchant m = SampleMerchant();
    std::vector<uint8_t> bytes = SaveBytes(m);
    const CMerchant before = SampleMerchant();
    // The cuts leave nothing, stop early in the record, stop inside the discovery's visited bits
    // (1276 to 1323), and split the last ship number in half.
    for (size_t cut : {size_t(0), size_t(100), size_t(1300), bytes.size() - 1}) {
        CMerchant target = SampleMerchant();
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        ByteReader r(part);
        EXPECT_FALSE(target.Load(r, kVersion)) << cut;
        EXPECT_EQ(target, before) << cut;
    }
    // A group count far beyond the block is refused before any allocation.
    std::vector<uint8_t> huge = SaveBytes(CMerchant());
    // The count of group 0 is at 1532, low byte first. 0x7FFF asks for 32767 ships, or 65534
    // bytes, which the block does not have.
    huge[1324 + 208] = 0xFF;
    huge[1324 + 209] = 0x7F;
    CMerchant target;
    ByteReader r(huge);
    EXPECT_FALSE(target.Load(r, kVersion));
}

TEST(MerchantTest, ClearStatisticsAndInitPerson) {
    CMerchant m = SampleMerchant();
    m.shipCount = 9;
    m.ClearStatistics();
    EXPECT_EQ(m.mayorCandidate, 1);
    EXPECT_EQ(m.standing[10], 0.0f);
    EXPECT_EQ(m.townRank[7], 0);
    EXPECT_EQ(m.accounts[21], 0);
    EXPECT_EQ(m.guildMask, 0u);
    EXPECT_FLOAT_EQ(m.repFactor, 1.0f);
    // The number of ships is no statistic and stays.
    EXPECT_EQ(m.shipCount, 9);

    // Year 1300, day 100 of the year; exact age 30.
    const uint32_t tick = (1300u * 365u + 100u) * 256u + 17u;
    m.homeTown = 6;
    m.InitPerson(tick, 30, 0, true, false);
    // The birth year is 1300 - 30 = 1270. The birthday is not day 100 but the whole tick modulo
    // 365, here 67, so it varies with the time of the call.
    EXPECT_EQ(m.birthTick, static_cast<int32_t>((1270u * 365u + tick % 365u) * 256u));
    EXPECT_EQ(m.birthTown, 6);
    EXPECT_EQ(m.isMale, 0);
    EXPECT_EQ(m.spouseTown, 0xFF);
    EXPECT_EQ(m.spouseBirthTick, -1);
    EXPECT_EQ(m.firstChild, 0xFFFF);
    EXPECT_EQ(m.sailorRate, 15);
    EXPECT_EQ(m.esteem, 1);
    EXPECT_EQ(m.aldermanCandidate, 0);
    // Without the exact-age flag: (age & 31) + 25 years; a reset computer
    // merchant passes tick & 3 and is 25 to 28.
    m.InitPerson(tick, 3, 0, false, true);
    // (3 & 31) + 25 is 28 years, and 1300 - 28 gives 1272.
    EXPECT_EQ(m.birthTick, static_cast<int32_t>((1272u * 365u + tick % 365u) * 256u));
    EXPECT_EQ(m.isMale, 1);
}

TEST(MerchantTest, TavernSailors) {
    CMerchant m;
    EXPECT_EQ(m.GetHireableSailors(3, 1), 0);   // one beggar: nobody to hire
    EXPECT_EQ(m.GetHireableSailors(3, 0), 0);
    // One beggar always stays behind, so 21 leave 20. With 500 the tavern's own 50 sailors are the
    // limit, and town 40 lies past the last town.
    EXPECT_EQ(m.GetHireableSailors(3, 21), 20);
    EXPECT_EQ(m.GetHireableSailors(3, 500), 50);
    EXPECT_EQ(m.GetHireableSailors(40, 500), 0);
    // The arguments are the town, the number of towns in play and the sailors taken. The first
    // call leaves 50 - 30 = 20 and the second stops at 0 instead of going below.
    m.TakeTavernSailors(3, 10, 30);
    EXPECT_EQ(m.tavernSailors[3], 20);
    m.TakeTavernSailors(3, 10, 30);
    EXPECT_EQ(m.tavernSailors[3], 0);
    m.TakeTavernSailors(12, 10, 5); // not a town in play
    EXPECT_EQ(m.tavernSailors[12], 50);

    // Rate 23: the step is 23 / 4 = 5, the limits use the capped rate 20.
    m.sailorRate = 23;
    m.tavernSailors.fill(10);
    const int32_t beggars[] = {200, 5, 0};
    // Only the towns covered by the list of beggars are refreshed. The stock grows by the step up
    // to its limit, so 10 becomes 15, but a stock above its limit drops to it at once, so 10
    // becomes 5.
    m.RefreshTavernSailors(beggars);
    EXPECT_EQ(m.sailorRate, 20);
    EXPECT_EQ(m.tavernSailors[0], 15); // limit 100
    EXPECT_EQ(m.tavernSailors[1], 5);  // limit 5 x 20 / 20
    EXPECT_EQ(m.tavernSailors[2], 0);
    EXPECT_EQ(m.tavernSailors[3], 10); // not in play
}

TEST(MerchantTest, RanksOfficeAndCandidacy) {
    CMerchant m;
    m.homeTown = 2;
    const int levels[] = {0, 1, 2, 3, 3, 4, 4, 4};
    for (int rank = 0; rank < 8; ++rank) {
        // The level follows the rank in the home town: ranks 3 and 4 share level 3, and ranks 5 to
        // 7 share level 4.
        m.townRank[2] = static_cast<uint8_t>(rank);
        EXPECT_EQ(m.GetHouseLevel(), levels[rank]) << rank;
    }
    m.townRank[2] = 6;
    // The threshold is 38 without rounding: 37.9 is not enough.
    m.standing[2] = 37.9f;
    EXPECT_FALSE(m.IsEligibleForOffice());
    m.standing[2] = 38.0f;
    EXPECT_TRUE(m.IsEligibleForOffice());
    m.townRank[2] = 1;
    // A candidate for alderman stays eligible although rank 1 is too low on its own.
    m.aldermanCandidate = 1;
    EXPECT_TRUE(m.IsEligibleForOffice());

    m.SetMayorCandidate(0);
    EXPECT_FALSE(m.IsMayorCandidate());
    m.computerFlags = 1;
    // A computer merchant cannot be taken off the list: asking for 0 stores 1.
    m.SetMayorCandidate(0);
    EXPECT_EQ(m.mayorCandidate, 1);
    m.computerFlags = 0x4;
    // With this flag the question itself writes the field: the 1 stored above is 0 afterwards. The
    // call therefore has to come before the check of the field.
    EXPECT_FALSE(m.IsMayorCandidate());
    EXPECT_EQ(m.mayorCandidate, 0);

    m.standing[5] = 40000.0f;
    // The float is held to the 16-bit maximum, and fractions are cut off, so 12.9 reads as 12.
    EXPECT_EQ(m.GetTownReputation(5), 32767);
    m.standing[5] = 12.9f;
    EXPECT_EQ(m.GetTownReputation(5), 12);
    EXPECT_EQ(m.GetTownReputation(40), 0);
}

TEST(MerchantTest, ShipGroupsKeepOnlyOwnShips) {
    CMerchant m;
    std::set<uint16_t> own = {2, 4, 6, 8};
    auto owns = [&own](uint16_t s) { return own.count(s) > 0; };
    const uint16_t none[] = {1, 3, 5};
    m.FilterShipGroup(1, none, true, owns);
    bool flag = false;
    EXPECT_TRUE(m.GetShipGroup(1, &flag).empty());
    EXPECT_TRUE(m.shipGroups[1].empty());
    // An emptied group gives its memory back too, yet keeps the flag it was given.
    EXPECT_EQ(m.shipGroups[1].capacity(), 0u);
    EXPECT_TRUE(flag);

    // A removed entry is replaced by the list's last one.
    const uint16_t mixed[] = {2, 3, 4, 5, 6};
    // 1, 3, 5, 7 and 9 are not his. The gap left by 3 is filled with 6 from the end, so the result
    // is 2, 6, 4 and not the sorted 2, 4, 6.
    m.FilterShipGroup(2, mixed, false, owns);
    auto g = m.GetShipGroup(2);
    EXPECT_EQ(std::vector<uint16_t>(g.begin(), g.end()), (std::vector<uint16_t>{2, 6, 4}));
    const uint16_t more[] = {9, 8};
    m.FilterAppendShipGroup(2, more, owns);
    g = m.GetShipGroup(2);
    EXPECT_EQ(std::vector<uint16_t>(g.begin(), g.end()), (std::vector<uint16_t>{2, 6, 4, 8}));

    own.erase(6);
    // The same rule applies when a ship is lost later: 8, the last entry, takes the place of 6.
    m.FilterShipGroups(owns);
    g = m.GetShipGroup(2);
    EXPECT_EQ(std::vector<uint16_t>(g.begin(), g.end()), (std::vector<uint16_t>{2, 8, 4}));
    // Group numbers outside 0..10 are no group.
    m.FilterShipGroup(11, mixed, false, owns);
    EXPECT_TRUE(m.GetShipGroup(11).empty());
}

TEST(MerchantTest, ShipGroupPacketsRunFromTheEndOfTheList) {
    std::vector<uint16_t> ships;
    for (uint16_t s = 1; s <= 10; ++s) ships.push_back(s);
    auto packets = CMerchant::BuildShipGroupPackets(5, 3, true, true, ships);
    ASSERT_EQ(packets.size(), 2u);
    // The ship numbers start at byte 6, two bytes each with the low byte first.
    auto shipAt = [](const ShipGroupPacket& p, int k) { return uint16_t(p[6 + 2 * k] | (p[7 + 2 * k] << 8)); };
    EXPECT_EQ(packets[0][0], 191);
    EXPECT_EQ(packets[0][4], 0x85); // merchant 5, first of a replacement
    EXPECT_EQ(packets[1][4], 0x05);
    EXPECT_EQ(packets[0][5], 0x83); // group 3 with its flag
    EXPECT_EQ(packets[1][5], 0x83);
    const uint16_t first[] = {10, 9, 8, 7, 6, 5, 4};
    // Seven ships fit in a packet, so ten need two, and the free places of the last one are filled
    // with 0xFFFF.
    const uint16_t second[] = {3, 2, 1, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(shipAt(packets[0], k), first[k]);
        EXPECT_EQ(shipAt(packets[1], k), second[k]);
    }
    // Appending marks no packet as first; appending nothing sends nothing.
    auto appended = CMerchant::BuildShipGroupPackets(5, 3, false, false, std::span(ships).first(2));
    ASSERT_EQ(appended.size(), 1u);
    EXPECT_EQ(appended[0][4], 0x05);
    EXPECT_TRUE(CMerchant::BuildShipGroupPackets(5, 3, false, false, {}).empty());
    // Emptying a group still tells the other machines.
    EXPECT_EQ(CMerchant::BuildShipGroupPackets(5, 3, false, true, {}).size(), 1u);
}

// Counts the redraw requests; the test installs it as the game's view.
struct GuildView : IGameView {
    void GuildMapChanged() override { ++redraws; }
    int redraws = 0;
};

TEST(MerchantTest, DiscoveriesFillHisOwnRecordAndHisChartShowsIt) {
    GuildView view;
    IGameView* oldView = SetGameView(&view);
    CMerchant m;
    m.AddTownBit(2); // in a guild: his chart would join the shared record
    CDiscoveryRecord shared;
    m.DiscoverRegionBits(shared, 3);
    m.DiscoverRegionBits(shared, 4);
    EXPECT_EQ(m.discovery.regions, (1u << 3) | (1u << 4));
    EXPECT_EQ(shared.regions, (1u << 3) | (1u << 4)) << "a guild member's finds join the shared record";
    // Two calls give four redraws, two for each region, while he is in a guild.
    EXPECT_EQ(view.redraws, 4) << "each far region redraws the guild window's chart";
    m.discovery.MarkSeen(40, false);
    m.discovery.MarkSeen(5, true);
    EXPECT_EQ(m.GetDiscoveryView(CDiscoveryRecord()), m.discovery) << "an empty shared record: his own finds";
    // The view lives on this test's stack, so the old one must be put back before the function
    // ends. The checks above are EXPECT and not ASSERT, which would return early and leave a
    // dangling pointer.
    SetGameView(oldView);

    // Without the expedition map's points a position marks nothing.
    CMerchant plain;
    const CExpeditionTable noMap;
    EXPECT_FALSE(plain.DiscoverRegion(noMap, shared, 5, 0, true));
    EXPECT_EQ(plain.discovery, CDiscoveryRecord());
}

} // namespace

// The merchant's part of the world save block: three fixed pieces (person,
// reputation and totals, computer merchant and groups) and the group lists.
#include "world/Merchant.h"

#include <algorithm>

namespace velmora {

namespace {
// Save versions that changed the record.
constexpr uint32_t kVersionReputationArrays = 93;
constexpr uint32_t kVersionRepFactor = 94;
constexpr uint32_t kVersionPriceLimits = 107;
constexpr uint32_t kVersionStandingYesterday = 110;
constexpr uint32_t kVersionGroupLists = 123;
constexpr uint32_t kVersionSecondPriceLimits = 126;
// Before the reputation arrays took their present shape, 960 bytes stood in
// place of `reputation` and `standing`.
constexpr size_t kOldReputationBytes = 960;
// Old saves held a 4-byte slot per non-empty group instead of its list.
constexpr size_t kOldGroupSlot = 4;
} // namespace

int CMerchant::GetSaveSize() const {
    int size = kPersonSize + kReputationSize + kComputerSize;
    for (int g = 0; g < kSavedShipGroups; ++g) size += 2 * (shipGroupCount[g] & 0x7FFF);
    return size;
}

void CMerchant::Save(ByteWriter& w) const {
    // Piece 1: the person (268 bytes).
    w.I32(cash);
    w.I32(personSpare);
    w.U16(computerFlags);
    w.U16(letterHead);
    w.U16(firstKontor);
    w.U16(firstShip);
    w.I32(birthTick);
    w.U16(socialPoints);
    w.I16(notoriety);
    w.U8(birthTown);
    w.U8(homeTown);
    w.U8(isMale);
    w.U8(titleScore);
    w.U8(firstNameIndex);
    w.U8(familyNameIndex);
    w.U8(penaltyWeeks);
    w.U8(sailorRate);
    w.I8(convoyMerit);
    w.U8(personReserveByte);
    // The one field this record keeps high byte first.
    w.U16BE(static_cast<uint16_t>(esteem));
    w.U8(officePermits);
    w.U8(weekFlag);
    w.U8(letterNotify);
    w.U8(spouseTraitA);
    w.I32(spouseBirthTick);
    w.I32(marriageTick);
    w.U8(spouseFirstName);
    w.U8(spouseTown);
    w.U8(spouseStanding);
    w.U8(aldermanCandidate);
    w.U8(spouseTraitB);
    w.U8(childCount);
    w.U16(firstChild);
    for (uint8_t b : letterKeep) w.U8(b);
    for (uint8_t b : tavernSailors) w.U8(b);
    for (uint32_t v : producingTypes) w.U32(v);
    w.U8(markedSiteAux);
    w.U8(markedSite);
    w.U16(personReserveWord);

    // Piece 2: reputation and totals (1056 bytes).
    w.I32(mayorCandidate);
    for (const auto& parts : reputation)
        for (float v : parts) w.F32(v);
    for (float v : standing) w.F32(v);
    for (float v : standingYesterday) w.F32(v);
    w.F32(repFactor);
    for (uint8_t r : townRank) w.U8(r);
    w.U32(guildMask);
    w.I32(companyValue);
    w.I32(fleetCapacity);
    w.I32(fleetCrew);
    w.U16(activeShips);
    w.U16(fleetCondition);
    for (int32_t a : accounts) w.I32(a);
    discovery.Save(w);

    // Piece 3: the computer merchant and the group counts (228 bytes).
    w.I32(targetCapacity);
    w.F32(voyageLoadSum);
    w.U16(voyageCount);
    w.U8(boldness);
    w.U8(decisionDelay);
    w.U32(banMask);
    for (const auto& pair : priceLimits)
        for (int16_t v : pair) w.I16(v);
    for (const auto& pair : priceLimitsSecond)
        for (int16_t v : pair) w.I16(v);
    for (int g = 0; g < kSavedShipGroups; ++g) w.U16(shipGroupCount[g]);
    for (int g = 0; g < kSavedShipGroups; ++g) {
        const size_t n = shipGroupCount[g] & 0x7FFF;
        for (size_t i = 0; i < n; ++i) w.U16(i < shipGroups[g].size() ? shipGroups[g][i] : 0xFFFF);
    }
}

bool CMerchant::Load(ByteReader& r, uint32_t version) {
    CMerchant m;

    m.cash = r.I32();
    m.personSpare = r.I32();
    m.computerFlags = r.U16();
    m.letterHead = r.U16();
    m.firstKontor = r.U16();
    m.firstShip = r.U16();
    m.birthTick = r.I32();
    m.socialPoints = r.U16();
    m.notoriety = r.I16();
    m.birthTown = r.U8();
    m.homeTown = r.U8();
    m.isMale = r.U8();
    m.titleScore = r.U8();
    m.firstNameIndex = r.U8();
    m.familyNameIndex = r.U8();
    m.penaltyWeeks = r.U8();
    m.sailorRate = r.U8();
    m.convoyMerit = r.I8();
    m.personReserveByte = r.U8();
    m.esteem = static_cast<int16_t>(r.U16BE());
    m.officePermits = r.U8();
    m.weekFlag = r.U8() ? 1 : 0;
    m.letterNotify = r.U8();
    m.spouseTraitA = r.U8();
    m.spouseBirthTick = r.I32();
    m.marriageTick = r.I32();
    m.spouseFirstName = r.U8();
    m.spouseTown = r.U8();
    m.spouseStanding = r.U8();
    m.aldermanCandidate = r.U8();
    m.spouseTraitB = r.U8();
    m.childCount = r.U8();
    m.firstChild = r.U16();
    for (uint8_t& b : m.letterKeep) b = r.U8();
    for (uint8_t& b : m.tavernSailors) b = r.U8();
    for (uint32_t& v : m.producingTypes) v = r.U32();
    m.markedSiteAux = r.U8();
    m.markedSite = r.U8();
    m.personReserveWord = r.U16();

    m.mayorCandidate = r.I32();
    if (version < kVersionReputationArrays) {
        r.Skip(kOldReputationBytes);
        for (auto& parts : m.reputation) parts.fill(0.0f);
        m.standing.fill(0.0f);
    } else {
        for (auto& parts : m.reputation)
            for (float& v : parts) v = r.F32();
        for (float& v : m.standing) v = r.F32();
    }
    if (version < kVersionStandingYesterday)
        m.standingYesterday = m.standing;
    else
        for (float& v : m.standingYesterday) v = r.F32();
    m.repFactor = version < kVersionRepFactor ? 1.0f : r.F32();
    for (uint8_t& v : m.townRank) v = r.U8();
    m.guildMask = r.U32();
    m.companyValue = r.I32();
    m.fleetCapacity = r.I32();
    m.fleetCrew = r.I32();
    m.activeShips = r.U16();
    m.fleetCondition = r.U16();
    for (int32_t& a : m.accounts) a = r.I32();
    if (!m.discovery.Load(r, version)) return false;

    m.targetCapacity = r.I32();
    m.voyageLoadSum = r.F32();
    m.voyageCount = r.U16();
    m.boldness = r.U8();
    m.decisionDelay = r.U8();
    if (version < kVersionPriceLimits) {
        m.banMask = 0;
        m.ResetPriceLimits();
    } else {
        m.banMask = r.U32();
        for (auto& pair : m.priceLimits)
            for (int16_t& v : pair) v = r.I16();
    }
    if (version < kVersionSecondPriceLimits)
        m.priceLimitsSecond = m.priceLimits;
    else
        for (auto& pair : m.priceLimitsSecond)
            for (int16_t& v : pair) v = r.I16();

    for (int g = 0; g < kSavedShipGroups; ++g) m.shipGroupCount[g] = r.U16();
    for (int g = 0; g < kSavedShipGroups; ++g) {
        size_t n = m.shipGroupCount[g] & 0x7FFF;
        if (n == 0) continue;
        std::vector<uint16_t> list;
        if (version < kVersionGroupLists) {
            // The slot holds at most two indices; a longer count pointed past
            // it, so only what the slot holds is taken.
            std::span<const uint8_t> slot = r.View(kOldGroupSlot);
            if (slot.size() != kOldGroupSlot) return false;
            n = std::min<size_t>(n, kOldGroupSlot / 2);
            for (size_t i = 0; i < n; ++i) list.push_back(static_cast<uint16_t>(slot[2 * i] | (slot[2 * i + 1] << 8)));
            m.shipGroupCount[g] = static_cast<uint16_t>((m.shipGroupCount[g] & kGroupFlag) | n);
        } else {
            // Checked against what is left before reserving, so a damaged
            // count cannot ask for a huge allocation.
            if (r.Remaining() < 2 * n) return false;
            list.resize(n);
            for (uint16_t& s : list) s = r.U16();
        }
        m.shipGroups[g] = std::move(list);
    }
    // Group 10 is the session's own.
    m.shipGroupCount[10] = 0;
    m.shipGroups[10].clear();

    if (!r.Ok()) return false;
    m.shipCount = shipCount;
    *this = std::move(m);
    return true;
}

} // namespace velmora

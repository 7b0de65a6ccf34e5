// The pool's edits and queries besides posting and expiry: what the letter
// commands do to a merchant's list (mark read, delete, settings), mission
// maps and their pieces, and the queries and small edits of the tavern, the
// town news and the mission interpreter.

#include "world/LetterPool.h"

#include "ships/ShipManager.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// Sea-chart targets of mission maps: x ascending across the chart, y spread
// over the seas north and south.
constexpr std::array<std::pair<int32_t, int32_t>, CLetterPool::kMapTargetCount> kMapTargets = [] {
    std::array<std::pair<int32_t, int32_t>, CLetterPool::kMapTargetCount> t{};
    t[0] = {84, 330};
    t[1] = {114, 1500};
    t[2] = {153, 462};
    t[3] = {159, 321};
    t[4] = {162, 1521};
    uint32_t s = 0x5EA1u;
    for (int i = 5; i < CLetterPool::kMapTargetCount - 1; ++i) {
        s = s * 1103515245u + 12345u;
        int32_t x = 170 + (i - 5) * (2280 - 170) / (CLetterPool::kMapTargetCount - 6);
        int32_t y = 100 + static_cast<int32_t>((s >> 16) % 1500u);
        t[static_cast<size_t>(i)] = {x, y};
    }
    t[CLetterPool::kMapTargetCount - 1] = {2292, 108};
    return t;
}();

constexpr uint16_t kAllMapPieces = 511;
constexpr uint16_t kMapFoundBits = 0xFE00;

} // namespace

std::pair<int32_t, int32_t> CLetterPool::MapTarget(uint32_t position) {
    return position < kMapTargets.size() ? kMapTargets[position] : std::pair<int32_t, int32_t>{0, 0};
}

// ---------------------------------------------------------------------------
// Letter commands.

bool CLetterPool::MarkRead(uint16_t merchant, uint16_t letter) {
    for (uint16_t i : ListOf(merchant)) {
        if (i == letter) {
            m_pool[i].month &= static_cast<uint8_t>(~CLetter::kUnread);
            return true;
        }
    }
    return false;
}

bool CLetterPool::DeleteLetter(int owner, uint16_t letter) {
    if (!Unlink(HeadOf(owner), letter)) return false;
    FreeRecord(letter);
    return true;
}

bool CLetterPool::SetLetterSettings(uint16_t merchant, const std::array<uint8_t, 8>& keep, uint8_t notify) {
    CMerchant* m = m_world->GetMerchant(merchant);
    if (!m) return false;
    m->letterKeep = keep;
    m->letterNotify = notify;
    return true;
}

bool CLetterPool::BuyMapPiece(uint16_t merchant, uint16_t letter, int32_t price, uint16_t pieceBits) {
    CMerchant* m = m_world->GetMerchant(merchant);
    if (!m || price < 0) return false;
    std::vector<uint16_t> list = ListOf(merchant);
    if (std::find(list.begin(), list.end(), letter) == list.end()) return false;
    CLetter& l = m_pool[letter];
    if (l.type != BRIEFSINN_MISSIONSKARTENEU && l.type != BRIEFSINN_MISSIONSKARTE) return false;
    // Paid only for a piece that reaches a map.
    m->cash -= price;
    l.type = BRIEFSINN_MISSIONSKARTE;
    l.SetU16At(10, static_cast<uint16_t>(l.U16At(10) | pieceBits));
    l.day = m_world->day;
    l.month = static_cast<uint8_t>((m_world->month & CLetter::kMonthMask) | CLetter::kUnread);
    l.year = m_world->year;
    Unlink(&m->letterHead, letter);
    l.next = m->letterHead;
    m->letterHead = letter;
    return true;
}

void CLetterPool::ResetRecruiterAnswers(uint16_t letter) {
    m_pool.ForEachInChain(letter, &CLetter::next, [](uint16_t, CLetter& l) {
        if (l.type == BRIEFSINN_WERBER_1STBRIEF) l.SetU16At(14, 0);
        if (l.type == BRIEFSINN_WERBER_2NDBRIEF) l.SetU8At(15, 0);
    });
}

uint16_t CLetterPool::RemoveTravellerLetter(uint16_t merchant, uint8_t town, uint16_t key) {
    for (uint16_t i : ListOf(merchant)) {
        const CLetter& l = m_pool[i];
        if (l.type == BRIEFSINN_MISSIONSREISENDER && l.key == town && l.U16At(8) == key) {
            uint16_t value = l.U16At(12);
            DeleteLetter(merchant, i);
            return value;
        }
    }
    return 0xFFFF;
}

bool CLetterPool::RemoveTavernMissionLetter(int owner, uint16_t key, uint8_t key2) {
    for (uint16_t i : ListOf(owner)) {
        const CLetter& l = m_pool[i];
        if (l.type == BRIEFSINN_MISSION_KNEIPENTYP && l.HeaderU16(8) == key && l.HeaderU8(10) == key2)
            return DeleteLetter(owner, i);
    }
    return false;
}

// ---------------------------------------------------------------------------
// Queries.

std::pair<uint16_t, uint16_t> CLetterPool::FindMissionMap(uint16_t merchant, DrawFn draw) const {
    for (uint16_t i : ListOf(merchant)) {
        const CLetter& l = m_pool[i];
        uint16_t mask = l.U16At(10);
        bool open = l.type == BRIEFSINN_MISSIONSKARTENEU || (l.type == BRIEFSINN_MISSIONSKARTE && mask <= 510);
        if (!open) continue;
        if (mask >= kAllMapPieces) return {i, 0};
        std::vector<uint16_t> missing;
        for (int b = 0; b < 9; ++b)
            if ((mask & (1u << b)) == 0) missing.push_back(static_cast<uint16_t>(1u << b));
        if (missing.size() == 1) return {i, missing[0]};
        size_t pick = missing.size() * static_cast<size_t>(draw() & 255) / 256;
        return {i, missing[pick]};
    }
    return {kNoLetter, 0};
}

bool CLetterPool::HasMapLetter(uint16_t fromLetter) const {
    return m_pool.ForEachInChain(fromLetter, &CLetter::next, [](uint16_t, const CLetter& l) {
        const bool map = l.type == BRIEFSINN_MISSIONSKARTENEU || l.type == BRIEFSINN_MISSIONSKARTE;
        return map ? Walk::Stop : Walk::Next;
    }) != kNoIndex;
}

void CLetterPool::MarkMapFound(uint16_t merchant, uint32_t position) {
    if (position >= kMapTargets.size()) return;
    auto [x, y] = kMapTargets[position];
    for (uint16_t i : ListOf(merchant)) {
        CLetter& l = m_pool[i];
        if (static_cast<int16_t>(l.U16At(12)) != x || static_cast<int16_t>(l.U16At(14)) != y) continue;
        if (l.type == BRIEFSINN_MISSIONSKARTENEU) DeleteLetter(merchant, i);
        else if (l.type == BRIEFSINN_MISSIONSKARTE) l.SetU16At(10, static_cast<uint16_t>(l.U16At(10) | kMapFoundBits));
    }
}

int CLetterPool::CheckPirateKill(const CShipManager& ships, uint16_t merchant, int32_t identity) const {
    if (identity == -1) return 0;
    uint32_t id = static_cast<uint32_t>(identity);
    uint16_t person = static_cast<uint16_t>(id);
    const CCaptain* p = ships.GetPerson(person);
    if (!p || ((id >> 16) & 0xFF) != p->familyName || ((id >> 24) & 0xFF) != p->firstName) return 1;
    for (uint16_t i : ListOf(merchant)) {
        const CLetter& l = m_pool[i];
        if (l.type == BRIEFSINN_PIRATENKILL && l.U16At(10) == person && l.U16At(8) == (id >> 16)) return 2;
    }
    for (uint16_t s = 0; s < ships.ShipCount(); ++s) {
        const CShip* ship = ships.GetShip(s);
        if (ship->captain == person && ship->state == kShipPirate) return 0;
    }
    return 1;
}

uint16_t CLetterPool::FindTavernMission(uint16_t fromLetter, uint8_t town) const {
    return m_pool.ForEachInChain(fromLetter, &CLetter::next, [&](uint16_t, const CLetter& l) {
        const bool open = l.type == BRIEFSINN_MISSION_KNEIPENTYP && l.key == town && l.HeaderU32(4) > m_world->tick;
        return open ? Walk::Stop : Walk::Next;
    });
}

bool CLetterPool::HasNoPromotionLetter(uint16_t fromLetter, uint16_t value) const {
    return m_pool.ForEachInChain(fromLetter, &CLetter::next, [&](uint16_t, const CLetter& l) {
        return l.type == BRIEFSINN_KEINAUFSTIEG_B && l.U16At(10) == value ? Walk::Stop : Walk::Next;
    }) != kNoIndex;
}

} // namespace velmora

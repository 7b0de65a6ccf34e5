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

// Sea-chart targets of mission maps: places on open water, clear of the
// coasts by a ship's length, spread across the chart from west to east.
constexpr std::array<std::pair<int32_t, int32_t>, CLetterPool::kMapTargetCount> kMapTargets = {{
    {84, 330}, {114, 1500}, {153, 462}, {159, 268}, {126, 1520}, {170, 1368}, {192, 248}, {214, 914},
    {237, 294}, {259, 466}, {282, 990}, {304, 194}, {327, 1028}, {349, 232}, {372, 620}, {394, 1078},
    {416, 168}, {439, 1488}, {461, 1316}, {484, 410}, {506, 212}, {529, 1204}, {551, 268}, {574, 1454},
    {596, 936}, {580, 508}, {641, 788}, {663, 1538}, {686, 826}, {708, 830}, {731, 822}, {753, 816},
    {776, 794}, {798, 766}, {820, 758}, {843, 706}, {875, 1296}, {888, 646}, {932, 494}, {933, 1396},
    {939, 514}, {978, 1142}, {964, 646}, {1022, 1442}, {1045, 1414}, {1067, 1038}, {1070, 1058}, {1112, 1254},
    {1135, 1248}, {1163, 1180}, {1180, 1148}, {1202, 1134}, {1225, 1126}, {1247, 1126}, {1269, 1384}, {1292, 1120},
    {1342, 776}, {1337, 1138}, {1359, 930}, {1382, 872}, {1404, 1026}, {1427, 1264}, {1449, 150}, {1471, 760},
    {1498, 1420}, {1516, 1178}, {1539, 1264}, {1561, 1074}, {1584, 314}, {1606, 1066}, {1619, 1258}, {1643, 946},
    {1673, 430}, {1696, 872}, {1718, 862}, {1741, 876}, {1763, 936}, {1786, 452}, {1808, 874}, {1831, 748},
    {1853, 426}, {1835, 950}, {1898, 452}, {1920, 522}, {1943, 522}, {1965, 434}, {1988, 526}, {2010, 530},
    {2033, 534}, {2055, 536}, {2077, 334}, {2100, 498}, {2122, 472}, {2145, 452}, {2167, 412}, {2190, 426},
    {2212, 444}, {2233, 452}, {2257, 180}, {2292, 108},
}};

// One bit for each of nine pieces, 1+2+4+...+256 = 511. A mask up to 510 still lacks a piece.
constexpr uint16_t kAllMapPieces = 511;
// The seven bits above the pieces. Setting them lifts a mask past 510 and leaves the record of
// collected pieces as it is, so FindMissionMap passes over a used BRIEFSINN_MISSIONSKARTE.
constexpr uint16_t kMapFoundBits = 0xFE00;

} // namespace

// A position past the end of the table gives (0, 0), which is not one of its entries, so a caller
// can tell it from a real target.
std::pair<int32_t, int32_t> CLetterPool::MapTarget(uint32_t position) {
    return position < kMapTargets.size() ? kMapTargets[position] : std::pair<int32_t, int32_t>{0, 0};
}

// ---------------------------------------------------------------------------
// Letter commands.

bool CLetterPool::MarkRead(uint16_t merchant, uint16_t letter) {
    // The search goes through the merchant's own list, so an index that belongs to somebody else's
    // letter changes nothing and gives false.
    for (uint16_t i : ListOf(merchant)) {
        if (i == letter) {
            // The unread mark shares its byte with the month, so just that bit is cleared.
            m_pool[i].month &= static_cast<uint8_t>(~CLetter::kUnread);
            return true;
        }
    }
    return false;
}

// The record is freed after it has been unlinked from this owner's list. If the letter is not in
// that list, the call stops before freeing, because the record may still hang in another list.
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

// All tests come before the first change, so a false result leaves cash and letter untouched. On
// success the letter gains the piece, takes today's date, turns unread again and moves to the
// front of the list.
bool CLetterPool::BuyMapPiece(uint16_t merchant, uint16_t letter, int32_t price, uint16_t pieceBits) {
    CMerchant* m = m_world->GetMerchant(merchant);
    if (!m || price < 0) return false;
    std::vector<uint16_t> list = ListOf(merchant);
    if (std::find(list.begin(), list.end(), letter) == list.end()) return false;
    CLetter& l = m_pool[letter];
    if (l.type != BRIEFSINN_MISSIONSKARTENEU && l.type != BRIEFSINN_MISSIONSKARTE) return false;
    // Paid only for a piece that reaches a map.
    m->cash -= price;
    // The first piece bought turns a BRIEFSINN_MISSIONSKARTENEU into the plain kind. From then on
    // the mask decides whether FindMissionMap still counts the map as open.
    l.type = BRIEFSINN_MISSIONSKARTE;
    // Pieces are joined by OR, so buying one twice does no harm: a mask of 5 with piece 2 becomes
    // 7, and with piece 4 stays 5.
    l.SetU16At(10, static_cast<uint16_t>(l.U16At(10) | pieceBits));
    l.day = m_world->day;
    l.month = static_cast<uint8_t>((m_world->month & CLetter::kMonthMask) | CLetter::kUnread);
    l.year = m_world->year;
    // The letter must leave its old place before its link is overwritten, since the old link is
    // what joins its neighbours. Done the other way round, the rest of the list would be lost.
    Unlink(&m->letterHead, letter);
    l.next = m->letterHead;
    m->letterHead = letter;
    return true;
}

// The two letter kinds keep the answer in different places: a 16-bit word at 14 in the first, a
// single byte at 15 in the second. The walk has no stop, so each such letter from the given one
// onward is reset.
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
            // The value is read before the deletion, because the reference points into the record
            // that DeleteLetter frees.
            uint16_t value = l.U16At(12);
            DeleteLetter(merchant, i);
            return value;
        }
    }
    return 0xFFFF;
}

// Removes the first letter that matches both keys and leaves later matches alone. The keys are
// read through the header accessors, unlike the traveller's letter, which keeps its second key
// among the data read by U16At.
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
    // The first open map in list order decides the answer. The pair is the letter with a missing
    // piece's bit, the letter with 0 when its mask lacks nothing, or kNoLetter with 0 when no map
    // is open.
    for (uint16_t i : ListOf(merchant)) {
        const CLetter& l = m_pool[i];
        uint16_t mask = l.U16At(10);
        // A BRIEFSINN_MISSIONSKARTENEU counts as open whatever its mask says; the plain kind does
        // so while a piece is missing and the found bits are clear.
        bool open = l.type == BRIEFSINN_MISSIONSKARTENEU || (l.type == BRIEFSINN_MISSIONSKARTE && mask <= 510);
        if (!open) continue;
        if (mask >= kAllMapPieces) return {i, 0};
        std::vector<uint16_t> missing;
        for (int b = 0; b < 9; ++b)
            if ((mask & (1u << b)) == 0) missing.push_back(static_cast<uint16_t>(1u << b));
        // With one piece left there is nothing to choose, so no random number is drawn. Adding a
        // draw here would shift the sequence for whatever else uses the same source.
        if (missing.size() == 1) return {i, missing[0]};
        // Scales a byte to an index that stays below the size, as 255 * 9 / 256 is 8. With mask
        // 496 the bits 1, 2, 4 and 8 are missing, and a draw of 200 gives 4 * 200 / 256 = 3, so
        // piece 8.
        size_t pick = missing.size() * static_cast<size_t>(draw() & 255) / 256;
        return {i, missing[pick]};
    }
    return {kNoLetter, 0};
}

bool CLetterPool::HasMapLetter(uint16_t fromLetter) const {
    // The kind alone counts here, not the mask, so completed and already found maps also give
    // true.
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
        // The letter holds its target as two 16-bit words, x at 12 and y at 14. The loop goes on
        // after a match, so several maps of the same place are all settled.
        if (static_cast<int16_t>(l.U16At(12)) != x || static_cast<int16_t>(l.U16At(14)) != y) continue;
        // A map of this kind is deleted because marking it would not close it: FindMissionMap
        // ignores its mask.
        if (l.type == BRIEFSINN_MISSIONSKARTENEU) DeleteLetter(merchant, i);
        else if (l.type == BRIEFSINN_MISSIONSKARTE) l.SetU16At(10, static_cast<uint16_t>(l.U16At(10) | kMapFoundBits));
    }
}

// The result is 2 when the merchant holds the kill letter for this pirate, 0 when there is no
// identity or the captain still commands a pirate ship, and 1 otherwise. The letter is looked for
// first, so 2 wins even if such a ship exists.
int CLetterPool::CheckPirateKill(const CShipManager& ships, uint16_t merchant, int32_t identity) const {
    if (identity == -1) return 0;
    uint32_t id = static_cast<uint32_t>(identity);
    // The identity packs the person index in the low 16 bits, the family name in the next 8 and
    // the first name in the top 8. 0x0A050003 is person 3 with family name 5 and first name 10.
    uint16_t person = static_cast<uint16_t>(id);
    const CCaptain* p = ships.GetPerson(person);
    // The names are compared as well as the index, so a record that now holds somebody else is not
    // taken for the pirate.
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
        // The deadline must lie after the current tick; a mission whose deadline equals it is no
        // longer found.
        const bool open = l.type == BRIEFSINN_MISSION_KNEIPENTYP && l.key == town && l.HeaderU32(4) > m_world->tick;
        return open ? Walk::Stop : Walk::Next;
    });
}

// True means that such a letter was found. The "No" belongs to the kind of letter, not to the
// answer.
bool CLetterPool::HasNoPromotionLetter(uint16_t fromLetter, uint16_t value) const {
    return m_pool.ForEachInChain(fromLetter, &CLetter::next, [&](uint16_t, const CLetter& l) {
        return l.type == BRIEFSINN_KEINAUFSTIEG_B && l.U16At(10) == value ? Walk::Stop : Walk::Next;
    }) != kNoIndex;
}

} // namespace velmora

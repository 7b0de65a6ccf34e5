/*
 * Supplies the words from which letter texts are built. Names of towns, people and ships come from
 * the game state, while fixed Spanish words come from the tables below, where the position in a
 * table is the index a caller passes. Indices are checked before they are narrowed or used, and a
 * bad one mostly gives an empty word; Settlement, Unit and the month lengths have fallbacks of
 * their own. The lookups read the state through a const reference and keep nothing between calls.
 */
#include "sidemenus/LetterWords.h"
#include "common/RankTitles.h"
#include "common/InterfaceTexts.h"

#include "common/Cp1252.h"
#include "common/Goods.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <array>

namespace velmora {

namespace {

// Only this table has an entry for class 4, the convoy; the two with the definite article end at 3
// and give an empty word for it. Words with accented letters carry the _cp suffix, and a new one
// needs it too.
constexpr std::array<std::string_view, 5> kLetterClassIndefinite = {"una goleta", "una carabela", "una nao",
                                                                    "un galeón"_cp, "un convoy"};
constexpr std::array<std::string_view, 4> kLetterClassCapital = {"La goleta", "La carabela", "La nao", "El galeón"_cp};
constexpr std::array<std::string_view, 4> kLetterClassLower = {"la goleta", "la carabela", "la nao", "el galeón"_cp};

// Counted from 0, so a month number from 0 goes in as it is: 0 gives "enero".
constexpr std::array<std::string_view, 12> kLetterMonths = {
    "enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre", "noviembre",
    "diciembre"};
constexpr std::array<std::string_view, 12> kLetterMonthAbbreviations = {
    "ene.", "feb.", "mar.", "abr.", "may.", "jun.", "jul.", "ago.", "sep.", "oct.", "nov.", "dic."};
constexpr std::array<uint32_t, 12> kLetterMonthLengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The position is the building kind, so entries must not be sorted or merged. Several kinds share
// a name, such as 21 to 23 or 0 and 33, and a name therefore cannot be turned back into its kind.
constexpr std::array<std::string_view, 57> kLetterBuildings = {
    "Arsenal",
    "Muelle",
    "Calle",
    "Maestro armero",
    "Cabaña de caza"_cp,
    "Casa de pescadores",
    "Cervecería"_cp,
    "Taller",
    "Granja apícola"_cp,
    "Plantación de grano"_cp,
    "Granja de vacuno",
    "Aserradero",
    "Telar",
    "Salinero",
    "Fundición"_cp,
    "Granja de ovino",
    "Viñedo"_cp,
    "Alfarería"_cp,
    "Fábrica de ladrillos"_cp,
    "Fábrica de brea"_cp,
    "Plantación de cáñamo"_cp,
    "Casa de ladrillo",
    "Casa de ladrillo",
    "Casa de ladrillo",
    "Casa de piedra",
    "Casa de piedra",
    "Casa de piedra",
    "Casa de madera",
    "Casa de madera",
    "Casa de madera",
    "Almacén"_cp,
    "Catedral",
    "Ayuntamiento",
    "Arsenal",
    "Gremio",
    "Lonja",
    "Taberna",
    "Prestamista",
    "Baños públicos"_cp,
    "Caballeriza",
    "Pozo",
    "Hospital",
    "Casa de la Moneda",
    "Universidad",
    "Iglesia",
    "Monumento",
    "Astillero",
    "Mina",
    "Bombarda del puerto",
    "Cañón del puerto"_cp,
    "Bombarda de la puerta",
    "Cañón de las puertas"_cp,
    "Tronera de brea",
    "Tronera de brea",
    "Muralla de la ciudad",
    "Puerta de la ciudad",
    "Puerta de la ciudad",
};

template <size_t N> std::string_view LetterWordAt(const std::array<std::string_view, N>& table, uint32_t i) {
    // The index is unsigned, so a negative number passed in becomes a huge one and also ends in
    // the empty word.
    return i < N ? table[i] : std::string_view{};
}

} // namespace

std::string CLetterWords::Town(uint32_t town) const {
    if (town >= m_state.world.GetTownCount()) return {};
    return std::string(m_state.names.GetTownName(town));
}

std::string CLetterWords::Tavern(uint32_t town) const {
    if (town >= m_state.world.GetTownCount()) return {};
    return std::string(m_state.names.GetTavernName(town));
}

std::string CLetterWords::First(uint32_t index) const {
    // The check must precede the cast: 256 narrowed to a byte would become 0 and give a wrong name
    // instead of none. Family and Ship do the same for 16 bits, where 65536 would become 0.
    if (index > 0xFF) return {};
    return std::string(m_state.names.GetFirstName(static_cast<uint8_t>(index)));
}

std::string CLetterWords::Family(uint32_t index) const {
    if (index > 0xFFFF) return {};
    return std::string(m_state.names.GetFamilyName(static_cast<uint16_t>(index)));
}

std::string CLetterWords::Ship(uint32_t nameIndex) const {
    if (nameIndex > 0xFFFF) return {};
    return std::string(m_state.names.GetShipName(static_cast<uint16_t>(nameIndex)));
}

std::string CLetterWords::ShipRecord(uint32_t ship) const {
    const CShip* s = ship <= 0xFFFF ? m_state.ships.GetShip(static_cast<uint16_t>(ship)) : nullptr;
    // Two lookups: the record gives a name index, and Ship turns that into the name. A missing
    // record stops before the second.
    return s ? Ship(s->nameIndex) : std::string();
}

std::string CLetterWords::Person(uint32_t person) const {
    const CCaptain* c = person <= 0xFFFF ? m_state.ships.GetPerson(static_cast<uint16_t>(person)) : nullptr;
    // A missing person gives an empty text without the blank, so a caller can test for empty.
    if (!c) return {};
    return First(c->firstName) + " " + Family(c->familyName);
}

std::string CLetterWords::Settlement(uint32_t x) const {
    // Bounded by the size of the name table, not by the world's town count as in Town, and an
    // index beyond it falls back to entry 0 instead of an empty word.
    return std::string(m_state.names.GetEntryName(x < CNameLists::kTownEntries ? x : 0));
}

const CMerchant* CLetterWords::Merchant(uint32_t index) const {
    return index <= 0xFFFF ? m_state.world.GetMerchant(static_cast<uint16_t>(index)) : nullptr;
}

const CMerchant* CLetterWords::Player() const { return Merchant(m_state.seat.localMerchant); }

std::string CLetterWords::FirstOf(const CMerchant& m) const { return std::string(m.GetFirstName(m_state.names)); }
std::string CLetterWords::FamilyOf(const CMerchant& m) const { return std::string(m.GetFamilyName(m_state.names)); }

std::string CLetterWords::PlayerName() const {
    const CMerchant* p = Player();
    // Without a local merchant a single blank comes back, so testing this result for empty does
    // not tell whether there is a player.
    return p ? FirstOf(*p) + " " + FamilyOf(*p) : std::string(" ");
}

bool CLetterWords::PlayerIsMale() const {
    const CMerchant* p = Player();
    // No player counts as male, so texts that depend on gender still get a form. Only bit 0 of the
    // field is looked at.
    return !p || (p->isMale & 1) != 0;
}

std::string_view CLetterWords::Good(uint32_t good) { return good < kGoodsCount ? GoodName(static_cast<int>(good)) : ""; }

std::string_view CLetterWords::Unit(uint32_t good) {
    // A good out of range gets the unit of good 0, so a number in a letter is never left without a
    // unit symbol, though Good gives no name for it.
    return IsLoadGood(good < kGoodsCount ? static_cast<int>(good) : 0) ? "\\L" : "\\B";
}

std::string_view CLetterWords::ClassIndefinite(uint32_t c) { return LetterWordAt(kLetterClassIndefinite, c); }
std::string_view CLetterWords::ClassCapital(uint32_t c) { return LetterWordAt(kLetterClassCapital, c); }
std::string_view CLetterWords::ClassLower(uint32_t c) { return LetterWordAt(kLetterClassLower, c); }
std::string_view CLetterWords::Month(uint32_t m) { return LetterWordAt(kLetterMonths, m); }
std::string_view CLetterWords::Mon(uint32_t m) { return LetterWordAt(kLetterMonthAbbreviations, m); }
std::string_view CLetterWords::Rank(uint32_t r) { return LetterWordAt(kLetterRankTitles, r); }
std::string_view CLetterWords::Grade(uint32_t g) { return LetterWordAt(kStandingAdjectives, g); }
std::string_view CLetterWords::Building(uint32_t k) { return LetterWordAt(kLetterBuildings, k); }

// The remainder keeps the index inside the table: month 12 counts as month 0 and gives 31.
uint32_t CLetterWords::MonthLength(uint32_t month) { return kLetterMonthLengths[month % 12]; }

uint32_t CLetterWords::DaysBeforeMonth(uint32_t month) {
    uint32_t days = 0;
    // Month 2 gives 31 + 28 = 59, and month 0 gives 0. Unlike MonthLength this does not wrap: from
    // 12 on the sum stays at the full year of 365 days.
    for (uint32_t m = 0; m < month && m < 12; ++m) days += kLetterMonthLengths[m];
    return days;
}

} // namespace velmora

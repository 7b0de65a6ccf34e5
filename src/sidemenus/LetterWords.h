#pragma once
// The words letters and the chronicle are made of: town, person, ship,
// goods, building and month names, the ship classes with their articles,
// the rank titles and the grade adjectives. A letter's parameters come from
// saves and from other machines, so every lookup checks its index: one out
// of its table gives an empty word, never a read outside the table.
//
// Names of merchants are read through the const getters of the merchant
// record; showing a letter never changes the game.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class CGameState;
class CMerchant;

class CLetterWords {
public:
    explicit CLetterWords(const CGameState& state) : m_state(state) {}

    const CGameState& State() const { return m_state; }

    // A town of the world (empty beyond the town count).
    std::string Town(uint32_t town) const;
    // The tavern name of a town of the world.
    std::string Tavern(uint32_t town) const;
    // Name lists: a first name (bit 0x80 the women's list; empty beyond a
    // byte), a family name, a ship name by its name index.
    std::string First(uint32_t index) const;
    std::string Family(uint32_t index) const;
    std::string Ship(uint32_t nameIndex) const;
    // The name stored in ship record `ship`; empty for no ship.
    std::string ShipRecord(uint32_t ship) const;
    // The first and family name of a person record, one blank between.
    std::string Person(uint32_t person) const;
    // A pirate settlement's name: entry x of the town-name table, entry 0
    // beyond it.
    std::string Settlement(uint32_t x) const;

    // A merchant of the world; null beyond the merchant count.
    const CMerchant* Merchant(uint32_t index) const;
    // The merchant played at this machine; null without one.
    const CMerchant* Player() const;
    std::string FirstOf(const CMerchant& m) const;
    std::string FamilyOf(const CMerchant& m) const;
    // The player's first and family name, one blank between.
    std::string PlayerName() const;
    bool PlayerIsMale() const;

    // The name of a good 0..23; the unit symbol "\B" for goods counted in
    // barrels, "\L" for goods counted in loads.
    static std::string_view Good(uint32_t good);
    static std::string_view Unit(uint32_t good);
    // Ship classes 0..3 (4: a convoy, with the indefinite article only).
    static std::string_view ClassIndefinite(uint32_t shipClass);
    static std::string_view ClassCapital(uint32_t shipClass);
    static std::string_view ClassLower(uint32_t shipClass);
    // Months 0..11: the full name and the abbreviation.
    static std::string_view Month(uint32_t month);
    static std::string_view Mon(uint32_t month);
    // Career titles 0..7 and grade adjectives 0..14.
    static std::string_view Rank(uint32_t rank);
    static std::string_view Grade(uint32_t grade);
    // Building kinds 0..56.
    static std::string_view Building(uint32_t kind);

    // Days in month 0..11 (no leap years) and the days before it.
    static uint32_t MonthLength(uint32_t month);
    static uint32_t DaysBeforeMonth(uint32_t month);

private:
    const CGameState& m_state;
};

} // namespace velmora

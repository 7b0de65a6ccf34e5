/*
 * Answers what the fixed data of a building kind are, from a table built at compile time and
 * indexed by the kind number. A lookup always yields a valid reference: a number outside the table
 * gets a blank entry instead of a null. The references point to constants that last as long as the
 * program, so callers may keep them.
 */
#include "world/BuildingKinds.h"

#include <array>

#include "common/Cp1252.h"

namespace velmora {

namespace {

// The position of a row is its kind number, counted from 0: "Muelle" is 1 and "Almacén" 30. Names
// cannot serve as keys, for "Arsenal" stands at 0 and at 33 with different values. The equal rows
// are separate kinds as well, such as the brick houses at 21 to 23; dropping one of them would
// move every later kind down, and 30 would then give "Catedral". A row added in the middle shifts
// them the other way. Rows missing at the end would be zero-filled without an error, while one too
// many does not compile.
constexpr std::array<BuildingKindInfo, kBuildingKindCount> kKinds = {{
    {"Arsenal"_cp, 50, 20, 20, 0, 13000, 200, 44, false}, // the trading office
    {"Muelle"_cp, 75, 30, 20, 50, 3000, 250, 27, false},
    {"Calle"_cp, 10, 1, 1, 0, 200, 25, 11, false},
    {"Maestro armero"_cp, 50, 20, 20, 0, 4000, 200, 8, false},
    {"Cabaña de caza"_cp, 40, 10, 10, 10, 8000, 100, 93, true},
    {"Casa de pescadores"_cp, 40, 5, 5, 20, 5000, 100, 87, true},
    {"Cervecería"_cp, 40, 5, 5, 0, 5000, 100, 88, true},
    {"Taller"_cp, 50, 20, 20, 0, 8000, 200, 91, true},
    {"Granja apícola"_cp, 40, 10, 5, 0, 3000, 100, 89, true},
    {"Plantación de grano"_cp, 25, 2, 2, 0, 3000, 50, 83, true},
    {"Granja de vacuno"_cp, 50, 20, 20, 0, 5000, 200, 86, true},
    {"Aserradero"_cp, 25, 2, 2, 0, 3000, 50, 100, true},
    {"Telar"_cp, 50, 20, 20, 0, 8000, 200, 90, true},
    {"Salinero"_cp, 25, 2, 2, 0, 3000, 50, 94, true},
    {"Fundición"_cp, 0, 10, 10, 0, 10000, 50, 96, true},
    {"Granja de ovino"_cp, 50, 20, 20, 0, 8000, 200, 85, true},
    {"Viñedo"_cp, 50, 20, 20, 0, 8000, 200, 92, true},
    {"Alfarería"_cp, 40, 10, 10, 0, 5000, 100, 99, true},
    {"Fábrica de ladrillos"_cp, 10, 1, 1, 0, 1000, 25, 98, true},
    {"Fábrica de brea"_cp, 10, 1, 1, 0, 1000, 25, 97, true},
    {"Plantación de cáñamo"_cp, 25, 2, 2, 0, 3000, 50, 84, true},
    {"Casa de ladrillo"_cp, 50, 20, 20, 0, 8000, 200, 81, true},
    {"Casa de ladrillo"_cp, 50, 20, 20, 0, 8000, 200, 81, true},
    {"Casa de ladrillo"_cp, 50, 20, 20, 0, 8000, 200, 81, true},
    {"Casa de piedra"_cp, 40, 10, 10, 0, 8000, 100, 80, true},
    {"Casa de piedra"_cp, 40, 10, 10, 0, 8000, 100, 80, true},
    {"Casa de piedra"_cp, 40, 10, 10, 0, 8000, 100, 80, true},
    {"Casa de madera"_cp, 25, 2, 2, 0, 5000, 50, 42, true},
    {"Casa de madera"_cp, 25, 2, 2, 0, 5000, 50, 42, true},
    {"Casa de madera"_cp, 25, 2, 2, 0, 5000, 50, 42, true},
    {"Almacén"_cp, 40, 20, 20, 0, 10000, 100, 102, true},
    {"Catedral"_cp, 80, 50, 50, 0, 8000, 250, 4, false},
    {"Ayuntamiento"_cp, 80, 50, 50, 0, 8000, 250, 3, false},
    {"Arsenal"_cp, 50, 20, 20, 0, 4000, 200, 11, false},
    {"Gremio"_cp, 50, 20, 20, 0, 8000, 200, 7, false},
    {"Lonja"_cp, 50, 20, 20, 0, 4000, 200, 0, false},
    {"Taberna"_cp, 50, 20, 20, 0, 4000, 200, 2, false},
    {"Prestamista"_cp, 50, 20, 20, 0, 8000, 150, 5, false},
    {"Baños públicos"_cp, 50, 20, 20, 0, 8000, 200, 9, false},
    {"Caballeriza"_cp, 25, 2, 2, 0, 5000, 100, 51, false},
    {"Pozo"_cp, 10, 1, 1, 0, 2000, 25, 82, false},
    {"Hospital"_cp, 80, 30, 30, 0, 7000, 200, 101, true},
    {"Casa de la Moneda"_cp, 80, 50, 50, 0, 25000, 250, 103, false},
    {"Universidad"_cp, 80, 40, 40, 0, 15000, 200, 104, false},
    {"Iglesia"_cp, 80, 30, 30, 0, 2000, 200, 105, true},
    {"Monumento"_cp, 1, 0, 0, 0, 5000, 5, 55, false},
    {"Astillero"_cp, 50, 20, 20, 0, 4000, 0, 1, false},
    {"Mina"_cp, 0, 10, 10, 0, 10000, 50, 95, false},
    {"Bombarda del puerto"_cp, 20, 20, 20, 0, 2500, 200, 41, false},
    {"Cañón del puerto"_cp, 50, 20, 20, 0, 4000, 0, 41, false},
    {"Bombarda de la puerta"_cp, 20, 20, 20, 0, 2500, 200, 41, false},
    {"Cañón de las puertas"_cp, 50, 20, 20, 0, 4000, 0, 41, false},
    {"Tronera de brea"_cp, 25, 5, 5, 0, 2000, 0, 47, false},
    {"Tronera de brea"_cp, 25, 5, 5, 0, 2000, 0, 47, false},
    {"Muralla de la ciudad"_cp, 10, 1, 1, 0, 200, 25, 46, false},
    {"Puerta de la ciudad"_cp, 25, 2, 2, 0, 400, 50, 47, false},
    {"Puerta de la ciudad"_cp, 25, 2, 2, 0, 400, 50, 47, false},
}};

// The answer for an unknown kind, with zero in its number fields and false in its flag. It has to
// be a lasting object because BuildingKind returns a reference.
constexpr BuildingKindInfo kNoKind = {{}, 0, 0, 0, 0, 0, 0, 0, false};

} // namespace

// The range is checked before the cast, since -1 as size_t would become a huge index. Both -1 and
// kBuildingKindCount itself give kNoKind.
const BuildingKindInfo& BuildingKind(int kind) {
    return kind >= 0 && kind < kBuildingKindCount ? kKinds[static_cast<size_t>(kind)] : kNoKind;
}

} // namespace velmora

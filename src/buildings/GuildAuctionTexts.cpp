/*
 * Builds the Spanish announcements of what an auction offers, along with the words they are made
 * of. Ships arrive already counted per class, while buildings are first counted per type from the
 * article numbers. Both paths then make one group per kind that occurs and join the groups into a
 * single sentence. A listing tells which path applies through a marker in its first class count.
 * The word tables are constant and are indexed directly by class or type, so their order is part
 * of the rules.
 */
#include "buildings/GuildAuctionTexts.h"

#include "common/Cp1252.h"
#include "rules/Auctions.h"
#include "ships/Ship.h"
#include "world/Town.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace velmora {

namespace {

// The plural and the article of each building type; the singular is the
// type's own name. Some plurals name what the guild calls the whole kind
// (the towers of the port and of the gate, the gates of the town).
struct TypeWords {
    // There is no singular here because BuildingTypeWords takes it from the building kind's own
    // record.
    std::string_view plural;
    std::string_view article;
};
// A row's position is its building type; the numbers at the right are just a reading aid.
// Inserting or moving a row shifts the words of the types after it. Several types share a plural,
// for instance 21 to 23, but each keeps its own row and its own count.
constexpr std::array<TypeWords, kBuildingKindCount> kGuildTypeWords = {{
    {"Arsenales"_cp, "un"},                 // 0
    {"Muelles"_cp, "un"},                   // 1
    {"Calles"_cp, "una"},                   // 2
    {"Maestros armeros"_cp, "un"},          // 3
    {"Cabañas de caza"_cp, "una"},          // 4
    {"Casas de pescadores"_cp, "una"},      // 5
    {"Cervecerías"_cp, "una"},              // 6
    {"Talleres"_cp, "un"},                  // 7
    {"Granjas apícolas"_cp, "una"},         // 8
    {"Granjas de grano"_cp, "una"},         // 9
    {"Granjas de vacuno"_cp, "una"},        // 10
    {"Aserraderos"_cp, "un"},               // 11
    {"Telares"_cp, "un"},                   // 12
    {"Salineros"_cp, "un"},                 // 13
    {"Fundiciones"_cp, "una"},              // 14
    {"Granjas de ovino"_cp, "una"},         // 15
    {"Viñedos"_cp, "un"},                   // 16
    {"Alfarerías"_cp, "una"},               // 17
    {"Fábricas de ladrillos"_cp, "una"},    // 18
    {"Fabricas de brea"_cp, "una"},         // 19
    {"Plantaciones de cáñamo"_cp, "una"},   // 20
    {"Casas de ladrillo"_cp, "una"},        // 21
    {"Casas de ladrillo"_cp, "una"},        // 22
    {"Casas de ladrillo"_cp, "una"},        // 23
    {"Casas de piedra"_cp, "una"},          // 24
    {"Casas de piedra"_cp, "una"},          // 25
    {"Casas de piedra"_cp, "una"},          // 26
    {"Casas de madera"_cp, "una"},          // 27
    {"Casas de madera"_cp, "una"},          // 28
    {"Casas de madera"_cp, "una"},          // 29
    {"Almacenes"_cp, "un"},                 // 30
    {"Catedrales"_cp, "una"},               // 31
    {"Ayuntamientos"_cp, "un"},             // 32
    {"Arsenales"_cp, "un"},                 // 33
    {"Gremios"_cp, "un"},                   // 34
    {"Lonjas"_cp, "una"},                   // 35
    {"Tabernas"_cp, "una"},                 // 36
    {"Prestamistas"_cp, "un"},              // 37
    {"Baños públicos"_cp, "un"},            // 38
    {"Caballerizas"_cp, "unos"},            // 39
    {"Pozos"_cp, "un"},                     // 40
    {"Hospitales"_cp, "un"},                // 41
    {"Casas de la Moneda"_cp, "una"},       // 42
    {"Universidades"_cp, "una"},            // 43
    {"Iglesias"_cp, "una"},                 // 44
    {"Monumentos"_cp, "un"},                // 45
    {"Astilleros"_cp, "un"},                // 46
    {"Minas"_cp, "una"},                    // 47
    {"Torres del puerto"_cp, "una"},        // 48
    {"Torres del puerto"_cp, "un"},         // 49
    {"Torres de la puerta"_cp, "una"},      // 50
    {"Torres de la puerta"_cp, "un"},       // 51
    {"Puertas de la ciudad"_cp, "un"},      // 52
    {"Puertas de la ciudad"_cp, "un"},      // 53
    {"Murallas de la ciudad"_cp, "una"},    // 54
    {"Puertas de la ciudad"_cp, "una"},     // 55
    {"Puertas de la ciudad"_cp, "una"},     // 56
}};

// Indexed by ship class 0 to 3, in step with the plurals and articles below; the three tables must
// change together.
constexpr std::array<std::string_view, 4> kGuildClassNames = {"goleta"_cp, "carabela"_cp, "nao"_cp, "galeón"_cp};
constexpr std::array<std::string_view, 4> kGuildClassPlurals = {"goletas"_cp, "carabelas"_cp, "naos"_cp,
                                                                "galeones"_cp};
// The announcement gives a single ship these articles, as the guild's
// criers always have.
constexpr std::array<std::string_view, 4> kGuildClassArticles = {"un", "una", "un", "una"};

// One group of articles: "una galeón" for one, "2 naos" for more.
std::string Group(int count, std::string_view article, std::string_view singular, std::string_view plural) {
    // A count of zero would come out as "0" and the plural, so the callers leave such groups out
    // beforehand.
    std::string out;
    if (count == 1) {
        out.append(article).append(" ").append(singular);
    } else {
        out.append(std::to_string(count)).append(" ").append(plural);
    }
    return out;
}

// "\f1_Se subastará(n)" and the groups: commas between them, " y " before
// the last, a full stop after it.
std::string Announcement(int total, const std::vector<std::string>& groups) {
    // An auction with nothing to offer gives no sentence at all, not a bare verb and full stop.
    if (groups.empty()) return {};
    // The verb follows the number of articles, not the number of groups: two naos form one group
    // but still need the plural "subastarán".
    std::string out = total > 1 ? std::string("\\f1_Se subastarán"_cp) : std::string("\\f1_Se subastará"_cp);
    for (size_t i = 0; i < groups.size(); ++i) {
        // The separator goes in front of each group but the first, and the last one takes " y".
        // Three groups A, B and C read "A, B y C"; two read "A y B" without a comma.
        if (i > 0) out += i + 1 == groups.size() ? " y" : ",";
        out += " " + groups[i];
    }
    return out + ".";
}

} // namespace

GuildBuildingWords BuildingTypeWords(int type) {
    // The range is tested before the table is indexed, so any int may be passed; outside it all
    // three words are empty.
    if (type < 0 || type >= kBuildingKindCount) return {};
    const TypeWords& w = kGuildTypeWords[static_cast<size_t>(type)];
    return {BuildingKind(type).name, w.plural, w.article};
}

// Class numbers outside 0 to 3 give an empty view, so a caller may pass a class without testing it
// first.
std::string_view ShipClassPlural(int shipClass) {
    return shipClass >= 0 && shipClass < 4 ? kGuildClassPlurals[static_cast<size_t>(shipClass)] : std::string_view{};
}

std::string_view ShipClassArticle(int shipClass) {
    return shipClass >= 0 && shipClass < 4 ? kGuildClassArticles[static_cast<size_t>(shipClass)] : std::string_view{};
}

// Walks the classes from 3 down to 0 and skips those with no ship. Counts of 0, 1, 3, 0 give "3
// naos" first and then "una carabela", with a total of 4, so the result is "\f1_Se subastarán 3
// naos y una carabela."
std::string ShipAuctionSentence(const std::array<uint8_t, 4>& classCounts) {
    std::vector<std::string> groups;
    int total = 0;
    for (int c = 3; c >= 0; --c) {
        const int n = classCounts[static_cast<size_t>(c)];
        if (n == 0) continue;
        total += n;
        groups.push_back(Group(n, kGuildClassArticles[static_cast<size_t>(c)], kGuildClassNames[static_cast<size_t>(c)],
                               kGuildClassPlurals[static_cast<size_t>(c)]));
    }
    return Announcement(total, groups);
}

// Groups are formed per type number even where two types share their plural, so two buildings of
// type 21 and two of type 22 make two groups, not one of four.
std::string HouseAuctionSentence(const BuildingTypeCounts& counts) {
    std::vector<std::string> groups;
    int total = 0;
    for (int type = 0; type < kBuildingKindCount; ++type) {
        const int n = counts[static_cast<size_t>(type)];
        if (n == 0) continue;
        total += n;
        const GuildBuildingWords w = BuildingTypeWords(type);
        groups.push_back(Group(n, w.article, w.singular, w.plural));
    }
    return Announcement(total, groups);
}

BuildingTypeCounts CountBuildingTypes(const CTown& town, std::span<const uint16_t> articles) {
    BuildingTypeCounts counts{};
    for (uint16_t article : articles) {
        // The empty marker is compared with the whole article number, so this test must come
        // before the mask strips the flag.
        if (article == AuctionField::kEmpty) continue;
        const CTownBuilding* b = town.GetBuilding(article & AuctionField::kItemMask);
        // The bound on the kind protects the counts array, which has exactly one slot per building
        // type. An article listed twice is counted twice.
        if (b && b->kind < kBuildingKindCount) ++counts[b->kind];
    }
    return counts;
}

std::string AuctionItemSentence(const AuctionListing& listing, const CTown* town) {
    // The first class count doubles as a tag: when it equals kHouseListing the listing holds
    // buildings and the counts aren't ship numbers. The tag has to be tested before the counts are
    // used.
    if (listing.classes[0] != AuctionField::kHouseListing) return ShipAuctionSentence(listing.classes);
    if (!town) return {};
    return HouseAuctionSentence(CountBuildingTypes(*town, listing.articles));
}

// The length is bounded by the size of the field, so a name that fills it without a terminating
// zero is still read correctly.
std::string GuildShipName(const CShip& ship) { return std::string(ship.name, strnlen(ship.name, sizeof ship.name)); }

// The limits are tested in rising order and each is exclusive: 39 is still "catastrófico", 40 is
// "lamentable", and 90 or more is "perfecto". Values below 0 or above 100 fall into the outer
// words.
std::string_view ShipConditionWord(int percent) {
    if (percent < 40) return "catastrófico"_cp;
    if (percent < 60) return "lamentable";
    if (percent < 80) return "aceptable";
    if (percent < 90) return "óptimo"_cp;
    return "perfecto";
}

} // namespace velmora

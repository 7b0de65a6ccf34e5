/*
 * Turns the records of the foreign places into what the guild's chart and contract page show.
 * BuildTradingPostEntries fills one slot per place in play, and HoveredTradingPost searches those
 * slots and returns an index into them. BuildContractStrings works on its own, straight from the
 * places' contract lists. Everything is computed from the state passed in, so a caller has to
 * build again after the state changes.
 */
#include "buildings/GuildMap.h"

#include "buildings/BuildingTexts.h"
#include "buildings/ExpeditionParchment.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "sim/GameState.h"
#include "world/ForeignPlace.h"
#include "world/Merchant.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// Indexed by a post's size.
constexpr std::array<std::string_view, 3> kTradingPostKinds = {"Ciudad portuaria", "Puerto militar",
                                                               "Poblado indígena"_cp};

std::string TwoGoods(uint8_t first, uint8_t second) {
    return std::string(GoodName(first)) + " & " + std::string(GoodName(second));
}

// Villages share one label and show no name. For the others a size beyond the table gives an empty
// kind, so the parentheses stay but hold nothing.
std::string PlaceText(const CForeignPlace& post) {
    if (post.place >= CExpeditionParchment::kFirstVillage) return std::string("Poblado indígena"_cp);
    const std::string_view kind = post.size < kTradingPostKinds.size() ? kTradingPostKinds[post.size] : std::string_view{};
    return std::string(CForeignPlace::NameOf(post.place)) + "  ( " + std::string(kind) + " )";
}

std::string DiscoveryDate(int32_t tick) {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(static_cast<uint32_t>(tick), &day, &month, &year);
    char text[64];
    std::snprintf(text, sizeof text, "Descubierta el %u de %s de %u por", unsigned{day},
                  std::string(FullMonthName(month)).c_str(), unsigned{year});
    return text;
}

} // namespace

TradingPostEntries BuildTradingPostEntries(const CGameState& state, uint32_t foundMask, bool zoomed) {
    TradingPostEntries entries;
    const uint32_t now = state.world.tick;
    for (int k = 0; k < kForeignPlacesInPlay; ++k) {
        const CForeignPlace& post = state.world.foreignPlaces[static_cast<size_t>(k)];
        // The slot number is the place's number and also its bit in foundMask. Skipped places keep
        // their slot with shown still false, so indexes from HoveredTradingPost stay valid for the
        // whole array.
        TradingPostEntry& e = entries[static_cast<size_t>(k)];
        const CMerchant* finder = state.world.GetMerchant(post.discoverer);
        if (((foundMask >> k) & 1u) == 0 || post.place >= CForeignPlace::kPlaces || !post.IsDiscoveredBy(now) ||
            !finder)
            continue;
        const ExpeditionPoint at = CExpeditionParchment::ChartToView(CForeignPlace::PointOf(post.place), zoomed);
        if (!CExpeditionParchment::OnChart(at)) continue;
        e.shown = true;
        e.x = static_cast<int16_t>(at.x);
        e.y = static_cast<int16_t>(at.y);
        e.discoverer =
            std::string(finder->GetFirstName(state.names)) + " " + std::string(finder->GetFamilyName(state.names));
        e.place = PlaceText(post);
        e.wanted = TwoGoods(post.buys[0], post.buys[1]);
        // Only the first good decides: if it is not valid, the whole offer reads as nothing.
        e.offered = IsValidGood(post.sells[0]) ? TwoGoods(post.sells[0], post.sells[1]) : std::string("-/-");
        e.date = DiscoveryDate(post.discoveredTick);
    }
    return entries;
}

uint16_t HoveredTradingPost(std::span<const TradingPostEntry> entries, int x, int y) {
    uint16_t best = kNoTradingPost;
    // Distances are compared squared, which avoids a root. The test is strict, so a mark exactly
    // at the reach is missed: dx 9 and dy 12 give 81 + 144 = 225, which is not below 15 * 15.
    int bestDistance = kTradingPostReach * kTradingPostReach;
    for (size_t k = 0; k < entries.size(); ++k) {
        const TradingPostEntry& e = entries[k];
        if (!e.shown) continue;
        const int dx = x - e.x, dy = y - e.y;
        const int d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<uint16_t>(k);
        }
    }
    return best;
}

std::vector<std::string> BuildContractStrings(const CGameState& state, uint16_t merchant) {
    std::vector<std::string> out;
    for (int k = 0; k < kForeignPlacesInPlay; ++k) {
        const CForeignPlace& post = state.world.foreignPlaces[static_cast<size_t>(k)];
        for (const CForeignContract& c : post.contracts) {
            // The slot indexes the two goods of sells or buys, so anything above 1 has to be
            // skipped before the lookup.
            if (c.merchant != merchant || c.slot > 1) continue;
            const uint8_t good = c.direction == 0 ? post.sells[c.slot] : post.buys[c.slot];
            uint8_t day = 0, month = 0;
            uint16_t year = 0;
            // A negative due tick is raised to 0 first; cast to unsigned as it is, it would become
            // a huge date.
            TicksToDate(static_cast<uint32_t>(std::max(c.dueTick, 0)), &day, &month, &year);
            char text[256];
            // The letter goes in as an argument, so the text carries the markup \B after the
            // quantity. A sentence over 255 characters would be cut and lose its line feed.
            std::snprintf(text, sizeof text,
                          "Un mercader en %s ha garantizado hasta el %d de %d de %d %d\\%c de %s a un precio de "
                          "%d\\C por %s.\n",
                          std::string(CForeignPlace::NameOf(post.place)).c_str(), int{day}, int{month}, int{year},
                          c.remaining, 'B', std::string(GoodName(good)).c_str(), c.price,
                          c.direction == 0 ? "unidad vendida" : "unidad comprada");
            out.emplace_back(text);
        }
    }
    return out;
}

} // namespace velmora

// The informant's offer: a map piece, a bundle of news, or small talk.

#include "rules/InformantNews.h"

#include "common/Cp1252.h"
#include "common/Goods.h"
#include "rules/AldermanTasks.h"
#include "rules/ControlEvent.h"
#include "rules/TavernCommands.h"
#include "ships/PirateNest.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/TownInfoHistory.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

namespace {

// A change in a town's situation that the informant tells of: the line when
// the town has the flag now, and when it has lost it.
struct InformantSituationNews {
    uint32_t flag;
    std::string_view began;
    std::string_view ended;
};

// In the order he looks at them; the first change he finds is the town's
// only line.
constexpr InformantSituationNews kInformantSituationNews[] = {
    {TownSituation::kSiege, "La ciudad de %s está sitiada por un ejército."_cp, "El asedio de %s ha finalizado."_cp},
    {TownSituation::kEpidemic, "Se ha propagado una epidemia en %s."_cp, "La epidemia en %s ha sido controlada."_cp},
    {TownSituation::kFire, "Hay un gran incendio en %s."_cp, "El incendio en %s ha sido extinguido."_cp},
    {TownSituation::kFamine, "La población muere de hambre en %s."_cp, "Se ha puesto fin a la hambruna en %s."_cp},
};
constexpr uint32_t kInformantShortageField = 0x7C0000;
constexpr std::string_view kInformantShortageLine = "%s se ha quedado sin existencias de %s."_cp;
constexpr std::string_view kInformantBadHarvestLine = "Este año se espera una mala cosecha en %s."_cp;
constexpr std::string_view kInformantGoodHarvestLine =
    "Las condiciones meteorológicas en %s auguran una estupenda cosecha."_cp;
constexpr std::string_view kInformantScarcityLine =
    "En %s hay una gran escasez de %s. La ciudad está dispuesta a pagar un buen precio por estas mercancías."_cp;
constexpr std::string_view kInformantSurplusLine =
    "En este momento hay excedente de %$2$s disponible en %$1$s, por lo que su precio es bastante bueno."_cp;
constexpr std::string_view kInformantPirateLines[3] = {
    "El pirata %$2$s %$3$s fue visto hoy en la vecina zona de %$1$s."_cp,
    "El pirata  %s %s está cometiendo sus fechorías en las aguas de %s."_cp,
    "Se rumorea que el pirata %s %s se encuentra en la vecina zona de %s."_cp,
};
constexpr std::string_view kInformantMapLine = "Aquí tengo un fragmento del mapa para ti."_cp;
constexpr std::string_view kInformantSmallTalk[4] = {
    "%i ciudadanos viven actualmente en %s. %i de ellos son mendigos."_cp,
    "Conozco personalmente al alcalde %s %s de %s."_cp,
    "Aunque parezca increíble, se consumen %$2$i litros de cerveza al día en %$1$s"_cp,
    "Creo que el impuesto local de %i monedas de oro en %s es demasiado alto."_cp,
};

// The goods whose plenty he reports: grain aside, the everyday goods.
constexpr uint32_t kInformantSurplusGoods = 0x4472E;
// Plenty begins this far above the good's second threshold.
constexpr int32_t kInformantSurplusMargin = 20000;
// A scarcity figure must stay below this to be told.
constexpr int64_t kInformantScarcityLimit = 256;
constexpr int kInformantBeer = 3;
// The good whose stock in his own tavern's town picks his small talk.
constexpr int kInformantTopicGood = 20;
constexpr int kInformantPirateSlots = 5;
constexpr uint8_t kInformantHuntTask = task::kCaptain;
constexpr size_t kInformantTaskOpen = 22;
constexpr size_t kInformantTaskShip = 16;
constexpr size_t kInformantTaskFirstName = 18;
constexpr size_t kInformantTaskFamilyName = 20;
constexpr uint32_t kInformantMapDays = 3;
constexpr uint32_t kInformantMapPriceSteps = 11;
constexpr int32_t kInformantTownBits = 5;
constexpr uint32_t kInformantNone = 0xFFFF;
// Small talk picks its subject by the draw's two low bits.
constexpr int kSmallTalkDraws = 4;

std::string InformantQuoted(const std::string& text) { return "\"" + text + "\""; }

struct InformantNewsContext {
    const CGameState& state;
    const CWorld& world;
    uint32_t region;
    uint16_t merchant;

    bool InRegion(uint32_t town) const {
        return state.townTable.Get(world.GetTown(town)->tableId).region == region;
    }
    std::string TownName(uint32_t town) const { return std::string(state.names.GetTownName(town)); }
};

// The first change of a town's situation that the merchant has not heard
// of yet; empty when there is none or when the change tells nothing (the
// end of a shortage).
bool InformantSituationLine(const InformantNewsContext& news, uint32_t town, std::string& line) {
    const uint32_t now = news.world.GetTown(town)->situation;
    const uint32_t known = news.world.history.GetKnownFlags(news.world, town, news.merchant);
    const uint32_t changed = now ^ known;
    for (const InformantSituationNews& n : kInformantSituationNews) {
        if ((changed & n.flag) == 0) continue;
        line = FillGameText((now & n.flag) ? n.began : n.ended, {news.TownName(town)});
        return true;
    }
    if (changed & kInformantShortageField) {
        const uint32_t good = (now >> TownSituation::kShortageGoodShift) & 31;
        if (good < kTradeGoodsCount) {
            line = FillGameText(kInformantShortageLine, {news.TownName(town), std::string(GoodName(int(good)))});
            return true;
        }
        return false;
    }
    if (now & TownSituation::kBadHarvest) {
        line = FillGameText(kInformantBadHarvestLine, {news.TownName(town)});
        return true;
    }
    if (now & TownSituation::kGoodHarvest) {
        line = FillGameText(kInformantGoodHarvestLine, {news.TownName(town)});
        return true;
    }
    return false;
}

// The scarcest good in the region: the smallest stock against its first
// threshold.
bool InformantScarcityLine(const InformantNewsContext& news, std::string& line) {
    int64_t best = kInformantScarcityLimit;
    uint32_t bestTown = 0;
    int bestGood = -1;
    for (uint32_t t = news.world.GetTownCount(); t-- > 0;) {
        if (!news.InRegion(t)) continue;
        const CTown& town = *news.world.GetTown(t);
        for (int g = kTradeGoodsCount - 1; g >= 0; --g) {
            const int64_t stock = town.stock[size_t(g)];
            const int64_t t0 = town.thresholds[size_t(g)][0];
            if (stock >= t0) continue;
            // A threshold below 128 would divide by nothing.
            const int64_t figure = stock > 0 ? stock * 4 / std::max<int64_t>(t0 >> 7, 1) : -t0;
            if (figure < best) {
                best = figure;
                bestTown = t;
                bestGood = g;
            }
        }
    }
    if (bestGood < 0) return false;
    line = FillGameText(kInformantScarcityLine, {news.TownName(bestTown), std::string(GoodName(bestGood))});
    return true;
}

// The most plentiful everyday good of an open market in the region.
bool InformantSurplusLine(const InformantNewsContext& news, std::string& line) {
    int64_t best = 0;
    uint32_t bestTown = 0;
    int bestGood = -1;
    for (uint32_t t = news.world.GetTownCount(); t-- > 0;) {
        if (!news.InRegion(t)) continue;
        const CTown& town = *news.world.GetTown(t);
        if ((town.buildingFlags & TownBuildings::kMarketOpen) == 0) continue;
        for (int g = 0; g < kTradeGoodsCount; ++g) {
            if ((kInformantSurplusGoods >> g & 1) == 0) continue;
            const int64_t s = town.stock[size_t(g)];
            const int64_t t1 = town.thresholds[size_t(g)][1];
            const int64_t t2 = town.thresholds[size_t(g)][2];
            if (s <= t1 + kInformantSurplusMargin) continue;
            int64_t figure = 0;
            if (s > t2) {
                const int64_t d = (t2 - t1) >> 7;
                figure = d > 1 ? 2 * s / d + 256 : s + 256;
            } else {
                figure = 2 * s / std::max<int64_t>(t1 >> 7, 1);
            }
            if (figure > best) {
                best = figure;
                bestTown = t;
                bestGood = g;
            }
        }
    }
    if (bestGood < 0) return false;
    line = FillGameText(kInformantSurplusLine, {news.TownName(bestTown), std::string(GoodName(bestGood))});
    return true;
}

// Where the strongest pirate was seen: a line for every ship of his
// settlement that he commands. The merchant hunting a pirate for the
// league hears of that one instead.
void InformantPirateLines(const InformantNewsContext& news, std::vector<std::string>& lines) {
    const CShipManager& ships = news.state.ships;
    int chosen = 0;
    uint16_t strongest = 0;
    for (int slot = 0; slot < kInformantPirateSlots; ++slot) {
        const CPirateNest* nest = ships.Nest(slot);
        if (nest && nest->strength > strongest) {
            strongest = nest->strength;
            chosen = slot;
        }
    }
    const CPirateNest* nest = ships.Nest(chosen);
    if (!nest) return;
    uint8_t first = 0, family = 0;
    nest->GetCaptainName(ships, first, family, news.state.names.FamilyCount());
    uint16_t ship = nest->fleet;
    const uint16_t taskIndex = news.state.events.FindAldermanTask(news.world, news.merchant);
    if (const CEvent* hunt = news.state.events.GetEvent(taskIndex)) {
        if (hunt->U8At(task::kKind) == kInformantHuntTask && hunt->U8At(kInformantTaskOpen) == 0) {
            ship = hunt->U16At(kInformantTaskShip);
            first = hunt->U8At(kInformantTaskFirstName);
            family = hunt->U8At(kInformantTaskFamilyName);
        }
    }
    if (!ships.GetShip(ship)) return;
    const std::string firstName(news.state.names.GetFirstName(first));
    const std::string familyName(news.state.names.GetFamilyName(family));
    ships.Ships().ForEachInChain(ship, &CShip::nextOfOwner, [&](uint16_t, const CShip& s) {
        const CCaptain* captain = ships.GetPerson(s.captain);
        if (!captain || ships.IsPersonFree(s.captain) || captain->firstName != first || captain->familyName != family)
            return;
        const uint32_t near = news.state.navigator.FindNearestTown(news.world, news.state.townTable, s);
        const std::string town = news.TownName(near);
        const uint32_t kind = (uint32_t{s.captain} + near) % 3;
        if (kind == 0)
            lines.push_back(FillGameText(kInformantPirateLines[0], {town, firstName, familyName}));
        else
            lines.push_back(FillGameText(kInformantPirateLines[kind], {firstName, familyName, town}));
    });
}

// When he knows nothing new: a word about a town of his region.
void InformantSmallTalk(const InformantNewsContext& news, const CTown& here, CInformantOffer& offer, cmd::BuyNews& buy,
                        int drawn) {
    const CWorld& world = news.world;
    const uint32_t towns = world.GetTownCount();
    int n = (drawn & 3) + 1;
    uint32_t subject = here.informantTown % towns;
    bool found = false;
    for (int pass = 0; pass < 2 && !found; ++pass) {
        for (uint32_t t = 0; t < towns; ++t) {
            if (!news.InRegion(t)) continue;
            subject = t;
            if (--n == 0) {
                found = true;
                break;
            }
        }
    }
    if (!found) subject = here.informantTown % towns;

    const CTown& town = *world.GetTown(subject);
    const int topic = here.stock[kInformantTopicGood] & 3;
    const std::string name = news.TownName(subject);
    std::string line;
    switch (topic) {
    case 0:
        line = FillGameText(kInformantSmallTalk[0],
                            {std::to_string(town.population), name, std::to_string(town.citizens[3])});
        break;
    case 1: {
        std::string first, family;
        if (const CMerchant* mayor = town.mayor < world.GetMerchantCount() ? world.GetMerchant(town.mayor) : nullptr) {
            first = mayor->GetFirstName(news.state.names);
            family = mayor->GetFamilyName(news.state.names);
        } else {
            const size_t seat = static_cast<uint8_t>(~town.mayor) & 3u;
            first = news.state.names.GetFirstName(town.councilFirstName[seat]);
            family = news.state.names.GetFamilyName(town.councilFamilyName[seat]);
        }
        line = FillGameText(kInformantSmallTalk[1], {first, family, name});
        break;
    }
    case 2:
        line = FillGameText(kInformantSmallTalk[2], {name, std::to_string(town.demandToday[kInformantBeer])});
        break;
    default:
        line = FillGameText(kInformantSmallTalk[3], {std::to_string(town.localTax), name});
        break;
    }
    offer.text = InformantQuoted(line);
    buy.leavingTown = static_cast<int32_t>(here.index);
    buy.price =
        static_cast<int32_t>((uint32_t(topic) + subject + news.region) & 3) * kNewsLinePrice + kSmallTalkBasePrice;
}

// The reported region of the informant in the town's tavern, his numbers
// put into the offer; region 0 and no numbers without one.
uint32_t InformantRegion(const CTown& here, CInformantOffer& offer) {
    if (here.informantTown >= kInformants) return 0;
    const InformantRow& row = kInformantTable[here.informantTown];
    offer.extra1 = row.number1;
    offer.extra2 = row.number2;
    return row.reportedRegion;
}

int32_t InformantRank(const CMerchant& m) { return m.homeTown < kMaxTowns ? m.townRank[m.homeTown] : 0; }

// The news offer (command 76) to the merchant; `draw` is called only for
// small talk, once.
template <typename Draw>
void ComposeNews(const CGameState& state, uint32_t town, uint16_t merchant, CInformantOffer& offer, Draw&& draw) {
    const CWorld& world = state.world;
    const CTown& here = *world.GetTown(town);
    const int32_t rank = InformantRank(*world.GetMerchant(merchant));
    const uint32_t region = InformantRegion(here, offer);
    cmd::BuyNews buy{merchant, static_cast<int32_t>(kInformantNone), kNewsBasePrice * (rank + 1),
                     static_cast<int32_t>(kInformantNone)};
    const InformantNewsContext news{state, world, region, merchant};

    std::vector<std::string> lines;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        if (!news.InRegion(t) || world.history.GetLocalDelay(t, merchant) <= kInformantNewsAge) continue;
        std::string line;
        if (InformantSituationLine(news, t, line)) lines.push_back(line);
    }
    // Without news of a town's situation he has told what he knows, and
    // leaves the tavern once paid.
    if (lines.empty()) buy.leavingTown = static_cast<int32_t>(town);
    std::string line;
    if (InformantScarcityLine(news, line)) lines.push_back(line);
    if (InformantSurplusLine(news, line)) lines.push_back(line);
    InformantPirateLines(news, lines);

    if (lines.empty()) {
        InformantSmallTalk(news, here, offer, buy, draw());
        offer.command = ToCommand(buy);
        return;
    }
    std::string text;
    for (const std::string& l : lines) {
        if (!text.empty()) text += '\n';
        text += l;
    }
    offer.text = InformantQuoted(text);
    buy.price += kNewsLinePrice * static_cast<int32_t>(lines.size());
    offer.command = ToCommand(buy);
}

} // namespace

std::string FillGameText(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0;
    auto arg = [&](size_t i) -> const std::string& {
        static const std::string kEmpty;
        return i < args.size() ? args[i] : kEmpty;
    };
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c != '%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        const char k = pattern[i + 1];
        if (k == 's' || k == 'i') {
            out += arg(next++);
            ++i;
            continue;
        }
        if (k == '$') {
            size_t j = i + 2, number = 0;
            while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && number < 100)
                number = number * 10 + size_t(pattern[j++] - '0');
            if (number > 0 && j + 1 < pattern.size() && pattern[j] == '$' &&
                (pattern[j + 1] == 's' || pattern[j + 1] == 'i')) {
                out += arg(number - 1);
                i = j + 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool ComposeInformantNews(const CGameState& state, uint32_t town, CInformantOffer& offer, CLetterPool::DrawFn draw) {
    offer = CInformantOffer{};
    const CWorld& world = state.world;
    const CTown* here = world.GetTown(town);
    const uint32_t local = state.seat.localMerchant;
    const CMerchant* merchant =
        local < world.GetMerchantCount() ? world.GetMerchant(static_cast<uint16_t>(local)) : nullptr;
    if (!here || !merchant) return false;

    // On every third day of the town he may have a piece of the map the
    // merchant is looking for.
    if ((town + world.tick / kTicksPerDay) % kInformantMapDays == 0) {
        const auto [letter, piece] = state.letters.FindMissionMap(static_cast<uint16_t>(local), draw);
        // A map that lacks nothing has no piece to sell.
        if (letter < state.letters.Capacity() && piece != 0) {
            // Whatever he sells, the tavern names him from his row.
            InformantRegion(*here, offer);
            const int32_t price = kMapPieceBasePrice * (InformantRank(*merchant) + 1) +
                                  kNewsLinePrice * static_cast<int32_t>(uint32_t(draw()) % kInformantMapPriceSteps);
            offer.command = ToCommand(cmd::BuyMapFragment{static_cast<int32_t>(local), letter, price,
                                                          (int32_t{piece} << kInformantTownBits) +
                                                              static_cast<int32_t>(town)});
            offer.text = InformantQuoted(std::string(kInformantMapLine));
            return true;
        }
    }
    ComposeNews(state, town, static_cast<uint16_t>(local), offer, draw);
    return true;
}

bool ComposeNewsOffer(const CGameState& state, uint32_t town, uint16_t merchant, CInformantOffer& offer,
                      CLetterPool::DrawFn draw) {
    offer = CInformantOffer{};
    if (town >= state.world.GetTownCount() || merchant >= state.world.GetMerchantCount()) return false;
    ComposeNews(state, town, merchant, offer, draw);
    return true;
}

bool IsInformantNewsOffer(const CGameState& state, const cmd::BuyNews& c) {
    const CWorld& world = state.world;
    if (c.regionTown != static_cast<int32_t>(kInformantNone)) return false;
    if (c.merchant < 0 || c.merchant >= int32_t{world.GetMerchantCount()}) return false;
    const auto buyer = static_cast<uint16_t>(c.merchant);
    const CMerchant& m = *world.GetMerchant(buyer);
    // An informant who leaves once paid is named; one who stays is any
    // informant where the buyer is.
    const bool leaves = c.leavingTown != static_cast<int32_t>(kInformantNone);
    if (leaves && (c.leavingTown < 0 || static_cast<uint32_t>(c.leavingTown) >= world.GetTownCount())) return false;
    const uint32_t first = leaves ? static_cast<uint32_t>(c.leavingTown) : 0;
    const uint32_t last = leaves ? first + 1 : world.GetTownCount();
    for (uint32_t t = first; t < last; ++t) {
        const CTown& here = *world.GetTown(t);
        if (here.informantTown >= kInformants || !m.IsPresentIn(world, state.ships, t)) continue;
        // Small talk costs what its subject makes it cost, and the subject
        // is drawn at the buyer's machine: any of the draws' prices is his.
        for (int drawn = 0; drawn < kSmallTalkDraws; ++drawn) {
            bool drew = false;
            CInformantOffer offer;
            ComposeNews(state, t, buyer, offer, [&] {
                drew = true;
                return drawn;
            });
            const cmd::BuyNews asked = CommandAs<cmd::BuyNews>(offer.command);
            if (asked.leavingTown == c.leavingTown && asked.price == c.price) return true;
            if (!drew) break;
        }
    }
    return false;
}

} // namespace velmora

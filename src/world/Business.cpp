/*
 * Runs a merchant's business in one town through its working day: staffing, wages, production and
 * the average price of what it makes. AdjustWorkers turns staffingRatio into a target, then queues
 * a hiring request or dismisses workers into the town's fourth citizen slot at once. Produce runs
 * the shared production rule on the office's store and hands the result to CostProduction, which
 * relies on the stock already holding the new goods. AdjustWorkers, Dismiss and PayWages each have
 * a form that looks the town up by index and one that is given the town.
 */
#include "world/Business.h"

#include <algorithm>
#include <cstring>

#include "common/Cp1252.h"
#include "common/FloatToInt.h"
#include "common/Saturating.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {


namespace {

// The row number is the business type, so the order must match the switches in CostProduction and
// RunProductionRule. The two wage columns are thirds of a coin: 30 brewers of a human owner cost
// 30 * 22 / 3 = 220 a day.
const std::array<BusinessTypeInfo, kBusinessTypes> kTypes = {{
    {"Arsenal"_cp, "Arsenales"_cp, "Soldados"_cp, 50, 30, 30},
    {"Muelle"_cp, "Muelles"_cp, "Trabajador de los astilleros"_cp, 40, 0, 0},
    {"Calle"_cp, "Calles"_cp, "Albañil"_cp, 30, 36, 36},
    {"Maestro armero"_cp, "Maestros armeros"_cp, "Herrero"_cp, 15, 26, 26},
    {"Cabaña de caza"_cp, "Cabañas de caza"_cp, "Cazador"_cp, 30, 56, 68},
    {"Casa de pescadores"_cp, "Casas de pescadores"_cp, "Pescador"_cp, 30, 30, 32},
    {"Cervecería"_cp, "Cervecerías"_cp, "Cervecero"_cp, 30, 16, 22},
    {"Taller"_cp, "Talleres"_cp, "Obrero"_cp, 30, 36, 48},
    {"Granja apícola"_cp, "Granjas apícolas"_cp, "Apicultor"_cp, 30, 16, 17},
    {"Plantación de grano"_cp, "Granjas de grano"_cp, "Agricultor"_cp, 30, 6, 7},
    {"Granja de vacuno"_cp, "Granjas de vacuno"_cp, "Ganadero"_cp, 30, 39, 45},
    {"Aserradero"_cp, "Aserraderos"_cp, "Leñador"_cp, 30, 6, 8},
    {"Telar"_cp, "Telares"_cp, "Tejedor"_cp, 30, 33, 40},
    {"Salinero"_cp, "Salineros"_cp, "Salinero"_cp, 30, 9, 9},
    {"Fundición"_cp, "Fundiciones"_cp, "Minero"_cp, 30, 36, 44},
    {"Granja de ovino"_cp, "Granjas de ovino"_cp, "Pastor"_cp, 30, 36, 44},
    {"Viñedo"_cp, "Viñedos"_cp, "Viticultor"_cp, 30, 36, 38},
    {"Alfarería"_cp, "Alfarerías"_cp, "Alfarero"_cp, 30, 26, 32},
    {"Fábrica de ladrillos"_cp, "Fábricas de ladrillos"_cp, "Fabricante de ladrillos"_cp, 15, 3, 3},
    {"Fábrica de brea"_cp, "Fabricas de brea"_cp, "Fabricante de brea"_cp, 15, 0, 3},
    {"Plantación de cáñamo"_cp, "Plantaciones de cáñamo"_cp, "Cultivadores de cáñamo"_cp, 30, 6, 7},
}};

// The fishery's extra pay in a town with fishing grounds.
constexpr int32_t kFishingExtraComputer = 7;
// Whole money per worker, unlike the wage columns, and therefore added after the division by 3.
constexpr int32_t kFishingExtraHuman = 8;
// Persons who leave with each dismissed worker.
constexpr int32_t kHousehold = 4;
// The types whose producing bit needs the product's stock to have risen.
bool NeedsRise(int type) {
    // A type not listed here counts as producing as soon as it has workers.
    return (type >= 4 && type <= 7) || type == 10 || type == 12 || type == 13 || (type >= 17 && type <= 19);
}

} // namespace

// Clamping keeps a free record's type 0xFF inside the table, but it then reads as type 20. Callers
// that must reject unknown types have to test for themselves, as Produce does.
const BusinessTypeInfo& BusinessType(int type) { return kTypes[static_cast<size_t>(std::clamp(type, 0, 20))]; }

// ---- Hiring requests ----

void CJobRequestList::Push(uint16_t key, uint16_t amount) {
    if (m_count < 0 || m_count >= kMaxRequests || amount == 0) return;
    // A shortfall of 20 is entered as 12; the rest is not remembered here.
    m_requests[m_count++] = {key, std::min(amount, kMaxAmount)};
}

int32_t CJobRequestList::GetTotal() const {
    int32_t total = 0;
    for (int i = 0; i < m_count && i < kMaxRequests; ++i) total += m_requests[i].amount;
    return total;
}

// ---- The record ----

void CBusiness::FillFree() {
    efficiency = -1;
    workers = 0xFFFF;
    type = 0xFF;
    town = 0xFF;
    next = 0xFFFF;
    usablePlaces = workplaces = allPlaces = 0xFFFF;
    uint32_t bits = 0xFFFFFFFFu;
    // All bits set is a NaN, which no ordinary assignment of a ratio would give. A free record
    // therefore never compares equal, not even to itself.
    std::memcpy(&staffingRatio, &bits, 4);
}

void CBusiness::Init(const CWorld& world, uint8_t townIndex, uint8_t businessType, uint16_t buildingCount) {
    *this = CBusiness{};
    town = townIndex;
    type = businessType;
    next = 0xFFFF;
    staffingRatio = 1.0f;
    // With no usable places the hiring target is clamped to 0, so a new business stays empty until
    // SetWorkplaces has been called.
    usablePlaces = 0;
    allPlaces = 0;
    // Must come after town and type are set, since both choose the efficiency and the places per
    // building.
    SetEfficiency(world, buildingCount);
}

// Larger businesses work better: up to 2 buildings get the plain value, 3 to 5 get 103 %, 6 to 8
// get 106 % and more get 110 %. From 1024 that gives 1024, 1054, 1085 and 1126.
void CBusiness::SetEfficiencyFrom(int32_t e, uint16_t buildingCount) {
    if (buildingCount <= 2)
        efficiency = e;
    else if (buildingCount <= 5)
        efficiency = e * 103 / 100;
    else if (buildingCount <= 8)
        efficiency = e * 106 / 100;
    else
        efficiency = e + e / 10;
    workplaces = static_cast<uint16_t>(BusinessType(type).places * buildingCount);
}

void CBusiness::SetEfficiency(const CWorld& world, uint16_t buildingCount) {
    const CTown* t = world.GetTown(town);
    // An unknown town or a type without a town unit gives efficiency 0, which Produce replaces for
    // type 3 only.
    const int32_t e = t && type < kTownUnitCount ? t->production[type].typeEfficiency : 0;
    SetEfficiencyFrom(e, buildingCount);
}

// The three counts serve different ends: usable places cap the workforce, finished ones set the
// hiring target and GetSize, and all of them feed the town's expected output.
void CBusiness::SetWorkplaces(uint16_t usable, uint16_t finished, uint16_t all) {
    const uint16_t places = BusinessType(type).places;
    usablePlaces = static_cast<uint16_t>(places * usable);
    workplaces = static_cast<uint16_t>(places * finished);
    allPlaces = static_cast<uint16_t>(places * all);
}

uint16_t CBusiness::GetSize() const {
    const uint16_t places = BusinessType(type).places;
    return places ? static_cast<uint16_t>(workplaces / places) : 0;
}

void CBusiness::AdjustWorkers(CWorld& world, CJobRequestList& jobRequests, uint16_t businessIndex) {
    if (CTown* t = world.GetTown(town)) AdjustWorkers(businessIndex, *t, jobRequests);
}

void CBusiness::AdjustWorkers(uint16_t businessIndex, CTown& t, CJobRequestList& jobRequests) {
    // Adding 0.4 before truncating rounds up only from a fraction of about 0.6: 22.5 becomes 22,
    // 29.7 becomes 30.
    int32_t target = TruncSaturated(static_cast<float>(workplaces) * staffingRatio + 0.4f);
    target = std::clamp<int32_t>(target, 0, usablePlaces);
    if (target > workers) {
        const int32_t missing = target - workers;
        // The key is the complement of the index, so business 5 is entered as 65530 and the reader
        // must invert it again. The workers field is not changed here.
        jobRequests.Push(static_cast<uint16_t>(~businessIndex),
                           static_cast<uint16_t>(std::min<int32_t>(missing, CJobRequestList::kMaxAmount)));
    } else if (target < workers) {
        Dismiss(workers - target, true, t);
    }
}

void CBusiness::Dismiss(CWorld& world, int32_t n, bool all) {
    if (CTown* t = world.GetTown(town)) Dismiss(n, all, *t);
}

void CBusiness::Dismiss(int32_t n, bool all, CTown& t) {
    // Without `all` an empty business gives workers - 1 = -1, which the next line turns away.
    n = std::min<int32_t>(n, all ? workers : workers - 1);
    if (n <= 0) return;
    auto& c = t.citizens;
    int64_t w[3];
    int64_t sum = 0;
    for (int i = 0; i < 3; ++i) {
        // Each class is weighted by its citizens less one, times 10, or more if it is
        // discontented: satisfaction -5 gives a factor of 15. The unhappy thus lose more people.
        const int64_t factor = t.satisfaction[i] < 0 ? 10 - t.satisfaction[i] : 10;
        w[i] = std::max<int64_t>(factor * (int64_t(c[i]) - 1), 0);
        sum += w[i];
    }
    // Scales the weights down together. Each weight is rounded down by itself, so the shares can
    // fall short of the persons wanted but not exceed them; the steps below deal with the rest.
    while (sum > 4096) {
        for (auto& v : w) v >>= 4;
        sum >>= 4;
    }
    int32_t persons = kHousehold * n;
    // Without working households to take the persons from (every class holds
    // one citizen or none) nobody can leave: the shares stay 0 and the
    // workers come back below.
    if (sum > 0) {
        for (int i = 0; i < 3 && persons > 0; ++i) {
            // With weights 1000, 2000 and 1000 and 3 workers to dismiss, the 12 persons split into
            // 3, 6 and 3.
            int64_t share = w[i] * (kHousehold * int64_t(n)) / sum;
            // The cap leaves one citizen in every class, which the weights of a later call also
            // count on.
            share = std::min<int64_t>({share, std::max<int32_t>(c[i] - 1, 0), persons});
            c[i] -= static_cast<int32_t>(share);
            c[3] += static_cast<int32_t>(share);
            persons -= static_cast<int32_t>(share);
        }
    }
    int32_t returned = 0;
    if (persons > 3) {
        // Each four persons not found keep one worker in the business: with 9 missing, 2 workers
        // stay and 1 person is still to be found.
        returned = persons / kHousehold;
        persons &= 3;
    }
    while (persons > 0) {
        bool any = false;
        // The last one to three persons are taken singly, starting with class 2.
        for (int i = 2; i >= 0 && persons > 0; --i) {
            if (c[i] > 1) {
                --c[i];
                ++c[3];
                --persons;
                any = true;
            }
        }
        // Without this the loop would never end once no class has more than one citizen.
        if (!any) break;
    }
    workers = static_cast<uint16_t>(workers - (n - returned));
}

int32_t CBusiness::WagePerDay(bool computerOwner, const CTown& t) const {
    const BusinessTypeInfo& info = BusinessType(type);
    // Multiplies by the whole workforce before dividing, so the thirds are rounded once: 10
    // brewers at 22 cost 73, not 70.
    int32_t wage = workers * (computerOwner ? info.wageComputer : info.wageHuman) / 3;
    if (type == 5 && t.fishingYield > 0) wage += workers * (computerOwner ? kFishingExtraComputer : kFishingExtraHuman);
    return wage;
}

void CBusiness::PayWages(const CWorld& world, CMerchant& owner, CKontor& office) const {
    if (const CTown* t = world.GetTown(town)) {
        PayWages(owner, office, *t);
        return;
    }
    // An unknown town costs no wage, yet the workers and workplaces still enter the office's
    // counts.
    PayWagesOf(owner, office, 0);
}

void CBusiness::PayWages(CMerchant& owner, CKontor& office, const CTown& t) const {
    PayWagesOf(owner, office, WagePerDay(owner.IsComputer(), t));
}

void CBusiness::PayWagesOf(CMerchant& owner, CKontor& office, int32_t wage) const {
    AddSaturated(owner.accounts[kAccRunningCosts], wage);
    AddSaturated(owner.accounts[kAccRunningCostsStat], wage);
    AddSaturated(office.weekBooks[CKontor::kBookWages][0], wage);
    // Both counts are added to, so that the businesses of one office sum up.
    office.workerCount = static_cast<uint16_t>(office.workerCount + workers);
    office.workplaceCount = static_cast<uint16_t>(office.workplaceCount + workplaces);
}

void CBusiness::Produce(CKontor& office, CTown& t, uint32_t day, uint32_t* producingBits) {
    // A business of a type the game does not know (a damaged save) makes
    // nothing and marks no producing bit.
    if (type >= kBusinessTypes) return;
    // This changes the record itself, so the value stays for later days and is saved with it.
    if (type == 3 && efficiency == 0) efficiency = 1024;
    ProductionInput in;
    in.type = type;
    in.workers = workers;
    in.efficiency = efficiency;
    // The expected output is reckoned from all places, staffed or not.
    in.tally = allPlaces;
    in.day = day;
    const ProductionResult r = RunProductionRule(in, office, t);
    // Has to follow the rule, because the averaging needs the stock after the day's goods came in.
    if (type >= 4 && type <= 20 && (r.made[0] > 0 || r.made[1] > 0)) CostProduction(office, t, r);
    // The bit is added to what other businesses have already marked; a null pointer skips the
    // marking.
    if (producingBits && workers > 0 && (!NeedsRise(type) || r.stockRose)) *producingBits |= 1u << type;
}

void CBusiness::CostProduction(CKontor& office, const CTown& t, const ProductionResult& r) const {
    const BusinessTypeInfo& info = BusinessType(type);
    // Costing uses the human wage whoever owns the business.
    float base = static_cast<float>(info.wageHuman * workers) / 3.0f;
    base = base + static_cast<float>((info.places ? workplaces / info.places : 0) * t.localTax);
    const auto& avg = office.avgPrice;
    enum { kGrain = 0, kSalt = 4, kOil = 10, kTimber = 11, kTools = 12, kWool = 14, kIron = 16, kHemp = 17 };
    // Blends the new batch into the good's average price. `extra` is the cost of the whole batch,
    // not of one unit: with 100 in stock, 20 of them new, an old price of 50 and extra 1500, the
    // price becomes (1500 + 80 * 50) / 100 = 55.
    auto price = [&](int good, float made, float extra) {
        const int32_t stock = office.stock[good];
        if (stock <= 0) {
            // Nothing left in stock means no average to keep, and it avoids dividing by zero.
            office.avgPrice[good] = 0.0f;
            return;
        }
        const float old = office.avgPrice[good];
        const float cost = extra + (static_cast<float>(stock) - made) * old;
        office.avgPrice[good] = cost / static_cast<float>(stock);
    };
    const int good = r.goods[0];
    if (good < 0) return;
    const float made = static_cast<float>(r.made[0]);
    switch (type) {
    case 5: {
        // The rule names oil as its second product even when the amount is 0, so the fishing yield
        // has to be tested too.
        if (t.fishingYield > 0 && r.goods[1] >= 0) {
            base = base + static_cast<float>(workers * 8);
            // Oil bears 40 % of wages and tax and fish the remainder: a base of 500 splits into
            // 200 and 300. The salt and hemp are charged to fish alone.
            const float oilShare = base * 0.4f;
            price(kOil, static_cast<float>(r.made[1]), oilShare);
            base = base - oilShare;
        }
        price(good, made, base + made * (avg[kHemp] / 10.0f + avg[kSalt] / 5.0f));
        return;
    }
    case 10: {
        const float leather = static_cast<float>(r.made[1]);
        // Leather bears 49 % of the base and meat 51 %. Each then pays for its own salt, and
        // leather also for the timber, in the proportions the cattle rule uses.
        const float leatherShare = base * 0.49f;
        price(r.goods[1], leather, leatherShare + leather * (avg[kSalt] / 10.0f + avg[kTimber] / 5.0f));
        price(good, made, base - leatherShare + made * (avg[kSalt] / 4.0f));
        return;
    }
    // Twenty skins use up one hemp and one barrel of tools.
    case 4: price(good, made, base + made * (avg[kHemp] + avg[kTools]) / 20.0f); return;
    case 6: price(good, made, base + made * (avg[kTimber] / 10.0f + avg[kGrain] / 4.0f)); return;
    case 7: price(good, made, base + made * (avg[kTimber] + avg[kIron])); return;
    case 12: price(good, made, base + made * avg[kWool]); return;
    case 13:
    case 17:
    case 19: price(good, made, base + made * avg[kTimber]); return;
    case 18: price(good, made, base + made * avg[kTimber] / 2.0f); return;
    // The types that arrive here take no inputs, so wages and tax are their whole cost.
    default: price(good, made, base); return;
    }
}

bool CBusiness::Load(ByteReader& r) {
    CBusiness b;
    if (!LoadFields(b, r, kSaveVersion)) return false;
    *this = b;
    return true;
}

} // namespace velmora

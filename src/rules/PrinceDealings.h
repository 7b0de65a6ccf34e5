#pragma once
// Dealings with the prince through a town's guard record: the town's present
// and, while besieged, its ransom, surrender or opened gate; a merchant's
// sale, standing request and supply contract. The commands that carry them
// are checked in rules/PrinceCommands.cpp; these run once the check passed.

#include <cstdint>

namespace velmora {

class CGameState;
class CKontor;
struct CSupplyContract;

// What the city gate counts a load or barrel of a good worth: its base price
// times the units, rounded to the nearest once. Every price of the gate
// starts from this one figure, so the window's offers and the checks of
// their commands agree on every machine. 0 for a weapon.
int64_t PrinceGateWorth(int good);
// The prince's top price for a load or barrel of the good, in tenths of its
// worth: what the city gate offers at most for a request.
inline constexpr int64_t kRequestTopTenths = 12;
int64_t PrinceTopPrice(int good, int64_t tenths);

// The emissary's two offers: a sale at the gate pays the worth and up to
// three tenths more; a delivery contract a tenth more and up to another
// tenth, both turning with the town and the date.
enum class PrinceDeal : uint8_t { Sale, Contract };
// The offer for a worth and the turn (month + town) x year. A worth too
// small to have a tenth to turn in pays no turn.
int64_t PrinceGateOffer(int64_t worth, int64_t turn, PrinceDeal deal);
// The gate's price this month in the town for a load or barrel of the good,
// from the date, the town and the records only; 0 for a weapon.
int32_t PrinceGatePrice(const CGameState& state, uint32_t town, int good, PrinceDeal deal);
// What the emissary at the town's gate pays this month for a load or barrel
// of a good the prince wants; 0 for a good he does not want.
int32_t PrinceSalePrice(const CGameState& state, uint32_t town, int good);

// The town's present from its treasury (cut to what it holds). A present of
// exactly 1 is a slight: the goodwill drops to the top of the level below.
void GivePresent(CGameState& state, uint32_t town, int32_t amount);
// The merchant's office in the town, then his ships lying there, give up to
// `units` loads or barrels of the good; he is paid `price` for each.
// Returns the units delivered.
int32_t SellGoodsToPrince(CGameState& state, uint32_t town, uint16_t merchant, int good, int32_t units, int32_t price);
// The whole loads or barrels of the good that a sale could take now: the
// office's, then each ship's lying in the town, each cut to whole units on
// its own. 0 for a weapon.
int32_t PrinceSaleUnits(const CGameState& state, uint32_t town, uint16_t merchant, int good);

// The contract of the merchant for the besieged town, in his home town's
// guard: offered, accepted, delivered.
void AddContract(CGameState& state, uint32_t home, uint16_t merchant, uint8_t besieged, const uint8_t goods[5],
                 uint32_t dueTick);
void AcceptContract(CGameState& state, uint32_t home, uint16_t merchant, uint8_t besieged, int32_t letter);
bool DeliverContract(CGameState& state, uint32_t home, uint16_t merchant, uint8_t besieged, uint32_t settlementTick);
// Whether the office holds every good the contract asks for.
bool OfficeHoldsSupply(const CKontor& office, const CSupplyContract& contract);

// What the army before the town asks for its withdrawal: ten crowns a head
// of the town's people (counted up to 10,000, at least one) and a part that
// turns with the army's strength and the town. The city gate offers it and
// the ransom's command is checked against it on every machine.
inline constexpr int32_t kRansomHeadsCap = 10'000;
int64_t RansomDemand(int32_t population, uint32_t strength, uint32_t town);
// The demand of the army now besieging the town (its strength 0 without
// one).
int64_t RansomDemand(const CGameState& state, uint32_t town);

// A besieged town's answers to the army.
void PayRansom(CGameState& state, uint32_t town, int32_t amount);
void SurrenderTown(CGameState& state, uint32_t town);
void OpenGate(CGameState& state, uint32_t town);

} // namespace velmora

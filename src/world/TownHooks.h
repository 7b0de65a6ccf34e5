#pragma once
// What a town asks of subsystems outside the town record: the civic
// reputation of merchants, the church's next building stage, letters and
// notices. The default hooks (TownHooks.cpp) call the real subsystems; a call
// whose subsystem has not landed yet does nothing there, and landing it means
// filling that one function. Tests install their own hooks to record calls.

#include <cstdint>

namespace velmora {

class CWorld;
class CTown;

class TownHooks {
public:
    virtual ~TownHooks() = default;

    // A merchant's civic reputation in the town falls for fines he let pass
    // as mayor (`amount` is half the month's net fines).
    virtual void PenaliseFine(CWorld& world, uint16_t merchant, uint8_t town, int32_t amount);
    // A merchant gave money or goods to the town's poor or its church; the
    // part that counted raises his civic reputation there.
    virtual void AddTownDonation(CWorld& world, uint16_t merchant, uint8_t town, int32_t amount);
    // A stage of the church project was completed: the town builds the next
    // stage of its cathedral.
    virtual void BuildCathedralStage(CWorld& world, CTown& town);

    // ---- Steps of the town's day owned by other parts of the town ----
    // The town's builders advance its construction queue by `work`.
    virtual void AdvanceConstruction(CWorld& world, CTown& town, int32_t work);
    // The quay's day of work goes to the ship being built, then to the ships
    // under repair.
    virtual void ShipyardWork(CWorld& world, CTown& town, int32_t work);
    // Puts a new building item into the construction queue at its place.
    // The default appends it at the queue's end.
    virtual void InsertIntoQueue(CWorld& world, CTown& town, uint16_t item);
    // The wall stage: 0 with the first ring standing, one more per ring;
    // 255 without walls.
    virtual uint8_t GetWallStage(CWorld& world, CTown& town);
    // Recounts the walls, gates and guns (`wallStrength`, `guns`).
    virtual void RecountDefences(CWorld& world, CTown& town);
    // The tavern's day: guests come and go.
    virtual void UpdateTavern(CWorld& world, CTown& town);
    // On the host only: the town's requests to its council and its own
    // building plans, both sent as commands.
    virtual void PlanRequests(CWorld& world, CTown& town);
    virtual void PlanBuildings(CWorld& world, CTown& town);
};

// The installed hooks; never null (the defaults until others are installed).
TownHooks& GetTownHooks();
// Installs hooks (null restores the defaults); returns the previous ones.
TownHooks* SetTownHooks(TownHooks* hooks);

} // namespace velmora

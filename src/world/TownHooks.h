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
};

// The installed hooks; never null (the defaults until others are installed).
TownHooks& GetTownHooks();
// Installs hooks (null restores the defaults); returns the previous ones.
TownHooks* SetTownHooks(TownHooks* hooks);

} // namespace velmora

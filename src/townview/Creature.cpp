#include "townview/Creature.h"

namespace velmora {

bool CCreature::Spawn(int32_t, int32_t, uint32_t, uint16_t slot, uint32_t) {
    m_slot = slot;
    return true;
}

uint8_t CCreature::GetClassFlags() const { return 0; }

uint16_t CCreature::GetId() const { return 0; }

void CCreature::GetPosition(int32_t& x, int32_t& y) const { x = y = 0; }

int32_t CCreature::GetHeight() const { return 0; }

void CCreature::Draw(int) {}

void CCreature::DrawShadow(int) {}

CCreature* CCreature::NextInTileChain(uint8_t&) const { return nullptr; }

bool CCreature::IsPickable() const { return false; }

bool CCreature::GetCurrentFrame(CreatureFrame&) const { return false; }

bool CCreature::Update() { return false; }

bool CCreature::Remove() { return true; }

bool CCreature::Load(const std::string&) { return false; }

CCreature* CreateCreature(int) {
    // TODO: the figure classes make their figures here, one class per type code.
    return nullptr;
}

void LinkIntoTileChain(uint32_t&, CCreature*, uint8_t) {
    // TODO: puts the figure into the cell's chain at the place of its sort key.
}

void UnlinkFromTileChain(uint32_t&, CCreature*, uint8_t) {
    // TODO: takes the figure out of the cell's chain and mends the links around it.
}

} // namespace velmora

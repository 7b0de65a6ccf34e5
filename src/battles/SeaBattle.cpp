#include "battles/SeaBattle.h"

#include "battles/BattleList.h"
#include "battles/ShipActor.h"
#include "common/ByteStream.h"

namespace velmora {

CSeaBattle::CSeaBattle(CSeaBattleList& owner, uint8_t index) : list(owner), battleIndex(index) {
    questionCountdown[0] = kNeverAsked;
    courseArrows[0].x = -1;
    messageBusy = &owner.parchmentBusy;
}

CSeaBattle::~CSeaBattle() = default;

uint8_t CSeaBattle::HeadParticipant(uint8_t side) const {
    const uint16_t head = side == 0 ? listHead : side1Head;
    if (const CShipActor* actor = Actor(head)) return actor->participant;
    for (uint8_t p = 0; p < participantCount; ++p)
        if (SideOf(p) == side) return p;
    return 0;
}

// TODO: the size of the battle's own block: participants, actors, obstacles and shots.
size_t CSeaBattle::GetSaveSize() const { return 0; }

// TODO: writes the battle's own block.
void CSeaBattle::Save(ByteWriter&) const {}

// TODO: reads the battle's own block, every count checked against the bytes left.
bool CSeaBattle::Load(ByteReader&, uint32_t) { return true; }

// TODO: runs the battle's steps of 40 ms: questions, conduct, shots, contacts and its end.
void CSeaBattle::Step(CGameState&, uint16_t) {}

// TODO: places the ships and makes the obstacles once every question is answered.
void CSeaBattle::Begin(CGameState&, bool) {}

// TODO: writes the results back to the ships and merchants, the letters and the report.
void CSeaBattle::Finish(CGameState&, uint8_t) {}

// TODO: the shown battle's selection, course arrows and keys, every frame.
void CSeaBattle::UpdatePlayerControl() {}

// TODO: the local player takes over the steering of his ships.
void CSeaBattle::TakeCommand() {}

// TODO: the starting rows and headings of both sides.
void CSeaBattle::PlaceShips(CGameState&) {}

} // namespace velmora

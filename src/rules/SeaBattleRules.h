#pragma once
// A sea battle's steps that reach beyond the battle itself: its start from
// the ships that met, the question put to a person, the battle clock's
// steps, the end of the fight and the hand-over of its results to the ships,
// the merchants and the letters. The battle record keeps its fields and its
// own arithmetic; these take the game state and the battle.

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

class CGameState;
class CSeaBattle;
class CSeaBattleList;
class CShipActor;
class CShipManager;

// The attacker's side meets the victim's side (each named by its lead) in
// the slot's battle of the list; a void battle is freed once it has started,
// so that no caller ever holds a deleted battle. False when none runs.
bool StartBattle(CGameState& state, CSeaBattleList& list, uint8_t slot, uint16_t attackerLead, uint16_t victimLead,
                 uint8_t followUp = 0, uint8_t unarmedOnly = 0);
// The end of the slot's battle: its slot freed, and a battle that ran out
// its closing countdown starts its follow-up or hands its convoys back to
// the ships, with the accusation of a pirate. A battle may end itself this
// way from inside its step, and is gone afterwards.
void EndBattle(CGameState& state, CSeaBattleList& list, uint8_t slot);

// The attacker's ship (side 0) meets the target ship (side 1); a follow-up
// battle of another, or one against the unarmed ships only. False for a
// void battle (a ship in state 21, or pirates on both sides): it is finished
// at once, and its list frees it once this returns; the caller never touches
// it again.
bool StartSeaBattle(CGameState& state, CSeaBattle& battle, uint16_t attackerShip, uint16_t targetShip,
                    uint8_t followUp, uint8_t unarmedOnly);
// The battle begins (a loaded one takes what it needs from the loaded ships
// first); with `show`, its ships take their rows, the local person who
// steers sees it, and the reefs and rocks are laid out.
void BeginBattle(CGameState& state, CSeaBattle& battle, bool show);
// What a loaded battle takes from the loaded ships: its actors' boxes and
// armament, an old block's pirate name, and the rows and obstacles of a
// battle saved before it began.
void AfterBattleLoad(CGameState& state, CSeaBattle& battle);
// The battle clock's steps for this battle (command 148).
void StepBattle(CGameState& state, CSeaBattle& battle, uint16_t steps);
// One battle step; false when the battle was settled in it.
bool RunBattleStep(CGameState& state, CSeaBattle& battle);
// The fight is over: the follow-up, the witnesses, the report, and the
// closing countdown.
void FinishBattle(CGameState& state, CSeaBattle& battle, uint8_t winner);
// A participant's merchant decided whether he steers (command 150).
void OnBattleDecision(CGameState& state, CSeaBattle& battle, uint16_t merchant, bool automatic);

// The battle's wind at its midpoint: its own draws, stronger or weaker
// near a weather zone.
void DrawBattleWind(const CShipManager& sm, CSeaBattle& battle);

// One side's new actors, strongest first (ships of equal fire power keep
// their order), into the battle's slots from `first` on, linked in that
// order.
void LinkSideStrongestFirst(const CShipManager& sm, CSeaBattle& battle,
                            std::vector<std::unique_ptr<CShipActor>>& made, uint16_t first);

// Whether participant p is played by a person.
bool IsParticipantHuman(const CGameState& state, const CSeaBattle& battle, uint8_t p);
// Whether a participant is this machine's merchant.
bool IsLocalParticipant(const CGameState& state, const CSeaBattle& battle, uint8_t p);
// Whether a ship of either side is this machine's player's (at one computer,
// any person's): the chart then marks the battle.
bool IsBattleWatchedHere(const CGameState& state, const CSeaBattle& battle);

} // namespace velmora

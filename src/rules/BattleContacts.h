#pragma once
// The sea battle's contacts of a step: the courses its ships should avoid,
// marked before they move, and the collisions, boardings, ball hits, reefs
// and rocks found once they have moved.

#include <cstdint>

namespace velmora {

class CGameState;
class CSeaBattle;

// Marks each actor's courses toward reefs, rocks and other ships it should
// keep clear of, from where every ship lies now.
void MarkCoursesToAvoid(CGameState& state, CSeaBattle& battle);
// Box a overlaps box b: hull collisions, the start of a boarding, ball hits,
// reefs and rocks. The courses to avoid are marked apart, at the start of
// each step.
void OnBattleContact(CGameState& state, CSeaBattle& battle, uint16_t a, uint16_t b);
// Sorts the contact boxes and hands every overlapping pair that starts with
// a hull to `OnBattleContact`, in an order fixed by the actors' slots
// and the other box's kind and owner, never by the boxes' numbers: a loaded
// battle numbers its boxes its own way and must fight on alike.
void UpdateBattleContacts(CGameState& state, CSeaBattle& battle);

} // namespace velmora

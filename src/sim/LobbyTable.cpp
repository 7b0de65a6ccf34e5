/*
 * Fills and reads the lobby's slot table and keeps its chat to a fixed length.
 */
#include "sim/LobbyTable.h"

namespace velmora {

void CLobbyTable::ClearSlots(int maxPlayers) {
    for (size_t s = 0; s < slots.size(); ++s) {
        CLobbySlot& slot = slots[s];
        slot = CLobbySlot{};
        slot.name = "???";
        // With maxPlayers 3, slots 0 to 2 become taken and SlotMask gives 7; AllPlayersReady then
        // fails until each has its ready flag set.
        slot.state = static_cast<int>(s) < maxPlayers ? CLobbySlot::kTaken : CLobbySlot::kFree;
    }
}

uint8_t CLobbyTable::SlotMask() const {
    uint8_t mask = 0;
    for (size_t s = 0; s < slots.size(); ++s)
        if (slots[s].state != CLobbySlot::kFree) mask = static_cast<uint8_t>(mask | (1u << s));
    return mask;
}

bool CLobbyTable::AllPlayersReady() const {
    for (const CLobbySlot& slot : slots)
        if (slot.state != CLobbySlot::kFree && !slot.ready) return false;
    return true;
}

void CLobbyTable::Close() {
    open = false;
    hostEndsGame = false;
}

void CLobbyTable::AddChatLine(uint8_t slot) {
    if (slot >= slots.size()) return;
    if (chat.size() >= kMaxChatLines) chat.pop_front();
    chat.push_back({slot, slots[slot].pendingChat});
    // Goes on counting once the chat is full, when its size no longer changes.
    ++chatLinesAdded;
}

} // namespace velmora

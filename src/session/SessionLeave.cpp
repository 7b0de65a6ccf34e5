// Leaving a network game: the leaving player's machine sends message 199,
// and every machine, on executing it, hands his merchant to the computer and
// tells its player who left. A player whose connection was lost (message
// 211) is handed over the same way.

#include "session/GameSession.h"

#include "common/RankTitles.h"
#include "common/Cp1252.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace velmora {

namespace {


} // namespace

void CGameSession::AnnounceLeave() {
    if (!IsNetwork()) return;
    // Giving up the command of a watched battle queues its own order first.
    GameView().ReleaseShownBattle();
    QueueCommand(CGameCommand(kPlayerLeft, ownSlot, static_cast<int32_t>(localMerchant), 0));
    // The network thread takes the block within a pass or two; the player
    // does not wait longer than that for a machine that cannot send.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLeaveSendWaitMs);
    while (OutgoingCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::vector<std::string> CGameSession::LeaveLines(const CGameState& state, uint32_t slot, uint32_t merchant) {
    const CMerchant* m = merchant < state.world.GetMerchantCount()
                             ? state.world.GetMerchant(static_cast<uint16_t>(merchant))
                             : nullptr;
    if (!m) return {};
    const std::string first(state.names.GetFirstName(m->firstNameIndex));
    const std::string family(state.names.GetFamilyName(m->familyNameIndex));
    const uint8_t rank = m->homeTown < m->townRank.size() ? std::min<uint8_t>(m->townRank[m->homeTown], 7) : 0;
    std::string line(RankTitle(rank));
    line += ' ' + first + ' ' + family + " de ";
    if (m->homeTown < state.world.GetTownCount()) line += state.names.GetTownName(m->homeTown);
    line += " ha abandonado la partida.";
    std::vector<std::string> lines{line};
    if (slot == static_cast<uint32_t>(kHostSlot))
        lines.push_back("El servidor (" + first + ' ' + family + ") ha finalizado la partida.");
    return lines;
}

void CGameSession::AnnouncePlayerLeft(uint32_t slot, uint32_t merchant) {
    CGameState& state = MutableState();
    CMerchant* m = merchant < state.world.GetMerchantCount() ? state.world.GetMerchant(static_cast<uint16_t>(merchant))
                                                             : nullptr;
    if (!m) return;
    // Every machine executes this in the same batch, shown or not, so the
    // computer takes the merchant over everywhere at once; his slot plays
    // nobody any more.
    m->computerFlags = kLeftPlayerComputerFlags;
    if (slot < kSlotCount && state.slotMerchant[slot] == merchant) state.slotMerchant[slot] = kNoSlotMerchant;
    for (const std::string& line : LeaveLines(state, slot, merchant)) GameView().AddNews(line);
}

void CGameSession::HandOverLostPlayer(uint32_t slot) {
    CGameState& state = MutableState();
    if (slot >= kSlotCount) return;
    // In the lobby the slot's merchant was released by the slot mask that
    // came before; in a game the slot still names him on every machine.
    CMerchant* m = state.world.GetMerchant(state.slotMerchant[slot]);
    if (!m) return;
    m->computerFlags = kLeftPlayerComputerFlags;
    state.slotMerchant[slot] = kNoSlotMerchant;
}

} // namespace velmora

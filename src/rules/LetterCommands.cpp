// The letter commands (mark read, delete, settings, expiry with list
// repair), and the player's answers to letters that ask for a decision,
// which become commands.

#include "rules/LetterCommands.h"

#include "rules/PrinceCommands.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <algorithm>
#include <vector>

namespace velmora {

// ---------------------------------------------------------------------------
// Answers.

std::optional<CGameCommand> BuildAnswer(const CLetterPool& pool, uint16_t letter, int answer, uint16_t localMerchant,
                                        CLetterPool::DrawFn draw) {
    const CLetter* found = answer < 0 ? nullptr : pool.GetLetter(letter);
    if (!found) return std::nullopt;
    const CLetter& l = *found;
    const CWorld& world = pool.World();
    const uint32_t now = world.tick;
    const uint32_t towns = world.GetTownCount();
    const uint8_t local = static_cast<uint8_t>(localMerchant);
    auto rand16 = [&] { return static_cast<uint16_t>(draw()); };
    using C = CGameCommand;

    switch (l.type) {
    case BRIEFSINN_SPIELERANGEBOTVON:
        if (answer != 0) return std::nullopt;
        return C(kCloseOffer, static_cast<int32_t>(l.U32At(8)), l.U16At(12), l.U16At(14), -1);
    case BRIEFSINN_SPIELERANGEBOTAN:
        return C(kCloseOffer, static_cast<int32_t>(l.U32At(8)), l.U16At(12), l.U16At(14), answer);
    case BRIEFSINN_WERBER_1STBRIEF: {
        uint16_t r1 = rand16(), r2 = rand16(), r3 = rand16();
        uint8_t town = towns ? static_cast<uint8_t>(rand16() % towns) : 0;
        uint64_t deadline = (uint64_t(world.year) * 365 + l.U16At(14)) * 256 + 255;
        return C(kPayBroker, C::Pack16(l.U16At(12), letter), C::Pack16(r1, r2),
                 C::Pack8(static_cast<uint8_t>(r3), static_cast<uint8_t>(r3 >> 8), town, local),
                 C::Pack8(l.key, l.U8At(8), l.U8At(10), deadline >= now ? 1 : 0));
    }
    case BRIEFSINN_WERBER_2NDBRIEF: {
        int32_t due = static_cast<int32_t>(now + (14u + static_cast<uint32_t>(draw()) % 8u) * 256u);
        uint16_t dowry = static_cast<uint16_t>(5110 + draw() % 8192);
        uint8_t flavour = static_cast<uint8_t>(draw());
        uint8_t town = towns ? static_cast<uint8_t>(l.U8At(11) % towns) : 0;
        return C(kFixWeddingDate, due,
                 C::Pack8(static_cast<uint8_t>(dowry), static_cast<uint8_t>(dowry >> 8), flavour, l.U8At(14)),
                 C::Pack8(l.U8At(12), l.U8At(13), town, l.U8At(10)),
                 C::Pack8(static_cast<uint8_t>(draw() % 4), local, 0, 0));
    }
    case BRIEFSINN_MISSION_OEFFENTLICH:
    case BRIEFSINN_MISSION_AMTLICH:
    case BRIEFSINN_MISSION_PERSOENLICH:
    case BRIEFSINN_MISSION_AUTOMATISCH:
        return C(kSetMissionVariable, l.HeaderU16(8), l.HeaderU8(10), answer, letter);
    case BRIEFSINN_FUERST_KREDIT_FRAGE:
        return ToCommand(cmd::AcceptContract{l.key, local, l.U8At(15), letter});
    case BRIEFSINN_KREDIT_PFAENDEN:
        return C(kSettleTownsmanLoan, l.U16At(10), letter, answer);
    default:
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------
// Command handlers. A player acts only on his own merchant's letters.

namespace {

bool ValidMerchant(const CGameState& state, int32_t merchant) {
    return merchant >= 0 && merchant < static_cast<int32_t>(state.letters.World().GetMerchantCount());
}

bool OwnMerchant(const CGameState& state, int32_t slot, int32_t merchant) {
    return ValidMerchant(state, merchant) && SenderActsFor(state, slot, static_cast<uint32_t>(merchant));
}

// A letter of the list: a merchant's or, for a negative owner, the global one.
bool InList(const CGameState& state, int owner, int32_t letter) {
    if (letter < 0 || letter >= state.letters.Capacity()) return false;
    const std::vector<uint16_t> list = state.letters.ListOf(owner);
    return std::find(list.begin(), list.end(), static_cast<uint16_t>(letter)) != list.end();
}

bool CheckMarkLetterRead(const CGameState& state, const CGameCommand& cmd, int32_t slot) {
    return OwnMerchant(state, slot, cmd.a1) && InList(state, cmd.a1, cmd.a2);
}

void MarkLetterRead(CGameState& state, const CGameCommand& cmd) {
    state.letters.MarkRead(static_cast<uint16_t>(cmd.a1), static_cast<uint16_t>(cmd.a2));
}

// A negative merchant names the global list.
// The global list is every player's chronicle: only the host, who acts for
// everyone, deletes from it.
bool CheckDeleteLetter(const CGameState& state, const CGameCommand& cmd, int32_t slot) {
    const bool mayDelete = cmd.a1 < 0 ? slot == kHostSlot : OwnMerchant(state, slot, cmd.a1);
    return mayDelete && InList(state, cmd.a1 < 0 ? kToGlobalList : cmd.a1, cmd.a2);
}

void DeleteLetter(CGameState& state, const CGameCommand& cmd) {
    state.letters.DeleteLetter(cmd.a1 < 0 ? kToGlobalList : cmd.a1, static_cast<uint16_t>(cmd.a2));
}

bool CheckSetLetterSettings(const CGameState& state, const CGameCommand& cmd, int32_t slot) {
    if (!OwnMerchant(state, slot, CGameCommand::Lo(cmd.a1))) return false;
    // The keeping choices (record offsets 6..8) index a table of six entries.
    const auto bytes = cmd.ArgBytes();
    for (size_t k = 0; k < 3; ++k)
        if (bytes[2 + k] > CLetterPool::kDoNotReceive) return false;
    return true;
}

void SetLetterSettings(CGameState& state, const CGameCommand& cmd) {
    const auto bytes = cmd.ArgBytes(); // record offsets 4..19
    std::array<uint8_t, 8> keep{};
    for (size_t k = 0; k < keep.size(); ++k) keep[k] = bytes[2 + k];
    state.letters.SetLetterSettings(CGameCommand::Lo(cmd.a1), keep, bytes[10]);
}

bool CheckApplyLetterSettings(const CGameState& state, const CGameCommand& cmd, int32_t slot) {
    return OwnMerchant(state, slot, cmd.a1);
}

void ApplyLetterSettings(CGameState& state, const CGameCommand& cmd) {
    if (cmd.a2 != 0) state.letters.RepairLists();
    state.letters.ExpireMerchantLetters(static_cast<uint16_t>(cmd.a1));
}

constexpr CommandEntry kLetterCommands[] = {
    {kMarkLetterRead, CommandOrigin::Player, CheckMarkLetterRead, MarkLetterRead},
    {kDeleteLetter, CommandOrigin::Player, CheckDeleteLetter, DeleteLetter},
    {kSetLetterSettings, CommandOrigin::Player, CheckSetLetterSettings, SetLetterSettings},
    {kApplyLetterSettings, CommandOrigin::Player, CheckApplyLetterSettings, ApplyLetterSettings},
};

} // namespace

void RegisterLetterCommands(CCommandTable& table) { table.Register(kLetterCommands); }

} // namespace velmora

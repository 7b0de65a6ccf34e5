// The letter commands (mark read, delete, settings, expiry with list
// repair), and the player's answers to letters that ask for a decision,
// which become commands.

#include "rules/LetterCommands.h"

#include "rules/AnswerCommands.h"
#include "rules/HappeningCommands.h"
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
    // A negative answer skips the lookup, so it and a letter the pool does not have both end here
    // with no command. The code below only reads the pool and the world; the change itself is left
    // to the command's handler.
    const CLetter* found = answer < 0 ? nullptr : pool.GetLetter(letter);
    if (!found) return std::nullopt;
    const CLetter& l = *found;
    const CWorld& world = pool.World();
    const uint32_t now = world.tick;
    const uint32_t towns = world.GetTownCount();
    const uint8_t local = static_cast<uint8_t>(localMerchant);
    // Random values are drawn here and travel inside the command, so its handler need not draw
    // them again.
    auto rand16 = [&] { return static_cast<uint16_t>(draw()); };
    switch (l.type) {
    case BRIEFSINN_SPIELERANGEBOTVON:
        // This letter offers a single choice: button 0 closes the offer with -1 as the answer, and
        // a higher button gives no command.
        if (answer != 0) return std::nullopt;
        return ToCommand(cmd::CloseOffer{static_cast<int32_t>(l.U32At(8)), l.U16At(12), l.U16At(14), -1});
    case BRIEFSINN_SPIELERANGEBOTAN:
        return ToCommand(cmd::CloseOffer{static_cast<int32_t>(l.U32At(8)), l.U16At(12), l.U16At(14), answer});
    case BRIEFSINN_WERBER_1STBRIEF: {
        // Separate declarators run from left to right, so the three seeds take the first three
        // draws in a fixed order. The town takes a fourth, only when there are towns, which also
        // keeps the modulo from dividing by zero.
        uint16_t r1 = rand16(), r2 = rand16(), r3 = rand16();
        uint8_t town = towns ? static_cast<uint8_t>(rand16() % towns) : 0;
        // The last tick of the day named by the letter, at 256 ticks a day: year 1300 and day word
        // 10 give (474500 + 10) * 256 + 255 = 121474815. An answer on that very tick is still in
        // time. The sum is made in 64 bits so that it cannot wrap before it is compared with the
        // world's tick.
        uint64_t deadline = (uint64_t(world.year) * 365 + l.U16At(14)) * 256 + 255;
        return ToCommand(cmd::PayBroker{.fee = l.U16At(12),
                                        .letter = letter,
                                        .seed = r1,
                                        .firstNameSeed = r2,
                                        .familySeed = r3,
                                        .townSeed = town,
                                        .merchant = local,
                                        .town = l.key,
                                        .passedA = l.U8At(8),
                                        .passedB = l.U8At(10),
                                        .inTime = static_cast<uint8_t>(deadline >= now ? 1 : 0)});
    }
    case BRIEFSINN_WERBER_2NDBRIEF: {
        // The wedding falls 14 to 21 days from now: a draw of 13 leaves 5 after the modulo, so 19
        // days or 4864 ticks.
        const uint32_t due = now + (14u + static_cast<uint32_t>(draw()) % 8u) * 256u;
        // A draw of 0 gives 5110 days, which is 14 years of 365 days; larger remainders add up to
        // 8191 days.
        const uint16_t ageDays = static_cast<uint16_t>(5110 + draw() % 8192);
        const uint8_t dowryGoods = static_cast<uint8_t>(draw());
        // The modulo keeps the letter's byte within the towns in play: with 24 towns, byte 27
        // becomes town 3. Without towns it is 0.
        const uint8_t town = towns ? static_cast<uint8_t>(l.U8At(11) % towns) : 0;
        return ToCommand(cmd::FixWeddingDate{.dueTick = due,
                                             .ageDays = ageDays,
                                             .dowryGoods = dowryGoods,
                                             .traitA = l.U8At(14),
                                             .firstName = l.U8At(12),
                                             .familyName = l.U8At(13),
                                             .town = town,
                                             .standing = l.U8At(10),
                                             .traitB = static_cast<uint8_t>(draw() % 4),
                                             .merchant = local});
    }
    case BRIEFSINN_MISSION_OEFFENTLICH:
    case BRIEFSINN_MISSION_AMTLICH:
    case BRIEFSINN_MISSION_PERSOENLICH:
    case BRIEFSINN_MISSION_AUTOMATISCH:
        // All four mission types send the same command: the button goes along unchanged, with the
        // letter's index to tell which letter was answered.
        return ToCommand(cmd::SetMissionVariable{l.HeaderU16(8), l.HeaderU8(10), answer, letter});
    case BRIEFSINN_FUERST_KREDIT_FRAGE:
        return ToCommand(cmd::AcceptContract{l.key, local, l.U8At(15), letter});
    case BRIEFSINN_KREDIT_PFAENDEN:
        return ToCommand(cmd::SettleTownsmanLoan{l.U16At(10), letter, answer});
    default:
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------
// Command handlers. A player acts only on his own merchant's letters.

namespace {

// The lower bound matters because commands carry signed numbers, while the handlers below narrow
// them to 16 bits without testing again.
bool ValidMerchant(const CGameState& state, int32_t merchant) {
    return merchant >= 0 && merchant < static_cast<int32_t>(state.letters.World().GetMerchantCount());
}

bool OwnMerchant(const CGameState& state, int32_t slot, int32_t merchant) {
    // The range is tested first, so a negative merchant never reaches the cast, which would turn
    // it into a huge index.
    return ValidMerchant(state, merchant) && SenderActsFor(state, slot, static_cast<uint32_t>(merchant));
}

// A letter of the list: a merchant's or, for a negative owner, the global one.
bool InList(const CGameState& state, int owner, int32_t letter) {
    // Tested before the cast to 16 bits: otherwise 65541 would be cut to 5 and could match a
    // different letter.
    if (letter < 0 || letter >= state.letters.Capacity()) return false;
    const std::vector<uint16_t> list = state.letters.ListOf(owner);
    return std::find(list.begin(), list.end(), static_cast<uint16_t>(letter)) != list.end();
}

// Ownership alone is not enough: the letter must also hang in this merchant's list, or a player
// could mark one that belongs to another.
bool CheckMarkLetterRead(const CGameState& state, const cmd::MarkLetterRead& c, int32_t slot) {
    return OwnMerchant(state, slot, c.merchant) && InList(state, c.merchant, c.letter);
}

void MarkLetterRead(CGameState& state, const cmd::MarkLetterRead& c) {
    state.letters.MarkRead(static_cast<uint16_t>(c.merchant), static_cast<uint16_t>(c.letter));
}

// A negative merchant names the global list.
// The global list is every player's chronicle: only the host, who acts for
// everyone, deletes from it.
bool CheckDeleteLetter(const CGameState& state, const cmd::DeleteLetter& c, int32_t slot) {
    // The sign is looked at first, since OwnMerchant refuses negative merchants and would shut the
    // host out of the global list.
    const bool mayDelete = c.merchant < 0 ? slot == kHostSlot : OwnMerchant(state, slot, c.merchant);
    return mayDelete && InList(state, c.merchant < 0 ? kToGlobalList : c.merchant, c.letter);
}

void DeleteLetter(CGameState& state, const cmd::DeleteLetter& c) {
    // Whatever the negative number, it is mapped to kToGlobalList just as in the check, so the
    // list searched there is the list changed here.
    state.letters.DeleteLetter(c.merchant < 0 ? kToGlobalList : c.merchant, static_cast<uint16_t>(c.letter));
}

bool CheckSetLetterSettings(const CGameState& state, const cmd::SetLetterSettings& c, int32_t slot) {
    if (!OwnMerchant(state, slot, c.merchant)) return false;
    // The first three keeping choices index a table of six entries.
    for (size_t k = 0; k < 3; ++k)
        if (c.keep[k] > CLetterPool::kDoNotReceive) return false;
    // The other five keeping choices and the notices are accepted with whatever value they carry.
    return true;
}

void SetLetterSettings(CGameState& state, const cmd::SetLetterSettings& c) {
    state.letters.SetLetterSettings(c.merchant, c.keep, c.notify);
}

bool CheckApplyLetterSettings(const CGameState& state, const cmd::ApplyLetterSettings& c, int32_t slot) {
    return OwnMerchant(state, slot, c.merchant);
}

void ApplyLetterSettings(CGameState& state, const cmd::ApplyLetterSettings& c) {
    // Repair comes before expiry, so that the expiry works on lists already mended. It takes no
    // merchant, unlike the expiry, which is for the sender's merchant alone.
    if (c.repair != 0) state.letters.RepairLists();
    state.letters.ExpireMerchantLetters(static_cast<uint16_t>(c.merchant));
}

// Each entry ties a command to its check and its handler. The handlers rely on that check for
// ranges and ownership, so a new handler needs one that covers every index it uses.
constexpr CommandEntry kLetterCommands[] = {
    Handles<cmd::MarkLetterRead, CheckMarkLetterRead, MarkLetterRead>(),
    Handles<cmd::DeleteLetter, CheckDeleteLetter, DeleteLetter>(),
    Handles<cmd::SetLetterSettings, CheckSetLetterSettings, SetLetterSettings>(),
    Handles<cmd::ApplyLetterSettings, CheckApplyLetterSettings, ApplyLetterSettings>(),
};

} // namespace

// The entries have static storage, so they last as long as the program and stay valid however the
// table keeps them.
void RegisterLetterCommands(CCommandTable& table) { table.Register(kLetterCommands); }

} // namespace velmora

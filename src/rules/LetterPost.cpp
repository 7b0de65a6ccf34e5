// Posting a letter: it is dated today and a copy goes to every recipient
// whose letter settings take it. The bell and the ticker concern the player
// at this machine alone, so they follow this machine's seat at the running
// game; nothing they do changes the model.

#include "world/LetterPool.h"

#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

void CLetterPool::PostLetter(int target, const CLetter& letter) {
    if (letter.type >= kLetterTypeCount) return;
    // Targets from 0 up are merchants; the negative ones down to kToOfficeHolders are the special
    // cases of the switch.
    if (target < kToOfficeHolders || target >= static_cast<int>(m_world->GetMerchantCount())) return;

    CLetter dated;
    dated.CopyFrom(letter);
    dated.day = m_world->day;
    // The month byte also holds flags, so the month is masked before the unread mark is added.
    // Flags in the caller's letter are not carried over.
    dated.month = static_cast<uint8_t>((m_world->month & CLetter::kMonthMask) | CLetter::kUnread);
    dated.year = m_world->year;

    switch (target) {
    case kToGlobalList: {
        uint16_t i = TakeRecord();
        if (i == kNoLetter) return;
        m_pool[i].CopyFrom(dated);
        // The new record must point at the old head before the head moves, or the rest of the list
        // is lost. The newest letter thus comes first.
        m_pool[i].next = m_globalHead;
        m_globalHead = i;
        break;
    }
    case kToEveryMerchant:
        for (uint16_t m = 0; m < m_world->GetMerchantCount(); ++m) Deliver(m, dated);
        break;
    case kToOfficeHolders: {
        // Here the letter's key is read as a town; when there is no such town, nobody gets a copy.
        const CTown* town = m_world->GetTown(letter.key);
        if (!town) return;
        m_world->Kontors().ForEachInChain(town->firstKontor, &CKontor::nextInTown,
                                          [&](uint16_t, const CKontor& office) { Deliver(office.owner, dated); });
        break;
    }
    default:
        Deliver(static_cast<uint16_t>(target), dated);
        break;
    }
}

void CLetterPool::Deliver(uint16_t merchant, const CLetter& letter) {
    const CMerchant* m = m_world->GetMerchant(merchant);
    if (!m || m->IsComputer()) return;
    auto receives = [&](int category) {
        // Categories count from 1, the settings from 0. A setting beyond kDoNotReceive is capped
        // to it, so the table is not read past its end.
        uint8_t setting = std::min<uint8_t>(m->letterKeep[category - 1], kDoNotReceive);
        return kKeepTicks[setting] > 0;
    };
    bool deliver;
    // Categories 2 and 3 each have one type that arrives whatever the settings say; category 4
    // ignores them altogether.
    switch (LetterCategory(letter.type)) {
    case 1: deliver = receives(1); break;
    case 2: deliver = letter.type == BRIEFSINN_MISSIONSKARTE || receives(2); break;
    case 3: deliver = letter.type == BRIEFSINN_MONATSTEUERN || receives(3); break;
    case 4: deliver = true; break;
    default: deliver = false; break;
    }
    if (!deliver) return;

    // Each recipient gets his own copy, and it is announced before it is stored: Announce may set
    // a mark in the month byte, which must reach the pool but not the next recipient.
    CLetter copy;
    copy.CopyFrom(letter);
    Announce(merchant, copy);
    uint16_t i = TakeRecord();
    if (i == kNoLetter) return;
    CMerchant* owner = m_world->GetMerchant(merchant);
    m_pool[i].CopyFrom(copy);
    m_pool[i].next = owner->letterHead;
    owner->letterHead = i;
}

void CLetterPool::Announce(uint16_t merchant, CLetter& letter) {
    IGameView& view = GameView();
    if (!view.GameScreenShown()) return;
    const CSeat& seat = *m_seat;
    const uint16_t local = static_cast<uint16_t>(seat.localMerchant);
    if (seat.severalPlayers != 0) {
        // Held for the merchant's own turn.
        if (seat.inTimeStep != 0 || merchant != local) {
            letter.month |= CLetter::kAnnounce;
            return;
        }
    } else if (merchant != local) {
        // Without several players here, letters for other merchants stay silent.
        return;
    }
    if (view.LettersHeldBack()) return;
    const CMerchant* m = m_world->GetMerchant(merchant);
    bool bell = false;
    // Bell and line are decided separately, so one can come without the other.
    std::string line = TickerLine(m->letterNotify, letter, &bell);
    if (bell) view.PlayLetterBell();
    if (!line.empty()) {
        view.AddTickerLine(line);
        view.ShowNewsIcon();
    }
}

} // namespace velmora

/*
 * Keeps letters in one pool and threads them by index into the merchants' lists, the global list
 * and the free chain. PostLetter dates a copy and picks the recipients; Deliver filters by their
 * settings, lets Announce ring or mark the letter, then stores it at the head of the list.
 * ExpireMerchantLetters later drops what has outlived KeepTime. The list heads of merchants live
 * in the world, so clearing, repairing and loading must deal with both places. Load builds a
 * second pool and takes it over once CheckLists has passed it.
 */
#include "world/LetterPool.h"

#include "common/ByteStream.h"
#include "common/Cp1252.h"
#include "sim/GameView.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {


namespace {

// The letter type is the row index, so the order of the rows matters. Rows left out at the end
// would be zeroed: category 0, which is not delivered, and an empty title.
struct TypeInfo {
    uint8_t category;
    std::string_view title;
};

// Category and ticker title of every letter type.
constexpr TypeInfo kTypes[kLetterTypeCount] = {
#include "world/LetterTypes.inc"
};

// Days before each month (no leap years).
constexpr uint32_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// No 32-bit age can exceed this, so the test in ExpireMerchantLetters never drops such a letter.
constexpr uint32_t kForever = 0xFFFFFFFFu;
// A day has 256 ticks: 7 * 256 = 1792, and 28 * 256 = 7168 for four weeks.
constexpr uint32_t kOneWeek = 1792;
constexpr uint32_t kFourWeeks = 7168;

// From this format on the block header keeps a reserved word.
constexpr uint32_t kFormatReservedWord = 2;

// The block header after its marker word.
struct LetterBlockHeader {
    uint16_t capacity = 0;
    uint16_t freeHead = 0;
    uint16_t globalHead = 0xFFFF;
    uint16_t reserved = 0;
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U16(capacity);
        ar.U16(freeHead);
        ar.U16(globalHead);
        // A format 1 block has three words here, and reserved then keeps its 0.
        if (ar.version >= kFormatReservedWord) ar.U16(reserved);
    }
};

// The first tick of the day a letter was dated.
uint32_t DateTick(const CLetter& l) {
    // The masked month can be as high as 63, so it is held to the table's last index.
    uint32_t month = std::min<uint32_t>(l.month & CLetter::kMonthMask, 11);
    // Days count from 1, hence the - 1. Day 5, month 2, year 1 gives 59 + 365 + 5 - 1 = 428 days,
    // or tick 109568.
    int64_t days = int64_t(kDaysBeforeMonth[month]) + int64_t(l.year) * 365 + int64_t(l.day) - 1;
    // Computed in 64 bits and clamped, because the unset year 0xFFFF would overflow 32 bits and
    // wrap to an early date.
    return days <= 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(days * 256, 0xFFFFFFFF));
}

} // namespace

uint8_t LetterCategory(uint8_t type) { return type < kLetterTypeCount ? kTypes[type].category : 0; }

std::string_view LetterTitle(uint8_t type) {
    return type < kLetterTypeCount ? kTypes[type].title : std::string_view();
}

// ---------------------------------------------------------------------------

CLetter* CLetterPool::GetLetter(uint32_t index) { return m_pool.Get(index); }

const CLetter* CLetterPool::GetLetter(uint32_t index) const { return m_pool.Get(index); }

uint16_t* CLetterPool::HeadOf(int owner) {
    if (owner < 0) return &m_globalHead;
    CMerchant* m = m_world->GetMerchant(static_cast<uint16_t>(owner));
    // The cast above keeps the low 16 bits, so without this range test owner 65537 would find
    // merchant 1.
    return owner <= 0xFFFF && m ? &m->letterHead : nullptr;
}

const uint16_t* CLetterPool::HeadOfConst(int owner) const { return const_cast<CLetterPool*>(this)->HeadOf(owner); }

// Copies the indices out, so a caller can unlink letters while going through the result. An
// unknown owner gives an empty list.
std::vector<uint16_t> CLetterPool::ListOf(int owner) const {
    std::vector<uint16_t> out;
    const uint16_t* head = HeadOfConst(owner);
    if (!head) return out;
    m_pool.ForEachInChain(*head, &CLetter::next, [&](uint16_t i, const CLetter&) { out.push_back(i); });
    return out;
}

// ---------------------------------------------------------------------------
// Records.

uint16_t CLetterPool::TakeRecord() {
    // A free head at or past the size means no record is left. The limit is 327 * 200 = 65400, so
    // a pool of that size refuses to grow and index 0xFFFF stays free to mean "none".
    if (m_pool.FreeHead() >= m_pool.Size() && m_pool.Size() + static_cast<uint32_t>(kGrowStep) > kMaxCapacity)
        return kNoLetter;
    const uint16_t i = m_pool.Alloc();
    return i == kNoIndex ? kNoLetter : i;
}

// The letter must already be out of its list, because the free chain takes over the same link.
void CLetterPool::FreeRecord(uint16_t index) {
    m_pool[index].Release();
    m_pool.Free(index);
}

// Accepts null, so the result of HeadOf can be passed on unchecked.
bool CLetterPool::Unlink(uint16_t* head, uint16_t letter) {
    return head && m_pool.Unlink(*head, &CLetter::next, letter);
}

// Bits 0..2 of `notify` switch the bell for categories 1..3, and bits 3..5 the ticker line.
// Category 2 uses bits 1 and 4, so 0x12 turns both on. The bell is reported even when the line
// comes back empty.
std::string CLetterPool::TickerLine(uint8_t notify, const CLetter& letter, bool* bell) const {
    uint8_t category = LetterCategory(letter.type);
    *bell = false;
    if (category < 1 || category > 3) return {};
    *bell = (notify & (1u << (category - 1))) != 0;
    if ((notify & (1u << (category + 2))) == 0) return {};
    std::string title;
    // Types 60..64 show their own mission text; type 113 carries one too but shows its table
    // title.
    if (letter.type >= BRIEFSINN_MISSION_OEFFENTLICH && letter.type <= BRIEFSINN_MISSION_UNSICHTBARE) {
        auto text = letter.MissionText();
        title.assign(text.begin(), text.end());
    } else {
        title = std::string(LetterTitle(letter.type));
    }
    static constexpr std::string_view kFormats[3] = {
        "Notificación oficial: "_cp, "Carta personal: "_cp, "Información comercial: "_cp};
    return std::string(kFormats[category - 1]) + title;
}

void CLetterPool::ListForTurnScreen(uint16_t merchant) {
    IGameView& view = GameView();
    const CMerchant* m = m_world->GetMerchant(merchant);
    if (!m || !view.GameScreenShown()) return;
    std::vector<std::string> lines;
    m_pool.ForEachInChain(m->letterHead, &CLetter::next, [&](uint16_t, CLetter& l) {
        // The list runs newest first, and the walk ends at the first letter without the mark.
        if ((l.month & CLetter::kAnnounce) == 0) return Walk::Stop;
        bool bell = false;
        std::string line = TickerLine(m->letterNotify, l, &bell);
        if (bell) view.PlayLetterBell();
        if (!line.empty()) lines.push_back(std::move(line));
        // Cleared even when the settings gave no line, so a letter is not announced again on the
        // next turn.
        l.month &= static_cast<uint8_t>(~CLetter::kAnnounce);
        return Walk::Next;
    });
    if (lines.empty()) return;
    view.ShowNewsIcon();
    // The lines were gathered newest first; going backwards adds the oldest first.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) view.AddTickerLine(*it);
}

// ---------------------------------------------------------------------------
// Posting: a letter is dated today and a copy goes to every recipient whose
// letter settings take it. The bell and the ticker concern the player at
// this machine alone, so they follow this machine's seat at the running
// game; nothing they do changes the model.

void CLetterPool::PostLetter(int target, const CLetter& letter) {
    // Also turns away an empty record, whose type is 255.
    if (letter.type >= kLetterTypeCount) return;
    if (target < kToOfficeHolders || target >= static_cast<int>(m_world->GetMerchantCount())) return;

    CLetter dated;
    // The caller's letter stays undated, and the copy's link stays at "none".
    dated.CopyFrom(letter);
    dated.day = m_world->day;
    // The mask strips the flag bits from the world's month, so a new letter starts unread and
    // without the announce mark.
    dated.month = static_cast<uint8_t>((m_world->month & CLetter::kMonthMask) | CLetter::kUnread);
    dated.year = m_world->year;

    switch (target) {
    case kToGlobalList: {
        uint16_t i = TakeRecord();
        if (i == kNoLetter) return;
        m_pool[i].CopyFrom(dated);
        // The old head must be stored in the new letter before the head moves, or the rest of the
        // list would be lost.
        m_pool[i].next = m_globalHead;
        m_globalHead = i;
        break;
    }
    case kToEveryMerchant:
        for (uint16_t m = 0; m < m_world->GetMerchantCount(); ++m) Deliver(m, dated);
        break;
    case kToOfficeHolders: {
        const CTown* town = m_world->GetTown(letter.key);
        if (!town) return;
        // Here the letter's key is read as a town index, whatever the type.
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
        // A setting byte beyond the table counts as "do not receive", whose keeping time is 0.
        uint8_t setting = std::min<uint8_t>(m->letterKeep[category - 1], kDoNotReceive);
        return kKeepTicks[setting] > 0;
    };
    bool deliver;
    switch (LetterCategory(letter.type)) {
    case 1: deliver = receives(1); break;
    // The map letter here and the tax letter below pass whatever the settings say. KeepTime makes
    // the same two exceptions; with one side alone, a letter could be delivered and then dropped
    // at the next expiry.
    case 2: deliver = letter.type == BRIEFSINN_MISSIONSKARTE || receives(2); break;
    case 3: deliver = letter.type == BRIEFSINN_MONATSTEUERN || receives(3); break;
    case 4: deliver = true; break;
    default: deliver = false; break;
    }
    if (!deliver) return;

    CLetter copy;
    copy.CopyFrom(letter);
    // Runs before the copy is stored because it may set the announce mark, which the stored letter
    // has to carry.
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
    // With several players, a letter is marked while time is running or when it is for someone
    // else, and ListForTurnScreen announces it later. With one player, letters for other merchants
    // pass silently.
    if (seat.severalPlayers != 0) {
        // Held for the merchant's own turn.
        if (seat.inTimeStep != 0 || merchant != local) {
            letter.month |= CLetter::kAnnounce;
            return;
        }
    } else if (merchant != local) {
        return;
    }
    if (view.LettersHeldBack()) return;
    const CMerchant* m = m_world->GetMerchant(merchant);
    bool bell = false;
    std::string line = TickerLine(m->letterNotify, letter, &bell);
    if (bell) view.PlayLetterBell();
    if (!line.empty()) {
        view.AddTickerLine(line);
        view.ShowNewsIcon();
    }
}

// ---------------------------------------------------------------------------
// Expiry and repair.

uint32_t CLetterPool::KeepTime(uint16_t merchant, const CLetter& l, uint32_t now) const {
    const CMerchant* m = m_world->GetMerchant(merchant);
    uint8_t category = LetterCategory(l.type);
    switch (category) {
    case 1: case 2: case 3:
        if (l.type == BRIEFSINN_MISSIONSKARTE) return kForever;
        if (l.type == BRIEFSINN_MONATSTEUERN) return kOneWeek;
        // Setting 2 gives 5120 ticks, which is 20 days.
        return kKeepTicks[std::min<uint8_t>(m->letterKeep[category - 1], kDoNotReceive)];
    case 4:
        if (l.type == BRIEFSINN_MONATSKOSTEN || l.type == BRIEFSINN_MONATSMIETEN) return kOneWeek;
        if (l.type == BRIEFSINN_KAMPFINFO_MISSION) return kFourWeeks;
        // The header field at 4 is an end tick: with 1000 there, the letter is kept at tick 999,
        // and from 1000 on its keeping time is 0.
        if (l.type == BRIEFSINN_MISSION_KNEIPENTYP) return now < l.HeaderU32(4) ? kForever : 0;
        return kForever;
    default:
        return 0;
    }
}

void CLetterPool::ExpireMerchantLetters(uint16_t merchant) {
    CMerchant* m = m_world->GetMerchant(merchant);
    if (!m) return;
    uint32_t now = m_world->tick;
    // The link that leads to the letter walked, so that it can be unlinked.
    uint16_t* link = &m->letterHead;
    m_pool.ForEachInChain(m->letterHead, &CLetter::next, [&](uint16_t i, CLetter& l) {
        uint32_t dated = DateTick(l);
        // A letter dated ahead of the clock has age 0 instead of wrapping to a huge one.
        uint32_t age = now > dated ? now - dated : 0;
        // The limit itself still counts as kept: with 1280 ticks, age 1280 stays and 1281 goes.
        // Types outside the table are dropped at any age.
        bool drop = l.type >= kLetterTypeCount || age > KeepTime(merchant, l, now);
        // After a drop `link` stays where it is, so a run of dropped letters is bridged by the
        // same link. The next index is copied before FreeRecord reuses the record.
        if (drop) {
            *link = l.next;
            FreeRecord(i);
        } else {
            link = &l.next;
        }
    });
}

void CLetterPool::RepairLists() {
    // One table serves all lists, so the order of the walks decides who keeps a shared letter:
    // merchants by index, then the global list, then the free chain. A letter still in use is
    // thereby cut from the free chain.
    std::vector<uint8_t> seen(m_pool.Size(), 0);
    auto walk = [&](uint16_t* head) {
        uint16_t* link = head;
        while (*link < m_pool.Size()) {
            if (seen[*link]) {
                *link = 0xFFFF;
                return;
            }
            seen[*link] = 1;
            link = &m_pool[*link].next;
        }
    };
    for (uint16_t m = 0; m < m_world->GetMerchantCount(); ++m) walk(&m_world->GetMerchant(m)->letterHead);
    walk(&m_globalHead);
    uint16_t capacity = Capacity();
    uint16_t freeHead = std::min(m_pool.FreeHead(), capacity);
    // Starts at the local copy, so a cut at the very head also reaches SetFreeHead below. The free
    // chain is ended with the capacity, not with 0xFFFF.
    uint16_t* link = &freeHead;
    while (*link < capacity) {
        if (seen[*link]) {
            *link = capacity;
            break;
        }
        seen[*link] = 1;
        link = &m_pool[*link].next;
    }
    m_pool.SetFreeHead(freeHead);
}

// ---------------------------------------------------------------------------

void CLetterPool::Clear() {
    m_pool.Clear();
    m_reserved = 0;
    m_globalHead = 0xFFFF;
    // The heads live in the merchant records and would otherwise still name letters that are gone.
    for (uint16_t m = 0; m < m_world->GetMerchantCount(); ++m) m_world->GetMerchant(m)->letterHead = 0xFFFF;
}

size_t CLetterPool::GetSaveSize() const {
    // The 4 is the marker word. The sum has to follow Save field for field.
    size_t n = 4 + FieldsSize(LetterBlockHeader{Capacity(), m_pool.FreeHead(), m_globalHead, m_reserved}, kSaveFormat);
    for (const CLetter& l : m_pool) n += l.GetSaveSize();
    return n;
}

void CLetterPool::Save(ByteWriter& w) const {
    // The format sits in the low half, giving 0xAFFE0005 for format 5; Load masks it out again.
    w.U32(kBlockMarker | kSaveFormat);
    SaveFields(LetterBlockHeader{Capacity(), m_pool.FreeHead(), m_globalHead, m_reserved}, w, kSaveFormat);
    // Free records are written too, because links are pool indices and every letter must come back
    // at its own place.
    for (const CLetter& l : m_pool) l.Save(w);
}

bool CLetterPool::Load(ByteReader& r, std::string* error, const CWorld* merchants) {
    auto fail = [&](const char* text) {
        if (error) *error = std::string("letter block: ") + text;
        return false;
    };
    uint32_t word = r.U32();
    uint32_t format = word & 0xFFFF;
    ReadArchive ar(r, format);
    LetterBlockHeader header;
    header.ReadWrite(ar);
    const uint16_t capacity = header.capacity, freeHead = header.freeHead, globalHead = header.globalHead,
                   reserved = header.reserved;
    if (!r.Ok()) return fail("truncated header");
    if (format > kSaveFormat) return fail("written by a newer version of the game");
    if (format == 0) return fail("unknown format");
    // The pool stops growing at its last whole step below the "none" index:
    // a larger pool was never written by the game.
    if (capacity > kMaxCapacity) return fail("more letters than the pool can ever hold");
    // A record takes at least 16 bytes, so an impossible capacity is refused before any memory is
    // reserved for it.
    if (static_cast<size_t>(capacity) * CLetter::kRecordSize > r.Remaining()) return fail("capacity larger than the block");

    // Everything is read into a separate pool, so each failure below leaves this one untouched.
    CLetterPool loaded(*m_world, *m_seat);
    loaded.m_pool.Resize(capacity);
    for (CLetter& l : loaded.m_pool) {
        l.ReadWrite(ar);
        if (!r.Ok()) return fail("a letter runs past the block");
        // Type 255 is allowed because free records are part of the block.
        if (l.type >= kLetterTypeCount && l.type != kNoLetterType) return fail("a letter of an unknown type");
    }
    loaded.m_pool.SetFreeHead(freeHead);
    loaded.m_globalHead = globalHead;
    loaded.m_reserved = reserved;
    if (!loaded.CheckLists(merchants ? *merchants : *m_world, error)) return false;

    // Nothing after this point can fail, so the pool, the global head and the reserved word change
    // together.
    m_pool = std::move(loaded.m_pool);
    m_globalHead = globalHead;
    m_reserved = reserved;
    return true;
}

// Every list (the merchants', the global one, the free one) must end within
// the pool and never meet a letter twice, so that walking it is safe; no
// letter may sit in two lists, so that taking it out of one leaves the
// others whole.
bool CLetterPool::CheckLists(const CWorld& merchants, std::string* error) const {
    std::vector<uint8_t> seen(m_pool.Size(), 0);
    auto walk = [&](uint16_t head) {
        // Rules out a broken chain first; the walk after it looks for letters already claimed by
        // another list.
        if (!m_pool.ChainIsSound(head)) return false;
        const uint16_t shared = m_pool.ForEachInChain(head, &CLetter::next, [&](uint16_t i, const CLetter&) {
            if (seen[i]) return Walk::Stop;
            seen[i] = 1;
            return Walk::Next;
        });
        // The walk returns the index it stopped at, so anything but kNoIndex means a shared
        // letter.
        return shared == kNoIndex;
    };
    // The free chain is checked with the others: a letter both listed and free would be handed out
    // again by TakeRecord while still in use.
    bool ok = walk(m_globalHead) && walk(m_pool.FreeHead());
    for (uint16_t m = 0; ok && m < merchants.GetMerchantCount(); ++m) ok = walk(merchants.GetMerchant(m)->letterHead);
    if (!ok && error) *error = "letter block: a letter list runs in a circle or crosses another";
    return ok;
}

} // namespace velmora

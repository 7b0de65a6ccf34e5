#pragma once
// The letter pool: every letter of the game in one pool of fixed chunks, threaded
// into one list per merchant (newest first; the head lives in the merchant
// record), one global list (the chronicle's source) and a free list.
// `PostLetter` is the one way in: it stamps the date and delivers a copy per
// recipient, filtered by the recipient's letter settings. Delivery depends
// only on saved records, so it is the same on every machine; the bell and the
// ticker line concern the local player alone and change nothing in the model.

#include "common/Pool.h"
#include "world/Letter.h"
#include "world/Seat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

class ByteReader;
class ByteWriter;
class CWorld;
class CShipManager;

// Letter categories: 1 official, 2 personal, 3 trade information, 4 always
// delivered (not subject to the settings); 0 never delivered.
uint8_t LetterCategory(uint8_t type);
// The title the ticker shows for a type (CP1252; empty for types without one).
std::string_view LetterTitle(uint8_t type);

// Delivery targets besides a merchant index.
inline constexpr int kToEveryMerchant = -1;
inline constexpr int kToGlobalList = -2;
inline constexpr int kToOfficeHolders = -3;

class CLetterPool {
public:
    static constexpr uint16_t kGrowStep = 200;
    static constexpr uint32_t kSaveFormat = CLetter::kBlockFormat;
    static constexpr uint32_t kBlockMarker = 0xAFFE0000u;
    // Keeping times by setting 0..5, in ticks.
    static constexpr std::array<uint32_t, 6> kKeepTicks = {0xFFFFFFFFu, 10240, 5120, 2560, 1280, 0};
    static constexpr uint8_t kDoNotReceive = 5;
    // Sea-chart targets of mission maps.
    static constexpr int kMapTargetCount = 100;

    // The pool of the game whose merchants and offices it serves, played at
    // `seat` (which decides who hears of a new letter).
    CLetterPool(CWorld& world, const CSeat& seat) : m_world(&world), m_seat(&seat) {}
    CLetterPool(const CLetterPool&) = delete;
    CLetterPool& operator=(const CLetterPool&) = delete;

    CWorld& World() { return *m_world; }
    const CWorld& World() const { return *m_world; }

    // --- Posting ---
    // Target: a merchant index, or kToEveryMerchant, kToGlobalList,
    // kToOfficeHolders (every merchant with an office in the letter's town,
    // the key). Types of 134 and above and unknown targets are ignored. The
    // bell and the ticker follow this machine's seat at the running game.
    void PostLetter(int target, const CLetter& letter);

    // --- Lists ---
    CLetter* GetLetter(uint32_t index);
    const CLetter* GetLetter(uint32_t index) const;
    uint16_t Capacity() const { return m_pool.Size(); }
    uint16_t FreeHead() const { return m_pool.FreeHead(); }
    uint16_t GlobalHead() const { return m_globalHead; }
    // The letters of a merchant's list (or the global list for a negative
    // owner), newest first.
    std::vector<uint16_t> ListOf(int owner) const;

    // Drops the merchant's letters older than their keeping time.
    void ExpireMerchantLetters(uint16_t merchant);
    // In the several-players mode: announces the letters that came for the
    // merchant while another player had the turn, oldest first.
    void ListForTurnScreen(uint16_t merchant);
    // Cuts every list where a letter is met a second time.
    void RepairLists();

    // --- Letter commands ---
    // Clears the unread bit of a letter in the merchant's list.
    bool MarkRead(uint16_t merchant, uint16_t letter);
    // Removes a letter from the merchant's list (negative owner: the global
    // list), releasing it.
    bool DeleteLetter(int owner, uint16_t letter);
    // The merchant's eight keeping bytes and his notification flags.
    bool SetLetterSettings(uint16_t merchant, const std::array<uint8_t, 8>& keep, uint8_t notify);
    // Buys a piece of a mission map: when the letter is the merchant's map
    // letter, it becomes a complete-map letter with the piece added, dated
    // today, unread and first in his list, and the price is paid. Returns
    // whether the piece was bought.
    bool BuyMapPiece(uint16_t merchant, uint16_t letter, int32_t price, uint16_t pieceBits);
    bool AddMapFragment(uint16_t merchant, uint16_t letter, int32_t price, uint16_t pieceBits) {
        return BuyMapPiece(merchant, letter, price, pieceBits);
    }
    // From the letter on, clears the recruiter's answers (letters 33 and 34).
    void ResetRecruiterAnswers(uint16_t letter);
    void CloseBrokerLetters(uint16_t letter) { ResetRecruiterAnswers(letter); }
    // Removes the merchant's first traveller letter (68) for the town and
    // key; returns its u16 at 12, or 0xFFFF when there is none.
    uint16_t RemoveTravellerLetter(uint16_t merchant, uint8_t town, uint16_t key);
    uint16_t TakeTravellerLetter(uint16_t merchant, uint8_t town, uint16_t key) {
        return RemoveTravellerLetter(merchant, town, key);
    }
    // Removes the first tavern-mission letter (113) of the list whose mission
    // header names `key` (u16 at 8) and `key2` (byte at 10).
    bool RemoveTavernMissionLetter(int owner, uint16_t key, uint8_t key2);
    bool TakeTavernMissionLetter(int owner, uint16_t key, uint8_t key2) {
        return RemoveTavernMissionLetter(owner, key, key2);
    }

    // --- Queries ---
    // A local generator's draw, 0..32767.
    using DrawFn = int (*)();
    // The merchant's unfinished mission map and a piece it lacks (drawn with
    // `draw` when several are missing): (0xFFFF, 0) when there is none.
    std::pair<uint16_t, uint16_t> FindMissionMap(uint16_t merchant, DrawFn draw) const;
    bool HasMapLetter(uint16_t fromLetter) const;
    // The map target `position` is found: its new-map letters go, its map
    // letters are marked complete.
    void MarkMapFound(uint16_t merchant, uint32_t position);
    static std::pair<int32_t, int32_t> MapTarget(uint32_t position);
    // 0 the pirate is still free to be caught, 1 no such pirate (or not at
    // sea), 2 already reported killed.
    int CheckPirateKill(const CShipManager& ships, uint16_t merchant, int32_t identity) const;
    // The first tavern-mission letter from `fromLetter` on for the town whose
    // offer is still open; 0xFFFF when there is none.
    uint16_t FindTavernMission(uint16_t fromLetter, uint8_t town) const;
    bool HasNoPromotionLetter(uint16_t fromLetter, uint16_t value) const;

    // --- Save block ---
    size_t GetSaveSize() const;
    void Save(ByteWriter& w) const;
    // On any fault the pool is left as it was and `error` says why. The
    // merchants' list heads are checked in `merchants` (a world loaded but
    // not yet put in place), or in the pool's world.
    bool Load(ByteReader& r, std::string* error = nullptr, const CWorld* merchants = nullptr);
    // Frees every letter; every merchant's list becomes empty.
    void Clear();

private:
    // Growth stops where another step would reach the "none" index.
    static constexpr uint32_t kMaxCapacity = (0xFFFFu / kGrowStep) * kGrowStep;
    using LetterRecords = Pool<CLetter, &CLetter::next>;

    uint16_t* HeadOf(int owner);
    const uint16_t* HeadOfConst(int owner) const;
    // Takes a free record (growing when none is left); kNoLetter when full.
    uint16_t TakeRecord();
    void FreeRecord(uint16_t index);
    // Unlinks a letter from the list at `head`; false when it is not there.
    bool Unlink(uint16_t* head, uint16_t letter);
    void Deliver(uint16_t merchant, const CLetter& letter);
    // The bell and the ticker for a letter arriving for a merchant.
    void Announce(uint16_t merchant, CLetter& letter);
    std::string TickerLine(uint8_t notify, const CLetter& letter, bool* bell) const;
    uint32_t KeepTime(uint16_t merchant, const CLetter& letter, uint32_t now) const;
    bool CheckLists(const CWorld& merchants, std::string* error) const;

    // Every list and the free chain run through the letters' one link.
    LetterRecords m_pool{PoolGrowth{kGrowStep, kGrowStep}};
    uint16_t m_globalHead = 0xFFFF;
    uint16_t m_reserved = 0;
    CWorld* m_world;
    const CSeat* m_seat;
};

inline constexpr uint16_t kNoLetter = 0xFFFF;

} // namespace velmora

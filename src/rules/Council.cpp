/*
 * Runs the elections of mayor and alderman and answers questions about who holds either office. A
 * holder is kept as one byte: a value below the merchant count is a merchant, anything else stands
 * for one of four councillor slots, and IsMerchant and SlotOf read it. ElectMayor takes the four
 * places from ListMayorCandidates, shares out the votes, stores the winner and posts the letters.
 * The alderman's path has two halves: RankAldermanCandidates only lists the four places, and
 * ReportAldermanElection only writes letters, so the world must already hold the new alderman when
 * it is called.
 */
#include "rules/Council.h"

#include "common/Cp1252.h"
#include "rules/MerchantDay.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

namespace {

// The candidate arrays are laid out in blocks of four, and the code below writes the block offsets
// 4, 8, 12, 16 and 20 as plain numbers, so this value cannot change alone.
constexpr int kPlaces = 4;
constexpr uint8_t BRIEFSINN_MEISTERWAHL_CHRONIK = 85;
constexpr uint8_t BRIEFSINN_ELDERWAHL_CHRONIK = 87;
// A merchant stands for mayor from this rank in his home town.
constexpr uint8_t kMayorCandidateRank = 5;
// The votes of a mayor election, and what a councillor's won vote is worth.
constexpr int32_t kMayorVotes = 120;
constexpr int32_t kMarkVotes = 3;
// The strongest councillor's weight, and the bonus it always gets when no
// merchant stands.
constexpr int32_t kStrongestWeight = 80;
// The same as the largest stir another councillor can get in ElectMayor, so 80 + 31 = 111 stays
// ahead of 70 + 31 = 101.
constexpr int32_t kStrongestBonus = 31;
constexpr uint8_t kMostMayorTerms = 250;
// The monument decision after a merchant's first re-election comes about
// half a year on, sooner the clearer his victory.
constexpr int64_t kMonumentDelay = 47616;
constexpr int64_t kMonumentVictoryShare = 23808;
constexpr int kNewMayorNews = 24;
constexpr int kNewMayorPicture = 5;
// League towns and councillors stand for alderman with this score.
constexpr int32_t kCouncilScore = 200;
constexpr uint32_t kSittingAldermanKey = 0xFFFFFF;
constexpr uint8_t kAldermanCandidateLevel = 4;
constexpr uint8_t kAldermanRank = 7;
constexpr uint8_t kMayorRank = 6;
constexpr uint32_t kTownCouncilKinds = 0x20 | 0x40 | 0x80;
constexpr size_t kReportLimit = 2048;
// The reports' opening lines; the town's name follows the title.
constexpr std::string_view kMayorReportTitle = "\\cElección de alcalde en "_cp;
constexpr std::string_view kMayorReportIntro =
    "\n\\l\nLos votos emitidos se han repartido entre los consejeros que se presentaban a la elección de la "
    "siguiente forma:\n\n"_cp;
constexpr std::string_view kAldermanReportTitle = "\\cConsejo de la Liga en "_cp;
constexpr std::string_view kAldermanReportIntro =
    "\n\\l\nLos votos emitidos se han repartido entre los alcaldes que se presentaban a la elección de la "
    "siguiente manera:\n\n"_cp;
// The bribe by the merchant's rank 0..7 in his home town, in 2,000s.
constexpr int32_t kBribeSteps[8] = {0, 1, 2, 3, 5, 7, 10, 15};

// Splits the one-byte codes in two: merchants count up from 0 and councillors down from 255 to
// 252, so the merchant count must not pass 252 or the two would meet.
bool IsMerchant(const CWorld& world, uint32_t code) { return code < world.GetMerchantCount(); }
// The councillor slot a mayor or candidate byte stands for.
uint8_t SlotOf(uint32_t code) { return static_cast<uint8_t>(~code & 3); }
// The same holder, whichever byte names him: a merchant, or the slot.
uint32_t Holder(const CWorld& world, uint32_t code) { return IsMerchant(world, code) ? code : 0x100 + SlotOf(code); }

std::string Decimal(int32_t v) { return std::to_string(static_cast<uint32_t>(v)); }

// Both election reports go out through here under the same letter type. A text past the limit is
// cut to 2048 bytes and loses its end, which is where the winner is named.
void PostText(CGameState& state, int target, uint8_t key, std::string text) {
    if (text.size() > kReportLimit) text.resize(kReportLimit);
    CLetter letter;
    letter.type = BRIEFSINN_MEISTERWAHL;
    letter.key = key;
    letter.SetTextBlock(text);
    state.letters.PostLetter(target, letter);
}

} // namespace

// Each share is rounded down, so the shares can add up to less than the pool: 120 votes over
// weights 80, 70, 65 and 59 (274 in all) give 35, 30, 28 and 25, which is 118.
std::array<int32_t, 4> ShareMayorVotes(int32_t pool, const std::array<int32_t, 4>& weights) {
    int64_t total = 0;
    for (int32_t w : weights) total += w;
    std::array<int32_t, kPlaces> shares{};
    for (size_t i = 0; i < kPlaces; ++i)
        shares[i] = total > 0 ? static_cast<int32_t>(pool * int64_t{weights[i]} / total) : pool / kPlaces;
    return shares;
}

namespace {

// The councillors by weight, then every merchant who stands (asked through
// `stands`) and may: a guild member living in the town with the rank.
template <class World, class Stands>
MayorCandidates ListCandidatesOf(World& world, const CTown& town, Stands stands) {
    struct Entry {
        uint8_t code;
        int32_t value;
    };
    std::array<Entry, kPlaces> list{};
    // The councillors go in strongest first, from slot 3 (code 252, weight 80) down to slot 0
    // (code 255, weight 59), since the insertion below needs a list already in falling order.
    for (int i = 0; i < kPlaces; ++i) {
        const uint8_t slot = static_cast<uint8_t>(kPlaces - 1 - i);
        list[static_cast<size_t>(i)] = {static_cast<uint8_t>(~slot), kCouncillorWeight[slot]};
    }
    // Merchants are taken from the highest number down and an equal value does not push past, so
    // the higher-numbered of two equal merchants comes first and a councillor stays ahead of a
    // merchant who only equals him.
    for (uint16_t m = world.GetMerchantCount(); m-- > 0;) {
        auto& merchant = *world.GetMerchant(m);
        // Asked first: the question settles a computer merchant's answer.
        if (!stands(merchant)) continue;
        if (!((merchant.guildMask >> (town.index & 31)) & 1) || merchant.homeTown != town.index ||
            merchant.townRank[town.index] < kMayorCandidateRank)
            continue;
        const Entry entry{static_cast<uint8_t>(m), merchant.GetTownReputation(town.index)};
        // A merchant with 68 stops below 80 and 70 and takes the third place; the councillor with
        // 65 moves to the fourth and the one with 59 drops out.
        int at = kPlaces;
        while (at > 0 && list[static_cast<size_t>(at - 1)].value < entry.value) --at;
        if (at == kPlaces) continue;
        for (int k = kPlaces - 1; k > at; --k) list[static_cast<size_t>(k)] = list[static_cast<size_t>(k - 1)];
        list[static_cast<size_t>(at)] = entry;
    }

    MayorCandidates out{};
    for (size_t i = 0; i < kPlaces; ++i) {
        const uint8_t code = list[i].code;
        out[i] = code;
        if (const CMerchant* m = IsMerchant(world, code) ? world.GetMerchant(code) : nullptr) {
            out[4 + i] = m->GetRankValue();
            out[8 + i] = m->homeTown < kMaxTowns ? m->townRank[m->homeTown] : 0;
            out[12 + i] = m->firstNameIndex;
            out[16 + i] = m->familyNameIndex;
        } else {
            const uint8_t s = SlotOf(code);
            out[4 + i] = town.councilRankValue[s];
            out[8 + i] = town.councilRank[s];
            out[12 + i] = town.councilFirstName[s];
            out[16 + i] = town.councilFamilyName[s];
        }
    }
    return out;
}

} // namespace

// The overload is picked by whether the state is const. This one lets the question settle a
// merchant's answer, so a caller who only wants to look must hold a const state to get the other.
MayorCandidates ListMayorCandidates(CGameState& state, const CTown& town) {
    return ListCandidatesOf(state.world, town, [](CMerchant& m) { return m.IsMayorCandidate(); });
}

MayorCandidates ListMayorCandidates(const CGameState& state, const CTown& town) {
    return ListCandidatesOf(state.world, town, [](const CMerchant& m) { return m.StandsForMayor(); });
}

bool HasTownCouncil(const CTown& town) { return (town.situation & kTownCouncilKinds) != 0; }

// Running this uses up the council marks of the merchants on the list and moves the count of
// terms, so it must run only once for an election.
void ElectMayor(CGameState& state, CTown& town) {
    CWorld& world = state.world;
    const uint32_t now = world.tick;
    const MayorCandidates list = ListMayorCandidates(state, town);

    std::array<int32_t, kPlaces> weight{};
    bool merchantStands = false;
    for (size_t i = 0; i < kPlaces; ++i) {
        if (IsMerchant(world, list[i])) {
            merchantStands = true;
            weight[i] = world.GetMerchant(list[i])->GetTownReputation(town.index);
        } else {
            weight[i] = kCouncillorWeight[SlotOf(list[i])];
        }
    }
    // Among councillors alone the votes are stirred a little by the date;
    // the strongest always gains the most.
    if (!merchantStands) {
        for (size_t i = 0; i < kPlaces; ++i) {
            // The remainder is taken first, then its low five bits, giving 0 to 31. With now >> 8
            // at 10, the second place gets 80 % 67 = 13, and the fourth 100 % 67 = 33, cut to 33 &
            // 31 = 1.
            const uint32_t stir = static_cast<uint32_t>((i + 7) * (now >> 8)) % 67 & 31;
            weight[i] += weight[i] == kStrongestWeight ? kStrongestBonus : static_cast<int32_t>(stir);
        }
    }
    std::array<int32_t, kPlaces> votes{};
    int32_t pool = kMayorVotes;
    // A won seat counts only for a merchant who made the list: it gives him 3 votes, is cleared to
    // 0xFF and takes 3 votes out of the pool, so two such seats leave 114 to share. Marks of
    // merchants not on the list are left as they are.
    for (uint8_t& mark : town.councilMarks) {
        if (!IsMerchant(world, mark)) continue;
        const auto at = std::find(list.begin(), list.begin() + kPlaces, mark);
        if (at == list.begin() + kPlaces) continue;
        votes[static_cast<size_t>(at - list.begin())] += kMarkVotes;
        mark = 0xFF;
        pool -= kMarkVotes;
    }
    const std::array<int32_t, kPlaces> shares = ShareMayorVotes(pool, weight);
    for (size_t i = 0; i < kPlaces; ++i) votes[i] += shares[i];
    // Only a larger count takes over, so in a tie the candidate listed first wins.
    size_t winner = 0;
    for (size_t i = 1; i < kPlaces; ++i)
        if (votes[i] > votes[winner]) winner = i;
    const uint8_t elected = list[winner];
    int64_t cast = 0;
    for (int32_t v : votes) cast += v;

    const uint8_t former = town.mayor;
    const bool merchantWins = IsMerchant(world, elected);
    // Holders are compared, not bytes: 251 and 255 both mean slot 0, and the 0x100 in Holder keeps
    // slot 0 apart from merchant 0.
    if (Holder(world, elected) == Holder(world, former)) {
        if (town.mayorTerms < kMostMayorTerms) ++town.mayorTerms;
        if (town.mayorTerms == 1 && merchantWins) {
            // With 60 of 119 votes the winner takes 23808 * 60 / 120 = 11904 ticks off the delay,
            // so the event is due 35712 ticks from now. The added 1 keeps the divisor above zero
            // when nothing was cast.
            const int64_t share = cast + 1 > 0 ? kMonumentVictoryShare * votes[winner] / (cast + 1) : 0;
            const int64_t due = std::max<int64_t>(int64_t{now} + kMonumentDelay - share, now);
            if (CEvent* ev = state.events.Schedule(static_cast<uint32_t>(std::min<int64_t>(due, UINT32_MAX)))) {
                ev->type = EREIGNIS_DENKMAL_ENTSCHEIDUNG;
                ev->params.fill(0);
                ev->SetU8At(8, town.index);
                ev->SetU8At(9, elected);
            }
        }
    } else {
        // A change of holder restarts the count at 0, so mayorTerms counts re-elections rather
        // than terms, and the value 1 tested above marks the first one.
        town.mayorTerms = 0;
    }
    town.mayor = elected;
    if (IsMerchant(world, former)) UpdateCareerRank(state, former, town.index);
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) world.GetTown(t)->RefreshCouncilRanks(world);
    if (merchantWins) {
        UpdateCareerRank(state, elected, town.index);
        if (world.GetMerchant(elected)->IsHuman()) {
            GameView().InterruptForEvent(elected, 1, 0, town.index, kNewMayorNews, town.index);
            if (elected == state.seat.localMerchant) GameView().ShowEventPicture(kNewMayorPicture, elected, town.index);
        }
    }

    // While setupPhase is not zero the election still counts in full, but no letter or chronicle
    // entry is written.
    if (world.setupPhase != 0) return;
    const CNameLists& names = state.names;
    std::string text(kMayorReportTitle);
    text += names.GetTownName(town.index);
    text += kMayorReportIntro;
    for (size_t i = 0; i < kPlaces; ++i) {
        text += "\\l";
        text += names.GetFirstName(list[12 + i]);
        text += ' ';
        text += names.GetFamilyName(list[16 + i]);
        text += ":\n\\c" + Decimal(votes[i]) + " votos\n";
    }
    text += "\\l\nPor lo tanto, ";
    text += names.GetFirstName(list[12 + winner]);
    text += ' ';
    text += names.GetFamilyName(list[16 + winner]);
    text += " ha sido elegido alcalde.";
    // The report goes to the human merchants living in the town; the chronicle below goes to the
    // global list and carries numbers in place of text.
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
        const CMerchant& merchant = *world.GetMerchant(m);
        if (merchant.IsHuman() && merchant.homeTown == town.index) PostText(state, m, town.index, text);
    }
    CLetter chronicle;
    chronicle.type = BRIEFSINN_MEISTERWAHL_CHRONIK;
    chronicle.key = town.index;
    chronicle.SetU16At(8, list[12 + winner]);
    chronicle.SetU16At(10, list[16 + winner]);
    chronicle.SetU16At(12, static_cast<uint16_t>(votes[winner]));
    chronicle.SetU16At(14, static_cast<uint16_t>(cast));
    state.letters.PostLetter(kToGlobalList, chronicle);
}

AldermanCandidates RankAldermanCandidates(const CGameState& state) {
    const CWorld& world = state.world;
    struct Place {
        uint8_t town = 255;
        uint8_t merchant = 255;
        int32_t score = 0;
        uint32_t key = 0;
    };
    std::array<Place, kPlaces> places{};
    const uint8_t meeting = world.aldermanTown;
    const uint8_t alderman = world.aldermanMerchant;
    if (world.GetTown(meeting)) {
        Place& sitting = places[0];
        sitting.town = meeting;
        sitting.key = kSittingAldermanKey;
        if (const CMerchant* m = IsMerchant(world, alderman) ? world.GetMerchant(alderman) : nullptr) {
            sitting.merchant = alderman;
            sitting.score = m->GetTotalReputation(world);
        } else {
            sitting.score = kCouncilScore;
        }
    }
    // From the fourth place up past every place the newcomer beats; the
    // place pushed below the fourth drops out.
    auto insert = [&](const Place& entry, auto beats) {
        int at = kPlaces;
        while (at > 0 && beats(places[static_cast<size_t>(at - 1)])) --at;
        if (at == kPlaces) return;
        for (int k = kPlaces - 1; k > at; --k) places[static_cast<size_t>(k)] = places[static_cast<size_t>(k - 1)];
        places[static_cast<size_t>(at)] = entry;
    };
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        const CTown& town = *world.GetTown(t);
        // A town ruled by a merchant has no council candidate; its mayor can only come in through
        // the merchant pass, by his own candidature. The meeting town is left out because it
        // already has a place.
        if (t == meeting || !(town.situation & TownSituation::kLeagueTown) || IsMerchant(world, town.mayor)) continue;
        // All councils score 200, so population decides among them: with a sitting councillor and
        // towns of 4000, 2500 and 3000 people the order is sitting, 4000, 3000, 2500. Unused
        // places score 0 and give way.
        const Place entry{static_cast<uint8_t>(t), 255, kCouncilScore, static_cast<uint32_t>(town.population)};
        insert(entry, [&](const Place& p) { return p.score < kCouncilScore || (p.score == kCouncilScore && p.key < entry.key); });
    }
    for (uint16_t i = 0; i < world.GetMerchantCount(); ++i) {
        const CMerchant& m = *world.GetMerchant(i);
        const CTown* home = world.GetTown(m.homeTown);
        if (i == alderman || !home || !(home->situation & TownSituation::kLeagueTown) ||
            m.aldermanCandidate < kAldermanCandidateLevel)
            continue;
        // A merchant must score more to pass, so one with exactly 200 stays behind the councils.
        // One with 250 would lead the example above and push the town of 2500 out.
        const Place entry{m.homeTown, static_cast<uint8_t>(i), m.GetTotalReputation(world), 0};
        insert(entry, [&](const Place& p) { return p.score < entry.score; });
    }

    AldermanCandidates out{};
    for (size_t i = 0; i < kPlaces; ++i) {
        const Place& p = places[i];
        out[i] = p.town;
        out[20 + i] = p.merchant;
        if (const CMerchant* m = IsMerchant(world, p.merchant) ? world.GetMerchant(p.merchant) : nullptr) {
            out[4 + i] = m->GetRankValue();
            out[8 + i] = m->homeTown < kMaxTowns ? m->townRank[m->homeTown] : 0;
            out[12 + i] = m->firstNameIndex;
            out[16 + i] = m->familyNameIndex;
        } else if (const CTown* town = world.GetTown(p.town)) {
            // Among the places without a merchant, only the meeting town can have a merchant as
            // mayor, since the town pass skips such towns; the slot is then read from the
            // alderman's byte instead.
            const uint8_t s = SlotOf(IsMerchant(world, town->mayor) ? alderman : town->mayor);
            out[4 + i] = town->councilRankValue[s];
            out[8 + i] = p.town == meeting ? kAldermanRank : kMayorRank;
            out[12 + i] = town->councilFirstName[s];
            out[16 + i] = town->councilFamilyName[s];
        }
    }
    return out;
}

void ReportAldermanElection(CGameState& state, const std::array<uint8_t, 4>& candidates,
                            const std::array<uint8_t, 4>& tallies, uint8_t oldMeetingTown, uint8_t newMeetingTown) {
    const CWorld& world = state.world;
    const CNameLists& names = state.names;
    std::string text(kAldermanReportTitle);
    text += names.GetTownName(oldMeetingTown);
    text += kAldermanReportIntro;
    for (size_t i = 0; i < kPlaces; ++i) {
        const uint8_t c = candidates[i];
        uint8_t first = 0, family = 0, home = 0;
        if (c & 0x80) {
            const CMerchant* m = world.GetMerchant(c & 0x7F);
            if (!m) continue;
            first = m->firstNameIndex;
            family = m->familyNameIndex;
            home = m->homeTown;
        } else {
            const CTown* town = world.GetTown(c);
            if (!town) continue;
            const uint8_t s = SlotOf(town->mayor);
            first = town->councilFirstName[s];
            family = town->councilFamilyName[s];
            home = c;
        }
        text += "\\l";
        text += names.GetFirstName(first);
        text += ' ';
        text += names.GetFamilyName(family);
        text += " de ";
        text += names.GetTownName(home);
        text += ":\n\\c" + std::to_string(tallies[i]) + " votos\n";
    }

    // The new alderman: a merchant, or a councillor of the new meeting town.
    uint8_t first = 0, family = 0, home = newMeetingTown, male = 1, standing = 0, rank = 0;
    const uint8_t alderman = world.aldermanMerchant;
    if (const CMerchant* m = IsMerchant(world, alderman) ? world.GetMerchant(alderman) : nullptr) {
        first = m->firstNameIndex;
        family = m->familyNameIndex;
        home = m->homeTown;
        male = m->isMale;
        standing = m->GetRankValue();
        rank = m->homeTown < kMaxTowns ? m->townRank[m->homeTown] : 0;
    } else if (const CTown* town = world.GetTown(newMeetingTown)) {
        // A councillor's name comes from the new meeting town, while home and male keep their
        // starting values, that town and 1.
        const uint8_t s = SlotOf(alderman);
        first = town->councilFirstName[s];
        family = town->councilFamilyName[s];
        standing = town->councilRankValue[s];
        rank = town->councilRank[s];
    }
    text += "\\l\nPor lo tanto ";
    text += names.GetFirstName(first);
    text += ' ';
    text += names.GetFamilyName(family);
    text += " ha sido elegido gobernador.";
    PostText(state, kToEveryMerchant, oldMeetingTown, text);

    CLetter chronicle;
    chronicle.type = BRIEFSINN_ELDERWAHL_CHRONIK;
    chronicle.key = oldMeetingTown;
    chronicle.SetU8At(8, home);
    chronicle.SetU8At(9, male);
    chronicle.SetU8At(10, standing);
    chronicle.SetU8At(11, first);
    chronicle.SetU8At(12, family);
    chronicle.SetU8At(13, rank);
    state.letters.PostLetter(kToGlobalList, chronicle);
}

uint8_t GetMayorRank(const CWorld& world, const CTown& town) {
    if (IsMerchant(world, town.mayor)) return world.GetMerchant(town.mayor)->GetRankValue();
    return town.councilRankValue[SlotOf(town.mayor)];
}

uint8_t GetAldermanRankValue(const CWorld& world) {
    if (IsMerchant(world, world.aldermanMerchant)) return world.GetMerchant(world.aldermanMerchant)->GetRankValue();
    const CTown* town = world.GetTown(world.aldermanTown);
    return town ? town->councilRankValue[SlotOf(world.aldermanMerchant)] : 0;
}

// A councillor answers with his fixed election weight, so the figure can be compared with a
// merchant's reputation in the same town.
int16_t GetMayorReputation(const CWorld& world, const CTown& town) {
    if (IsMerchant(world, town.mayor)) return world.GetMerchant(town.mayor)->GetTownReputation(town.index);
    return kCouncillorWeight[SlotOf(town.mayor)];
}

const CEvent* FindMayorElection(const CEventQueue& events, uint8_t town) { return events.FindMayorElection(town); }

void GetNextMayorElection(const CGameState& state, const CTown& town, uint8_t* day, uint8_t* month, int16_t* year) {
    const CWorld& world = state.world;
    uint8_t d = 31, m = 12;
    int16_t y = static_cast<int16_t>(world.year);
    if (const CEvent* ev = FindMayorElection(state.events, town.index)) {
        d = ev->U8At(15);
        m = ev->U8At(16);
        // The stored day of the year carries no year, so one before today's must be next year's.
        // With day 40 stored and today 200 the year goes up by one; an election due today keeps
        // this year.
        if (ev->U16At(8) < world.dayOfYear) ++y;
    }
    if (day) *day = d;
    if (month) *month = m;
    if (year) *year = y;
}

uint32_t GetCouncillorBribe(const CWorld& world, const CTown& town, uint16_t merchant, uint8_t slot, uint32_t draw) {
    const CMerchant* m = world.GetMerchant(merchant);
    if (!m || slot > 3) return kNoBribe;
    const uint8_t rank = m->homeTown < kMaxTowns ? std::min<uint8_t>(m->townRank[m->homeTown], 7) : 0;
    // With draw 25 and home-town rank 4 the sum is 3 * 500 + 5 * 2000 + 8000 = 19500, or 39000 for
    // a seat already won. The largest possible sum is 86000, far below kNoBribe, so the two cannot
    // be confused.
    uint32_t sum = draw % 11 * 500 + static_cast<uint32_t>(kBribeSteps[rank]) * 2000 + 8000;
    // A seat a merchant has already won costs twice as much.
    if (IsMerchant(world, town.councilMarks[slot])) sum *= 2;
    return sum;
}

} // namespace velmora

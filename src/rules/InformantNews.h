#pragma once
// The informant in a town's tavern and what he offers the merchant played at
// this machine: a piece of the treasure map he is looking for, or news of the
// towns of the informant's region (sieges, epidemics, fires, famines,
// shortages, harvests, the scarcest and the most plentiful goods, rumours of
// the strongest pirate), or, when he knows nothing new, small talk. The offer
// is a ready command with its price; the tavern sends it when the merchant
// pays. The text is for this machine only; the price travels in the
// command, and every machine holds it to the price the game asks.

#include "sim/GameCommand.h"
#include "world/LetterPool.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CGameState;
namespace cmd {
struct BuyNews;
} // namespace cmd

// What the informant offers.
struct CInformantOffer {
    // Command 85 (a map piece: merchant, letter, price, piece bits x 32 +
    // town) or 76 (news: merchant, the town whose informant leaves or
    // 0xFFFF, price, 0xFFFF); a3 is the price either way.
    CGameCommand command;
    // The informant's two numbers from the informant table; 0 without one.
    uint16_t extra1 = 0;
    uint16_t extra2 = 0;
    // What he says, CP1252, in double quotes.
    std::string text;
};

// The prices of his wares.
inline constexpr int32_t kMapPieceBasePrice = 300;  // x (rank + 1), plus 0..100 in tens
inline constexpr int32_t kNewsBasePrice = 100;      // x (rank + 1)
inline constexpr int32_t kNewsLinePrice = 10;       // each line of news
inline constexpr int32_t kSmallTalkBasePrice = 70;  // plus 0..30 in tens
// News of a town reaches the informant before the merchant only where the
// merchant's own knowledge is older than this many days.
inline constexpr uint8_t kInformantNewsAge = 3;

// Fills the offer that the informant in `town`'s tavern makes to the
// merchant played here, drawing the chances from `draw` (the screens' own
// generator, so that the session's stays untouched). False, with an empty
// offer, when no merchant is played here or the town is not in play.
bool ComposeInformantNews(const CGameState& state, uint32_t town, CInformantOffer& offer, CLetterPool::DrawFn draw);

// The news (command 76), never a map piece, that the informant in `town`'s
// tavern sells `merchant`, small talk drawing from `draw`. False, with an
// empty offer, when the town or the merchant is not in play.
bool ComposeNewsOffer(const CGameState& state, uint32_t town, uint16_t merchant, CInformantOffer& offer,
                      CLetterPool::DrawFn draw);

// Whether the command is news that the informant in a tavern of a
// town where its buyer is (his home town, an office, a ship in port) sells
// him now: the price he asks, the informant leaving or staying as he does,
// no region told. The price follows the buyer's rank and what there is to
// tell; small talk may cost what any subject the draw can pick costs.
bool IsInformantNewsOffer(const CGameState& state, const cmd::BuyNews& news);

// A text of the game with its printf-style placeholders filled: "%s" and
// "%i" take the arguments in turn, "%$n$s" and "%$n$i" argument n (from 1).
// The arguments come already written out.
std::string FillGameText(std::string_view pattern, const std::vector<std::string>& args);

} // namespace velmora

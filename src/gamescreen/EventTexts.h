#pragma once
// The words of the event window's 38 event types: the news line the ticker
// shows when event films are off, and the window's heading and body with
// their markup. They are made from the running game (the merchant's sex,
// title, standing and names, the towns, the league's diet town) and from
// the two numbers and two texts that came with the event.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class CGameState;

// The event types whose names the code needs.
namespace eventtype {
inline constexpr int kCount = 38;
inline constexpr int kFirstShipLaunch = 10;
inline constexpr int kLastShipLaunch = 13;
inline constexpr int kGoalReached = 15;
inline constexpr int kGameDecided = 16;
inline constexpr int kFire = 19;
inline constexpr int kMissionText = 22;
inline constexpr int kMissionWon = 25;
inline constexpr int kMissionLost = 26;
inline constexpr int kLocalGovernor = 37;
} // namespace eventtype

struct EventWords {
    std::string news;
    std::string heading;
    std::string body;
};

// The words of one event. `local` is the merchant played at this machine;
// `goal` the game goal's description (type 16 only). Texts are CP1252.
EventWords ComposeEventWords(const CGameState& state, uint32_t local, int type, uint16_t first, uint16_t second,
                             std::string_view heading, std::string_view body, std::string_view goal);

// The game-result and mission-result types: always a window, with the two
// choice buttons.
bool IsEndOfGameEvent(int type);
// How far below the picture the heading starts, and whether the body
// follows the heading's last line directly (else 10 pixels lower).
int EventHeadingGap(int type);
bool EventBodyFollowsDirectly(int type);

// The words "seguir jugando" and "abandonar" of the choice buttons, and
// the news line of the local player's election as governor.
std::string_view ContinueCaption();
std::string_view AbandonCaption();
std::string_view GovernorNews();

} // namespace velmora

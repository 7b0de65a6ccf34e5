#pragma once
// The battle this machine shows, as its person steers it: the selection
// taken from the ship menu, the course arrows, the keys, the battle buttons'
// states, the drifting waves of the sea, and his orders built as commands.
// It only reads the battle: every order is a command naming the battle, a
// group of 64 actor slots and two 32-bit masks of the ordered actors of that
// group, which every machine carries out at the same place of the same
// batch (their structs in rules/BattleCommands.h). What it keeps is this
// machine's alone and never saved.

#include "sim/CommandFields.h"
#include "sim/GameCommand.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

class CGameState;
class CSeaBattle;
class CShipActor;

// A frame's orders are dropped, not kept for later, while this many
// commands already wait to be sent.
inline constexpr uint32_t kMostWaitingOrders = 26;

// The battle buttons of the game screen in the order word: strike (bits 0
// enabled, 1 pressed, 2 some selected ship has struck), board for capture
// (4, 5, 6 mixed selection), board for plunder (8, 9, 10 mixed), flee (12,
// 13, 14 mixed); bit 15 shows the end-battle button instead of strike.
inline constexpr uint16_t kStrikeEnabled = 0x0001;
inline constexpr uint16_t kStrikePressed = 0x0002;
inline constexpr uint16_t kSomeStruck = 0x0004;
inline constexpr uint16_t kCaptureEnabled = 0x0010;
inline constexpr uint16_t kCapturePressed = 0x0020;
inline constexpr uint16_t kCaptureMixed = 0x0040;
inline constexpr uint16_t kPlunderEnabled = 0x0100;
inline constexpr uint16_t kPlunderPressed = 0x0200;
inline constexpr uint16_t kPlunderMixed = 0x0400;
inline constexpr uint16_t kFleeEnabled = 0x1000;
inline constexpr uint16_t kFleePressed = 0x2000;
inline constexpr uint16_t kFleeMixed = 0x4000;
inline constexpr uint16_t kEndBattleShown = 0x8000;

// The keys of a watched battle, each answered by the keyboard's key or keys
// for it: Space or numeric-keypad 0, Delete, Insert, Home, End, Page Up,
// Page Down.
enum class BattleKey : uint8_t { Broadside, Plunder, Capture, Flee, End, SailsUp, SailsDown };

// The orders of one frame.
struct BattleOrders {
    uint32_t localMerchant = 0xFFFF;
    // Commands already waiting in the outgoing block.
    uint32_t waiting = 0;
    std::vector<CGameCommand> commands;

    bool HasRoom() const { return waiting + commands.size() < kMostWaitingOrders; }
    void Queue(const CGameCommand& cmd) {
        if (HasRoom()) commands.push_back(cmd);
    }
    template <CommandStruct C> void Queue(const C& order) { Queue(ToCommand(order)); }
};

class CBattleControl {
public:
    static constexpr int kSeaEffects = 224;
    static constexpr int kCourseArrows = 256;
    // The course arrow that holds the ordered point.
    static constexpr size_t kOrderPointArrow = kCourseArrows - 1;
    static constexpr int32_t kNoArrow = -1;
    struct CourseArrow {
        int32_t x = 0, y = 0;
    };
    // A wave sprite's drift (x, y per frame).
    struct SeaDrift {
        int32_t x = 0, y = 0;
    };

    // An empty frame of orders for the local merchant, knowing how many
    // commands already wait to be sent; and the frame's orders queued.
    static BattleOrders NewOrders();
    static void Send(const BattleOrders& orders);

    // Once a frame while this machine shows the battle: the course arrows,
    // the selection, the sprites and the keys; key orders go into `orders`.
    void Update(const CGameState& state, const CSeaBattle& battle, BattleOrders& orders);
    // The local person takes over his ships in this battle: it becomes the
    // shown one, with its sea, waves, reefs and rocks.
    void TakeCommand(const CSeaBattle& battle, BattleOrders& orders);
    // The local person stops watching the battle; the computer steers again.
    // Without `showChart` the screens stay as they are (the town view is
    // changing to a town of its own accord).
    void ReleaseCommand(const CSeaBattle& battle, BattleOrders& orders, bool showChart = true);
    // The local player stops steering the shown battle, if any.
    void ReleaseShownBattle(const CGameState& state, BattleOrders& orders);
    // The local person took the command from the information parchment:
    // the battle he chose becomes the shown one, steered by him; one shown
    // before is handed back first. Nothing when the battle ended meanwhile.
    void TakeOfferedCommand(const CGameState& state, BattleOrders& orders);
    // Puts a battle the merchant steers himself, or must still decide about,
    // into the town view (in several-players mode any person's).
    static void ShowOwnBattle(const CGameState& state, uint32_t merchant, bool severalPlayers);

    // The orders for the selected ships of the local merchant: attack the
    // ship of a sprite, sail to a point of the view (sent only with `send`),
    // board (for plunder, for capture or not at all), set the sails, strike
    // the flag, flee or stop fleeing, fire the broadsides at once.
    void OrderAttack(const CSeaBattle& battle, uint32_t spriteId, BattleOrders& orders);
    void OrderAttackActor(const CSeaBattle& battle, const CShipActor& aim, BattleOrders& orders);
    // In an attack on a town or a settlement: the selection takes the gun
    // whose building stands on the clicked map tile; nothing for any other
    // tile.
    void OrderAttackGun(const CSeaBattle& battle, int32_t column, int32_t row, BattleOrders& orders);
    void OrderMove(const CSeaBattle& battle, int32_t x, int32_t y, bool send, BattleOrders& orders);
    void OrderBoard(const CSeaBattle& battle, uint8_t board, uint8_t capture, BattleOrders& orders);
    void OrderSails(const CSeaBattle& battle, uint8_t level, BattleOrders& orders);
    void OrderStrike(const CSeaBattle& battle, BattleOrders& orders);
    void OrderFlee(const CSeaBattle& battle, uint8_t on, BattleOrders& orders);
    void OrderBroadsides(const CSeaBattle& battle, BattleOrders& orders);
    // The battle buttons' order word for the local merchant's selection.
    uint16_t GetOrderButtonStates(const CSeaBattle& battle, uint32_t localMerchant) const;

    // What the battle's steps tell the screens: the move order pending at
    // this machine goes out again after each step (into `orders`), and is
    // dropped once the local person decided whether he steers.
    void RepeatMoveOrder(const CSeaBattle& battle, BattleOrders& orders);
    void DropMoveOrder(const CSeaBattle& battle);
    // The drifting wave sprites of the shown battle, their drift in the
    // wind as it now blows, and both drawing passes of them.
    void CreateSeaEffects(const CSeaBattle& battle);
    void SetSeaEffectDrift(const CSeaBattle& battle);
    void DrawSeaEffects(const CSeaBattle& battle) const;
    static SeaDrift SeaEffectDrift(uint8_t direction, uint8_t strength);
    // The reefs and rocks into the town view.
    static void ShowObstacles(const CSeaBattle& battle);
    static const CShipActor* FindActorByIsoShip(const CSeaBattle& battle, uint32_t spriteId);

    // The view of a battle as the tests look at it; empty for a battle
    // never shown.
    std::vector<uint16_t> Selection(const CSeaBattle& battle) const;
    CourseArrow Arrow(const CSeaBattle& battle, size_t arrow) const;
    uint32_t SeaEffect(const CSeaBattle& battle, size_t effect) const;

private:
    // One battle as this machine shows it. A battle keeps its view for as
    // long as it lives; a new battle in its slot starts afresh.
    struct BattleView {
        uint8_t slot = 0;
        uint32_t serial = 0;
        // The ships the selection was built from, and their actors.
        std::vector<uint16_t> selectedShips;
        std::vector<uint16_t> selection;
        std::array<CourseArrow, kCourseArrows> courseArrows{};
        uint8_t moveOrderPending = 0;
        // The drifting wave sprites, 0 none.
        std::array<uint32_t, kSeaEffects> seaEffects{};
    };
    BattleView& ViewOf(const CSeaBattle& battle);
    const BattleView* FindView(const CSeaBattle& battle) const;
    // Views of battles that ended go.
    void ForgetEnded(const CGameState& state);

    std::vector<BattleView> m_views;
};

} // namespace velmora

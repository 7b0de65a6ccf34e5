/*
 * Runs the guild's menu: which of its seven buttons can be used, where they stand, and the small
 * scenes in the room behind. UpdateButtonStates works out the flags from the local merchant's
 * membership and the town's auction and stores them in m_enabled. EnableByFlags and
 * PlacePageButtons carry them over to the buttons. m_town has to be set before either the title or
 * the flags are asked for.
 */
#include "buildings/GuildMenu.h"

#include "rules/Auctions.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Town.h"

#include <array>
#include <string_view>

namespace velmora {

namespace {

// In button order, matching kJoin, kAuctionRoom and the other indexes of the class.
constexpr std::array<std::string_view, CGuildMenu::kPages> kGuildCaptions = {
    "Ingresar", "Subastas", "Sala de subastas", "Convoyes", "Miembros", "Rutas comerciales", "Contratos comerciales"};
constexpr std::array<int, 3> kGuildOpeningScenes = {0, 5, 6};
// Two pairs of scenes that answer each other: 1 and 2, 3 and 4.
constexpr std::array<std::array<int, 2>, 4> kGuildAnswers = {{{1, 2}, {2, 1}, {3, 4}, {4, 3}}};
constexpr double kGuildAmbientOdds = 0.99;

} // namespace

CGuildMenu::CGuildMenu() : CBuildingMenu(kPages, true, true) {}

std::string CGuildMenu::GetTitle() const { return std::string(State().names.GetGuildName(static_cast<uint32_t>(m_town))); }

std::string CGuildMenu::GetCaption(int button) const {
    return button >= 0 && button < kPages ? std::string(kGuildCaptions[static_cast<size_t>(button)]) : std::string();
}

void CGuildMenu::StartOpeningAnimations() {
    for (int a : kGuildOpeningScenes) FindWindow<CInteriorPanel>()->StartAnimation(a, false);
}

// The column starts two and a half heading heights down and leaves a quarter button between rows:
// 20 high buttons stand 25 apart. PlacePageButtons uses the same step.
void CGuildMenu::PlaceButtons() {
    const int h = ButtonHeight();
    PlaceColumn(GetOrigin().y + m_headingHeight * 5 / 2, h + h / 4);
}

void CGuildMenu::ToggleSelf(Opener opener) {
    // Set ahead of the base call because GetTitle reads it. It is read again afterwards so that
    // the flags are computed for the town that is current then.
    m_town = CurrentTown();
    CBuildingMenu::ToggleSelf(opener);
    m_town = CurrentTown();
    UpdateButtonStates();
    EnableByFlags();
}

void CGuildMenu::OnOpened() {
    CBuildingMenu::OnOpened();
    // A menu that waited for another to roll up laid its buttons out
    // disabled after the click.
    EnableByFlags();
}

void CGuildMenu::EnableByFlags() {
    for (int i = 0; i < kPages; ++i) m_buttons[static_cast<size_t>(i)].Enable(m_enabled[static_cast<size_t>(i)]);
}

bool CGuildMenu::UpdateButtonStates() {
    const CGameState& state = State();
    const CWorld& world = state.world;
    const uint32_t local = state.seat.localMerchant;
    // The number is checked against the merchant count before it is narrowed to 16 bits.
    const CMerchant* me = local < world.GetMerchantCount() ? world.GetMerchant(static_cast<uint16_t>(local)) : nullptr;
    // Each town has one bit in guildMask; the & 31 keeps the shift within the 32-bit range.
    const bool member = me && (me->guildMask >> (static_cast<uint32_t>(m_town) & 31) & 1) != 0;
    bool auction = false;
    if (const CTown* town = world.GetTown(static_cast<uint32_t>(m_town))) {
        const CEvent* ev = state.events.GetEvent(town->tailIndex);
        auction = ev && (ev->type == EREIGNIS_VERSTEIGERUNG || ev->type == EREIGNIS_HAUS_VERSTEIGERUNG) &&
                  ev->U8At(AuctionField::kStage) <= kLastRoomStage;
    }
    const std::array<bool, kPages> flags = {!member, true, auction, member, member, true, true};
    // Comparing two flags is enough: convoys and members follow membership, as the join button
    // does in reverse, and the remaining three are constant.
    const bool changed = flags[kJoin] != m_enabled[kJoin] || flags[kAuctionRoom] != m_enabled[kAuctionRoom];
    m_enabled = flags;
    return changed;
}

void CGuildMenu::PlacePageButtons(int x, int y) {
    const int h = ButtonHeight();
    for (int i = 0; i < kPages; ++i) {
        CKestrelButton& b = m_buttons[static_cast<size_t>(i)];
        // Hidden while it moves and shown again once its place and state are set.
        b.SetVisible(false);
        b.SetPos(x, y, kButtonDepth);
        y += h + h / 4;
        b.Enable(m_enabled[static_cast<size_t>(i)]);
        b.SetVisible(true);
        b.SetChecked(i == m_selected);
    }
}

void CGuildMenu::UpdateOwnState() {
    if (GetSlideState() == kClosed) return;
    const bool changed = UpdateButtonStates();
    // A change seen while the menu is still sliding is only stored in m_enabled; OnOpened passes
    // it to the buttons.
    if (GetSlideState() != kOpen || !changed) return;
    // An auction began or ended: the column again, the choice kept.
    const CKestrelButton& first = m_buttons[0];
    // The first button's present position serves as the anchor, so the column is laid out again
    // where it already stands.
    PlacePageButtons(first.GetX(), first.GetY());
    InvalidateArea();
}

void CGuildMenu::UpdateAmbient() {
    CInteriorPanel* panel = FindWindow<CInteriorPanel>();
    if (!panel) return;
    for (const auto& [scene, other] : kGuildAnswers) {
        if (!Roll(kGuildAmbientOdds)) continue;
        // If the partner scene is running, this one is queued behind it instead of playing over
        // it.
        if (panel->IsAnimationRunning(other)) {
            panel->ChainAnimation(other, scene);
        } else {
            panel->StartAnimation(scene, false);
        }
        panel->StopAfterLoop(scene);
    }
}

} // namespace velmora

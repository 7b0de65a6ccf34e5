// The guild window's auction pages: the coming auctions with the "Aviso"
// registrations and the consignment of a ship (1), the auction room, live
// or with sealed bids in a game at one computer (2), and the results of the
// auction that just ended (6); and what the auction events tell the window.
#include "buildings/GuildParchment.h"

#include "2DLib/RDXFont.h"
#include "buildings/BuildingMenu.h"
#include "buildings/BuildingTexts.h"
#include "buildings/GuildAuctionTexts.h"
#include "common/Cp1252.h"
#include "rules/BankCommands.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Merchant.h"
#include "world/Town.h"

#include <algorithm>

namespace velmora {

namespace {

// The ship classes' pictures in the item sheet follow its frame.
constexpr int kGuildBookClassFrame = 2;
// The offset of the rows of the schedule page and their pitch.
constexpr int kGuildScheduleTop = 55;
// Row i starts at 55 + 52 * i below the window's top, so the first three rows lie at 55, 107 and
// 159.
constexpr int kGuildSchedulePitch = 52;
constexpr int kGuildAvisoGap = 200;
constexpr int kGuildCheckPicture = 20008;
constexpr int kGuildCheckGap = 4;
// The ship arrows' band: from this far above their top to this far below.
constexpr int kGuildBandAbove = 20;
constexpr int kGuildBandBelow = 60;
// The room's lines.
constexpr int kGuildRoomHeading = 170;
// The item's texts start 60 below the window's top and go on in steps of 20: 60, 80 and, for a
// house, 100.
constexpr int kGuildRoomFirstLine = 60;
constexpr int kGuildRoomLine = 20;
constexpr int kGuildShipItemPitch = 56;
constexpr int kGuildHouseItemPitch = 80;
constexpr int kGuildHookLeft = 27, kGuildHookRight = 319;
constexpr int kGuildBidTextWidth = 300;
constexpr int kGuildHousePicture = 260;

// Each town has one bit in the merchant's mask: town 3 tests bit 3. The & 31 keeps the shift
// inside the 32 bits, where a larger shift would be undefined. A null merchant is a member
// nowhere.
bool IsGuildMemberOf(const CMerchant* m, uint32_t town) { return m && ((m->guildMask >> (town & 31)) & 1u) != 0; }

} // namespace

// ---- Page 1: the coming auctions --------------------------------------------------

void CGuildParchment::ShowConsignControls(bool shown) {
    for (CKestrelButton* b : {&m_shipMinus, &m_shipPlus, &m_consign}) b->SetVisible(shown);
}

// Repaints only the strip around the ship arrows, with screen positions turned into window ones.
// For arrows 300 below the window's top it reaches from 280 to 360, which takes in the ship's name
// above them and its figures beside them.
void CGuildParchment::RepaintShipBand() const {
    RepaintPart(m_shipMinus.GetX() - GetX(), m_shipMinus.GetY() - GetY() - kGuildBandAbove,
                m_shipPlus.GetX() - GetX() + m_shipPlus.GetWidth(), m_shipMinus.GetY() - GetY() + kGuildBandBelow);
}

// Fills the page from the current state when it is prepared. Button i, mark i and row i belong to
// auction i of m_auctions, and UpdateAuctionSchedule and DrawAuctionSchedule rely on that same
// order.
void CGuildParchment::PrepareAuctionSchedule() {
    const CGameState& state = State();
    m_auctions = ListAuctions(state);
    const CMerchant* me = LocalMerchantRecord();
    for (size_t i = 0; i < m_listing.size(); ++i) {
        const bool listed = i < m_auctions.size();
        // `listed` stands first so that a row beyond the end of the list never reads m_auctions;
        // such a row is unmarked and its button hidden.
        m_registered[i] = listed && IsLocalBidderOfAuction(state, static_cast<uint16_t>(m_auctions[i].event));
        m_listing[i].SetVisible(listed && IsGuildMemberOf(me, m_auctions[i].town));
    }
    m_ships.clear();
    if (me && GetTown() >= 0)
        m_ships = state.ships.ListShipsInTown(state.world, static_cast<uint16_t>(LocalMerchant()),
                                              static_cast<uint8_t>(GetTown()), 6)
                      .value_or(std::vector<uint16_t>{});
    // The first ship is offered to begin with; without ships kNoShip stands for no choice.
    m_consignShip = m_ships.empty() ? kNoShip : m_ships.front();
    m_shownShipCount = m_ships.size();
}

// Compares the fresh state with what the page shows and returns true when the rows or marks
// changed or a ship was put up. Changes to the ship choice are not part of the result, because
// they repaint their own band here.
bool CGuildParchment::UpdateAuctionSchedule() {
    const CGameState& state = State();
    bool changed = false;
    const std::vector<AuctionListing> fresh = ListAuctions(state);
    // The sizes are compared first, since std::equal walks the whole fresh list and would run past
    // a shorter old one. Lists with events 5, 9 and 5, 12 have equal sizes but still count as
    // moved.
    const bool moved = fresh.size() != m_auctions.size() ||
                       !std::equal(fresh.begin(), fresh.end(), m_auctions.begin(),
                                   [](const AuctionListing& a, const AuctionListing& b) { return a.event == b.event; });
    // The fresh list is taken over even when no event moved, so that the other details of each row
    // stay current.
    m_auctions = fresh;
    for (size_t i = 0; i < m_auctions.size() && i < m_registered.size(); ++i) {
        // The mark follows the registration in the game state, not the click, so it changes only
        // once the queued command has taken effect.
        const bool mark = IsLocalBidderOfAuction(state, static_cast<uint16_t>(m_auctions[i].event));
        if (mark != m_registered[i]) {
            m_registered[i] = mark;
            changed = true;
        }
    }
    const CMerchant* me = LocalMerchantRecord();
    if (moved) {
        for (size_t i = 0; i < m_listing.size(); ++i)
            m_listing[i].SetVisible(i < m_auctions.size() && IsGuildMemberOf(me, m_auctions[i].town));
        changed = true;
    }
    for (size_t i = 0; i < m_listing.size(); ++i) {
        if (!m_listing[i].WasClicked() || i >= m_auctions.size() || !m_listing[i].IsVisible()) continue;
        // The same button registers and withdraws: a marked row sends 0, an unmarked one 1.
        Queue(cmd::JoinAuction{static_cast<int32_t>(LocalMerchant()), static_cast<int32_t>(m_auctions[i].event),
                               m_registered[i] ? 0 : 1});
    }

    // The ships he may put up, read afresh.
    const bool member = IsGuildMemberOf(me, static_cast<uint32_t>(GetTown()));
    m_ships = me && GetTown() >= 0 ? state.ships
                                         .ListShipsInTown(state.world, static_cast<uint16_t>(LocalMerchant()),
                                                          static_cast<uint8_t>(GetTown()), 6)
                                         .value_or(std::vector<uint16_t>{})
                                   : std::vector<uint16_t>{};
    const bool several = m_ships.size() > 1;
    m_shipMinus.Enable(several);
    m_shipPlus.Enable(several);
    if (m_ships.size() != m_shownShipCount) {
        // Only the step from no ship to some picks a ship by itself; otherwise the player's choice
        // is left alone, even if the number of ships changes.
        if (m_shownShipCount == 0 && !m_ships.empty()) m_consignShip = m_ships.front();
        m_shownShipCount = m_ships.size();
        RepaintShipBand();
    }
    // Without a ship, without membership or after a consignment in this window the three controls
    // go away, and the clicks below are not looked at.
    if (m_ships.empty() || !member || m_consigned) {
        ShowConsignControls(false);
        return changed;
    }
    if (!m_consign.IsVisible()) {
        RepaintShipBand();
        ShowConsignControls(true);
    }
    // Both buttons are asked before either answer is used; inside one || the second would be
    // skipped whenever the first was clicked.
    const bool back = m_shipMinus.WasClicked(), forth = m_shipPlus.WasClicked();
    if (back || forth) {
        const bool present = std::find(m_ships.begin(), m_ships.end(), m_consignShip) != m_ships.end();
        // The shown ship may have dropped out of the list since it was chosen. There is then no
        // place to step from, so back starts at the last ship and forward at the first.
        if (!present) m_consignShip = back ? m_ships.back() : m_ships.front();
        else m_consignShip = CycleShip(m_ships, m_consignShip, forth);
        RepaintShipBand();
    }
    // The chosen ship is looked up in the list read in this same update, so a ship that is no
    // longer there cannot be put up.
    if (m_consign.WasClicked() && std::find(m_ships.begin(), m_ships.end(), m_consignShip) != m_ships.end()) {
        const CGameCommand consign = ToCommand(cmd::AuctionShip{m_consignShip});
        // At one computer the auction is set at once, so that the next
        // player finds it; elsewhere every machine runs it in its turn.
        if (IsHotseat()) Session().IssueCommand(consign);
        else Queue(consign);
        // From now on the early return above keeps the controls hidden, and drawing shows the
        // consigned ship's text in place of the choice.
        m_consigned = true;
        ShowConsignControls(false);
        if (CBuildingMenu* menu = dynamic_cast<CBuildingMenu*>(GetMenu())) menu->ClearPageButtons();
        changed = true;
    }
    return changed;
}

// Draws the auction rows from the top, then the consignment part placed by the height of the
// arrows. That part has four outcomes, tested in this order: already consigned, no guild member,
// no ship in port, and the chosen ship with its figures.
void CGuildParchment::DrawAuctionSchedule(Point3 at) {
    const CGameState& state = State();
    const int left = at.x + kTextInset, width = GetWidth() - 2 * kTextInset;
    int stripW = 0, stripH = 0;
    PictureSize(m_settings.pergamentId, 0, stripW, stripH);
    const int stripX = at.x + (GetWidth() - stripW) / 2;
    if (m_auctions.empty()) {
        DrawPicture(m_settings.pergamentId, 0, stripX, at.y + kGuildScheduleTop);
        Block("\\f1_No hay ninguna subasta prevista", left, at.y + kGuildScheduleTop + 20, width);
    }
    int row = at.y + kGuildScheduleTop;
    for (size_t i = 0; i < m_auctions.size(); ++i, row += kGuildSchedulePitch) {
        const AuctionListing& a = m_auctions[i];
        DrawPicture(m_settings.pergamentId, 0, stripX, row);
        // Block returns the height below the text it drew, so the item's sentence follows the
        // heading even if that wraps.
        const int sentenceY =
            Block("\\f1_" + AuctionHeading(state, static_cast<uint8_t>(a.town), a.day), left, row + 20, width);
        Block(AuctionItemSentence(a, state.world.GetTown(a.town)), left, sentenceY, width);
        // The button's visibility already says that the row is listed and the player belongs to
        // that town's guild, so the caption and the check mark simply follow it.
        if (i < m_listing.size() && m_listing[i].IsVisible()) {
            Block("\\f1_Aviso", left + kGuildAvisoGap, sentenceY, width - kGuildAvisoGap);
            if (m_registered[i])
                DrawPicture(kGuildCheckPicture, 0, m_listing[i].GetX() - kGuildCheckGap, m_listing[i].GetY());
        }
    }

    // The consignment of a ship, by the arrows.
    const int arrowsY = m_shipMinus.GetY();
    const CMerchant* me = LocalMerchantRecord();
    if (m_consigned) {
        // m_consignShip still holds the ship just put up; the arrows can no longer change it.
        const std::string text = ConsignedShipText(state, m_consignShip, static_cast<uint8_t>(GetTown()));
        if (!text.empty()) Block(text, at.x + (GetWidth() - kGuildBidTextWidth) / 2, arrowsY - kGuildBandAbove, kGuildBidTextWidth);
        return;
    }
    if (!IsGuildMemberOf(me, static_cast<uint32_t>(GetTown()))) {
        Block("\\c\\f1_No eres miembro del " + std::string(state.names.GetGuildName(static_cast<uint32_t>(GetTown()))) + ".",
              at.x, arrowsY - kGuildBandAbove, GetWidth());
        return;
    }
    Block("\\f1_Incluir el siguiente barco en la subasta", left, arrowsY - 50, width);
    const CShip* ship = state.ships.GetShip(m_consignShip);
    if (m_ships.empty() || !ship) {
        Block("\\f1_No tienes barcos en el puerto.", left, arrowsY - kGuildBandAbove, width);
        return;
    }
    const int between = m_shipMinus.GetX() + m_shipMinus.GetWidth();
    // At least 1, so that the text never gets a zero or negative width if the arrows touch.
    const int span = std::max(m_shipPlus.GetX() - between, 1);
    Block("\\c\\f1_" + std::string(ShipClassName(ship->shipClass)) + " " + GuildShipName(*ship), between,
          arrowsY - kGuildBandAbove, span);
    // Multiplied in 64 bits before dividing, so a large hull cannot overflow. A hull of 150 out of
    // 200 gives 75; a ship with no maximum gives 0 instead of a division by zero.
    const int percent = ship->maxHull > 0 ? static_cast<int>(int64_t{ship->hull} * 100 / ship->maxHull) : 0;
    // The space between the arrows is split into four equal slots for capacity, hull, crew and
    // captain. A span of 200 puts them at 0, 50, 100 and 150.
    const int slot = span / 4;
    Block("\\f1_\\B" + std::to_string(ship->capacity / 100), between, arrowsY, slot);
    DrawPicture(m_settings.herzId, 0, between + slot, arrowsY);
    Block("\\f1_" + std::to_string(percent), between + slot + 20, arrowsY, slot - 20);
    DrawPicture(m_settings.crewId, 0, between + 2 * slot, arrowsY);
    Block("\\f1_" + std::to_string(ship->crew), between + 2 * slot + 20, arrowsY, slot - 20);
    // A captain number outside the list of persons means there is none to show, and the last slot
    // stays empty.
    if (ship->captain < state.ships.PersonCount()) DrawPicture(m_settings.kapitaenId, 0, between + 3 * slot, arrowsY);
}

// ---- Page 2: the auction room -------------------------------------------------------

void CGuildParchment::PrepareAuctionRoom() {
    m_auctions = ListAuctions(State());
    // The shown values are set to markers so that the first update finds a difference and reports
    // a change.
    m_shownEvent = 0xFFFFFFFF;
    m_shownPhase = m_shownBidder = 0xFF;
    m_selectedItem = 0;
    m_filedBid = 0;
}

// Reached both when a sale is reported and when the update finds no auction event any more. The
// auction is marked as over in either case, but the page turns only if the room is the page on
// show.
void CGuildParchment::EndAuctionRoom() {
    m_bidShown = false;
    m_auctionOver = true;
    // Only the room itself turns into the results.
    if (!IsShown() || m_page != kAuctionRoomPage) return;
    m_bid.SetVisible(false);
    SetPage(kResultsPage);
    if (auto* interiorPanel = FindWindow<CInteriorPanel>()) interiorPanel->Open();
    Repaint();
}

// Follows the town's auction event, first in the part common to both ways of bidding, then either
// live or with sealed bids. Returns true when the room must be drawn anew; the end of the auction
// returns false because EndAuctionRoom repaints by itself.
bool CGuildParchment::UpdateAuctionRoom() {
    HideListingButtons();
    const CGameState& state = State();
    const CTown* town = Town();
    const CEvent* ev = AuctionEvent();
    if (!ev || !town) {
        EndAuctionRoom();
        return false;
    }
    bool changed = false;
    m_auctionOver = false;
    // The same number goes out with each bid below, which ties the bid to the event the player
    // sees.
    if (town->tailIndex != m_shownEvent) {
        m_shownEvent = town->tailIndex;
        changed = true;
    }
    const uint8_t phase = ev->U8At(AuctionField::kStage);
    if (phase != m_shownPhase) {
        m_shownPhase = phase;
        changed = true;
    }
    if (!(phase == 3 && !m_bidShown) && phase < 8) CoverInterior(0);
    // Bids are taken in stages 4 to 7 only. Stage 3 announces the items, and from stage 8 on the
    // drawing shows the result.
    const bool bidding = phase >= 4 && phase <= 7;
    if (!bidding) {
        // At one computer the button's visibility is settled further down, by the number of items
        // and the office rule.
        if (!IsHotseat()) m_bid.SetVisible(false);
        m_bidShown = false;
    } else {
        m_bid.SetVisible(true);
        // Drawing reads this flag as well: stage 3 shows the list of items only while it is false.
        m_bidShown = true;
    }
    const uint8_t bidder = ev->U8At(AuctionField::kBidder);
    if (bidder != m_shownBidder) {
        m_shownBidder = bidder;
        changed = true;
    }
    const uint16_t local = static_cast<uint16_t>(LocalMerchant());
    const CMerchant* me = LocalMerchantRecord();
    const bool office = state.world.FindKontor(local, ev->U8At(AuctionField::kTown)) != nullptr;

    if (!IsHotseat()) {
        const std::string caption = "Ofrecer " + std::to_string(ev->U16At(AuctionField::kStep)) + std::string(" más"_cp);
        // The text is set only when the step changed, not on each update. A step of 50 reads
        // "Ofrecer 50 más".
        if (m_bid.GetText() != caption) m_bid.SetText(caption);
        const bool may = CanBidLive(state, *ev, local);
        m_bid.Enable(may);
        // Must come after the button was shown for the bidding stages above. Houses can be bid on
        // only by a merchant with an office in the town, and the click test below relies on this
        // visibility.
        if (m_houseAuction && !office) m_bid.SetVisible(false);
        if (m_bid.WasClicked() && may && m_bid.IsVisible())
            Queue(cmd::BidAtAuction{local, town->tailIndex, LiveBidAmount(*ev)});
        return changed;
    }

    // Sealed bids at one computer.
    const int count = ValidAuctionItems(state, *ev);
    if (count != m_itemCount) {
        m_itemCount = count;
        changed = true;
    }
    if (count == 0) {
        // Nothing left to bid on: no item to choose, no bid to file.
        for (CKestrelButton* b : {&m_itemPrev, &m_itemNext, &m_bid}) b->SetVisible(false);
        return changed;
    }
    m_itemPrev.SetVisible(count != 1);
    m_itemNext.SetVisible(count != 1);
    const int was = m_selectedItem;
    // Items can drop out while the room is open: with the third of three chosen (index 2) and two
    // left, the choice moves to index 1. That counts as a change of item, just like an arrow
    // click.
    m_selectedItem = std::clamp(m_selectedItem, 0, count - 1);
    if (m_itemNext.WasClicked()) m_selectedItem = CycleAuctionItem(m_selectedItem, count, true);
    if (m_itemPrev.WasClicked()) m_selectedItem = CycleAuctionItem(m_selectedItem, count, false);
    if (m_selectedItem != was) {
        // An amount typed for one item must not carry over to the next; the limits below then lift
        // the 0 to that item's own minimum.
        m_bidBox.SetValue(0);
        changed = true;
    }
    const uint16_t article = AuctionArticle(*ev, m_selectedItem);
    uint32_t limit = 0;
    FindHotseatBid(state, ev->U8At(AuctionField::kTown), static_cast<uint8_t>(local), article, limit);
    // The bid is stored unsigned and is capped before the cast, so 3000000000 becomes 2147483647
    // and not a negative number.
    const int32_t filed = static_cast<int32_t>(std::min<uint32_t>(limit, INT32_MAX));
    if (filed != m_filedBid) {
        m_filedBid = filed;
        changed = true;
    }
    // A bid already filed is the lower limit, so it can be raised but not lowered.
    const int minimum = std::max(m_filedBid, 0);
    // Never below the minimum, even if the merchant's cash has shrunk since he filed the bid;
    // std::clamp needs its limits in order.
    const int maximum = std::max(SealedBidMaximum(me ? me->cash : 0), minimum);
    m_bidBox.SetMinimum(minimum);
    m_bidBox.SetMaximum(maximum);
    // With a filed bid of 500 and a maximum of 2000, an empty box at 0 becomes 500 and an entry of
    // 2600 becomes 2000.
    int value = std::clamp(m_bidBox.m_value < 0 ? 0 : m_bidBox.m_value, minimum, maximum);
    if (m_amountMinus.WasClicked()) value = std::max(value - kSealedBidStep, minimum);
    if (m_amountPlus.WasClicked()) value = std::min(value + kSealedBidStep, maximum);
    if (value != m_bidBox.m_value) m_bidBox.SetValue(value);
    // The amount must exceed the filed bid. Once a bid is filed, the next update finds it as the
    // new minimum, so the button stays disabled until the amount is raised again.
    m_bid.Enable(value > minimum);
    m_amountMinus.Enable(value > minimum);
    m_amountPlus.Enable(value < maximum);
    m_bid.SetVisible(!(m_houseAuction && !office));
    if (m_bid.WasClicked() && value > minimum && m_bid.IsVisible()) {
        // Issued directly rather than queued, as with the consignment at one computer.
        Session().IssueCommand(
            ToCommand(cmd::PlaceHotseatBid{value, town->tailIndex, article, static_cast<uint8_t>(local)}));
        changed = true;
    }
    return changed;
}

void CGuildParchment::DrawSeparator(int stripX, int y) const {
    DrawPicture(m_settings.pergamentId, 0, stripX, y);
    DrawPicture(m_settings.hakenId, 0, stripX + kGuildHookLeft, y);
    DrawPicture(m_settings.hakenId, 0, stripX + kGuildHookRight, y);
}

void CGuildParchment::DrawHousePicture(uint8_t town, uint16_t item, int x, int y) const {
    const CTown* t = State().world.GetTown(town);
    // The item number carries more than the building's index, so it is masked before the lookup. A
    // missing town or building leaves the picture out.
    const CTownBuilding* b = t ? t->GetBuilding(item & AuctionField::kItemMask) : nullptr;
    // The picture comes from the town view, so it can be drawn only while that view shows this
    // very town.
    if (auto* view = FindWindow<CLightningView>(); b && view && view->ShowsTown(town))
        view->DrawBuildingPicture(b->row, b->col, x, y);
}

// Draws one of four pictures: the list of items announced in stage 3, the house on offer or just
// sold, the result of a ship's sale, or the ship under the hammer. The order of the tests matters,
// as each branch returns and the later ones assume the earlier cases are gone.
void CGuildParchment::DrawAuctionRoom(Point3 at) {
    const CGameState& state = State();
    const CEvent* ev = AuctionEvent();
    if (!ev) return;
    const CTown* town = Town();
    const uint8_t townIndex = ev->U8At(AuctionField::kTown);
    const bool house = ev->type == kHouseAuctionType;
    const int left = at.x + kTextInset, width = GetWidth() - 2 * kTextInset;
    const int middle = at.y + GetHeight() / 2;
    int stripW = 0, stripH = 0;
    PictureSize(m_settings.pergamentId, 0, stripW, stripH);
    const int stripX = at.x + (GetWidth() - stripW) / 2;
    const uint8_t phase = ev->U8At(AuctionField::kStage);

    const auto shipPicture = [&](const CShip& ship) {
        int w = 0, h = 0;
        PictureSize(m_settings.buchId, 0, w, h);
        // The book stands with its lower edge on the middle of the window, which leaves the lower
        // half for the bids.
        const int x = at.x + (GetWidth() - w) / 2, y = middle - h;
        DrawPicture(m_settings.buchId, 0, x, y);
        // The ship is drawn over the frame at the same place: class 1 takes picture 1 + 2 = 3 of
        // the sheet.
        DrawPicture(m_settings.buchId, ship.shipClass + kGuildBookClassFrame, x, y);
    };
    const auto bidLines = [&](int y) {
        const uint8_t bidder = ev->U8At(AuctionField::kBidder);
        // A bidder number without a merchant means that nobody has bid yet, so neither price nor
        // call is shown.
        if (!state.world.GetMerchant(bidder)) return;
        y = Block("\\c" + AuctionBidText(ev->U16At(AuctionField::kPrice)), at.x + (GetWidth() - kGuildBidTextWidth) / 2, y,
                  kGuildBidTextWidth);
        y = Block("\\c\\f1_" + AuctionBidderText(state, bidder), at.x, y, GetWidth());
        const std::string_view call = AuctionCallText(phase);
        if (!call.empty()) Block("\\c\\f1_" + std::string(call), at.x, y + kGuildRoomLine, GetWidth());
    };

    if (phase == 3 && !m_bidShown) {
        DrawPicture(m_settings.pergamentId, 0, stripX, at.y + kGuildRoomHeading);
        int y = Block(house ? "\\c\\f1_Los siguientes edificios van a ser subastados:"
                            : "\\c\\f1_Se subastarán los barcos siguientes"_cp,
                      at.x, at.y + kGuildRoomHeading, GetWidth());
        const int count = ValidAuctionItems(state, *ev);
        for (int i = 0; i < count; ++i) {
            // A separator goes between two items, so the first has none above it.
            if (i > 0) DrawSeparator(stripX, y);
            const uint16_t article = AuctionArticle(*ev, i);
            if (house) {
                Block("\\f1_" + AuctionHouseOffer(state, townIndex, article), left, y, width);
                Block("\\f1_" + AuctionHousePrice(state, townIndex, article) + "\\C", left, y + kGuildRoomLine, width);
                y += kGuildHouseItemPitch;
            } else if (const CShip* ship = state.ships.GetShip(article)) {
                Block("\\f1_" + AuctionShipDescription(*ship), left, y, width);
                Block("\\f1_" + AuctionShipCondition(*ship) + "\\C", left, y + 16, width);
                y += kGuildShipItemPitch;
            }
        }
        return;
    }

    if (house) {
        // Once the house is sold the page describes the item of the last result line, so that the
        // description and the sale text below speak of the same building.
        const uint16_t article = phase >= 8 && !m_results.Empty() ? m_results.Last().item : AuctionArticle(*ev, 0);
        Block("\\f1_" + AuctionHouseOffer(state, townIndex, article), left, at.y + kGuildRoomFirstLine, width);
        Block(AuctionHouseInsideWalls(state, townIndex, article)
                  ? "\\f1_El edificio está situado dentro de las murallas de la ciudad."_cp
                  : "\\f1_El edificio está situado fuera de las murallas de la ciudad."_cp,
              left, at.y + kGuildRoomFirstLine + kGuildRoomLine, width);
        Block("\\f1_" + AuctionHousePrice(state, townIndex, article) + "\\C", left,
              at.y + kGuildRoomFirstLine + 2 * kGuildRoomLine, width);
        DrawHousePicture(townIndex, article, at.x + GetWidth() / 2, at.y + kGuildHousePicture);
        if (phase < 8) bidLines(middle + 60);
        else if (!m_results.Empty())
            Block("\\c" + AuctionSoldText(state, m_results.Last(), true), at.x + (GetWidth() - kGuildBidTextWidth) / 2,
                  middle + 60, kGuildBidTextWidth);
        // Explains why the bid button is missing: UpdateAuctionRoom hides it in a house auction
        // for a merchant without an office here.
        if (town && !state.world.FindKontor(static_cast<uint16_t>(LocalMerchant()), townIndex))
            Block("\\f1_Para poder pujar en la subasta de los edificios necesitas una oficina comercial en esta "
                  "ciudad.",
                  left, m_bid.GetY() - kGuildRoomLine, width);
        return;
    }

    if (phase >= 8) {
        if (m_results.Empty()) return;
        const CAuctionResults::Line& last = m_results.Last();
        const CShip* ship = state.ships.GetShip(last.item);
        if (!ship) return;
        Block("\\f1_" + AuctionShipDescription(*ship), left, at.y + kGuildRoomFirstLine, width);
        Block("\\f1_" + AuctionShipCondition(*ship) + "\\C", left, at.y + kGuildRoomFirstLine + kGuildRoomLine, width);
        shipPicture(*ship);
        const std::string sold = AuctionSoldText(state, last, false);
        if (!sold.empty())
            Block("\\c" + sold, at.x + (GetWidth() - kGuildBidTextWidth) / 2, middle + 60, kGuildBidTextWidth);
        return;
    }
    const CShip* ship = state.ships.GetShip(AuctionArticle(*ev, 0));
    // The event may still name a ship that can no longer be auctioned; nothing is drawn for it.
    if (!ship || !IsAuctionArticleValid(state, *ev, AuctionArticle(*ev, 0))) return;
    Block("\\f1_" + AuctionShipDescription(*ship), left, at.y + kGuildRoomFirstLine, width);
    Block("\\f1_" + AuctionShipCondition(*ship) + "\\C", left, at.y + kGuildRoomFirstLine + kGuildRoomLine, width);
    shipPicture(*ship);
    bidLines(middle + 60);
}

// Shows the item the player has chosen with the arrows, not simply the first one, and the bid he
// has filed for it. Depends on UpdateAuctionRoom having set m_itemCount, m_selectedItem and
// m_filedBid.
void CGuildParchment::DrawSealedBidRoom(Point3 at) {
    const CGameState& state = State();
    const CEvent* ev = AuctionEvent();
    if (!ev || m_itemCount == 0) return;
    const uint8_t townIndex = ev->U8At(AuctionField::kTown);
    const int left = at.x + kTextInset, width = GetWidth() - 2 * kTextInset;
    const int middle = at.y + GetHeight() / 2;
    // Clamped here too, so that the index stays inside the counted items whatever was chosen
    // before; the test above guarantees at least one.
    const uint16_t article = AuctionArticle(*ev, std::clamp(m_selectedItem, 0, m_itemCount - 1));
    const CMerchant* me = LocalMerchantRecord();
    std::string question;
    if (ev->type == kHouseAuctionType) {
        Block("\\f1_" + AuctionHouseOffer(state, townIndex, article), left, at.y + kGuildRoomFirstLine, width);
        Block("\\f1_" + AuctionHousePrice(state, townIndex, article) + "\\C", left,
              at.y + kGuildRoomFirstLine + kGuildRoomLine, width);
        DrawHousePicture(townIndex, article, at.x + GetWidth() / 2, at.y + kGuildHousePicture);
        question = "¿cuánto quieres ofrecer por este edificio?"_cp;
    } else if (const CShip* ship = state.ships.GetShip(article)) {
        Block("\\f1_" + AuctionShipDescription(*ship), left, at.y + kGuildRoomFirstLine, width);
        Block("\\f1_" + AuctionShipCondition(*ship) + "\\C", left, at.y + kGuildRoomFirstLine + kGuildRoomLine, width);
        int w = 0, h = 0;
        PictureSize(m_settings.buchId, 0, w, h);
        const int x = at.x + (GetWidth() - w) / 2;
        DrawPicture(m_settings.buchId, 0, x, middle - h);
        DrawPicture(m_settings.buchId, ship->shipClass + kGuildBookClassFrame, x, middle - h);
        question = "¿Qué cantidad deseas ofrecer por el barco?"_cp;
    }
    if (me)
        Block("\\c\\f1_" + MerchantFullName(state, static_cast<uint8_t>(LocalMerchant())) + ",", at.x, middle + 60,
              GetWidth());
    Block("\\c\\f1_" + question, at.x, middle + 80, GetWidth());
    // This is the player's own filed amount for the item, 0 if he has none, and not the highest
    // bid of all.
    Block("\\c\\f1_La puja actual es " + std::to_string(m_filedBid) + "\\C", left, middle + 100, width);
}

// ---- Page 6: the results ----------------------------------------------------------

void CGuildParchment::DrawAuctionResults(Point3 at) {
    const CGameState& state = State();
    int stripW = 0, stripH = 0;
    PictureSize(m_settings.pergamentId, 0, stripW, stripH);
    const int stripX = at.x + (GetWidth() - stripW) / 2;
    DrawPicture(m_settings.pergamentId, 0, stripX, at.y + kGuildRoomHeading);
    int y = Block("\\c\\f1_Fin de la subasta", at.x, at.y + kGuildRoomHeading, GetWidth());
    // The stored lines belong to one town; in any other town's guild only the heading appears.
    if (m_results.Town() != GetTown()) return;
    for (size_t i = 0; i < m_results.Count(); ++i) {
        const std::string line = AuctionResultText(state, m_results.At(i), m_results.Town(), m_results.IsHouse());
        // A line without text takes up no room, as y moves on only for lines that are drawn.
        if (line.empty()) continue;
        if (i > 0) DrawSeparator(stripX, y);
        Block(line, at.x + kTextInset, y, GetWidth() - 2 * kTextInset);
        y += kGuildShipItemPitch;
    }
}

// ---- What the auction events tell the window ----------------------------------------

void CGuildParchment::AddAuctionLine(uint8_t buyer, uint16_t article, int32_t price, uint8_t town, uint8_t kind) {
    m_results.Add(buyer, article, price, town, kind != 0);
    m_houseAuction = kind != 0;
}

void CGuildParchment::RefreshAuctionRoom() {
    if (IsShown() && m_visibleFlag) Repaint();
}

void CGuildParchment::OnAuctionItemSold() { EndAuctionRoom(); }

// The old results are dropped whether or not the window is open, so they cannot turn up at the
// next auction. Only a visible auction room or results page is painted again.
void CGuildParchment::OnAuctionReset() {
    m_results.Clear();
    m_auctionOver = false;
    if (!IsShown() || !m_visibleFlag || (m_page != kAuctionRoomPage && m_page != kResultsPage)) return;
    if (auto* interiorPanel = FindWindow<CInteriorPanel>()) interiorPanel->Open();
    Repaint();
}

} // namespace velmora

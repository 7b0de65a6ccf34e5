// The guild window's frame: loading, opening and closing, the page table,
// the town's auction read every frame, and the membership pages: the
// admission offer (0), the welcome (7) and the members (4).
#include "buildings/GuildParchment.h"

#include "2DLib/RDXFont.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/ParchmentPainter.h"
#include "rules/MerchantCommands.h"
#include "rules/MerchantEstate.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/Event.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// Styles of the button templates the window copies: the small button, the
// arrow, the wide text button.
constexpr int kGuildSmallStyle = 0;
constexpr int kGuildArrowStyle = 1;
constexpr int kGuildTextStyle = 4;
// The window's own controls in its script, and the list's scroll bar in
// the parchments' script.
constexpr int kGuildItemPrevSection = 0;
constexpr int kGuildItemNextSection = 1;
constexpr int kGuildBidBoxSection = 4;
constexpr int kGuildScrollbarSection = 1;
constexpr int kGuildListFont = 1;
// The place numbers of the town view keep the town in their low seven bits.
constexpr int kGuildViewTownBits = 0x7F;
// Merchants with these kind bits are no guild's members.
constexpr uint16_t kGuildNotListed = 0x2 | 0x4;
// Start value for the search for the earliest founding tick in BuildMemberList: an office founded
// before it takes its place.
constexpr uint32_t kGuildNoOfficeTick = 0x7F7F7F7F;
constexpr uint32_t kGuildTicksPerYear = 93440;
// The auction events.
constexpr uint8_t kGuildShipAuctionType = 10;

// Indexed by m_page, so the order is that of the page numbers. Results (6) repeats the auction
// room's caption and the welcome (7) that of joining.
constexpr std::array<std::string_view, CGuildParchment::kPages> kGuildCaptions = {
    "Ingresar", "Subastas", "Sala de subastas", "Convoyes públicos:"_cp, "Miembros",
    "Descubierto nuevo enclave comercial", "Sala de subastas", "Ingresar",
    "Contratos comerciales en el Mediterráneo"_cp};

std::string GuildNumber(int64_t v) { return std::to_string(v); }

} // namespace

// The box is given the address of the window's own m_bidValue, so the value has to live as long as
// the box does. Load hands the address over again after reading the box from the script.
CGuildParchment::CGuildParchment() : CBuildingParchment("CParchmentBase") { m_bidBox.SetValue(&m_bidValue); }

CGuildParchment::~CGuildParchment() {
    // The scroll bar is handled apart from the other controls throughout, here as in Close, so it
    // is taken off the screen separately.
    m_scroll.m_scrollbar.RemoveFromScreen();
    DetachControls();
}

const CTown* CGuildParchment::Town() const {
    // A negative town number means no town and must not reach the unsigned cast.
    return GetTown() >= 0 ? State().world.GetTown(static_cast<uint32_t>(GetTown())) : nullptr;
}

// Returns null when the local number is not a merchant's, so callers test the result before using
// it.
const CMerchant* CGuildParchment::LocalMerchantRecord() const {
    const CWorld& world = State().world;
    const uint32_t local = LocalMerchant();
    return local < world.GetMerchantCount() ? world.GetMerchant(static_cast<uint16_t>(local)) : nullptr;
}

// A town points to one event through tailIndex, and that event can be of another kind. Only ship
// and house auctions are let through; otherwise the result is null.
const CEvent* CGuildParchment::AuctionEvent() const {
    const CTown* town = Town();
    const CEvent* ev = town ? State().events.GetEvent(town->tailIndex) : nullptr;
    return ev && (ev->type == kGuildShipAuctionType || ev->type == kHouseAuctionType) ? ev : nullptr;
}

bool CGuildParchment::IsHotseat() const { return State().settings.gameType == CGameSettings::kHotseat; }

// ---- Loading ----------------------------------------------------------------------

bool CGuildParchment::Load(std::string file, int) {
    // The texture lists and markup symbols are loaded once. The settings and controls below are
    // read again on each call.
    if (!m_loaded) {
        g_ResourceTable.LoadTexList(file, kTextureList);
        g_ResourceTable.LoadTexList(file, kGuildTextureList);
        LoadMarkupSymbols();
    }
    const auto key = [&](const char* name, int fallback) { return g_ScriptCache.GetInt(kSection, name, fallback, file); };
    // A default-built Settings supplies the fallback for keys the script lacks.
    const Settings defaults;
    m_settings.idBack = key("IDBack", defaults.idBack);
    m_settings.pergamentId = key("PergamentID", defaults.pergamentId);
    m_settings.crewId = key("CrewID", defaults.crewId);
    m_settings.herzId = key("HerzID", defaults.herzId);
    m_settings.kapitaenId = key("KapitaenID", defaults.kapitaenId);
    m_settings.buchId = key("BuchID", defaults.buchId);
    m_settings.hakenId = key("HakenID", defaults.hakenId);
    m_itemPrev.Load(file, kGuildItemPrevSection);
    m_itemNext.Load(file, kGuildItemNextSection);
    m_bidBox.Load(file, kGuildBidBoxSection);
    m_bidBox.SetValue(&m_bidValue);
    m_bidBox.SetCursorColor(kInk);
    // The cursor is four rows shorter than the box but at least one row high, even for a very low
    // box.
    m_bidBox.SetCursorSize(2, std::max(m_bidBox.GetHeight() - 4, 1));
    m_scroll.m_scrollbar.Load(CParchmentBase::kScript, kGuildScrollbarSection);
    SetSize(kWidth, kHeight, 0);
    SetVisible(false);
    m_loaded = true;
    return true;
}

// Returns the window to its state without a page: buttons and bid box reset, page data and chart
// texture freed. Setting m_page to kNoPage last keeps the next SetPage from tidying up a page that
// is no longer there.
void CGuildParchment::ReleaseControls() {
    CBuildingParchment::ReleaseControls();
    for (CKestrelButton* b : {&m_itemPrev, &m_itemNext}) b->Reset();
    m_bidBox.Reset();
    m_bidValue.Clear();
    m_layout.Reset();
    FreePageData();
    m_ships.clear();
    m_page = kNoPage;
}

// ---- Opening and closing ----------------------------------------------------------

void CGuildParchment::Open() {
    // A second call while the window is shown changes nothing, so the controls are not set up
    // twice.
    if (!m_loaded || IsShown()) return;
    CBuildingParchment::Open();
    const int w = GetWidth(), h = GetHeight();
    const auto centre = [&](CKestrelButton& b, int y) { PlaceControl(b, (w - b.GetWidth()) / 2, y); };
    CopyButton(m_join, kGuildTextStyle);
    m_join.SetText("Entrar");
    // Under the offer's three lines of our fonts: a row lower than the
    // offer's text would otherwise run into it.
    centre(m_join, h - 4 * m_join.GetHeight() - 3);
    CopyButton(m_bid, kGuildTextStyle);
    m_bid.SetText("Oferta");
    // In hotseat play the button goes 30 rows below the top of the bid box, which is placed at h /
    // 2 + 120 further down. Otherwise there is no box on show and the button moves to the lower
    // edge. The join button's size serves for both, as the two are copied from the same style.
    PlaceControl(m_bid, (w - m_join.GetWidth()) / 2, IsHotseat() ? h / 2 + 150 : h - 2 * m_join.GetHeight() - 3);
    m_hoveredPost = -1;
    const int listingX = 255 + GetFont(kGuildListFont).GetTextWidth("Aviso");
    // The buttons' templates hold captions of a few widths: "Aviso" takes
    // the one it fits.
    const int listingStyle =
        CButtonTemplates::ForCaptionWidth(GetFont(CButtonTemplates::kCaptionFont).GetTextWidth("  Aviso"));
    for (size_t i = 0; i < m_listing.size(); ++i) {
        CopyButton(m_listing[i], listingStyle);
        m_listing[i].SetText("Aviso");
        // The buttons stand 102 rows apart: the first at 107, the second at 209.
        PlaceControl(m_listing[i], listingX, 107 + 102 * static_cast<int>(i));
    }
    for (CKestrelButton* b : {&m_shipMinus, &m_shipPlus, &m_amountMinus, &m_amountPlus}) CopyButton(*b, kGuildSmallStyle);
    for (CKestrelButton* b : {&m_memberPrev, &m_memberNext}) CopyButton(*b, kGuildArrowStyle);
    CopyButton(m_consign, kGuildTextStyle);
    m_shipMinus.SetText("-");
    m_shipPlus.SetText("+");
    PlaceControl(m_shipMinus, 100, h - 100);
    PlaceControl(m_shipPlus, w - 100, h - 100);
    m_memberPrev.SetText("<");
    m_memberNext.SetText(">");
    PlaceControl(m_memberPrev, w / 2 - m_memberPrev.GetWidth() - 50, h - 50);
    PlaceControl(m_memberNext, w / 2 + 50, h - 50);
    m_consign.SetText("Subastar barco");
    centre(m_consign, h - 40);
    BuildMemberList();
    // The list of pages 3 and 8: twenty lines of the list font, scrolled a
    // row of four lines at a time.
    const int line = std::max(GetFont(kGuildListFont).GetHeight(), 1);
    // The bar's rectangle includes the window's own position, unlike the coordinates given to
    // PlaceControl, so the window must already be in place. With a line height of 14 the visible
    // part is 280 high and one step is 56.
    m_scroll.m_scrollbar.SetRange(Rect{GetX() + 30, GetY() + 100, GetX() + w - 13, GetY() + 100 + 20 * line}, 20 * line,
                                  4 * line);
    m_scroll.Reset();
    m_scroll.m_scrollbar.SetVisible(false);
    m_consigned = false;
    m_registered.fill(false);
    AddControl(m_itemPrev);
    AddControl(m_itemNext);
    PlaceControl(m_itemPrev, 12, 209);
    PlaceControl(m_itemNext, 374, 209);
    AddControl(m_bidBox);
    const int boxX = (w - m_bidBox.GetWidth()) / 2, boxY = h / 2 + 120;
    PlaceControl(m_bidBox, boxX, boxY);
    // The limits are set before the value, so the box starts at 0 inside its range.
    m_bidBox.SetMinimum(0);
    m_bidBox.SetMaximum(kBidMaximum);
    m_bidBox.SetValue(0);
    m_amountMinus.SetText("-");
    m_amountPlus.SetText("+");
    // Minus and plus stand directly beside the box with a gap of two pixels, measured from its
    // width, so they follow if the script changes it.
    PlaceControl(m_amountMinus, boxX - m_amountMinus.GetWidth() - 2, boxY);
    PlaceControl(m_amountPlus, boxX + m_bidBox.GetWidth() + 2, boxY);
    m_itemCount = 0;
    m_selectedItem = 0;
    m_houseAuction = false;
    m_results.Clear();
    m_contracts.clear();
}

void CGuildParchment::Close() {
    if (!IsShown()) return;
    // Key focus is given up first, so that typing no longer goes to a box that is leaving the
    // screen.
    m_bidBox.ClearKeyFocus();
    m_scroll.m_scrollbar.SetVisible(false);
    m_scroll.m_scrollbar.RemoveFromScreen();
    m_ships.clear();
    FreePageData();
    // The base takes the window and its controls off the screen and rolls
    // the guild's menu up when it is open or opening.
    CBuildingParchment::Close();
}

bool CGuildParchment::SetVisible(bool visible) {
    // Only a real change repaints. The flag is set before Repaint, and HoverTradingPost reads it
    // to decide whether a new mark needs drawing. The base is told in either case.
    if (visible != m_visibleFlag) {
        m_visibleFlag = visible;
        if (visible && m_loaded) Repaint();
    }
    CBuildingParchment::SetVisible(visible);
    return visible;
}

// ---- Pages ------------------------------------------------------------------------

void CGuildParchment::FreePageData() {
    // Drops what the Prepare functions have gathered. SetPage, Close and ReleaseControls all come
    // through here, so it has to work when there is nothing to free.
    m_auctions.clear();
    m_members.clear();
    m_selectedMember = 0;
    m_ships.clear();
    m_convoys.clear();
    m_posts.clear();
    // The handle is zeroed after freeing, so a second call does not free the same texture twice.
    if (m_discoveryTexture) {
        rdx_FreeMemoryTexture(m_discoveryTexture);
        m_discoveryTexture = 0;
    }
    // No real count equals this mark, so the next UpdateMembers sees a difference and asks for a
    // repaint.
    m_shownMemberCount = kNoMemberCount;
    m_contracts.clear();
}

void CGuildParchment::CoverInterior(uint16_t rows) const {
    // The interior panel may not exist, in which case there is nothing to cover.
    if (!FindWindow<CInteriorPanel>()) return;
    FindWindow<CInteriorPanel>()->SetCoverOffset(rows);
    FindWindow<CInteriorPanel>()->ShowCover();
}

void CGuildParchment::HideListingButtons() {
    for (CKestrelButton& b : m_listing) b.SetVisible(false);
}

void CGuildParchment::SetPage(int page) {
    // A page number out of range, or a window not shown, leaves the current page as it is and only
    // repaints.
    if (page < 0 || page >= kPages || !IsShown()) {
        Repaint();
        return;
    }
    // The welcome is shown once: only the contracts replace it or
    // themselves.
    if (page >= kWelcomePage && m_page >= kWelcomePage && page != kContractsPage) return;
    // The old page is remembered because its own buttons are hidden further down.
    const int old = m_page;
    // Must come before the Prepare calls: they fill the same lists, which would be emptied again
    // if this ran later. It also means that choosing the current page again rebuilds its data.
    FreePageData();
    for (CKestrelButton* b : {&m_consign, &m_shipMinus, &m_shipPlus, &m_memberPrev, &m_memberNext}) b->SetVisible(false);
    m_scroll.m_scrollbar.SetVisible(false);
    // These arrows are disabled as well as hidden; only the hotseat auction room turns them on
    // again.
    for (CKestrelButton* b : {&m_itemPrev, &m_itemNext}) {
        b->SetVisible(false);
        b->Enable(false);
    }
    m_bidBox.SetVisible(false);
    m_consigned = false;
    if (old == kJoinPage) {
        m_join.SetVisible(false);
        m_join.Enable(false);
    }
    if (old == kAuctionRoomPage) {
        m_bid.SetVisible(false);
        m_bid.Enable(false);
        // The amount buttons are shown only in hotseat play, so only there do they need putting
        // away.
        if (IsHotseat())
            for (CKestrelButton* b : {&m_amountMinus, &m_amountPlus}) {
                b->SetVisible(false);
                b->Enable(false);
            }
    }
    m_page = page;
    // Pages that set no value, such as the convoys and the contracts, use 0.
    uint16_t cover = 0;
    switch (page) {
    case kJoinPage:
        PrepareJoin();
        // The same height at which DrawJoin starts its text, so the two must change together.
        cover = static_cast<uint16_t>(GetHeight() - 160);
        break;
    case kAuctionsPage:
        PrepareAuctionSchedule();
        // With the minus button placed at h - 100 this comes to h - 150. It is held at 0 or above
        // because a negative value would wrap in the 16-bit cast.
        cover = static_cast<uint16_t>(std::max(m_shipMinus.GetY() - 50 - GetY(), 0));
        break;
    case kAuctionRoomPage:
        if (IsHotseat()) {
            for (CKestrelButton* b : {&m_itemPrev, &m_itemNext, &m_amountMinus, &m_amountPlus}) {
                b->SetVisible(true);
                b->Enable(true);
            }
            m_bidBox.SetVisible(true);
        }
        m_bid.SetVisible(true);
        PrepareAuctionRoom();
        break;
    case kConvoysPage: PrepareConvoys(); break;
    case kMembersPage:
        BuildMemberList();
        m_memberPrev.SetVisible(true);
        m_memberNext.SetVisible(true);
        // Matches the row where DrawMembers begins to write.
        cover = 200;
        break;
    case kMapPage:
        HideListingButtons();
        PrepareTradingPostMap();
        // Below the chart, which starts at 100 and is 150 high, and so ends at 250.
        cover = 300;
        break;
    case kContractsPage: PrepareContracts(); break;
    default: break;
    }
    // The results and the welcome leave the picture as the page before.
    if (page != kResultsPage && page != kWelcomePage) CoverInterior(cover);
    Repaint();
}

void CGuildParchment::Update() {
    if (!IsShown()) return;
    // Without an auction event the flag keeps its last value, so the kind of auction is still
    // known once the event has gone.
    if (const CEvent* ev = AuctionEvent()) m_houseAuction = ev->type == kHouseAuctionType;
    // The daily repaint and the close button; a closed window has let go of
    // its page data, so nothing of the page runs after it.
    CBuildingParchment::Update();
    if (!IsShown()) return;
    if (FindWindow<CLightningView>()) {
        const int viewTown = FindWindow<CLightningView>()->GetTown();
        // The sign is tested first because -1 & 0x7F would give 127 and look like a town. A place
        // number such as 0x83 stands for town 3. If the view has moved to another town, the guild
        // window closes.
        if (viewTown < 0 || (viewTown & kGuildViewTownBits) != GetTown()) {
            Close();
            return;
        }
    }
    bool changed = false;
    // Each page reports whether its picture has changed. The results and the welcome have no step
    // here.
    switch (m_page) {
    case kJoinPage: changed = UpdateJoin(); break;
    case kAuctionsPage: changed = UpdateAuctionSchedule(); break;
    case kAuctionRoomPage: changed = UpdateAuctionRoom(); break;
    case kConvoysPage: changed = UpdateConvoys(); break;
    case kMembersPage: changed = UpdateMembers(); break;
    case kMapPage: changed = UpdateTradingPostMap(); break;
    case kContractsPage: changed = UpdateContracts(); break;
    default: break;
    }
    // A page's update may have led to the window being closed, so that is asked again before
    // repainting.
    if (changed && IsShown()) Repaint();
}

void CGuildParchment::HandleMouseEvent(Point3 point, int event) {
    CDrawable::HandleMouseEvent(point, event);
    // The kind of event is not looked at: whatever mouse event arrives on the map page moves the
    // hovered mark.
    if (IsShown() && m_page == kMapPage) HoverTradingPost(point);
}

// ---- Drawing ------------------------------------------------------------------------

int CGuildParchment::Block(std::string_view markup, int x, int y, int width) {
    // Keeps the markup of the current picture; Draw empties the list before each new one.
    m_shownTexts.emplace_back(markup);
    // The returned value is the y at which the text ended, and DrawMembers builds its column from
    // it.
    return m_text.Draw(markup, x, y, width, 0, kInk);
}

void CGuildParchment::Draw(RenderTarget frame, Point3 origin) {
    // The range check on m_page also guards the lookup in kGuildCaptions below.
    if (!IsShown() || !IsVisible() || m_page < 0 || m_page >= kPages) return;
    const Point3 at{GetX() + origin.x, GetY() + origin.y, 0};
    if (!ParchmentPainter().IsInClip(Rect{at.x, at.y, at.x + GetWidth(), at.y + GetHeight()})) return;
    // Drawing goes to the given target if there is one. The earlier target and the constant colour
    // are remembered here and put back at the end, so nothing may return between.
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    const uint32_t colour = rdx_GetConstantColor();
    rdx_SetConstantColor(kOpaqueWhite);
    m_shownTexts.clear();
    // No sheet of its own: the guild's room, veiled below its clear rows,
    // is the window's ground.
    DrawCaption(std::string(kGuildCaptions[static_cast<size_t>(m_page)]));
    switch (m_page) {
    case kJoinPage: DrawJoin(at); break;
    case kAuctionsPage: DrawAuctionSchedule(at); break;
    case kAuctionRoomPage:
        // The auction room is one page with two pictures: sealed bids for players sharing the
        // screen, the ordinary room otherwise.
        if (IsHotseat()) DrawSealedBidRoom(at);
        else DrawAuctionRoom(at);
        break;
    case kConvoysPage: DrawConvoys(at); break;
    case kMembersPage: DrawMembers(at); break;
    case kMapPage: DrawTradingPostMap(at); break;
    case kResultsPage: DrawAuctionResults(at); break;
    case kWelcomePage: DrawWelcome(at); break;
    case kContractsPage: DrawContracts(at); break;
    default: break;
    }
    rdx_SetConstantColor(colour);
    if (previous) rdx_SetRenderDest(previous);
}

// ---- Page 0: admission, page 7: the welcome ---------------------------------------

int32_t CGuildParchment::ComputeFee() const {
    const CMerchant* me = LocalMerchantRecord();
    const CTown* town = Town();
    // The fee depends on both the town and the merchant; if either is missing a fixed value stands
    // in.
    if (!me || !town) return kFeeWithoutMerchant;
    return GuildFee(*town, static_cast<uint32_t>(GetTown()), *me);
}

void CGuildParchment::PrepareJoin() {
    // Computed once when the page opens. The offer's text, the cash test and the queued command
    // all use this m_fee, so the merchant pays the sum he was shown even if the fee would come out
    // differently by now.
    m_fee = ComputeFee();
    m_join.SetVisible(true);
    m_join.Enable(true);
}

bool CGuildParchment::UpdateJoin() {
    HideListingButtons();
    const CMerchant* me = LocalMerchantRecord();
    // Short of the fee, the offer stays closed for the rest of the visit.
    if (!me || me->cash < m_fee) {
        // Nothing but PrepareJoin enables the button again, which is why money coming in later
        // does not reopen the offer.
        m_join.Enable(false);
        return false;
    }
    if (!m_join.IsEnabled() || !m_join.WasClicked()) return false;
    // Membership is requested by a queued command, not written to the merchant here. The welcome
    // appears at once, without waiting for the command to be carried out.
    Queue(cmd::GuildMembership{static_cast<int32_t>(LocalMerchant()), GetTown(), m_fee});
    SetPage(kWelcomePage);
    return true;
}

void CGuildParchment::DrawJoin(Point3 at) {
    const CGameState& state = State();
    const CMerchant* me = LocalMerchantRecord();
    std::string text = "\\f1_Al ";
    text += state.names.GetGuildName(static_cast<uint32_t>(GetTown()));
    text += " le encantaría darte la bienvenida, "_cp;
    // Without a merchant record the sentence simply leaves out the name.
    if (me) {
        text += me->GetFirstName(state.names);
        text += " ";
        text += me->GetFamilyName(state.names);
    }
    text += ", como nuevo miembro. ¿Estás dispuesto a pagar la cuota de admisión de "_cp;
    text += GuildNumber(m_fee) + "\\C ?";
    Block(text, at.x + kTextInset, at.y + GetHeight() - 160, GetWidth() - 2 * kTextInset);
}

void CGuildParchment::DrawWelcome(Point3 at) {
    const CGameState& state = State();
    const CMerchant* me = LocalMerchantRecord();
    // Only the lowest bit of isMale is read. Without a record the male wording is used.
    const bool male = !me || (me->isMale & 1) != 0;
    std::string text = "\\f1_El ";
    text += state.names.GetGuildName(static_cast<uint32_t>(GetTown()));
    text += " te da una calurosa bienvenida. Los miembros del gremio están encantados de tener a "_cp;
    text += male ? "un mercader tan respetado" : "una mercader tan respetada";
    text += " entre ellos.";
    Block(text, at.x + kTextInset, at.y + GetHeight() - 160, GetWidth() - 2 * kTextInset);
}

// ---- Page 4: the members --------------------------------------------------------------

void CGuildParchment::BuildMemberList() {
    // Emptied before the town is checked, so a window without a town ends up with no members
    // rather than old ones.
    m_members.clear();
    m_selectedMember = 0;
    const CWorld& world = State().world;
    if (GetTown() < 0) return;
    // One bit per town; the & 31 keeps the shift inside the 32-bit value, where a larger shift
    // would be undefined.
    const uint32_t townBit = 1u << (static_cast<uint32_t>(GetTown()) & 31);
    const uint32_t towns = world.GetTownCount();
    for (uint32_t i = 0; i < world.GetMerchantCount(); ++i) {
        const auto index = static_cast<uint16_t>(i);
        const CMerchant* m = world.GetMerchant(index);
        // Skips missing records, the kinds that no guild lists, and merchants without this town's
        // bit.
        if (!m || (m->computerFlags & kGuildNotListed) != 0 || (m->guildMask & townBit) == 0) continue;
        GuildMember entry;
        entry.merchant = index;
        entry.firstOfficeTick = kGuildNoOfficeTick;
        // Starting at 0 with a strict comparison means only a positive reputation counts, and the
        // earlier town wins when two are equal.
        float best = 0.0f;
        for (uint32_t t = 0; t < towns; ++t) {
            if (const CKontor* k = world.FindKontor(index, static_cast<uint16_t>(t))) {
                ++entry.offices;
                // The earlier town keeps the place on equal days.
                if (k->foundingTick < entry.firstOfficeTick) {
                    entry.firstOfficeTick = k->foundingTick;
                    entry.firstOfficeTown = static_cast<uint16_t>(t);
                }
            }
            const auto r = static_cast<float>(m->GetTownReputation(static_cast<int>(t)));
            if (r > best) {
                best = r;
                entry.bestReputationTown = static_cast<uint16_t>(t);
            }
        }
        m_members.push_back(entry);
    }
}

// Takes a snapshot of details that can change while the page is open. UpdateMembers compares it
// with the last one, so the page is repainted only when one of them differs.
CGuildParchment::MemberShown CGuildParchment::ReadMember(const CMerchant& m, const GuildMember& entry) const {
    MemberShown shown;
    shown.married = m.spouseTown < State().world.GetTownCount();
    shown.standing = m.GetRankValue();
    shown.rank = m.GetHomeTownLevel();
    shown.homeTown = m.homeTown;
    shown.ships = m.shipCount;
    shown.bestTown = entry.bestReputationTown;
    shown.children = m.childCount;
    return shown;
}

bool CGuildParchment::UpdateMembers() {
    HideListingButtons();
    const int count = static_cast<int>(m_members.size());
    bool changed = false;
    // After FreePageData the stored count is kNoMemberCount, so the first pass over a fresh page
    // reports a change, even with an empty list.
    if (count != m_shownMemberCount) {
        m_shownMemberCount = static_cast<uint8_t>(std::min(count, int{kNoMemberCount} - 1));
        changed = true;
    }
    // Nobody to leaf through: the arrows stay shut and no member is read.
    const bool several = count > 1;
    m_memberPrev.Enable(several);
    m_memberNext.Enable(several);
    if (count == 0) return changed;
    if (m_memberPrev.WasClicked()) {
        // Both arrows wrap round. With five members, back from 0 goes to 4 and forward from 4 goes
        // to 0.
        m_selectedMember = m_selectedMember > 0 ? m_selectedMember - 1 : count - 1;
        changed = true;
    }
    if (m_memberNext.WasClicked()) {
        m_selectedMember = m_selectedMember + 1 < count ? m_selectedMember + 1 : 0;
        changed = true;
    }
    // The count is at least 1 here because an empty list has already returned, so the clamp has a
    // valid range.
    m_selectedMember = std::clamp(m_selectedMember, 0, count - 1);
    const GuildMember& entry = m_members[static_cast<size_t>(m_selectedMember)];
    const CMerchant* m = State().world.GetMerchant(entry.merchant);
    if (!m) return changed;
    const MemberShown now = ReadMember(*m, entry);
    // This also catches leafing to another member whose details differ, not just changes to the
    // one shown.
    if (!(now == m_memberShown)) {
        m_memberShown = now;
        changed = true;
    }
    return changed;
}

void CGuildParchment::DrawMembers(Point3 at) {
    const int x = at.x + kTextInset, width = GetWidth() - 2 * kTextInset;
    if (m_members.empty()) {
        Block("Se ha cerrado el plazo sin que ningún mercader importante se haya inscrito"_cp, x, at.y + 200, width);
        const int line = GetFont(0).GetHeight();
        Block("a tiempo.", x, at.y + 200 + line * 3 / 2, width);
        return;
    }
    const CGameState& state = State();
    // Clamped here too, so that drawing does not rely on UpdateMembers having run first. The empty
    // list has returned above.
    const size_t selected = static_cast<size_t>(std::clamp(m_selectedMember, 0, int(m_members.size()) - 1));
    const GuildMember& entry = m_members[selected];
    const CMerchant* m = state.world.GetMerchant(entry.merchant);
    if (!m) return;
    const bool male = (m->isMale & 1) != 0;
    const std::string first(m->GetFirstName(state.names)), family(m->GetFamilyName(state.names));
    // From here on each paragraph starts from the y that the one before returned, so a longer text
    // pushes the rest down.
    int y = Block("\\c" + first + " " + family, x, at.y + 200, width);

    std::string bio = "\\f1_";
    bio += male ? "El " : "La ";
    bio += std::string(StandingWord(m->GetRankValue(), male)) + " ";
    bio += std::string(RankTitle(m->GetHomeTownLevel(), male)) + " ";
    bio += first + " " + family + " de ";
    bio += state.names.GetTownName(m->homeTown);
    // A member without an office has no founding day to tell: his sentence
    // ends with his home town.
    if (entry.offices > 0) {
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        TicksToDate(entry.firstOfficeTick, &day, &month, &year);
        bio += " abre su primera oficina comercial el " + GuildNumber(day) + " de ";
        bio += ShortMonthName(month);
        bio += " de " + GuildNumber(year) + " en ";
        bio += state.names.GetTownName(entry.firstOfficeTown);
    }
    bio += ".";
    y = Block(bio, x, y + 20, width);

    // Widening to 64 bits before subtracting lets a birth tick below zero add to the age. Tick
    // 186880 and birth at -1681920 give 1868800, which is 20 years; unfinished years are dropped.
    const int64_t age = (int64_t{state.world.tick} - m->birthTick) / kGuildTicksPerYear;
    y = Block("\\f1_Edad: " + GuildNumber(age) + std::string(" años"_cp), x, y + 20, width);

    // A spouse's town that is a real town means married. ReadMember uses the same test, and the
    // two have to agree for a wedding to trigger a repaint.
    const bool married = m->spouseTown < state.world.GetTownCount();
    std::string familyLine;
    if (married) {
        familyLine = "\\f1_Casado con ";
        familyLine += m->GetSpouseFirstName(state.names);
        // One child has its own wording, two or more are given as a number, and with none the
        // sentence ends after the spouse's name.
        if (m->childCount == 1) familyLine += ", un niño"_cp;
        else if (m->childCount >= 2) familyLine += ", " + GuildNumber(m->childCount) + " hijos";
    } else {
        familyLine = "\\f1_Soltero";
    }
    y = Block(familyLine, x, y + (married ? 5 : 0), width);

    std::string estate = "\\f1_Posee ";
    estate += entry.offices < 2 ? std::string("una oficina comercial")
                                : GuildNumber(entry.offices) + " oficinas comerciales";
    estate += " , y su flota mercante consta de ";
    estate += m->shipCount == 1 ? std::string("un Barco.") : GuildNumber(m->shipCount) + " barcos.";
    y = Block(estate, x, y + 20, width);

    std::string esteem("\\f1_Goza del máximo respeto de los habitantes de "_cp);
    esteem += state.names.GetTownName(entry.bestReputationTown);
    esteem += ".";
    Block(esteem, x, y + 20, width);
}

} // namespace velmora

/*
 * Runs the side menu of a production building from a copy of its figures, m_info. SlideIn reads
 * the building, sets the rate box and adds the controls hidden or disabled; OnOpened then shows
 * what the owner may use. While the menu is open, Update reads the building anew each time,
 * redraws when figures change, and turns clicks and typed rates into queued commands or house menu
 * questions. ComposeStatus writes the text from the same m_info, so the copy must be read before
 * the text is composed.
 */
#include "buildings/WorkshopMenu.h"

#include "2DLib/ScreenList.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/ParchmentBase.h"
#include "parchments/ParchmentPainter.h"
#include "rules/OfficeCommands.h"
#include "rules/TownBuildings.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/BuildingKinds.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

constexpr int kWorkshopFirstLine = 40;

const CGameState& WorkshopState() { return TheSession().State(); }

template <class... Args> std::string WorkshopPrintf(const char* format, Args... args) {
    // Longer text is cut to 159 characters and the closing zero.
    char line[160];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

// What a building tells the player that changes what the menu shows.
bool WorkshopFiguresSame(const BuildingInfo& a, const BuildingInfo& b) {
    // Staffing is not compared, so a change in it alone neither resets the rate box nor redraws
    // the menu.
    return a.construction == b.construction && a.workers == b.workers && a.maxWorkers == b.maxWorkers &&
           a.production == b.production && a.weeklyCost == b.weeklyCost && a.productWeekly == b.productWeekly &&
           a.count == b.count && a.inputShort == b.inputShort;
}

} // namespace

CWorkshopMenu::~CWorkshopMenu() {
    for (CDrawable* c : std::initializer_list<CDrawable*>{&m_rateDown, &m_rateUp, &m_rateBox, &m_demolish, &m_auction})
        RemoveFromScreen(*c);
}

std::string CWorkshopMenu::AmountText(int32_t tenths) {
    // 125 tenths become "12.5", padded with spaces on the left to ten characters.
    return WorkshopPrintf("%10.1f", static_cast<double>(tenths) / 10.0);
}

bool CWorkshopMenu::Load(std::string, int) {
    CKestrelButton& stepper = SharedButtonTemplates().Get(kRateButtonTemplate);
    stepper.CopyTo(m_rateDown);
    stepper.CopyTo(m_rateUp);
    // Held down, the steppers go on stepping.
    m_rateDown.SetType(CKestrelButton::kPermanent);
    m_rateUp.SetType(CKestrelButton::kPermanent);
    m_rateDown.SetText("-");
    m_rateUp.SetText("+");
    m_demolish.Load(CHouseMenu::kGiveUpScript, CHouseMenu::kDemolishSection);
    m_auction.Load(CHouseMenu::kGiveUpScript, CHouseMenu::kAuctionSection);
    m_rateBox.Load(CHouseMenu::kGiveUpScript, kRateBoxSection);
    m_rateBox.SetValue(&m_rateValue);
    m_rateBox.SetFont(kRateBoxFont);
    m_rateBox.SetMinimum(0);
    m_rateBox.SetMaximum(kMaxRate);
    for (CDrawable* c : std::initializer_list<CDrawable*>{&m_rateDown, &m_rateUp, &m_rateBox, &m_demolish, &m_auction}) {
        c->SetVisible(false);
        c->Enable(false);
    }
    return true;
}

bool CWorkshopMenu::OwnedByPlayer() const {
    // The town's owner byte is ruled out first, so a town building does not count as the player's
    // even if LocalPlayer returns that same byte.
    return m_info.owner != kTownWorkshop && m_info.owner == CHouseMenu::LocalPlayer();
}

bool CWorkshopMenu::ReadBuilding() {
    const CGameState& state = WorkshopState();
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(m_town));
    // Row and column are cast to a byte below, so they must fit one: column 256 would wrap to 0
    // and read a different tile.
    if (!town || !m_tile || m_tile->row < 0 || m_tile->row > 0xFF || m_tile->col < 0 || m_tile->col > 0xFF) return false;
    BuildingInfo info;
    if (!GetBuildingInfoAt(state, *town, info, static_cast<uint8_t>(m_tile->row), static_cast<uint8_t>(m_tile->col)))
        return false;
    // Copied only on success, so after a failed read m_info still holds the last good figures.
    m_info = info;
    return true;
}

uint16_t CWorkshopMenu::OwnersItem() const {
    const CGameState& state = WorkshopState();
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(m_town));
    if (!town || !m_tile) return kNoBuilding;
    const FoundBuilding found = CHouseMenu::FindBuildingAt(state, *town, *m_tile);
    // The owner found now must match the one in m_info; if the building has changed hands since
    // the last read, no item is returned.
    return found.owner == m_info.owner && found.owner != kTownWorkshop ? found.item : kNoBuilding;
}

std::string_view CWorkshopMenu::MenuTitle() const { return BuildingKind(m_info.kind).name; }

void CWorkshopMenu::ToggleFor(const BuildingTile& tile) {
    // A click in the town view ends any typing in the rate box unsent.
    m_editing = false;
    CTileMenu::ToggleFor(tile);
}

void CWorkshopMenu::ReleaseControls() {
    for (CKestrelButton* b : {&m_rateDown, &m_rateUp, &m_demolish, &m_auction}) {
        RemoveFromScreen(*b);
        b->Reset();
    }
    RemoveFromScreen(m_rateBox);
    m_rateBox.Reset();
    // Without a tile, ReadBuilding fails and OwnersItem returns kNoBuilding until a new tile is
    // set.
    m_tile.reset();
}

void CWorkshopMenu::PlaceControls() {
    const Point3 origin = GetOrigin();
    m_demolish.SetPos(origin.x + CHouseMenu::kGiveUpInset, origin.y, CHouseMenu::kButtonDepth);
    m_auction.SetPos(origin.x + CHouseMenu::kGiveUpInset + GetOriginWidth() / 7, origin.y, CHouseMenu::kButtonDepth);
    // "-", the box, the percent sign and "+" in a row right of the middle;
    // a narrow menu moves the row left so that "+" stays on it.
    const int row = m_rateDown.GetWidth() + m_rateBox.GetWidth() + kPercentGap + m_rateUp.GetWidth();
    // With the menu at 0, steppers 30 wide and a box 40 wide, the row is 30 + 40 + 16 + 30 = 116.
    // A menu 300 wide starts it at min(160, 174) = 160; one 200 wide starts it at min(110, 74) =
    // 74.
    const int left = std::min(GetX() + GetWidth() / 2 + kRateLeft, GetX() + GetWidth() - kRateLeft - row);
    const int y = GetY() + kRateTop;
    m_rateDown.SetPos(left, y, CHouseMenu::kButtonDepth);
    m_rateBox.SetPos(left + m_rateDown.GetWidth(), y, CHouseMenu::kButtonDepth);
    // Kept relative to the menu's left edge, because ComposeStatus places its lines that way. It
    // must be worked out again whenever the row moves.
    m_percentX = left + m_rateDown.GetWidth() + m_rateBox.GetWidth() + 2 - GetX();
    // In the narrow example above this is min(74 + 65 + 30, 74 + 116 - 30) = 160, so "+" ends at
    // 190, ten short of the menu's edge.
    m_rateUp.SetPos(std::min(left + kRateUpGap + m_rateDown.GetWidth(), left + row - m_rateUp.GetWidth()), y,
                    CHouseMenu::kButtonDepth);
}

void CWorkshopMenu::OnMoved() { PlaceControls(); }

void CWorkshopMenu::ShowRateControls(bool shown) {
    for (CDrawable* c : std::initializer_list<CDrawable*>{&m_rateDown, &m_rateUp, &m_rateBox}) {
        c->SetVisible(shown);
        c->Enable(shown);
    }
}

void CWorkshopMenu::SlideIn() {
    m_screen = g_ScreenList.GetTopScreen();
    // Must come first: the rate, the ownership test and the choice of buttons below all rest on
    // m_info.
    ReadBuilding();
    m_rateBox.SetValue(std::min<int>(m_info.staffing, kMaxRate));
    m_rateBox.m_changed = false;
    m_sentRate = m_rateBox.m_value;
    for (CDrawable* c : std::initializer_list<CDrawable*>{&m_rateDown, &m_rateUp, &m_rateBox}) AddToScreen(*c);
    if (OwnedByPlayer()) {
        for (CKestrelButton* b : {&m_demolish, &m_auction}) {
            AddToScreen(*b);
            b->SetVisible(true);
        }
        m_demolish.Enable(true);
        // Stays disabled during the slide; OnOpened enables it if the town has the guild building.
        m_auction.Enable(false);
    }
    PlaceControls();
    // The steppers come with the slide's end.
    ShowRateControls(false);
    CMenuBase::SlideIn();
    CParchmentBase::CloseAll(false);
}

void CWorkshopMenu::OnOpened() {
    InvalidateArea();
    if (!OwnedByPlayer()) return;
    // A building still under construction shows no rate controls; Update brings them in once
    // construction reaches 0.
    if (Finished()) ShowRateControls(true);
    for (CKestrelButton* b : {&m_demolish, &m_auction}) b->SetVisible(true);
    m_demolish.Enable(true);
    const CTown* town = WorkshopState().world.GetTown(static_cast<uint32_t>(m_town));
    m_auction.Enable(town && (town->buildingFlags & TownBuildings::kGuild) != 0);
}

void CWorkshopMenu::SlideOut() {
    CMenuBase::SlideOut();
    // A value still being typed is dropped. With the focus gone and m_editing cleared, Update has
    // no finished edit to send later.
    if (m_rateBox.HasKeyFocus()) m_rateBox.ClearKeyFocus();
    ShowRateControls(false);
    m_editing = false;
}

void CWorkshopMenu::OnClosed() {
    for (CDrawable* c : std::initializer_list<CDrawable*>{&m_rateDown, &m_rateUp, &m_rateBox, &m_demolish, &m_auction}) {
        c->SetVisible(false);
        c->Enable(false);
        RemoveFromScreen(*c);
    }
    CMenuBase::OnClosed();
}

void CWorkshopMenu::SendRate() {
    const int rate = std::clamp(m_rateBox.m_value, 0, kMaxRate);
    m_sentRate = rate;
    // The command carries owner, town and kind but no tile, so the rate is not tied to the clicked
    // building. m_info itself is left alone here and changes with the next ReadBuilding.
    TheSession().QueueCommand(cmd::SetBusinessProductivity{m_info.owner, m_town, m_info.kind, rate});
}

void CWorkshopMenu::Update() {
    CMenuBase::Update();
    if (GetSlideState() != kOpen) return;
    // Taken before ReadBuilding overwrites m_info, to tell below whether the shown figures
    // changed.
    const BuildingInfo before = m_info;
    if (!ReadBuilding()) {
        // Pulled down, burnt or sold: the menu goes with it.
        Toggle(nullptr, nullptr);
        return;
    }
    const bool mine = OwnedByPlayer();
    if (!WorkshopFiguresSame(before, m_info)) {
        // While the player types, new figures must not overwrite his half-typed number; the text
        // is still redrawn.
        if (!m_rateBox.HasKeyFocus()) {
            m_rateBox.SetValue(std::min<int>(m_info.staffing, kMaxRate));
            m_rateBox.m_changed = false;
        }
        InvalidateArea();
    }
    const bool steppers = mine && Finished();
    // The box's visibility stands for all three controls, since ShowRateControls switches them
    // together.
    if (steppers != m_rateBox.IsVisible()) ShowRateControls(steppers);
    if (steppers) {
        bool changed = false;
        const int value = std::max(m_rateBox.m_value, 0);
        // At most one step is taken per update, and a click at 0 or 100 sends nothing.
        if (m_rateDown.WasClicked() && value > 0) {
            m_rateBox.SetValue(value - 1);
            changed = true;
        } else if (m_rateUp.WasClicked() && value < kMaxRate) {
            m_rateBox.SetValue(value + 1);
            changed = true;
        }
        const bool focus = m_rateBox.HasKeyFocus();
        // A typed value counts once, when the player leaves the box.
        if (m_editing && !focus) changed = true;
        // Set after the test above, which needs the focus of the previous update. Typing 75 holds
        // m_editing true; on leaving the box, focus is false and 75 is sent; the next update finds
        // both false and sends nothing.
        m_editing = focus;
        m_rateBox.m_changed = false;
        if (changed) SendRate();
        // Read again after the step, so going from 99 to 100 disables "+" in this same update.
        const int now = std::max(m_rateBox.m_value, 0);
        m_rateUp.Enable(now < kMaxRate);
        m_rateDown.Enable(now > 0);
    }
    if (!mine) return;
    const CGameState& state = WorkshopState();
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(m_town));
    const uint16_t item = OwnersItem();
    // An unfinished building is passed as kNoBuilding, even if an item was found for it.
    const bool mayGiveUp = town && m_tile && CHouseMenu::MayGiveUp(state, *town, *m_tile, Finished() ? item : kNoBuilding);
    m_demolish.Enable(mayGiveUp);
    // An auction asks for more than demolition: a finished building, the player in this town's
    // guild, and the guild building itself.
    m_auction.Enable(mayGiveUp && Finished() && town &&
                     CHouseMenu::InTownGuild(state, CHouseMenu::LocalPlayer(), static_cast<uint8_t>(m_town)) &&
                     (town->buildingFlags & TownBuildings::kGuild) != 0);
    // The tile is present here, since ReadBuilding has just succeeded and fails without one.
    const BuildingDecision decision{*m_tile, m_info.owner, static_cast<uint8_t>(m_town), false, item};
    // The enabled state was renewed just above, so a click is dropped if the right to give up the
    // building has lapsed since.
    if (m_demolish.WasClicked() && m_demolish.IsEnabled()) CHouseMenu::ConfirmDemolish(decision);
    if (m_auction.WasClicked() && m_auction.IsEnabled()) CHouseMenu::ConfirmAuction(decision);
}

std::vector<MenuLine> CWorkshopMenu::ComposeStatus() const {
    std::vector<MenuLine> lines;
    const CGameState& state = WorkshopState();
    const int w = GetWidth(), inset = CHouseMenu::kTextInset;
    const int wide = w - 2 * inset;
    int y = kWorkshopFirstLine;
    // Adds a line at y and moves y down one step. Lines pushed directly leave y alone and so can
    // share a row with the next one.
    auto add = [&](std::string_view text, int x, int width, uint32_t colour = 0xFF000000) {
        lines.push_back(MenuLine{std::string(text), x, y, width, colour});
        y += CHouseMenu::kLineStep;
    };
    const BuildingInfo& info = m_info;
    const bool mine = OwnedByPlayer();
    // An owner number with no merchant behind it is shown as the town's, which keeps OwnerLine
    // from being asked about it.
    const bool townOwned = info.owner == kTownWorkshop || !state.world.GetMerchant(info.owner);
    const std::string owner =
        townOwned ? std::string("\\c\\f1_Este edificio pertenece a la ciudad.") : CHouseMenu::OwnerLine(state, info.owner);
    // During construction neither workers nor goods are listed, whoever the owner is.
    if (info.construction != 0) {
        add(owner, inset, wide);
        CHouseMenu::PlaceConstructionLines(lines, info.construction, 2 * inset, y, w - 4 * inset);
        return lines;
    }
    const std::string count = WorkshopPrintf("\\c\\f1_Explotaciones de este tipo: %i", int{info.count});
    const std::string running = info.production > 0 ? std::string("\\c\\f1_La producción está en marcha"_cp)
                                                    : std::string("\\c\\f1_Producción detenida"_cp);
    if (!mine) {
        add(owner, inset, wide);
        add(count, inset, wide);
        add(running, inset, wide);
        return lines;
    }
    add(count, inset, wide);
    lines.push_back(MenuLine{"\\f1_%", m_percentX, kPercentY, wide});
    // Restarts the text below the rate row, at 100 + 27 = 127. The three details stand at 127, 154
    // and 181, and the goods begin at 208.
    y = kRateTop + kDetailStep;
    auto step = [&](std::string text) {
        lines.push_back(MenuLine{std::move(text), inset, y, wide});
        y += kDetailStep;
    };
    step(info.production > 0 ? running + WorkshopPrintf(" (%i%%)", int{info.production}) : running);
    step(WorkshopPrintf("\\f1_\\t20017_%i (max. %i)", int{info.workers}, int{info.maxWorkers}));
    step(WorkshopPrintf("\\f1_Coste total semanal: %i\\C", info.weeklyCost));
    auto goodLines = [&](const char* heading, const std::array<uint8_t, 2>& goods, const std::array<int32_t, 2>& weekly,
                         const std::array<uint8_t, 2>* shortage) {
        bool any = false;
        for (uint8_t g : goods) any |= IsValidGood(g);
        // A building with no valid good in either slot gets no heading.
        if (!any) return;
        add(heading, inset, wide);
        for (size_t i = 0; i < goods.size(); ++i) {
            if (!IsValidGood(goods[i])) continue;
            const bool short_ = shortage && (*shortage)[i] != 0;
            const std::string unit = IsLoadGood(goods[i]) ? "\\L" : "\\B";
            // Pushed directly so that the amount, set from the right edge, shares its row with the
            // good's name, which add then places before moving down.
            lines.push_back(MenuLine{"\\r\\f1_" + AmountText(weekly[i]) + unit, w - inset, y, wide});
            add("\\f1_" + std::string(short_ ? "!" : "") + std::string(GoodName(goods[i])), inset, wide,
                short_ ? kShortageInk : 0xFF000000);
        }
    };
    // Only inputs can run short, so the products below pass no shortage list and keep the black
    // ink.
    goodLines("\\f0_Consumo", info.inputs, info.inputWeekly, &info.inputShort);
    goodLines("\\f0_Producción"_cp.data(), info.products, info.productWeekly, nullptr);
    return lines;
}

void CWorkshopMenu::RenderToCache() {
    CMenuBase::RenderToCache();
    // The owner's steppers slide with the menu as part of its picture.
    if (!OwnedByPlayer() || !Finished()) return;
    DrawOnCache([this](int cache, Point3 shift) {
        for (CDrawable* c : std::initializer_list<CDrawable*>{&m_rateDown, &m_rateUp, &m_rateBox}) {
            // The controls are hidden while the menu slides, so each is shown for this one draw
            // and then put back as it was; otherwise they would become usable before OnOpened.
            const bool visible = c->IsVisible(), enabled = c->IsEnabled();
            c->SetVisible(true);
            c->Enable(true);
            c->Draw(cache, shift);
            c->SetVisible(visible);
            c->Enable(enabled);
        }
    });
}

} // namespace velmora

/*
 * Finds the building on a chosen town cell, gathers its owner, its construction state and the
 * housing figures, and composes the side menu's lines from them. RefreshInfo fills the cached
 * members that ComposeStatus and the button rules read; Update repeats it while the menu is open
 * and repaints on a difference. The buttons change the game through queued commands alone: a rent
 * change is queued at once, while demolition and auction first ask a question in a shared
 * parchment, whose answer arrives in PostDecision. The slide methods bring the buttons on the
 * screen and take them off in two groups, the give-up pair and the rent pair.
 */
#include "buildings/HouseMenu.h"

#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "ui/Session.h"
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "common/RankTitles.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogParchment.h"
#include "rules/BuildingCommands.h"
#include "rules/MerchantEstate.h"
#include "rules/OfficeCommands.h"
#include "rules/TownWorks.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/BuildingKinds.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// The font number the size line's markup asks for; the other lines write theirs into the text.
constexpr int kHouseMenuSizeFont = 0;
constexpr int kHouseMenuFirstLine = 40;
constexpr int kHouseMenuRentLine = 60;
constexpr int kHouseMenuListTop = 90;
// Indexed by house class, so brick is 0, stone 1 and wood 2; the order must match the per-class
// arrays of the figures and the offices.
constexpr std::string_view kHouseClassNames[CHouseMenu::kClasses] = {"Casas de ladrillo", "Casas de piedra",
                                                                     "Casas de madera"};
constexpr std::string_view kHouseRentNames[CHouseMenu::kMaxRentLevel + 1] = {
    "Sin renta", "Renta baja", "Renta normal", "Renta alta", "Renta muy alta"};
// Wood, stone, brick: the order the menu lists the classes in.
constexpr int kHouseListOrder[CHouseMenu::kClasses] = {2, 1, 0};

const CGameState& HouseState() { return TheSession().State(); }

// The shared text parchment the questions show in (not owned), and the
// mark that tells a question of these menus from any other request.
CDialogParchment* g_HouseQuestionParchment = nullptr;
// Compared by its address, so its value has no meaning.
constexpr char kHouseQuestionMark = 0;
// Yes is the first caption of the question, hence the first answer. Swapping the two captions
// without changing this would turn a No into consent.
constexpr int kHouseAnswerYes = CDialogParchment::kFirstAnswer;
constexpr float kHouseQuestionAspect = 0.4f;

// Shows the yes/no question for a decision. Without a parchment, or while another question of
// these menus is up, the call does nothing, so a second click cannot replace the decision being
// asked about. CloseAll has to come before Show, or it would reach the new question too.
void AskHouseQuestion(std::string_view text, const BuildingDecision& decision) {
    CDialogParchment* parchment = g_HouseQuestionParchment;
    if (!parchment || CHouseMenu::QuestionShowing()) return;
    CParchmentBase::CloseAll(false);
    CParchmentDesc question;
    question.text = std::string(text);
    question.captions = {std::string("Sí"_cp), "No"};
    question.sealMerchant = CParchmentDesc::kNoMerchant;
    question.sealTown = CParchmentDesc::kNoTown;
    question.aspect = kHouseQuestionAspect;
    question.canClose = true;
    question.asker = &kHouseQuestionMark;
    // The decision is captured by value, since the caller's copy is gone by the time the player
    // answers.
    question.callback = [decision](int result) { CHouseMenu::PostDecision(decision, result); };
    parchment->Show(std::move(question));
}

// Formats into a fixed buffer, so a line is cut after 191 characters. The arguments go through C
// varargs: a std::string must be passed as its c_str().
template <class... Args> std::string HousePrintf(const char* format, Args... args) {
    char line[192];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

// Walks every office of the town.
template <class F> void HouseMenuOfficesInTown(const CGameState& state, const CTown& town, F fn) {
    // The callback answers true to end the walk and false to go on to the next office.
    state.world.Kontors().ForEachInChain(town.firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) {
        return fn(k) ? Walk::Stop : Walk::Next;
    });
}

} // namespace

CHouseMenu::CHouseMenu() = default;

// The buttons are members and die with the menu, so the screen must let go of them first, whatever
// state the menu was in.
CHouseMenu::~CHouseMenu() {
    for (CKestrelButton* b : {&m_demolish, &m_auction, &m_rentDown, &m_rentUp}) RemoveFromScreen(*b);
}

uint16_t CHouseMenu::LocalPlayer() { return static_cast<uint16_t>(HouseState().seat.localMerchant); }

// ---- Figures and texts ---------------------------------------------------------------------

int32_t CHouseMenu::WeeklyRent(int level, int houseClass, int32_t inhabitants) {
    // A level or class outside the tables, or no tenants, brings no rent; the checks also guard
    // the two table lookups below.
    if (level < 0 || level > kMaxRentLevel || houseClass < 0 || houseClass >= kClasses || inhabitants <= 0) return 0;
    // The product is formed in 64 bits so that many tenants cannot overflow it. The shift drops
    // the fraction of each day before the week is made: a product of 120000 gives 3 a day and 21 a
    // week, not 25.
    const int64_t daily = (int64_t{kRentFactor[static_cast<size_t>(level)]} * inhabitants *
                           kRentBase[static_cast<size_t>(houseClass)]) >> 15;
    return static_cast<int32_t>(std::min<int64_t>(daily * 7, INT32_MAX));
}

int32_t CHouseMenu::Occupancy(int32_t inhabitants, int32_t capacity) {
    // A class without a house has nobody to count against: no division.
    if (capacity <= 0) return 0;
    // A percentage rounded down, 7 of 8 giving 87. Nothing caps it, so more inhabitants than
    // places show as over 100.
    return static_cast<int32_t>(int64_t{std::max(inhabitants, 0)} * 100 / capacity);
}

// A kind that is no house counts as class 0, so the result can index the offices' rent levels
// without a further check.
int CHouseMenu::RentClassOfKind(int kind) {
    const int c = HouseClassOfKind(kind);
    return c < 0 ? 0 : c;
}

std::string_view CHouseMenu::ClassName(int houseClass) {
    return houseClass >= 0 && houseClass < kClasses ? kHouseClassNames[houseClass] : std::string_view();
}

// Words a construction status. Positive values are the days left, 0 means finished today and -1 a
// start soon; lower values are the negated place in the queue, so -5 reads as fifth. From -1000
// down only the opening line remains, so the result is never empty.
std::vector<std::string> CHouseMenu::ConstructionLines(int32_t s) {
    std::vector<std::string> lines;
    lines.emplace_back(s >= 0 ? "\\c\\f1_Este edificio todavía está en construcción"_cp
                              : "\\c\\f1_La construcción aún no ha comenzado puesto que no hay albañiles disponibles."_cp);
    if (s > 1) lines.push_back(HousePrintf("\\c\\f1_Tiempo restante de construcción: %i días"_cp.data(), s));
    else if (s == 1) lines.push_back(HousePrintf("\\c\\f1_Tiempo restante de construcción: %i día"_cp.data(), s));
    else if (s == 0) lines.emplace_back("\\c\\f1_No obstante, el edificio estará terminado hoy."_cp);
    else if (s == -1) lines.emplace_back("\\c\\f1_La construcción empezará pronto."_cp);
    else if (s > -1000) lines.push_back(HousePrintf("\\c\\f1_Este edificio será el %i. en ser construido."_cp.data(), -s));
    return lines;
}

// Appends the construction texts to the menu's lines from y downwards and returns the y below
// them. Each text is broken to the width first, because it may take several lines.
int CHouseMenu::PlaceConstructionLines(std::vector<MenuLine>& lines, int32_t status, int x, int y, int width) {
    for (std::string& text : ConstructionLines(status)) {
        CTextLayout layout;
        layout.BreakLines(text, width);
        int height = 0;
        for (const TextLine& line : layout.GetLines()) height += line.height;
        const int last = layout.GetLineCount() > 0 ? layout.GetLines().back().height : 0;
        // The text is moved away here, so it has to be measured before this point.
        lines.push_back(MenuLine{std::move(text), x, y, width});
        // The last line's own height is swapped for a full line step: two lines of 20 advance y by
        // 20 plus one step. The maximum makes even a text without lines take one step.
        y += std::max(kLineStep, height + kLineStep - last);
    }
    return y;
}

std::string CHouseMenu::OwnerLine(const CGameState& state, uint8_t owner) {
    // An owner number without a merchant record is worded like the town's own property.
    const CMerchant* m = owner != kTownOwned ? state.world.GetMerchant(owner) : nullptr;
    if (!m) return "\\c\\f1_Este edificio pertenece a la ciudad.";
    return "\\c\\f1_" + std::string(LetterRankTitle(m->GetHomeTownLevel())) + " " +
           std::string(m->GetFirstName(state.names)) + " " + std::string(m->GetFamilyName(state.names));
}

// Looks for the building on a cell and says whose it is. The offices are searched first, each
// through its buildings, its houses and then the building sites; only a cell no office claims is
// looked up among the town's own. A cell outside 0 to 255 gives the empty result.
FoundBuilding CHouseMenu::FindBuildingAt(const CGameState& state, const CTown& town, const BuildingTile& tile) {
    FoundBuilding out;
    if (tile.row < 0 || tile.row > 0xFF || tile.col < 0 || tile.col > 0xFF) return out;
    // Free slots are passed over, as they may still carry a cell.
    auto at = [&](const CTownBuilding& b) { return b.row == tile.row && b.col == tile.col && b.kind != kKindFree; };
    auto take = [&](uint16_t item, uint8_t owner) {
        const CTownBuilding& b = town.buildings[item];
        out = FoundBuilding{item, owner, b.kind, b.workLeft != 0};
    };
    HouseMenuOfficesInTown(state, town, [&](const CKontor& k) {
        const uint8_t owner = static_cast<uint8_t>(k.owner);
        for (uint16_t head : {k.firstBuilding, k.firstHouse}) {
            const uint16_t item = town.FindInList(head, [&](uint16_t, const CTownBuilding& b) { return at(b); });
            if (item != kNoBuilding) {
                take(item, owner);
                return true;
            }
        }
        // The town has one list of building sites for all owners, so an office may claim only the
        // entries that bear its own number.
        const uint16_t item = town.FindInList(town.constructionHead, [&](uint16_t, const CTownBuilding& b) {
            return at(b) && b.owner == owner;
        });
        if (item != kNoBuilding) take(item, owner);
        return item != kNoBuilding;
    });
    if (out.found()) return out;
    // The town's own: whatever its list holds there, whichever number the
    // builders left as its owner.
    for (uint16_t head : {town.publicHead, town.constructionHead}) {
        const uint16_t item = town.FindInList(head, [&](uint16_t, const CTownBuilding& b) { return at(b); });
        if (item != kNoBuilding) {
            take(item, kTownOwned);
            break;
        }
    }
    return out;
}

// Gathers the house, inhabitant and capacity figures of the whole town and of one owner, by house
// class. Without an office in the town, an owner other than the town keeps the initial figures.
HouseFigures CHouseMenu::ReadFigures(const CGameState& state, const CTown& town, uint8_t owner) {
    HouseFigures f;
    auto countFinished = [&](uint16_t head) {
        // The callback answers false throughout, which turns the search into a walk over the whole
        // list. Houses still being built are not counted.
        town.FindInList(head, [&](uint16_t, const CTownBuilding& b) {
            const int c = HouseClassOfKind(b.kind);
            if (c >= 0 && b.workLeft == 0) ++f.ownerHouses[static_cast<size_t>(c)];
            return false;
        });
    };
    // The town's own tenants are only the start of the sum; the residents of every office's houses
    // are added below.
    for (size_t k = 0; k < kClasses; ++k) f.townInhabitants[k] = town.tenants[k];
    HouseMenuOfficesInTown(state, town, [&](const CKontor& office) {
        for (size_t k = 0; k < kClasses; ++k) f.townInhabitants[k] += office.residents[k];
        return false;
    });
    // The town's house count is not counted from lists but derived from its housing space, rounded
    // down.
    for (size_t k = 0; k < kClasses; ++k) {
        f.townCapacity[k] = town.housingSpace[k];
        f.townHouses[k] = f.townCapacity[k] / kPersonsPerHouse[k];
    }
    // The two owners get their capacity differently: the town's is worked out from its finished
    // houses, while an office keeps its own.
    if (owner == kTownOwned) {
        countFinished(town.publicHead);
        for (size_t k = 0; k < kClasses; ++k) {
            f.ownerInhabitants[k] = town.tenants[k];
            f.ownerCapacity[k] = kPersonsPerHouse[k] * f.ownerHouses[k];
        }
    } else if (const CKontor* office = state.world.FindKontor(owner, town.index)) {
        countFinished(office->firstHouse);
        for (size_t k = 0; k < kClasses; ++k) {
            f.ownerInhabitants[k] = office->residents[k];
            f.ownerCapacity[k] = office->houseCapacity[k];
        }
    }
    return f;
}

// The range check comes before the casts to a byte, since row 256 would otherwise be judged as row
// 0.
bool CHouseMenu::MayGiveUp(const CGameState& state, const CTown& town, const BuildingTile& tile, uint16_t item) {
    // Outside the walls of a besieged town nothing may be pulled down.
    if (tile.row < 0 || tile.row > 0xFF || tile.col < 0 || tile.col > 0xFF ||
        !MayGiveUpBuildingAt(town, static_cast<uint8_t>(tile.row), static_cast<uint8_t>(tile.col)))
        return false;
    // Without a known building the cell's rule alone decides; a building already up in a house
    // auction may not be given up again.
    return item == kNoBuilding || !BuildingInHouseAuction(state, town.index, item);
}

bool CHouseMenu::InTownGuild(const CGameState& state, uint16_t merchant, uint8_t town) {
    const CMerchant* m = state.world.GetMerchant(merchant);
    // The town is a bit of the guild mask, town 3 testing the value 8. Masking with 31 keeps the
    // shift below 32.
    return m && ((m->guildMask >> (town & 31)) & 1u) != 0;
}

// ---- The questions --------------------------------------------------------------------------

void CHouseMenu::SetTextParchment(CDialogParchment* parchment) { g_HouseQuestionParchment = parchment; }

// The parchment is shared with other requests, so being shown is not enough: the asker must be
// this menu's mark.
bool CHouseMenu::QuestionShowing() {
    const CDialogParchment* p = g_HouseQuestionParchment;
    return p && p->IsShown() && p->GetAsker() == &kHouseQuestionMark;
}

void CHouseMenu::ConfirmDemolish(BuildingDecision decision) {
    // Set here whatever the caller passed, because PostDecision chooses the command by this flag
    // alone.
    decision.auction = false;
    AskHouseQuestion("\\f1_\n\n¿De verdad deseas derribar este edificio?"_cp, decision);
}

void CHouseMenu::ConfirmAuction(BuildingDecision decision) {
    // AskHouseQuestion checks this as well; returning here spares working out a price nobody would
    // see.
    if (QuestionShowing()) return;
    const CGameState& state = HouseState();
    const CTown* town = state.world.GetTown(decision.town);
    if (!town) return;
    // A site inside the walls fetches more.
    const bool inside = (town->grid.Cell(decision.tile.row, decision.tile.col) & 0x80) != 0;
    // The price serves the question's text only and is not part of the queued command. A negative
    // one is shown as 0.
    const int32_t price = std::max(BuildingAuctionPrice(state.world, decision.town, decision.item, inside), 0);
    decision.auction = true;
    AskHouseQuestion(
        HousePrintf("\\f1_\n\n¿Quieres subastar este edificio con un precio de salida de %d\\C?"_cp.data(), price),
        decision);
}

void CHouseMenu::PostDecision(const BuildingDecision& decision, int result) {
    // Any result but yes leaves the building alone and the menu as it is.
    if (result != kHouseAnswerYes) return;
    // The town's records name the cell by row then column: the view's
    // column is the record's row.
    if (decision.auction)
        TheSession().QueueCommand(
            cmd::SellBuilding{decision.town, decision.owner, decision.tile.row, decision.tile.col});
    else
        TheSession().QueueCommand(
            cmd::DemolishBuilding{decision.town, decision.owner, decision.tile.row, decision.tile.col});
    Toggle(nullptr, nullptr);
}

// ---- The menu -------------------------------------------------------------------------------

bool CHouseMenu::Load(std::string, int) {
    // Sections of two scripts: the give-up pair has its own, while both rent buttons come from one
    // shared template and differ only in their caption.
    m_demolish.Load(kGiveUpScript, kDemolishSection);
    m_auction.Load(kGiveUpScript, kAuctionSection);
    m_rentDown.Load(CButtonTemplates::kScript, kRentButtonSection);
    m_rentUp.Load(CButtonTemplates::kScript, kRentButtonSection);
    m_rentDown.SetType(CKestrelButton::kNormal);
    m_rentUp.SetType(CKestrelButton::kNormal);
    m_rentDown.SetText("-");
    m_rentUp.SetText("+");
    // All four start hidden and disabled; SlideIn, OnOpened and Update bring them out when the
    // building is the player's.
    for (CKestrelButton* b : {&m_demolish, &m_auction, &m_rentDown, &m_rentUp}) {
        b->SetVisible(false);
        b->Enable(false);
    }
    PlaceGiveUpButtons();
    return true;
}

// Places the give-up buttons by the menu's origin rather than its current position, unlike the
// rent buttons. The second stands a seventh of the origin's width further right, 40 pixels at a
// width of 280.
void CHouseMenu::PlaceGiveUpButtons() {
    const Point3 origin = GetOrigin();
    m_demolish.SetPos(origin.x + kGiveUpInset, origin.y, kButtonDepth);
    m_auction.SetPos(origin.x + kGiveUpInset + GetOriginWidth() / 7, origin.y, kButtonDepth);
}

void CHouseMenu::OnMoved() { PlaceGiveUpButtons(); }

// The town's number is ruled out first, so that it can never be taken for the local player's.
bool CHouseMenu::OwnedByPlayer() const { return m_owner != kTownOwned && m_owner == LocalPlayer(); }

// Rent is kept per office and house class, so one level holds for all the player's houses of that
// class in the town. Without an office it is 0, and the clamp keeps it a valid index for the rent
// names.
int CHouseMenu::ReadRentLevel() const {
    const CKontor* office = HouseState().world.FindKontor(LocalPlayer(), static_cast<uint16_t>(m_town));
    return office ? std::clamp<int>(office->rentLevel[static_cast<size_t>(RentClass())], 0, kMaxRentLevel) : 0;
}

bool CHouseMenu::ReadBuilding() {
    RefreshInfo();
    return m_item != kNoBuilding;
}

void CHouseMenu::RefreshInfo() {
    const CGameState& state = HouseState();
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(m_town));
    if (!town || !m_tile) return;
    const FoundBuilding found = FindBuildingAt(state, *town, *m_tile);
    // Overwritten even when nothing was found, which is how Update notices that the building is
    // gone. Owner, kind and status then keep their last values.
    m_item = found.item;
    if (found.found()) {
        m_owner = found.owner;
        m_kind = found.kind;
        m_underConstruction = found.underConstruction;
        m_status = town->GetConstructionQueuePos(found.item, state.world.tick);
    }
    // Must follow the owner's update above, since the figures are read for that owner.
    m_figures = ReadFigures(state, *town, m_owner);
}

void CHouseMenu::EnableGiveUpButtons() {
    const CGameState& state = HouseState();
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(m_town));
    const bool mayGiveUp = town && m_tile && MayGiveUp(state, *town, *m_tile, m_item);
    m_demolish.Enable(mayGiveUp);
    // An auction asks for more than a demolition: a building not owned by the town, the local
    // player in this town's guild, and a guild building in the town.
    m_auction.Enable(mayGiveUp && m_owner != kTownOwned && InTownGuild(state, LocalPlayer(), static_cast<uint8_t>(m_town)) &&
                     (town->buildingFlags & TownBuildings::kGuild) != 0);
}

// Places the rent buttons at the menu's two edges, the right one allowing for its own width. They
// follow the menu's current position, so this is called only once it stands open.
void CHouseMenu::ShowRentButtons() {
    const Point3 p{GetX(), GetY(), 0};
    m_rentDown.SetPos(p.x + kRentButtonInset, p.y + kRentButtonTop, kButtonDepth);
    m_rentUp.SetPos(p.x + GetWidth() - m_rentUp.GetWidth() - kRentButtonInset, p.y + kRentButtonTop, kButtonDepth);
    for (CKestrelButton* b : {&m_rentDown, &m_rentUp}) {
        AddToScreen(*b);
        b->SetVisible(true);
        b->Enable(true);
    }
}

void CHouseMenu::SlideIn() {
    // Fetched anew at each opening, before any button is added, as another screen may be on top by
    // now.
    m_screen = g_ScreenList.GetTopScreen();
    if (OwnedByPlayer()) {
        for (CKestrelButton* b : {&m_demolish, &m_auction}) {
            AddToScreen(*b);
            b->SetVisible(true);
        }
        EnableGiveUpButtons();
        // Read before the menu shows, so the rent line starts with the right level and the first
        // Update sees no false change.
        m_rentLevel = ReadRentLevel();
    }
    PlaceGiveUpButtons();
    CMenuBase::SlideIn();
    CParchmentBase::CloseAll(false);
}

void CHouseMenu::OnOpened() {
    InvalidateArea();
    if (!OwnedByPlayer()) return;
    for (CKestrelButton* b : {&m_demolish, &m_auction}) b->SetVisible(true);
    EnableGiveUpButtons();
    // A house still being built has no rent to set; Update shows these buttons once it is
    // finished.
    if (!m_underConstruction) ShowRentButtons();
}

void CHouseMenu::SlideOut() {
    // The rent buttons were placed for the open menu, so they go before it starts to move. The
    // give-up pair stays until OnClosed.
    for (CKestrelButton* b : {&m_rentDown, &m_rentUp}) {
        b->SetVisible(false);
        b->Enable(false);
        RemoveFromScreen(*b);
    }
    CMenuBase::SlideOut();
}

void CHouseMenu::OnClosed() {
    // The last buttons leave only when the slide has ended. This runs for any owner, including one
    // for whom they were never shown.
    for (CKestrelButton* b : {&m_demolish, &m_auction}) {
        b->SetVisible(false);
        b->Enable(false);
        RemoveFromScreen(*b);
    }
    CMenuBase::OnClosed();
}

void CHouseMenu::ReleaseControls() {
    for (CKestrelButton* b : {&m_demolish, &m_auction, &m_rentDown, &m_rentUp}) {
        RemoveFromScreen(*b);
        b->Reset();
    }
    // Forgetting the cell makes RefreshInfo return early and the give-up clicks ask nothing until
    // a cell is set again.
    m_tile.reset();
}

void CHouseMenu::Update() {
    CMenuBase::Update();
    // Clicks and changes count only while the menu stands fully open, not during a slide.
    if (GetSlideState() != kOpen) return;
    const bool mine = OwnedByPlayer();
    if (mine) {
        // Comes before the clicks are read, so a click on a button that has just become forbidden
        // is dropped.
        EnableGiveUpButtons();
        // A click asks; while a question of these menus shows, it asks nothing.
        if (m_demolish.WasClicked() && m_tile && m_demolish.IsEnabled())
            ConfirmDemolish(BuildingDecision{*m_tile, m_owner, static_cast<uint8_t>(m_town), false, m_item});
        if (m_auction.WasClicked() && m_tile && m_auction.IsEnabled() && m_owner != kTownOwned)
            ConfirmAuction(BuildingDecision{*m_tile, m_owner, static_cast<uint8_t>(m_town), true, m_item});
    }
    if (GetSlideState() != kOpen) return;
    // Copies of what was last drawn, taken before RefreshInfo overwrites the members they are
    // compared with.
    const bool wasBuilding = m_underConstruction;
    const HouseFigures before = m_figures;
    const int32_t status = m_status;
    RefreshInfo();
    if (m_item == kNoBuilding) {
        // Burnt or pulled down: nothing is left to show.
        Toggle(nullptr, nullptr);
        return;
    }
    if (wasBuilding != m_underConstruction || !(before == m_figures) || status != m_status) InvalidateArea();
    if (!mine) return;
    // The house was finished while the menu was open, so OnOpened had left these buttons out.
    if (wasBuilding && !m_underConstruction) ShowRentButtons();
    const int level = ReadRentLevel();
    // A click does not touch the shown level. The new one is seen here once the queued command has
    // changed the office.
    if (level != m_rentLevel) {
        m_rentLevel = level;
        InvalidateArea();
    }
    const int rentClass = RentClass();
    const uint16_t player = LocalPlayer();
    // The command names the wanted level, not a step. Two clicks before the first is carried out
    // therefore ask for the same one: from level 2 both ask for 1.
    if (m_rentDown.WasClicked() && m_rentLevel > 0)
        TheSession().QueueCommand(cmd::SetHouseRent{player, m_town, m_rentLevel - 1, rentClass});
    if (m_rentUp.WasClicked() && m_rentLevel < kMaxRentLevel)
        TheSession().QueueCommand(cmd::SetHouseRent{player, m_town, m_rentLevel + 1, rentClass});
    m_rentDown.Enable(m_rentLevel > 0);
    m_rentUp.Enable(m_rentLevel < kMaxRentLevel);
}

// ---- Drawing --------------------------------------------------------------------------------

std::vector<MenuLine> CHouseMenu::ComposeStatus() const {
    // Builds one of three layouts: a site under construction, a finished house of the local
    // player, or a finished house of anyone else. It reads the cached members, so RefreshInfo must
    // have run before.
    std::vector<MenuLine> lines;
    const CGameState& state = HouseState();
    const int w = GetWidth();
    const int wide = w - 2 * kTextInset, narrow = w - 4 * kTextInset;
    int y = kHouseMenuFirstLine;
    // Adds a line at the running y and moves on one step. A second text on the same row is
    // therefore pushed directly, before the add that ends the row.
    auto add = [&](std::string_view text, int x, int width) {
        lines.push_back(MenuLine{std::string(text), x, y, width});
        y += kLineStep;
    };
    if (m_underConstruction) {
        add(OwnerLine(state, m_owner), kTextInset, wide);
        PlaceConstructionLines(lines, m_status, 2 * kTextInset, y, narrow);
        return lines;
    }
    // Kinds run in equal groups, one for each class, so the remainder is the place within the
    // group; the first kind of a class is size 1.
    const int size = (m_kind - kFirstHouseKind) % kHouseKindsPerClass + 1;
    add(HousePrintf("\\c\\f%d_Tamaño %i"_cp.data(), kHouseMenuSizeFont, size), kTextInset, wide);
    const HouseFigures& f = m_figures;
    if (OwnedByPlayer()) {
        // The rent line and the list below it stand at fixed heights, whatever y the size line
        // left, so that the rent line keeps its place in the menu.
        y = kHouseMenuRentLine;
        add("\\c\\f1_" + std::string(kHouseRentNames[std::clamp(m_rentLevel, 0, kMaxRentLevel)]), kTextInset, wide);
        y = kHouseMenuListTop;
        add("\\f1_Viviendas en esta ciudad:", kTextInset, wide);
        const CKontor* office = state.world.FindKontor(LocalPlayer(), static_cast<uint16_t>(m_town));
        bool headed = false;
        int32_t houses = 0;
        for (int c : kHouseListOrder) {
            const size_t k = static_cast<size_t>(c);
            // Summed over the classes for the tax line further down.
            houses += f.ownerHouses[k];
            if (f.ownerHouses[k] == 0) continue;
            // The rent column's heading is written once, above the first class that has houses,
            // and left out when there is none.
            if (!headed) {
                add("\\r\\f0_Alquiler / semana", w - kTextInset, wide);
                headed = true;
            }
            add(HousePrintf("\\f1_%s%s: %i", std::string(ClassName(c)).c_str(), "", f.ownerHouses[k]), kTextInset,
                wide);
            // Each class has its own rent level, which may differ from the one shown above for
            // this building.
            const int level = office ? std::clamp<int>(office->rentLevel[k], 0, kMaxRentLevel) : 0;
            // Pushed without moving y, so the rent shares its row with the inhabitants added next.
            lines.push_back(MenuLine{HousePrintf("\\r\\f1_%i \\C", WeeklyRent(level, c, f.ownerInhabitants[k])),
                                     w - kTextInset, y, wide});
            add(HousePrintf("\\f1_%i (Máximo %i)"_cp.data(), f.ownerInhabitants[k], f.ownerCapacity[k]), kTextInset,
                wide);
        }
        y += kLineStep / 2;
        // Only finished houses are in the sum, so sites under construction do not raise the tax
        // shown.
        add(HousePrintf("\\f1_Impuesto semanal: %i\\C", WeeklyTax(houses)), kTextInset, wide);
        return lines;
    }
    add(m_owner == kTownOwned ? std::string("\\c\\f1_Este edificio pertenece a la ciudad.") : OwnerLine(state, m_owner),
        kTextInset, wide);
    y += kLineStep / 2;
    add("\\f1_Más casas que le pertenecen:"_cp, kTextInset, wide);
    for (int c : kHouseListOrder) {
        const size_t k = static_cast<size_t>(c);
        if (f.ownerHouses[k] == 0) continue;
        // The count and occupancy come first because the class name's add ends the row. Three
        // houses with 30 of 40 places taken read as 3 (75%).
        lines.push_back(MenuLine{HousePrintf("\\r\\f1_%i (%i%%)", f.ownerHouses[k],
                                             Occupancy(f.ownerInhabitants[k], f.ownerCapacity[k])),
                                 w - kTextInset, y, wide});
        add(HousePrintf("\\f1_%s%s:", std::string(ClassName(c)).c_str(), ""), kTextInset, wide);
    }
    y += kLineStep / 2;
    add("\\f1_Totalidad de viviendas en esta ciudad", kTextInset, wide);
    for (int c : kHouseListOrder) {
        const size_t k = static_cast<size_t>(c);
        // Tested by capacity and not by houses, so a class whose space is less than one full house
        // is still listed, with a count of 0.
        if (f.townCapacity[k] == 0) continue;
        lines.push_back(MenuLine{HousePrintf("\\r\\f1_%i (%i%%)", f.townHouses[k],
                                             Occupancy(f.townInhabitants[k], f.townCapacity[k])),
                                 w - kTextInset, y, wide});
        add(HousePrintf("\\f1_%s%s:", std::string(ClassName(c)).c_str(), ""), kTextInset, wide);
    }
    return lines;
}

} // namespace velmora

// The build side menu: its settings and layout, the lists of the five
// categories, the kind chosen, the orders it sends and its slides.
#include "sidemenus/SideMenuBuild.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "parchments/ParchmentBase.h"
#include "rules/BuildingCommands.h"
#include "rules/TownDefences.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/BuildingKinds.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <string>

namespace velmora {

namespace {

// The town view's object type of each building kind 0..56.
constexpr std::array<uint8_t, kBuildingKindCount> kBuildObjectTypes = {
    44, 27, 11, 8,  93, 87, 88, 91, 89, 83, 86, 100, 90, 94, 96, 85, 92, 99, 98, 97, // 0..19
    84, 81, 81, 81, 80, 80, 80, 42, 42, 42, 102,                                     // 20..30
    4,  3,  11, 7,  0,  2,  5,  9,  51, 82, 101, 103, 104, 105, 55, 1, 95,           // 31..47
    41, 41, 41, 41, 47, 47, 46, 47, 47,                                              // 48..56
};

constexpr uint32_t kBuildTownKindBits = TownSituation::kKindMask;
// Kinds 52 and 53 are the same loophole for the two ways a gate can face: 52 belongs to gate 55
// and 53 to gate 56. CanPlaceAt chooses between them.
constexpr int32_t kBuildMenuGateBombard = 50, kBuildMenuGateCannon = 51, kBuildMenuLoophole = 52, kBuildMenuLoopholeTurned = 53;
constexpr int32_t kBuildMenuHarbourCannon = 49;
constexpr uint8_t kBuildMenuGate = 55, kBuildMenuGateTurned = 56;
// At most this many harbour guns and gate guns stand in a town.
constexpr int kBuildMenuMostHarbourGuns = 3, kBuildMenuMostGateGuns = 6;
// The grid marks cells inside the wall in their top bit.
constexpr uint8_t kBuildInsideWall = 0x80;
// The wall pieces' gate object carries its look in the third byte.
constexpr int kBuildMenuGateObject = 47;
constexpr int kBuildHeadlineFont = 3;

} // namespace

// Kinds outside the table give -1 instead of reading past it; kind 4, for example, gives object
// type 93.
int CSideMenu_Build::ObjectTypeOfKind(int kind) {
    return kind >= 0 && kind < kBuildingKindCount ? kBuildObjectTypes[static_cast<size_t>(kind)] : -1;
}

// Every category other than 3 gets the workshops. The two lists together hold each kind from 4 to
// 20 exactly once, so a kind moved from one must be added to the other. Being static, they can be
// returned by reference.
const std::vector<int>& CSideMenu_Build::ProductionKinds(int category) {
    static const std::vector<int> kFarms = {5, 8, 9, 10, 11, 14, 15, 16, 20};
    static const std::vector<int> kWorkshops = {4, 6, 7, 12, 13, 17, 18, 19};
    return category == 3 ? kFarms : kWorkshops;
}

std::string_view CSideMenu_Build::CategoryName(int category) {
    switch (category) {
    case 0: return "Casas y almacenes";
    case 1: return "Edificios públicos"_cp;
    case 2: return "Edificios militares";
    case 3: return "Explotaciones";
    default: return "Fábricas"_cp;
    }
}

// Empty slots must hold kNoKind from the start, since Update takes any other value as a kind that
// can be clicked.
CSideMenu_Build::CSideMenu_Build() : CMenuBase("CMenuBase") { m_kinds.fill(kNoKind); }

CSideMenu_Build::~CSideMenu_Build() { Reset(); }

const CGameState& CSideMenu_Build::State() const { return TheSession().State(); }

uint16_t CSideMenu_Build::LocalMerchant() const { return static_cast<uint16_t>(State().seat.localMerchant); }

// Gives null when there is no town view, when it has no map, or when the place shown is not an
// ordinary town. Callers must test for that, as the view can change between two frames.
const CTown* CSideMenu_Build::ShownTown() const {
    if (!FindWindow<CLightningView>() || !FindWindow<CLightningView>()->HasMap()) return nullptr;
    const int32_t place = FindWindow<CLightningView>()->GetTown();
    if (place < 0 || place >= kFirstPirateNestPlace) return nullptr;
    return State().world.GetTown(static_cast<uint32_t>(place & 0x7F));
}

// The range test keeps a local number beyond the merchants from matching whatever town.mayor holds
// in a town without a mayor.
bool CSideMenu_Build::IsMayor(const CTown& town) const {
    const uint16_t local = LocalMerchant();
    return local < State().world.GetMerchantCount() && town.mayor == local;
}

bool CSideMenu_Build::HasOffice(const CTown& town) const {
    const uint16_t local = LocalMerchant();
    return local < State().world.GetMerchantCount() && State().world.FindKontor(local, town.index) != nullptr;
}

bool CSideMenu_Build::Besieged() const {
    const CTown* town = ShownTown();
    return town && (town->situation & TownSituation::kSiege);
}

bool CSideMenu_Build::Load(std::string file, int) {
    const std::string section = kSection;
    auto num = [&](const char* key) { return g_ScriptCache.GetInt(section, key, 0, file); };
    const std::string buttons = g_ScriptCache.GetString(section, "BtnFile", kDefaultFile, file);
    const int first = num("firstButtonID");
    m_headlineY = num("HeadlineY");
    m_margin = num("Seitenrand");
    m_columnWidth = num("Spaltenbreite");
    m_coinTexture = num("MoneyTexID");

    CKestrelButton& back = m_actions[kBackButton];
    back.Load(kButtonScript, kBackTemplate);
    back.SetColor(1, kInk);
    // The back button is the pattern for all the order buttons and kind buttons, so it is loaded
    // and coloured first. The captions follow after the copying, because each button needs its
    // own. The loop relies on the back button having the highest index of the actions.
    for (int a = kStreetButton; a < kBackButton; ++a) back.CopyTo(m_actions[static_cast<size_t>(a)]);
    for (CKestrelButton& b : m_kindButtons) {
        back.CopyTo(b);
        b.SetColor(1, kInk);
        b.SetColor(2, kKindHighlight);
    }
    back.SetText(std::string("Atrás"_cp));
    m_actions[kWallButton].SetText("Construir muralla");
    m_actions[kStreetButton].SetText("Construir calle");
    m_actions[kWellButton].SetText("Construir pozo");
    for (int i = 0; i < kCategories; ++i) {
        CKestrelButton& b = m_categoryButtons[static_cast<size_t>(i)];
        // The five category buttons lie in consecutive script sections: with firstButtonID 40 they
        // would be read from 40 to 44.
        b.Load(buttons, first + i);
        b.SetPos3(GetOrigin());
    }
    ITextMetrics& metrics = DefaultTextMetrics();
    m_listTop = m_headlineY + metrics.FontHeight(kBuildHeadlineFont);
    // A font without height still gives lines a pixel.
    m_lineHeight = std::max(5 * metrics.FontHeight(0) / 4, 1);
    m_costTick = 0;
    for (auto& texts : m_materialTexts) texts = {};
    m_goodsCost.clear();
    m_totalCost.clear();
    m_duration.clear();
    m_short = {};
    m_money = m_office = 0;
    m_state = 0;
    // Comes last because the layout needs the list top and the sizes of the loaded buttons.
    OnMoved();
    return true;
}

void CSideMenu_Build::OnMoved() {
    // The category buttons lie in one row on the carved menu row, as the
    // other menus' do, in the order houses, public, farms, workshops,
    // military.
    Point3 origin = GetOrigin();
    const int rowHeight = GetRowAnimHeight();
    // Centres the buttons in the row above the origin. With a row of 40 and buttons of 30, y moves
    // up by 40 - 5 = 35, which leaves 5 pixels above and below.
    origin.y -= rowHeight - (rowHeight - m_categoryButtons[0].GetHeight()) / 2;
    int widths = 0;
    for (const CKestrelButton& b : m_categoryButtons) widths += b.GetWidth();
    // Five buttons leave six gaps, counting both ends: a width of 280 and buttons of 220 together
    // give gaps of 10.
    const int gap = (GetOriginWidth() - widths) / 6;
    int x = origin.x;
    for (int i : {0, 1, 3, 4, 2}) {
        CKestrelButton& b = m_categoryButtons[static_cast<size_t>(i)];
        x += gap;
        b.SetPos(x, origin.y, origin.z);
        x += b.GetWidth();
    }
    Point3 pos;
    GetPos3(pos);
    const int x0 = pos.x + (GetWidth() - m_kindButtons[0].GetWidth()) / 2;
    const int step = 5 * m_kindButtons[0].GetHeight() / 4;
    // The first kind button stands one full step below the list top, and the steps are five
    // quarters of a button high.
    for (int k = 0; k < kKindButtons; ++k)
        m_kindButtons[static_cast<size_t>(k)].SetPos(x0, pos.y + m_listTop + (k + 1) * step, pos.z);
    CKestrelButton& back = m_actions[kBackButton];
    // The menu's picture is taller than a small screen: the order button
    // and the back button under it rise until both lie on the screen.
    int actionStep = 5 * back.GetHeight() / 4;
    // Measured from the bottom of the menu: with buttons 24 high the step is 30, so the order
    // button starts 78 above the bottom edge and the back button 48 above it.
    int top = pos.y + GetHeight() - 2 * back.GetHeight() - actionStep;
    FitColumnOnScreen(2, back.GetHeight(), pos.y + m_listTop, top, actionStep);
    // Worked out after the fitting, which may have moved the column and changed its step.
    const int backY = top + actionStep;
    back.SetPos(x0, backY, pos.z);
    // The street, well and wall buttons share one place. That works because SelectKind shows just
    // one of them for a kind.
    for (int a = kStreetButton; a < kBackButton; ++a) m_actions[static_cast<size_t>(a)].SetPos(x0, top, pos.z);
}

// --- the lists ---

void CSideMenu_Build::BuildList() {
    m_reputation = false;
    std::vector<int32_t> kinds;
    std::vector<std::string> captions;
    auto add = [&](int32_t kind) {
        // Kinds beyond the number of buttons are dropped, so the order of the add calls decides
        // what is left out when the list is full.
        if (kinds.size() >= kKindButtons) return;
        kinds.push_back(kind);
        captions.emplace_back(BuildingKind(kind).name);
    };
    const CTown* town = ShownTown();
    if (town) {
        const CGameState& state = State();
        const bool mayor = IsMayor(*town), office = HasOffice(*town);
        const uint32_t flags = town->buildingFlags;
        switch (m_category) {
        case 0:
            // The same condition enables the tab in SlideIn: either the town's situation has one
            // of the kind bits, or the player is mayor of a town with at least one building flag.
            if (!(town->situation & kBuildTownKindBits) && !(mayor && flags != 0)) {
                EnableCategory(0, false);
            } else if (office) {
                for (int32_t k : {30, 27, 24, 21}) add(k);
            } else {
                const uint16_t local = LocalMerchant();
                const CMerchant* m = local < state.world.GetMerchantCount() ? state.world.GetMerchant(local) : nullptr;
                // A merchant without an office here is offered just the office, and needs a rank
                // in the town or the mayor's seat for it. Otherwise the tab is closed and
                // m_reputation records why the list is empty.
                if ((m && m->townRank[town->index] != 0) || mayor) {
                    add(kOfficeKind);
                    captions.back() = "Oficina comercial";
                } else {
                    EnableCategory(0, false);
                    m_reputation = true;
                }
            }
            break;
        case 1: {
            using namespace TownBuildings;
            if (flags & kTownWall) {
                add(kStreetKind);
                add(kWellKind);
            }
            if (mayor) {
                // The mayor's buildings come one at a time. A town with the market hall but no
                // town hall offers kind 32 and nothing further from this chain; the tavern, quay
                // and cathedral follow once all four earlier ones and the wall stand.
                if (!(flags & kMarketHall)) add(35);
                else if (!(flags & kTownHall)) add(32);
                else if (!(flags & kWeaponsMaster)) add(3);
                else if (!(flags & kArsenal)) add(33);
                else if (flags & kTownWall) {
                    if (!(flags & kTavern)) add(36);
                    if (!(flags & kQuay)) add(1);
                    // The cathedral needs all of the seven lowest building flags, so a single
                    // missing one keeps it off the list.
                    if ((flags & 0x7F) == 0x7F && !(flags & kCathedral)) add(31);
                }
            }
            // These do not depend on the mayor's seat. Kinds 42 and 43 vanish once built, while 41
            // and 44 stay on offer however many there are.
            if (flags & kCathedral) {
                if (!(flags & kMint)) add(42);
                if (!(flags & kUniversity)) add(43);
                add(41);
                add(44);
            }
            break;
        }
        case 2:
            if (!mayor) {
                EnableCategory(2, false);
                // Military building is for the mayor. Anyone else is moved on to the farms, and
                // the list is built anew; this goes one level deep, because category 3 never calls
                // BuildList again.
                m_category = 3;
                BuildList();
                return;
            }
            if (flags & TownBuildings::kTownWall) {
                int harbour = 0, gate = 0;
                bool bombard = false, gateBombard = false, hasGate = false;
                // The function returns false for every building, so the search never stops early
                // and serves to count the whole defence list.
                town->FindInList(town->defenceHead, [&](uint16_t, const CTownBuilding& b) {
                    if (b.kind == kKindHarbourBombard || b.kind == kBuildMenuHarbourCannon) ++harbour;
                    if (b.kind == kBuildMenuGateBombard || b.kind == kBuildMenuGateCannon) ++gate;
                    bombard |= b.kind == kKindHarbourBombard;
                    gateBombard |= b.kind == kBuildMenuGateBombard;
                    hasGate |= b.kind == kBuildMenuGate || b.kind == kBuildMenuGateTurned;
                    return false;
                });
                // Bombards and cannons share one limit, but a cannon goes where a bombard already
                // stands. With two harbour bombards and one cannon the count is 3: no new bombard
                // is offered, yet the cannon still is. The gate guns work alike with their limit
                // of 6.
                if (harbour < kBuildMenuMostHarbourGuns) add(kKindHarbourBombard);
                if (bombard) add(kBuildMenuHarbourCannon);
                if (gate < kBuildMenuMostGateGuns) add(kBuildMenuGateBombard);
                if (gateBombard) add(kBuildMenuGateCannon);
                if (hasGate) add(kBuildMenuLoophole);
            }
            // An index below the capacity means that the wall plan still has a piece waiting to be
            // built; at or above it the plan is empty.
            if (town->wallPlanHead < town->Capacity()) {
                add(kWallKind);
                m_actions[kWallButton].SetText("Construir muralla");
                m_actions[kWallButton].SetToolTipText("Construir muralla");
            }
            break;
        default:
            for (int k : ProductionKinds(m_category > 4 ? 4 : m_category))
                if (town->production[static_cast<size_t>(k)].typeEfficiency > kProductionShown) add(k);
            break;
        }
    }
    for (int i = 0; i < kKindButtons; ++i) {
        const auto at = static_cast<size_t>(i);
        // Slots past the end of the list are emptied. Their old captions may stay, as
        // ShowKindButtons hides a button without a kind.
        m_kinds[at] = at < kinds.size() ? kinds[at] : kNoKind;
        if (at < kinds.size()) {
            m_kindButtons[at].SetText(captions[at]);
            m_kindButtons[at].SetToolTipText(captions[at]);
        }
    }
}

void CSideMenu_Build::ShowKindButtons(bool allGuns) {
    const bool besieged = Besieged();
    for (int i = 0; i < kKindButtons; ++i) {
        CKestrelButton& b = m_kindButtons[static_cast<size_t>(i)];
        const int32_t kind = m_kinds[static_cast<size_t>(i)];
        // Guns and the wall wait while the town is besieged: after a tab
        // every one of them, else the gate guns and the wall.
        const bool waits = allGuns ? kind >= kBuildMenuGateBombard && kind <= kWallKind
                                   : kind == kBuildMenuGateBombard || kind == kBuildMenuGateCannon || kind == kWallKind;
        // A gun or wall that has to wait stays visible and is merely disabled, so the player sees
        // that it exists.
        b.SetVisible(kind != kNoKind);
        b.Enable(kind != kNoKind && !(waits && besieged));
    }
}

void CSideMenu_Build::EnableCategory(int i, bool enable) {
    CKestrelButton& b = m_categoryButtons[static_cast<size_t>(i)];
    // UpdateCategories comes here every frame, so the button is touched when its state really
    // changes.
    if (b.IsEnabled() != enable) b.Enable(enable);
}

// --- the town view ---

void CSideMenu_Build::ClearHighlight() {
    // The view is told just when the flag says something may be marked. SlideIn and SlideOut set
    // the flag beforehand to force the clearing, whatever was noted before.
    if (m_highlight && FindWindow<CLightningView>()) FindWindow<CLightningView>()->SetHighlightObject(0);
    m_highlight = false;
}

void CSideMenu_Build::ClearPreview() {
    if (m_preview && FindWindow<CLightningView>()) FindWindow<CLightningView>()->SetPreviewObjects({});
    m_preview = false;
}

void CSideMenu_Build::Highlight(int32_t kind, uint32_t parameter) {
    // Set even if there is no town view to show the object, so that Refresh does not ask for the
    // highlight again on each pass.
    m_highlight = true;
    if (!FindWindow<CLightningView>()) return;
    const uint16_t object = FindWindow<CLightningView>()->FindObjectOfType(ObjectTypeOfKind(kind), parameter, 1);
    FindWindow<CLightningView>()->SetHighlightObject(object);
}

uint32_t CSideMenu_Build::PlacementParameter(int32_t kind) const {
    if (kind == kOfficeKind) {
        // The office shows the owner's standing in his home town.
        const CGameState& state = State();
        const uint16_t local = LocalMerchant();
        const uint8_t level =
            local < state.world.GetMerchantCount() ? state.world.GetMerchant(local)->GetHomeTownLevel() : 0;
        // Maps the standing to the look of the office: 0 to 3 stay as they are, 4 shares look 3,
        // and 5 or more give 4. A seat without a merchant counts as 0.
        return level <= 3 ? level : level == 4 ? 3 : 4;
    }
    if (kind == kKindCathedral) return 0;
    if (kind == 30) return kFacingPlain;
    if (kind >= kKindHarbourBombard && kind <= kBuildMenuGateCannon) return 0;
    return kAnyLook;
}

// --- slides ---

void CSideMenu_Build::SlideIn() {
    m_detail = false;
    if (!m_buttonsAdded) {
        // The screen is remembered because another one may be on top when the menu closes, and the
        // buttons must be taken off the one they were added to.
        m_screen = g_ScreenList.GetTopScreen();
        const CTown* town = ShownTown();
        const bool mayor = town && IsMayor(*town), office = town && HasOffice(*town);
        const uint32_t flags = town ? town->buildingFlags : 0;
        // In the order of the category numbers: houses, public, military, farms, workshops.
        // Without a town, mayor and office are both false and every tab starts disabled.
        const bool enabled[kCategories] = {
            town && ((mayor && flags != 0) || (town->situation & kBuildTownKindBits)), mayor || office,
            mayor && flags >= TownBuildings::kArsenal, office, office};
        for (int i = 0; i < kCategories; ++i) {
            CKestrelButton& b = m_categoryButtons[static_cast<size_t>(i)];
            if (m_screen) m_screen->AddChild(&b);
            b.SetVisible(true);
            b.Enable(enabled[i]);
        }
        for (CKestrelButton& b : m_kindButtons) {
            if (m_screen) m_screen->AddChild(&b);
            // The kind buttons stay hidden during the slide; OnOpened shows them once the menu is
            // open.
            b.SetVisible(false);
            b.Enable(false);
        }
        for (CKestrelButton& b : m_actions) {
            if (m_screen) m_screen->AddChild(&b);
            b.SetVisible(false);
            b.Enable(false);
        }
        m_buttonsAdded = true;
    }
    m_category = 0;
    BuildList();
    // Both flags are set so that the two calls below clear the view even if this menu has not
    // marked anything itself.
    m_highlight = m_preview = true;
    ClearHighlight();
    ClearPreview();
    CMenuBase::SlideIn();
    CParchmentBase::CloseAll(false);
}

void CSideMenu_Build::OnOpened() { ShowKindButtons(false); }

void CSideMenu_Build::HideActions() {
    for (CKestrelButton& b : m_actions) {
        b.SetVisible(false);
        b.Enable(false);
    }
}

void CSideMenu_Build::SlideOut() {
    for (CKestrelButton& b : m_kindButtons) {
        b.SetVisible(false);
        b.Enable(false);
    }
    HideActions();
    m_highlight = m_preview = true;
    ClearHighlight();
    ClearPreview();
    m_detail = false;
    CMenuBase::SlideOut();
}

void CSideMenu_Build::OnClosed() {
    // If this same menu is the one pending, it is about to open again. Its buttons then stay on
    // the screen, and with m_buttonsAdded still true SlideIn does not add them a second time.
    if (m_buttonsAdded && GetPending() != this) {
        if (m_screen) {
            for (CKestrelButton& b : m_categoryButtons) m_screen->RemoveChild(&b);
            for (CKestrelButton& b : m_kindButtons) m_screen->RemoveChild(&b);
            for (CKestrelButton& b : m_actions) m_screen->RemoveChild(&b);
        }
        m_buttonsAdded = false;
    }
    CMenuBase::OnClosed();
}

void CSideMenu_Build::Reset() {
    if (m_screen) {
        for (CKestrelButton& b : m_categoryButtons) m_screen->RemoveChild(&b);
        for (CKestrelButton& b : m_kindButtons) m_screen->RemoveChild(&b);
        for (CKestrelButton& b : m_actions) m_screen->RemoveChild(&b);
    }
    m_screen = nullptr;
    m_buttonsAdded = false;
    for (CKestrelButton& b : m_actions) b.Reset();
    for (CKestrelButton& b : m_kindButtons) b.Reset();
    m_detail = m_highlight = m_preview = false;
    m_seenGrid.clear();
    // No town has this index, so the next GridChanged reports a change and the copy of the grid is
    // taken afresh.
    m_seenTown = -1;
    CMenuBase::Reset();
}

// --- per frame ---

void CSideMenu_Build::UpdateCategories() {
    const CTown* town = ShownTown();
    if (!town) {
        for (int i = 0; i < kCategories; ++i) EnableCategory(i, false);
        return;
    }
    const bool mayor = IsMayor(*town), office = HasOffice(*town);
    const uint32_t flags = town->buildingFlags;
    if (town->situation & kBuildTownKindBits) {
        EnableCategory(0, true);
        // A disabled farms tab together with an office means that the office is new since the tabs
        // were last set, so the tabs that need one are opened.
        if (!m_categoryButtons[3].IsEnabled() && office) {
            EnableCategory(1, true);
            EnableCategory(3, true);
            EnableCategory(4, true);
        }
        // Where the farms tab and the mayor's seat agree, the public tab follows them: both off
        // closes it, both on opens it. If they differ, it stays as it was.
        if (m_categoryButtons[3].IsEnabled() == mayor) EnableCategory(1, mayor);
    } else if (mayor) {
        EnableCategory(1, true);
        EnableCategory(2, (flags & TownBuildings::kArsenal) != 0);
        EnableCategory(0, office || flags != 0);
        EnableCategory(3, office);
        EnableCategory(4, office);
    } else if (flags & TownBuildings::kMarketOpen) {
        EnableCategory(0, true);
        EnableCategory(2, false);
        EnableCategory(1, office);
        EnableCategory(3, office);
        EnableCategory(4, office);
    } else {
        for (int i = 0; i < kCategories; ++i) EnableCategory(i, false);
    }
}

// Goes back from the order page to the list. ShowKindButtons reads m_kinds, so a caller whose list
// has changed must call BuildList first.
void CSideMenu_Build::LeaveDetail(bool allGuns) {
    m_detail = false;
    m_noSite = false;
    HideActions();
    ShowKindButtons(allGuns);
    ClearHighlight();
    ClearPreview();
}

bool CSideMenu_Build::CategoryClicked() {
    for (int i = 0; i < kCategories; ++i) {
        if (!m_categoryButtons[static_cast<size_t>(i)].WasClicked()) continue;
        m_category = i;
        // BuildList may itself change m_category, as it does for military buildings without the
        // mayor's seat, so the category must be set before it and not after.
        BuildList();
        LeaveDetail(true);
        return true;
    }
    return false;
}

void CSideMenu_Build::QueueWell() {
    const CTown* town = ShownTown();
    uint8_t row = 0, col = 0;
    // A town whose ground has no plot for a well gets no order.
    if (!town || !town->PickWellSite(&row, &col)) return;
    TheSession().QueueCommand(cmd::OrderBuildingByKind{static_cast<uint8_t>(LocalMerchant()), town->index, row, col,
                                                       static_cast<uint8_t>(kWellKind), 0});
}

// Handles the order page and returns true when the menu has to be redrawn. The order buttons
// return false: they queue a command, and its effect is noticed later through the tick or the
// grid.
bool CSideMenu_Build::DetailClicked() {
    const CTown* town = ShownTown();
    if (m_actions[kBackButton].WasClicked()) {
        LeaveDetail(false);
        return true;
    }
    if (m_actions[kWallButton].WasClicked()) {
        // The piece may have gone to the builders since the button showed.
        if (town && town->wallPlanHead < town->Capacity())
            TheSession().QueueCommand(cmd::ExtendWalls{static_cast<int32_t>(LocalMerchant()), town->index,
                                                       m_selectedKind != kWallKind ? 1 : 0});
        return false;
    }
    if (m_actions[kStreetButton].WasClicked()) {
        if (town) TheSession().QueueCommand(cmd::StartTownProject{town->index, static_cast<int32_t>(LocalMerchant())});
        return false;
    }
    if (m_actions[kWellButton].WasClicked()) {
        QueueWell();
        return false;
    }
    // GridChanged stands first because it also updates the stored grid and the site overlay, which
    // must happen even when the tick alone would call for a refresh.
    if (town && (GridChanged(*town) || m_costTick < State().world.tick || TheSession().buildMenuRefresh))
        return Refresh();
    return false;
}

bool CSideMenu_Build::GridChanged(const CTown& town) {
    if (m_seenTown == town.index && m_seenGrid == town.grid.cells) return false;
    m_seenTown = town.index;
    // The whole cell array is copied and compared, so a change to any single cell is found,
    // whoever built there.
    m_seenGrid = town.grid.cells;
    if (auto* lightningView = FindWindow<CLightningView>()) lightningView->InvalidateSiteOverlay();
    return true;
}

void CSideMenu_Build::Update() {
    CMenuBase::Update();
    // The base update runs first as it moves the slide; a menu that is closed after it handles no
    // clicks.
    if (GetSlideState() == kClosed) return;
    UpdateCategories();
    bool changed = CategoryClicked();
    if (!changed && m_detail) {
        changed = DetailClicked();
    } else if (!changed) {
        for (int i = 0; i < kKindButtons; ++i) {
            const int32_t kind = m_kinds[static_cast<size_t>(i)];
            if (kind != kNoKind && m_kindButtons[static_cast<size_t>(i)].WasClicked()) {
                SelectKind(kind);
                changed = true;
                // SelectKind has hidden all the kind buttons and opened the order page, so the
                // remaining slots are not asked.
                break;
            }
        }
    }
    if (changed) InvalidateArea();
}

// --- detail mode ---

namespace {

// The next ring the town may lay out: the first whose anchor still lies on
// its ground; -1 when none does.
int NextRingToLayOut(const CTown& town) {
    for (unsigned ring = 0; ring <= 3; ++ring)
        if (town.grid.IsAnchorInside(ring)) return static_cast<int>(ring);
    return -1;
}

// The office and the two loopholes have headlines of their own; both loopholes share one, so it
// need not change when CanPlaceAt swaps them.
std::string BuildMenuHeadline(int32_t kind) {
    if (kind == CSideMenu_Build::kOfficeKind) return "Construir oficina comercial";
    if (kind == kBuildMenuLoophole || kind == kBuildMenuLoopholeTurned) return "Construir Tronera de brea";
    return "Construir " + std::string(BuildingKind(kind).name);
}

} // namespace

void CSideMenu_Build::SelectKind(int32_t kind) {
    const CTown* town = ShownTown();
    if (!town) return;
    const CGameState& state = State();
    for (CKestrelButton& b : m_kindButtons) {
        b.SetVisible(false);
        b.Enable(false);
    }
    m_actions[kBackButton].SetVisible(true);
    m_actions[kBackButton].Enable(true);
    m_selectedKind = kind;
    // Starts from an empty quote, so that no amount from the kind looked at before is left in it.
    m_order = CBuildQuote{};
    m_order.kind = static_cast<uint16_t>(kind);
    m_order.owner = LocalMerchant();
    if (kind >= kWallKind) {
        bool buildable = false;
        if (town->wallPlanHead < town->Capacity()) {
            m_wallPiece = town->wallPlanHead;
            // The player chooses the wall as a whole, but the order is for its next piece. From
            // here on m_selectedKind is the kind of that piece, which may be a tower or gate kind
            // above kWallKind.
            m_selectedKind = town->buildings[m_wallPiece].kind;
            m_order.kind = static_cast<uint16_t>(m_selectedKind);
            m_headline = BuildMenuHeadline(m_selectedKind);
            // The cost is worked out before the siege is tested, so the quote is filled and can be
            // shown even while the button is disabled.
            buildable = CalcBuildingCost(state, *town, m_order) && !Besieged();
            town->ShowBuildSites();
        } else {
            // Only a ring whose anchor is on the ground is offered; the
            // town names it 0 to 3.
            const int ring = NextRingToLayOut(*town);
            m_wallPiece = kNoBuilding;
            m_headline = std::string("Construcción de la muralla, fase "_cp) + std::to_string(ring < 0 ? 0 : ring);
            if (ring >= 0) {
                // A whole ring is quoted under its own number: ring 2 becomes kWallKind + 2. This
                // is for the quote, and m_selectedKind stays kWallKind.
                m_order.kind = static_cast<uint16_t>(kWallKind + ring);
                QuoteWallRing(state, *town, m_order);
                buildable = true;
            }
        }
        m_actions[kWallButton].SetVisible(true);
        m_actions[kWallButton].Enable(buildable);
        m_preview = true;
        ClearHighlight();
    } else {
        m_headline = BuildMenuHeadline(kind);
        const bool buildable = CalcBuildingCost(state, *town, m_order);
        if (kind == kStreetKind) {
            m_highlight = false;
            m_actions[kStreetButton].Enable(buildable && town->streets < town->streetLimit);
            m_actions[kStreetButton].SetVisible(true);
        } else if (kind == kWellKind) {
            m_highlight = false;
            // A further well is allowed once the population exceeds what the present ones serve.
            // If a well served 500, two wells would allow a third from 1001 citizens on.
            m_actions[kWellButton].Enable(buildable && town->wells * kCitizensPerWell < town->population);
            m_actions[kWellButton].SetVisible(true);
        } else if (buildable) {
            // A kind that cannot be built yet gets no highlight; Refresh adds it as soon as the
            // cost check succeeds.
            Highlight(kind, PlacementParameter(kind));
        }
    }
    // Needs the final m_selectedKind, which the wall branch above may have replaced.
    m_noSite = FindsNoSite(*town);
    FormatCosts();
    m_detail = true;
}

bool CSideMenu_Build::FindsNoSite(const CTown& town) const {
    // Streets, wells and wall pieces are not placed on a cell by the player, so a lack of sites
    // says nothing about them.
    if (m_selectedKind == kStreetKind || m_selectedKind == kWellKind || m_selectedKind >= kWallKind) return false;
    const std::vector<uint8_t> sites = GetBuildingInfo(town.index);
    // An empty map, as given for a town number out of range, also counts as having no site.
    return std::none_of(sites.begin(), sites.end(), [](uint8_t site) { return site != 0; });
}

bool CSideMenu_Build::Refresh() {
    const CTown* town = ShownTown();
    if (!town) return false;
    const CGameState& state = State();
    // The new quote is worked out on a copy, so that it can be compared with the one on display at
    // the end.
    CBuildQuote copy = m_order;
    copy.kind = static_cast<uint16_t>(m_selectedKind);
    copy.owner = LocalMerchant();
    if (m_selectedKind >= kWallKind) {
        if (town->wallPlanHead >= town->Capacity()) {
            // The ring is done.
            BuildList();
            LeaveDetail(true);
            return true;
        }
        // The piece on display has gone to the builders, and the next one in the plan takes its
        // place with its own kind, headline and cost.
        if (town->wallPlanHead != m_wallPiece) {
            m_wallPiece = town->wallPlanHead;
            town->ShowBuildSites();
            m_preview = true;
            m_selectedKind = town->buildings[m_wallPiece].kind;
            copy.kind = static_cast<uint16_t>(m_selectedKind);
            m_headline = BuildMenuHeadline(m_selectedKind);
        }
        m_actions[kWallButton].Enable(CalcBuildingCost(state, *town, copy) && !Besieged());
    } else if (m_selectedKind == kStreetKind) {
        m_actions[kStreetButton].Enable(CalcBuildingCost(state, *town, copy) && town->streets < town->streetLimit);
    } else if (m_selectedKind == kWellKind) {
        m_actions[kWellButton].Enable(CalcBuildingCost(state, *town, copy) &&
                                      town->wells * kCitizensPerWell < town->population);
    } else if (!CalcBuildingCost(state, *town, copy)) {
        ClearHighlight();
        if (copy.reason != kBuildPossible) {
            // Money or materials may come; any other reason ends the order.
            BuildList();
            LeaveDetail(true);
            return true;
        }
    } else if (!m_highlight) {
        // The order has become possible since the last pass, for instance because money came in,
        // so the missing highlight is set now.
        Highlight(m_selectedKind, m_selectedKind == kOfficeKind ? 0 : kAnyLook);
    }
    // A plot may be taken or freed by anyone's building.
    const bool noSite = FindsNoSite(*town);
    const bool sameSites = noSite == m_noSite;
    m_noSite = noSite;
    const bool same = sameSites && copy.need == m_order.need && copy.have == m_order.have && copy.shortfall == m_order.shortfall &&
                      copy.materialsCost == m_order.materialsCost && copy.total == m_order.total &&
                      copy.days == m_order.days && copy.kind == m_order.kind && copy.owner == m_order.owner &&
                      copy.affordable == m_order.affordable && copy.available == m_order.available &&
                      copy.permitted == m_order.permitted && copy.reason == m_order.reason;
    if (same) {
        // The tick is noted just when nothing has changed. After a change the next frame comes
        // here once more, finds the quote equal and then rests until the tick moves on.
        m_costTick = state.world.tick;
        return false;
    }
    m_order = copy;
    FormatCosts();
    return true;
}

// --- placing a building ---

bool CSideMenu_Build::CanPlaceAt(int32_t townIndex, int32_t row, int32_t col) {
    const CGameState& state = State();
    if (townIndex < 0 || static_cast<uint32_t>(townIndex) >= state.world.GetTownCount()) return false;
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(townIndex));
    if (!town) return false;
    const CTownGrid& g = town->grid;
    if (!g.InGrid(row, col)) return false;
    // During a siege a cell without the top bit lies outside the wall: 0x05 is outside, 0x85
    // inside. Without a siege nothing counts as outside.
    const bool outside = (town->situation & TownSituation::kSiege) && g.Cell(row, col) < kBuildInsideWall;
    const int32_t kind = m_selectedKind;
    auto defenceAt = [&](auto match) {
        return town->FindInList(town->defenceHead, [&](uint16_t, const CTownBuilding& b) {
                   return b.row == row && b.col == col && match(b);
               }) != kNoBuilding;
    };
    // The office has one fixed cell in each town. The casts lose nothing that matters, as the cell
    // was found to be in the grid above.
    if (kind == kOfficeKind) return g.viewPoint == GridPoint{static_cast<uint8_t>(row), static_cast<uint8_t>(col)};
    switch (kind) {
    case 1:
    case 3:
    case 5:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 39:
    case 46:
    case 47:
    case 48: return g.IsSiteOf(row, col, kind, 0);
    case 38:
    case 41:
    case 42:
    case 43:
    case 44: return g.IsSiteOf(row, col, kind, kFacingPlain);
    case kBuildMenuHarbourCannon:
        // A cannon takes the place of a bombard, so the cell must already hold one; the gate
        // cannon below follows the same rule.
        return defenceAt([](const CTownBuilding& b) { return b.kind == kKindHarbourBombard; });
    case kBuildMenuGateCannon: return defenceAt([](const CTownBuilding& b) { return b.kind == kBuildMenuGateBombard; });
    case kBuildMenuGateBombard: {
        bool taken = false, named = false;
        town->FindInList(town->defenceHead, [&](uint16_t, const CTownBuilding& b) {
            // The assignment is also the return value, so the search stops at the first bombard
            // found on this cell.
            if (b.kind == kBuildMenuGateBombard && b.row == row && b.col == col) return taken = true;
            // Each gate or loophole names two cells for guns. One at row 10, column 20 names (9,
            // 22) and (13, 14); the turned kinds mirror the rows and name (11, 22) and (7, 14).
            if (b.kind == kBuildMenuLoophole || b.kind == kBuildMenuGate)
                named |= (row == b.row - 1 && col == b.col + 2) || (row == b.row + 3 && col == b.col - 6);
            else if (b.kind == kBuildMenuLoopholeTurned || b.kind == kBuildMenuGateTurned)
                named |= (row == b.row + 1 && col == b.col + 2) || (row == b.row - 3 && col == b.col - 6);
            return false;
        });
        return !taken && named;
    }
    case kBuildMenuLoophole:
    case kBuildMenuLoopholeTurned: {
        const uint16_t item = town->FindInList(town->defenceHead, [&](uint16_t, const CTownBuilding& b) {
            // The gate has to be finished, which is why no work may be left on it.
            return b.row == row && b.col == col && b.workLeft == 0 && (b.kind == kBuildMenuGate || b.kind == kBuildMenuGateTurned);
        });
        const CTownBuilding* gate = town->GetBuilding(item);
        if (!gate) return false;
        // A loophole faces as its gate does: the other gate takes the other
        // loophole.
        const int32_t wanted = gate->kind == kBuildMenuGate ? kBuildMenuLoophole : kBuildMenuLoopholeTurned;
        if (wanted != m_selectedKind) {
            // The next Refresh sees that the kind differs from the one in m_order and works out
            // the quote again.
            m_selectedKind = wanted;
            if (FindWindow<CLightningView>())
                FindWindow<CLightningView>()->SetHighlightObject(
                    FindWindow<CLightningView>()->FindObjectOfType(kBuildMenuGateObject, uint32_t{gate->variant} << 16, 1));
        }
        return true;
    }
    default: break;
    }
    // Kind 5 is missing here because it was dealt with above and may be built outside the wall
    // even during a siege.
    if (kind == 4 || (kind >= 6 && kind <= 20)) return !outside && g.IsSiteOf(row, col, kind, kFacingPlain);
    if (kind >= kFirstHouseKind && kind <= 30) {
        const bool plain = g.IsSiteOf(row, col, kind, kFacingPlain);
        const bool mirrored = g.IsSiteOf(row, col, kind, kFacingMirrored);
        if (!plain && !mirrored) return false;
        // If just one facing fits, that one is taken. If both fit, the town's balance decides:
        // above 0 gives the mirrored house, 0 or less the plain one.
        const uint32_t facing = mirrored && (!plain || town->facingBalance > 0) ? kFacingMirrored : kFacingPlain;
        if (FindWindow<CLightningView>() && m_highlight)
            FindWindow<CLightningView>()->SetHighlightObject(
                FindWindow<CLightningView>()->FindObjectOfType(ObjectTypeOfKind(kind), kind == 30 ? facing : facing << 16, 1));
        return true;
    }
    return false;
}

// Gives one byte per cell, 1 where the selected kind has a site. A town number out of range gives
// an empty vector, which callers must not index.
std::vector<uint8_t> CSideMenu_Build::GetBuildingInfo(int32_t townIndex) const {
    const CGameState& state = State();
    if (townIndex < 0 || static_cast<uint32_t>(townIndex) >= state.world.GetTownCount()) return {};
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(townIndex));
    if (!town) return {};
    const int32_t kind = m_selectedKind;
    // From kind 49 on, the sites depend on the defences and not on the grid alone, so the town
    // supplies the mask.
    if (kind >= kBuildMenuHarbourCannon && kind < kBuildingKindCount) return town->GetSiteMask(static_cast<uint8_t>(kind));
    const CTownGrid& g = town->grid;
    std::vector<uint8_t> map(static_cast<size_t>(g.rows) * static_cast<size_t>(g.cols), 0);
    // No valid kind is selected, so the map keeps its full size and shows no site at all.
    if (kind < 0 || kind >= kBuildingKindCount) return map;
    const bool insideOnly = (town->situation & TownSituation::kSiege) && kind != 5;
    for (int c = 0; c < g.cols; ++c)
        for (int r = 0; r < g.rows; ++r) {
            bool site;
            if (kind == kOfficeKind) site = g.viewPoint == GridPoint{static_cast<uint8_t>(r), static_cast<uint8_t>(c)};
            else if (kind >= kFirstHouseKind && kind <= 30)
                site = g.IsSiteOf(r, c, kind, kFacingPlain) || g.IsSiteOf(r, c, kind, kFacingMirrored);
            else
                site = g.IsSiteOf(r, c, kind, kFacingPlain) && (!insideOnly || g.Cell(r, c) >= kBuildInsideWall);
            // The map runs column by column: with 100 rows, row 5 of column 2 is entry 205. A
            // reader must use the same order.
            if (site) map[static_cast<size_t>(c) * static_cast<size_t>(g.rows) + static_cast<size_t>(r)] = 1;
        }
    return map;
}

} // namespace velmora

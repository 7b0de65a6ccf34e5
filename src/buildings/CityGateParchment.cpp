/*
 * Runs the window beside the gate's menu, with one page for each of its buttons. Open() prepares
 * all controls once, SetPage() hides them and wipes the last answer, and then every Update() runs
 * the handler of the current page, which reads the game, sets its controls and turns a click into
 * a queued command. Drawing comes from the members the handlers leave behind, so a page's texts
 * rely on its handler having run. The amount box with its minus, plus and action buttons is shared
 * by the presents, contract and ransom pages, and m_result holds how the current page was
 * answered.
 */
#include "buildings/CityGateParchment.h"

#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "battles/TownGuard.h"
#include "buildings/BuildingMenu.h"
#include "buildings/BuildingTexts.h"
#include "common/Goods.h"
#include "rules/AldermanTaskCommands.h"
#include "rules/AldermanTasks.h"
#include "rules/PrinceCommands.h"
#include "rules/PrinceDealings.h"
#include "common/Cp1252.h"
#include "parchments/MenuBase.h"
#include "parchments/ParchmentPainter.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "townview/InteriorPanel.h"
#include "ui/FrontEnd.h"
#include "ui/WindowRegistry.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// Info() indexes this table by page number, so the order must follow the page constants. The
// number is the cover offset given to the interior panel, and the page's text starts at the same
// height: 268 here for the loan and again in kLoanTop. Change the two together.
constexpr std::array<CCityGateParchment::PageInfo, CCityGateParchment::kPages> kGatePages = {{
    {"Presentes", 300, "Dar"},
    {"Venta de mercancías"_cp, 300, "Confirmar"},
    {"Contratos de entrega", 252, "Confirmar"},
    {"Préstamo"_cp, 268, "Mercancía entregada"_cp},
    {"Ruta terrestre", 220, "Confirmar"},
    {"Atacar", 364, "Ordenar un ataque"},
    {"Rendirse", 364, "Rendirse"},
    {"Comprar libertad", 332, "Comprar libertad"},
}};

// The controls' places in the window.
constexpr int kActionTop = 450;
constexpr int kAmountTop = 410;
constexpr int kMinusGap = 2;
constexpr int kPlusGap = 26;
// Rows are kRowStep apart, so the stock boxes stand at 352, 372 and so on. The sell buttons start
// two lower than the boxes they belong to.
constexpr int kStockTop = 352;
constexpr int kSellTop = 354;
constexpr int kDeliverTop = 334;
constexpr int kRowStep = 20;
constexpr int kRowGap = 4;
constexpr int kStepsRight = 56;
constexpr int kStepGap = 2;
constexpr int kStepsTop = 450;
// One style for each step button, in the order of kStepTexts: the three numbers take the narrow
// step style and the last, which sells or delivers all, takes the row style.
constexpr std::array<int, CCityGateParchment::kSteps> kStepStyles = {
    CBuildingParchment::kStepStyle, CBuildingParchment::kStepStyle, CBuildingParchment::kStepStyle,
    CCityGateParchment::kRowStyle};

} // namespace

// Null for kNoPage and for any number outside the table, which the callers use as their test for a
// page that exists.
const CCityGateParchment::PageInfo* CCityGateParchment::Info(int page) {
    return page >= 0 && page < kPages ? &kGatePages[static_cast<size_t>(page)] : nullptr;
}

CCityGateParchment::CCityGateParchment() : CBuildingParchment("CParchmentBase") {
    m_amount.SetValue(&m_amountValue);
    for (size_t i = 0; i < m_stock.size(); ++i) m_stock[i].SetValue(&m_stockValues[i]);
}

// The controls are members and are destroyed before the base class part of the window, so they are
// detached while both still exist.
CCityGateParchment::~CCityGateParchment() { DetachControls(); }

// ---- Loading -------------------------------------------------------------------

bool CCityGateParchment::Init(const std::string& file, int) {
    // The window's own section holds nothing it reads.
    m_amount.Load(file, kAmountBox);
    // The value is bound again after loading the box. Both limits stay at zero until Open() knows
    // the town's treasury.
    m_amount.SetValue(&m_amountValue);
    m_amount.SetCursorColor(kInk);
    m_amount.SetMinimum(0);
    m_amount.SetMaximum(0);
    for (size_t i = 0; i < m_stock.size(); ++i) {
        m_stock[i].Load(file, kStockBox);
        m_stock[i].SetFont(0);
        m_stock[i].SetValue(&m_stockValues[i]);
    }
    SetSize(kWidth, kHeight, 0);
    SetVisible(false);
    m_loaded = true;
    return true;
}

// Each button, box and value goes back to its empty state after the base class has let go of its
// own, and the page is forgotten so that nothing is run or drawn for it.
void CCityGateParchment::ReleaseControls() {
    CBuildingParchment::ReleaseControls();
    for (CKestrelButton* b : {&m_action, &m_minus, &m_plus}) b->Reset();
    for (auto* row : {&m_sell, &m_deliver, &m_steps})
        for (CKestrelButton& b : *row) b.Reset();
    for (CListValue& v : m_stepValues) v.Clear();
    m_amount.Reset();
    m_amountValue.Clear();
    for (size_t i = 0; i < m_stock.size(); ++i) {
        m_stock[i].Reset();
        m_stockValues[i].Clear();
    }
    m_page = kNoPage;
    m_townGaveIn = false;
}

// ---- Reading the game ------------------------------------------------------------

const CTownGuard* CCityGateParchment::Guard() const {
    // The negative town has to be caught before the cast, which would turn -1 into 4294967295.
    // Callers must expect null here, both without a town and for a town without a guard.
    return GetTown() >= 0 ? State().world.GetTownGuard(static_cast<uint32_t>(GetTown())) : nullptr;
}

bool CCityGateParchment::LocalIsMayor() const {
    const CTown* town = GetTown() >= 0 ? State().world.GetTown(static_cast<uint32_t>(GetTown())) : nullptr;
    return town && town->mayor == LocalMerchant();
}

// The army blocks the gate while the siege is active and its first leave counter is still zero.
// The menu's siege column rests on the same test, so the two agree on when the emissary gives way
// to the army.
bool CCityGateParchment::BlockingSiege() const {
    const CTownGuard* guard = Guard();
    return guard && guard->IsSiegeActive() && guard->GetArmyLeaveCounter(0) == 0;
}

// ---- Opening, pages and closing ------------------------------------------------------

void CCityGateParchment::Open() {
    // A second call while the window is up is ignored, as is one before Init() has loaded the
    // boxes.
    if (!m_loaded || IsShown()) return;
    CBuildingParchment::Open();
    CopyButton(m_action, kActionStyle);
    // Only a placeholder: SetPage() writes the page's own action before the button is shown. The
    // same holds for the "xxx" on the sell buttons, which OnGoodsForPrince() replaces with prices.
    m_action.SetText("Fehler!");
    CopyButton(m_minus, kStepStyle);
    m_minus.SetText("-");
    m_minus.SetType(CKestrelButton::kPermanent);
    CopyButton(m_plus, kStepStyle);
    m_plus.SetText("+");
    m_plus.SetType(CKestrelButton::kPermanent);
    for (size_t i = 0; i < kRows; ++i) {
        CopyButton(m_sell[i], kRowStyle);
        m_sell[i].SetText("xxx");
        m_sell[i].SetType(CKestrelButton::kPermanent);
        CopyButton(m_deliver[i], kRowStyle);
        m_deliver[i].SetText("->");
        m_deliver[i].SetType(CKestrelButton::kPermanent);
        AddControl(m_stock[i]);
    }
    static const std::array<std::string, kSteps> kStepTexts = {"1", "5", "50", std::string("Máx."_cp)};
    for (size_t i = 0; i < kSteps; ++i) {
        CopyButton(m_steps[i], kStepStyles[i]);
        m_steps[i].SetText(kStepTexts[i]);
        m_steps[i].SetCheckText(kStepTexts[i]);
        // The steps are check buttons bound to a value each, and UpdateSteps() makes them exclude
        // one another. The first starts checked to agree with m_step being 1 below.
        m_steps[i].SetType(CKestrelButton::kCheck);
        m_steps[i].BindValue(&m_stepValues[i]);
        m_steps[i].SetChecked(i == 0);
    }
    AddControl(m_amount);
    // Placing has to follow the copying of the button styles, because the positions are worked out
    // from the controls' widths.
    PlaceControls();
    HideControls();
    const CTown* town = GetTown() >= 0 ? State().world.GetTown(static_cast<uint32_t>(GetTown())) : nullptr;
    // A town in debt counts as having nothing to give, so the box never gets a negative maximum.
    m_amount.SetMaximum(town ? std::max(town->treasury, 0) : 0);
    m_amount.SetValue(0);
    m_step = 1;
    m_result = 0;
    // The random part keeps the idle scenes from starting at the same moment after each opening.
    m_nextAnimation = GetGameClock() + kFirstIdleMs + static_cast<uint32_t>(InterfaceRand().Next()) % kIdleSpreadMs;
    m_townGaveIn = false;
}

// Everything is measured from the window's width and centred on its middle, apart from the steps,
// which hang on the right edge. The deliver buttons are centred five eighths across: in a window
// 400 wide that is 200 + 50 = 250.
void CCityGateParchment::PlaceControls() {
    const int w = GetWidth();
    PlaceControl(m_action, (w - m_action.GetWidth()) / 2, kActionTop);
    const int amountX = w / 2 - m_amount.GetWidth() / 2;
    PlaceControl(m_amount, amountX, kAmountTop);
    PlaceControl(m_minus, amountX - m_minus.GetWidth() - kMinusGap, kAmountTop);
    PlaceControl(m_plus, amountX + m_amount.GetWidth() + kPlusGap, kAmountTop);
    for (size_t i = 0; i < kRows; ++i) {
        const int row = static_cast<int>(i) * kRowStep;
        const int stockX = w / 2 - m_stock[i].GetWidth() / 2;
        PlaceControl(m_stock[i], stockX, kStockTop + row);
        PlaceControl(m_sell[i], stockX + m_stock[i].GetWidth() + kRowGap, kSellTop + row);
        PlaceControl(m_deliver[i], w / 2 + w / 8 - m_deliver[i].GetWidth() / 2, kDeliverTop + row);
    }
    // Right-aligned in one row.
    int right = w - kStepsRight;
    // The buttons are laid from the last to the first, so the one for everything stands outermost.
    // The index is unsigned; testing it before the decrement ends the loop at zero without
    // wrapping round.
    for (size_t i = kSteps; i-- > 0;) {
        right -= m_steps[i].GetWidth();
        PlaceControl(m_steps[i], right, kStepsTop);
        right -= kStepGap;
    }
}

// The steps are hidden in the loop over the rows, which reaches all of them only as long as there
// are no more steps than rows. The key focus is given up last, so that a hidden box does not go on
// taking the keyboard.
void CCityGateParchment::HideControls() {
    for (CDrawable* c : std::initializer_list<CDrawable*>{&m_action, &m_amount, &m_minus, &m_plus}) c->SetVisible(false);
    for (size_t i = 0; i < kRows; ++i)
        for (CDrawable* c : std::initializer_list<CDrawable*>{&m_stock[i], &m_sell[i], &m_deliver[i], &m_steps[i]})
            c->SetVisible(false);
    if (m_amount.HasKeyFocus()) m_amount.ClearKeyFocus();
}

// Every page starts from the same ground: no controls, amount zero, no answer. The base class is
// told the page last, when the rows and offers that belong to it have been prepared. An unknown
// page ends as kNoPage and leaves the interior's cover as it was.
void CCityGateParchment::SetPage(int page) {
    if (!IsShown()) return;
    GetCloseButton().SetVisible(true);
    HideControls();
    m_amount.SetValue(0);
    m_result = 0;
    const PageInfo* info = Info(page);
    if (!info) {
        CBuildingParchment::SetPage(kNoPage);
        return;
    }
    // The interior panel may not be open, and the page works without it.
    if (CInteriorPanel* panel = FindWindow<CInteriorPanel>()) {
        panel->SetCoverOffset(info->veil);
        panel->ShowCover();
    }
    m_action.SetText(std::string(info->action));
    m_rowGoods.fill(kNoRow);
    m_rowCount = 0;
    if (page == kSalePage) {
        // The rows are read at once, since their number decides which controls appear;
        // OnGoodsForPrince() then renews them every frame.
        ReadSaleRows();
        for (int i = 0; i < m_rowCount; ++i) {
            m_stock[static_cast<size_t>(i)].SetVisible(true);
            m_sell[static_cast<size_t>(i)].SetVisible(true);
        }
        for (CKestrelButton& b : m_steps) b.SetVisible(true);
    } else if (page == kContractPage) {
        // With no good remembered, the first frame of the page takes the offer as changed and
        // drops any click made before it was seen. The -1 matches no count of servings, so a
        // running contract has its date worked out and drawn on that frame too.
        m_wantedGood = kNoWantedGood;
        m_contractPrice = 0;
        m_next = {};
        m_nextLeft = -1;
    } else if (page == kLandRoutePage) {
        // All rows show at first; OnLandRoute() takes them away again if nothing is owed.
        for (size_t i = 0; i < kRows; ++i) {
            m_deliver[i].SetVisible(true);
            m_steps[i].SetVisible(true);
        }
    }
    CBuildingParchment::SetPage(page);
}

void CCityGateParchment::Close() {
    if (!IsShown()) return;
    if (m_amount.HasKeyFocus()) m_amount.ClearKeyFocus();
    m_townGaveIn = false;
    CBuildingParchment::Close();
}

// ---- Every frame -------------------------------------------------------------------

void CCityGateParchment::FollowTreasury() {
    const CTown* town = GetTown() >= 0 ? State().world.GetTown(static_cast<uint32_t>(GetTown())) : nullptr;
    const int bound = town ? std::max(town->treasury, 0) : 0;
    // The treasury can change while the window is open, so the bound follows it every frame. With
    // 4000 typed and the treasury fallen to 3000, the box drops to 3000. This also undoes the
    // lower maximum a page set last frame, which is why the pages clamp once more.
    m_amount.SetMaximum(bound);
    if (m_amount.m_value > bound) m_amount.SetValue(bound);
}

// Makes the check buttons act as a single choice. A fresh click leaves two checked, the old step
// and the new, and the loop takes the one that differs from m_step. With 1 in force and 50
// clicked, the 1 is passed over and 50 becomes the step. Clicking the step in force unchecks it,
// no other is found, and the second loop checks it again.
void CCityGateParchment::UpdateSteps() {
    for (size_t i = 0; i < kSteps; ++i) {
        if (m_steps[i].IsChecked() && kStepValues[i] != m_step) {
            m_step = kStepValues[i];
            break;
        }
    }
    for (size_t i = 0; i < kSteps; ++i) m_steps[i].SetChecked(kStepValues[i] == m_step);
}

void CCityGateParchment::RunPage() {
    switch (m_page) {
    case kPresentsPage: OnPresentAmount(); break;
    case kSalePage: OnGoodsForPrince(); break;
    case kContractPage: OnDeliveryContract(); break;
    case kLoanPage: OnLoan(); break;
    case kLandRoutePage: OnLandRoute(); break;
    case kAttackPage: OnAttackOrder(); break;
    case kSurrenderPage: OnSurrender(); break;
    case kRansomPage: OnRansom(); break;
    default: break;
    }
}

void CCityGateParchment::Update() {
    if (!IsShown()) return;
    // The bounds and the step come before the page, because its handler reads m_amount.m_maximum
    // and m_step in this same frame.
    if (m_page == kPresentsPage || m_page == kRansomPage) FollowTreasury();
    if (m_page == kSalePage || m_page == kLandRoutePage) UpdateSteps();
    RunPage();
    CBuildingParchment::Update();
    // The base class update may have closed the window, and then the interior is no longer this
    // window's to drive.
    if (!IsShown()) return;
    DriveInterior();
}

void CCityGateParchment::DriveInterior() {
    CInteriorPanel* panel = FindWindow<CInteriorPanel>();
    if (!panel) return;
    // m_townGaveIn keeps the gate scene running after a surrender or a paid ransom, even once the
    // siege no longer counts as blocking.
    if (BlockingSiege() || m_townGaveIn) {
        for (int scene : {kLanternScene, kWatchmanScene, kBannerScene}) panel->StopAnimation(scene);
        panel->StartAnimation(kPortcullisScene, false);
        return;
    }
    const uint32_t now = GetGameClock();
    // The difference is taken unsigned and then read as signed, so the test still works when the
    // clock wraps: with the next scene due at 0xFFFFFFF0 and the clock at 0x10 it gives 32, which
    // is past due. With details at 0 the idle scenes stay away, while the lantern keeps burning.
    if (g_GameOptions.details != 0 && static_cast<int32_t>(now - m_nextAnimation) > 0) {
        const int scene = (InterfaceRand().Next() & 1) != 0 ? kBannerScene : kWatchmanScene;
        panel->StartAnimation(scene, false);
        // The scene is told to end after one round, so the banner or the watchman moves once and
        // then rests until the next idle time.
        panel->StopAfterLoop(scene);
        m_nextAnimation = now + kIdleMs + static_cast<uint32_t>(InterfaceRand().Next()) % kIdleSpreadMs;
    }
    panel->StartAnimation(kLanternScene, false);
    panel->StopAnimation(kPortcullisScene);
}

// ---- The pages ---------------------------------------------------------------------

// ---- Drawing -------------------------------------------------------------------------

std::string CCityGateParchment::Caption() const {
    const PageInfo* info = IsShown() ? Info(m_page) : nullptr;
    return info ? std::string(info->caption) : std::string();
}

// Gives the same texts that the drawing code uses, so what is read out matches what the page
// shows. It has no effect on the page's state.
std::vector<std::string> CCityGateParchment::PageTexts() const {
    if (!IsShown() || !Info(m_page)) return {};
    if (m_page == kPresentsPage) return PresentTexts();
    if (m_page == kSalePage) return SaleTexts();
    if (m_page == kContractPage) return ContractTexts();
    if (m_page == kLoanPage) return LoanTexts();
    if (m_page == kLandRoutePage) return LandRouteTexts();
    if (m_page == kAttackPage) return AttackTexts();
    if (m_page == kSurrenderPage) return SurrenderTexts();
    if (m_page == kRansomPage) return RansomTexts();
    return {};
}

void CCityGateParchment::DrawPage() {
    switch (m_page) {
    case kPresentsPage: DrawPresents(); break;
    case kSalePage: DrawGoodsSale(); break;
    case kContractPage: DrawDeliveryContract(); break;
    case kLoanPage: DrawLoans(); break;
    case kLandRoutePage: DrawLandRoute(); break;
    case kAttackPage: DrawAttack(); break;
    case kSurrenderPage: DrawSurrender(); break;
    case kRansomPage: DrawRansom(); break;
    default: break;
    }
}

void CCityGateParchment::Draw(RenderTarget frame, Point3 origin) {
    // Without a valid page there is no caption and nothing to draw, so the window leaves no trace
    // between pages.
    if (!IsShown() || !IsVisible() || !Info(m_page)) return;
    const int x = GetX() + origin.x, y = GetY() + origin.y;
    if (!ParchmentPainter().IsInClip(Rect{x, y, x + GetWidth(), y + GetHeight()})) return;
    // No frame means drawing to the target already set. The target and the constant colour are
    // shared by everything that is drawn, so both are put back afterwards; the target only if one
    // was really replaced.
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    const uint32_t colour = rdx_GetConstantColor();
    DrawCaption(Caption());
    DrawPage();
    rdx_SetConstantColor(colour);
    if (previous) rdx_SetRenderDest(previous);
}

// ---- The presents page: the prince's mood and the mayor's present ----

namespace {

// ---- The presents page ----

constexpr uint16_t kGoodwillPerLevel = 4096;
// 0x4000 is 16384, four times kGoodwillPerLevel, so the top level begins exactly where level 3
// ends.
constexpr uint16_t kTopGoodwill = 0x4000;
constexpr int kTopLevel = 4;
constexpr int kPresentsTop = 300;
constexpr int kPresentsAskTop = 388;
constexpr int kPageTextLeft = 50;
constexpr int kPageLineHeight = 16;

constexpr std::array<std::string_view, kTopLevel + 1> kGoodwillTexts = {
    "\\f1_El Príncipe se encuentra muy descontento con la actitud tan reservada de esta ciudad. Nada le va a hacer "
    "cambiar de parecer."_cp,
    "\\f1_El Príncipe está muy disgustado con esta ciudad, pues ya hace tiempo que sus peticiones están siendo "
    "ignoradas. Si esto no cambia pronto, los ciudadanos deberán prepararse para lo peor."_cp,
    "\\f1_Aunque el Príncipe no está en absoluto contento con la actitud de esta ciudad, todavía consigue controlar "
    "su ira."_cp,
    "\\f1_El Príncipe está contento con las entregas de esta ciudad."_cp,
    "\\f1_El Príncipe está absolutamente encantado con esta ciudad y sus honrados ciudadanos."_cp,
};
constexpr std::string_view kNudgeLevel2 = "\\f1_¿Qué tal si hacemos un pequeño regalo para animar al Príncipe?"_cp;
constexpr std::string_view kNudgeLevel3 = "\\f1_Estoy seguro de que nadie se opondría a hacerle un pequeño regalo."_cp;
constexpr std::string_view kAskAmount = "\\f1_¿Cuánto te gustaría ofrecer al Príncipe?"_cp;
constexpr std::string_view kInsultAnswer =
    "\\f1_El emisario del Príncipe no puede permitir que le insulten de ese modo."_cp;
constexpr std::string_view kThanksAnswer = "\\f1_El emisario del Príncipe agradece tu generoso presente."_cp;

} // namespace

// Each 4096 points make a level: 10000 gives 2 and 16383 still gives 3. The cap at the top matters
// because the result indexes kGoodwillTexts, and 65535 / 4096 would give 15, far beyond its five
// entries.
int CCityGateParchment::GoodwillLevel(uint16_t goodwill) {
    return goodwill >= kTopGoodwill ? kTopLevel : goodwill / kGoodwillPerLevel;
}

std::vector<std::string> CCityGateParchment::PresentTexts() const {
    if (IsAnswered()) return {std::string(m_answer == kInsulted ? kInsultAnswer : kThanksAnswer)};
    const CTownGuard* guard = Guard();
    if (!guard) return {};
    const int level = GoodwillLevel(guard->goodwill);
    std::vector<std::string> texts{std::string(kGoodwillTexts[static_cast<size_t>(level)])};
    // Anyone who gets this far reads the prince's mood, but only the mayor is nudged and asked.
    // The question must stay the last text, as DrawPresents() places the last one apart.
    if (!LocalIsMayor()) return texts;
    if (level == 2) texts.emplace_back(kNudgeLevel2);
    if (level == 3) texts.emplace_back(kNudgeLevel3);
    texts.emplace_back(kAskAmount);
    return texts;
}

// Shows the amount controls to the mayor until he has answered, holds the amount in range, and on
// the action queues the present. During a siege the controls stay in sight but disabled, and
// clicks are not looked at.
void CCityGateParchment::OnPresentAmount() {
    const bool siege = BlockingSiege();
    const bool shown = LocalIsMayor() && !IsAnswered();
    for (CDrawable* c : std::initializer_list<CDrawable*>{&m_amount, &m_action, &m_minus, &m_plus})
        c->SetVisible(shown);
    if (!shown) {
        if (m_amount.HasKeyFocus()) m_amount.ClearKeyFocus();
        return;
    }
    // The treasury's bound (set before the page ran), never above what one
    // present may be; a typed amount outside it comes back inside.
    const int bound = std::clamp(m_amount.m_maximum, 0, kMostPresent);
    m_amount.SetMaximum(bound);
    const int value = std::clamp(m_amount.m_value, 0, bound);
    if (value != m_amount.m_value) m_amount.SetValue(value);
    m_amount.Enable(!siege);
    m_action.Enable(value > 0 && !siege);
    m_minus.Enable(value > 0 && !siege);
    m_plus.Enable(value < bound && !siege);
    if (siege) return;
    if (m_action.WasClicked() && value > 0) {
        Repaint();
        // Answering ends the choice, so the menu's page button is released while the window keeps
        // showing the emissary's reply.
        if (auto* menu = dynamic_cast<CBuildingMenu*>(GetMenu())) menu->ClearPageButtons();
        Queue(cmd::GivePresent{GetTown(), value});
        // A present of a single coin is still sent, but the emissary takes it as an insult. From 2
        // upwards he thanks the mayor.
        m_answer = value == 1 ? kInsulted : kThanked;
        m_result = kAnswered;
        for (CDrawable* c : std::initializer_list<CDrawable*>{&m_amount, &m_action, &m_minus, &m_plus}) c->SetVisible(false);
        if (m_amount.HasKeyFocus()) m_amount.ClearKeyFocus();
        return;
    }
    // Both steps start from the value held in range above and stop at the limits, so a minus on
    // less than one step ends at 0 and a plus near the top ends at the bound.
    if (m_minus.WasClicked()) m_amount.SetValue(std::max(value - kPresentStep, 0));
    if (m_plus.WasClicked()) m_amount.SetValue(std::min(value + kPresentStep, bound));
}

void CCityGateParchment::DrawPresents() {
    const std::vector<std::string> texts = PresentTexts();
    const int x = GetX() + kPageTextLeft, width = GetWidth() - 2 * kPageTextLeft;
    int y = GetY() + kPresentsTop;
    const bool asks = !IsAnswered() && LocalIsMayor();
    if (m_amount.IsVisible()) {
        int w = 0, h = 0;
        if (PictureSize(kAmountBoxPicture, 0, w, h))
            DrawPicture(kAmountBoxPicture, 0, m_amount.GetX() + (m_amount.GetWidth() - w) / 2,
                        m_amount.GetY() + (m_amount.GetHeight() - h) / 2);
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        // The question stands just above the amount.
        if (asks && i + 1 == texts.size()) y = std::max(y, GetY() + kPresentsAskTop);
        y = m_text.Draw(texts[i], x, y, width, kPageLineHeight, kInk);
    }
}

// ---- The sale page: goods the prince buys at his own prices ----

namespace {

constexpr int kGateSaleTop = 300;
constexpr int kGateColumnsGap = 8;
constexpr int kGateColumnFont = 0;
constexpr int kGateAlignLeft = 1;
constexpr int kGateAlignCentre = 3;
constexpr int kGateBarrelSymbol = 16030;
constexpr int kGateLoadSymbol = 16031;
constexpr int kGateSymbolGap = 2;
constexpr std::string_view kWantsMany = "\\f1_El Príncipe está interesado en las siguientes mercancías:"_cp;
constexpr std::string_view kWantsOne = "\\f1_El Príncipe está interesado en lo siguiente:"_cp;

} // namespace

// Packs the goods the prince wants into rows from 0 upwards, with his price and the units the
// merchant can sell. Empty slots, invalid goods and weapons are passed over without leaving a gap,
// and wishes beyond the last row are dropped. Without a guard there are simply no rows.
void CCityGateParchment::ReadSaleRows() {
    m_rowGoods.fill(kNoRow);
    m_rowPrices.fill(0);
    m_available.fill(0);
    m_rowCount = 0;
    const CTownGuard* guard = Guard();
    if (!guard) return;
    const auto town = static_cast<uint32_t>(GetTown());
    for (uint8_t good : guard->wantedGoods) {
        if (good == kNoWantedGood || !IsValidGood(good) || IsWeaponGood(good) || m_rowCount >= kRows) continue;
        const auto row = static_cast<size_t>(m_rowCount++);
        m_rowGoods[row] = good;
        // The gate has its own price for each kind of dealing: a sale is asked for here, while the
        // contract page asks for a contract price for its good.
        m_rowPrices[row] = PrinceGatePrice(State(), town, good, PrinceDeal::Sale);
        m_available[row] = PrinceSaleUnits(State(), town, static_cast<uint16_t>(LocalMerchant()), good);
    }
}

std::vector<std::string> CCityGateParchment::SaleTexts() const {
    return {std::string(m_rowCount >= 2 ? kWantsMany : kWantsOne)};
}

void CCityGateParchment::OnGoodsForPrince() {
    // The rows follow the prince's wishes every frame; a click on a row
    // whose good changed since the last frame was aimed at another good and
    // sells nothing.
    const std::array<uint8_t, kRows> shown = m_rowGoods;
    ReadSaleRows();
    const bool siege = BlockingSiege();
    const auto merchant = static_cast<uint8_t>(LocalMerchant());
    for (size_t i = 0; i < kRows; ++i) {
        // The click is read before the row is judged, for a row may have vanished or been filled
        // with another good since the last frame.
        const bool clicked = m_sell[i].WasClicked();
        const bool row = static_cast<int>(i) < m_rowCount;
        m_stock[i].SetVisible(row);
        m_sell[i].SetVisible(row);
        if (!row) continue;
        const int32_t available = m_available[i];
        m_stock[i].SetText(std::to_string(available));
        m_sell[i].SetText(std::to_string(m_rowPrices[i]));
        m_sell[i].Enable(available > 0 && !siege);
        if (!clicked || siege || available <= 0 || shown[i] != m_rowGoods[i]) continue;
        // The step is a wish, not a promise: 50 with 30 units at hand sells 30, and the step for
        // everything takes whatever is available.
        const int32_t units = m_step == kAllStep ? available : std::min(m_step, available);
        // The command carries the price read in this frame along with the units, so the sale names
        // the price that now stands on the button.
        Queue(cmd::SellGoodsToPrince{units, m_rowPrices[i], m_rowGoods[i], merchant, static_cast<uint8_t>(GetTown())});
    }
}

void CCityGateParchment::DrawGoodsSale() {
    const int left = GetX() + kPageTextLeft, width = GetWidth() - 2 * kPageTextLeft;
    int y = m_text.Draw(SaleTexts().front(), left, GetY() + kGateSaleTop, width, kPageLineHeight, kInk);
    y += kGateColumnsGap;
    IParchmentPainter& painter = ParchmentPainter();
    painter.Text(kGateColumnFont, kGateAlignLeft, left, y, "Mercancías"_cp, kInk);
    // The headings are centred on the first row's controls. PlaceControls() gives those a place
    // whether or not the row is shown, so the headings hold even with an empty list.
    painter.Text(kGateColumnFont, kGateAlignCentre, m_stock[0].GetX() + m_stock[0].GetWidth() / 2, y, "Oficina", kInk);
    painter.Text(kGateColumnFont, kGateAlignCentre, m_sell[0].GetX() + m_sell[0].GetWidth() / 2, y, "  Vender", kInk);
    for (size_t i = 0; i < static_cast<size_t>(m_rowCount); ++i) {
        const CKestrelTextBox& box = m_stock[i];
        const int symbol = IsLoadGood(m_rowGoods[i]) ? kGateLoadSymbol : kGateBarrelSymbol;
        int w = 0, h = 0;
        // A picture that cannot be measured is left out, and the good's name is still written.
        if (PictureSize(symbol, 0, w, h))
            DrawPicture(symbol, 0, box.GetX() - w - kGateSymbolGap, box.GetY() + (box.GetHeight() - h) / 2);
        painter.Text(kGateColumnFont, kGateAlignLeft, left, box.GetY(), GoodName(m_rowGoods[i]), kInk);
    }
}

// ---- The contract page: six deliveries of one good ----

namespace {

constexpr int kContractTop = 252;
// The prince allows at least ten days before the first delivery; the date then moves on to the
// next of the two fixed days in a month.
constexpr uint32_t kOfferLeadTicks = 10 * kTicksPerDay;
constexpr int kFirstSlotDay = 7;
constexpr int kSecondSlotDay = 21;
constexpr int kMonths = 12;
constexpr std::string_view kMoodNew =
    "\\f1_El Príncipe está satisfecho con el contrato y espera mantener contigo una larga y fructífera relación "
    "comercial."_cp;
constexpr std::string_view kMoodKept = "\\f1_El Príncipe está satisfecho con ésta buena relación comercial."_cp;
constexpr std::string_view kMoodAngry = "\\f1_El Príncipe está enfadado por tu incumplimiento en las entregas."_cp;
constexpr std::string_view kNoContract =
    "\\f1_El Príncipe no está interesado por el momento en un acuerdo comercial."_cp;
constexpr std::string_view kAskPerDelivery = "\\f1_¿Cuánto quieres vender por entrega?"_cp;

std::string UnitMark(int good) { return IsLoadGood(good) ? "\\L" : "\\B"; }

std::string DateWords(CCityGateParchment::DeliveryDay d) {
    return std::to_string(d.day) + " de " + std::string(ShortMonthName(d.month));
}

// The three lines of a contract: its deliveries, its price and the date.
void ContractLines(std::vector<std::string>& texts, int good, int amount, int left, int price,
                   CCityGateParchment::DeliveryDay next) {
    const std::string unit = UnitMark(good);
    texts.push_back("\\f1_Las entregas de " + std::string(GoodName(good)) + std::string(" constarán de "_cp) +
                    std::to_string(amount) + unit + std::string(" por envío: quedan "_cp) + std::to_string(left) +
                    " entregas.");
    texts.push_back(std::string("\\f1_El Príncipe de este reino garantiza un precio de "_cp) + std::to_string(price) +
                    "\\C por cada " + unit + ".");
    texts.push_back(std::string("\\f1_La próxima entrega debe estar disponible en tu oficina comercial el "_cp) +
                    DateWords(next) + ".");
}

} // namespace

// Finds the delivery day on or after a tick. The 5th and the 7th both give the 7th, the 8th gives
// the 21st, and the 22nd gives the 7th of the next month. The month is taken modulo 12 before 1 is
// added, so 12 becomes 1 and 3 becomes 4.
CCityGateParchment::DeliveryDay CCityGateParchment::DeliverySlot(uint32_t tick) {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(tick, &day, &month, &year);
    if (day <= kFirstSlotDay) return {kFirstSlotDay, month};
    if (day <= kSecondSlotDay) return {kSecondSlotDay, month};
    return {kFirstSlotDay, month % kMonths + 1};
}

// The slots alternate between the 7th and the 21st, and only the step from the 21st moves to
// another month, with December again leading to January.
CCityGateParchment::DeliveryDay CCityGateParchment::NextSlot(DeliveryDay slot) {
    if (slot.day == kFirstSlotDay) return {kSecondSlotDay, slot.month};
    return {kFirstSlotDay, slot.month % kMonths + 1};
}

CCityGateParchment::DeliveryDay CCityGateParchment::FirstDelivery(uint32_t tick) {
    // The tick is cut down to the start of its day before the lead is added, so the hour does not
    // matter. On the 3rd this reaches the 13th and gives the 21st; on the 12th it reaches the 22nd
    // and gives the 7th of the next month.
    return DeliverySlot(tick / kTicksPerDay * kTicksPerDay + kOfferLeadTicks);
}

void CCityGateParchment::ShowAmountControls(bool shown) {
    for (CDrawable* c : std::initializer_list<CDrawable*>{&m_amount, &m_action, &m_minus, &m_plus})
        c->SetVisible(shown);
    if (!shown && m_amount.HasKeyFocus()) m_amount.ClearKeyFocus();
}

// The order of the cases matters. A running contract comes first; then an answer given here, which
// bridges the time until the queued command has created that contract; then no offer; and last the
// offer itself with its question.
std::vector<std::string> CCityGateParchment::ContractTexts() const {
    const CTownGuard* guard = Guard();
    if (!guard) return {};
    std::vector<std::string> texts;
    if (const CPrinceRequest* running = guard->FindRequest(static_cast<uint8_t>(LocalMerchant()))) {
        const int left = running->servingsLeft;
        if (left == kRequestServings)
            texts.emplace_back(kMoodNew);
        else
            texts.emplace_back(60 - 10 * left < 13 * running->deliveries ? kMoodKept : kMoodAngry);
        // m_next is kept by OnDeliveryContract(), which therefore has to run before the text is
        // drawn.
        ContractLines(texts, running->good, running->amount, left, running->price, m_next);
        return texts;
    }
    if (IsAnswered()) {
        texts.emplace_back(kMoodNew);
        ContractLines(texts, m_wantedGood, m_contractAmount, kRequestServings, m_contractPrice, m_first);
        return texts;
    }
    if (m_wantedGood == kNoWantedGood) return {std::string(kNoContract)};
    const std::string good(GoodName(m_wantedGood));
    texts.push_back(std::string("\\f1_El Príncipe está dispuesto a librarte de una cierta cantidad de "_cp) + good +
                    std::string(", pues parece que a la Liga Hanseática le sobra, siempre que el precio le parezca "
                                "razonable, claro está."_cp));
    texts.push_back(std::string("\\f1_El Príncipe espera 6 entregas de "_cp) + good +
                    std::string(", que deberán realizarse en los días 7 y 21 del mes, si llegamos a un acuerdo. "
                                "El precio será de "_cp) +
                    std::to_string(m_contractPrice) + "\\C por cada " + UnitMark(m_wantedGood) + ".");
    texts.push_back("\\f1_La primera entrega debe realizarse el " + DateWords(m_first) + ".");
    texts.emplace_back(kAskPerDelivery);
    return texts;
}

// Either follows the date of a running contract or makes the prince's offer for this month. The
// amount controls appear only with an offer that is still unanswered.
void CCityGateParchment::OnDeliveryContract() {
    const CTownGuard* guard = Guard();
    const uint32_t tick = State().world.tick;
    const auto merchant = static_cast<uint8_t>(LocalMerchant());
    if (const CPrinceRequest* running = guard ? guard->FindRequest(merchant) : nullptr) {
        // The next delivery; a contract whose first serving is still to be
        // passed over delivers a slot later.
        DeliveryDay next = DeliverySlot(tick);
        if (running->deliveries == kSkipFirstServing) next = NextSlot(next);
        // The date and the servings are compared with what was last shown, so the page is painted
        // again only when one of its lines would read differently.
        if (!(next == m_next) || running->servingsLeft != m_nextLeft) {
            m_next = next;
            m_nextLeft = running->servingsLeft;
            Repaint();
        }
        ShowAmountControls(false);
        return;
    }
    if (IsAnswered() || !guard) {
        ShowAmountControls(false);
        return;
    }
    // The offer turns with the month; a click in the frame the good changed
    // was made on another offer and is dropped.
    const uint8_t offered = m_wantedGood;
    m_wantedGood = guard->PickWantedGood(State().world.month);
    if (m_wantedGood == kNoWantedGood) {
        m_contractPrice = 0;
        ShowAmountControls(false);
        return;
    }
    m_contractPrice = PrinceGatePrice(State(), static_cast<uint32_t>(GetTown()), m_wantedGood, PrinceDeal::Contract);
    m_first = FirstDelivery(tick);
    ShowAmountControls(true);
    const bool loads = IsLoadGood(m_wantedGood);
    // Goods counted in loads have their own upper limit and step, apart from those counted in
    // barrels. The limit has to be set again every frame, as the good can change with the month.
    const int bound = loads ? kMostLoads : kMostBarrels;
    const int step = loads ? kLoadStep : kBarrelStep;
    m_amount.SetMaximum(bound);
    const int value = std::clamp(m_amount.m_value, 0, bound);
    if (value != m_amount.m_value) m_amount.SetValue(value);
    const bool siege = BlockingSiege();
    m_amount.Enable(!siege);
    m_action.Enable(value > 0 && !siege);
    m_minus.Enable(value > 0 && !siege);
    m_plus.Enable(value < bound && !siege);
    const bool confirmed = m_action.WasClicked();
    const bool minus = m_minus.WasClicked(), plus = m_plus.WasClicked();
    // A siege leaves the offer on view but takes no answer to it.
    if (siege || offered != m_wantedGood) return;
    if (confirmed && value > 0) {
        // Tells the command whether the first promised delivery lies one slot beyond the next
        // delivery day. On the 8th both are the 21st, so nothing is shifted. On the 12th the next
        // slot is the 21st but the promise is the 7th, so it is. Comparing the day alone is
        // enough, because neighbouring slots always differ in it.
        const bool shifted = DeliverySlot(tick).day != m_first.day;
        Queue(cmd::AddRequest{value, m_contractPrice, m_wantedGood, merchant, static_cast<uint8_t>(GetTown()),
                              static_cast<uint8_t>(shifted ? 1 : 0)});
        // The amount is kept apart from the box because the reply repeats it while the game has
        // yet to take up the contract.
        m_contractAmount = value;
        m_result = kAnswered;
        ShowAmountControls(false);
        Repaint();
        return;
    }
    if (minus) m_amount.SetValue(std::max(value - step, 0));
    if (plus) m_amount.SetValue(std::min(value + step, bound));
}

void CCityGateParchment::DrawDeliveryContract() {
    const int left = GetX() + kPageTextLeft, width = GetWidth() - 2 * kPageTextLeft;
    int y = GetY() + kContractTop;
    // Each text begins where the one before it ended, so a longer wording moves the rest down.
    for (const std::string& text : ContractTexts()) y = m_text.Draw(text, left, y, width, kPageLineHeight, kInk);
    if (!m_amount.IsVisible()) return;
    const int symbol = IsLoadGood(m_wantedGood) ? kGateLoadSymbol : kGateBarrelSymbol;
    int w = 0, h = 0;
    if (PictureSize(symbol, 0, w, h))
        DrawPicture(symbol, 0, m_amount.GetX() + m_amount.GetWidth() + kGateSymbolGap,
                    m_amount.GetY() + (m_amount.GetHeight() - h) / 2);
}

// ---- The loan page: goods lent to the prince in hard times ----

namespace {

constexpr int kLoanTop = 268;
constexpr std::string_view kLoansGiven = "\\f1_Has ofrecido los siguientes préstamos al Príncipe:"_cp;
constexpr std::string_view kNoLoans = "\\f1_No has concedido ningún préstamo al Príncipe"_cp;
constexpr std::string_view kNotDeposited =
    "\\f1_Todavía no has depositado todas las mercancías solicitadas en tu oficina comercial."_cp;

std::string LoanGoods(const CSupplyContract& c) {
    return FormatGoodsAmountList(c.beer, c.tools, c.timber, c.pitch, c.grain);
}

} // namespace

// Gives the tick at which the loan is due: the least term plus a random part below
// kLoanSpreadTicks, cut down to the start of a day. The mask only works because the day's length
// is a power of two; with days of 256 ticks, 1000 would become 768.
uint32_t CCityGateParchment::LoanSettlement(uint32_t tick, uint32_t spread) {
    return (tick + kLoanLeastTicks + spread % kLoanSpreadTicks) & ~(kTicksPerDay - 1);
}

// The offer waiting for this merchant's goods, or null. LoanTexts() and OnLoan() both start from
// it, so the text and the button agree.
const CSupplyContract* CCityGateParchment::OpenLoan() const {
    const CTownGuard* guard = Guard();
    return guard ? guard->FindActiveContract(static_cast<uint8_t>(LocalMerchant())) : nullptr;
}

bool CCityGateParchment::OfficeHoldsLoan(const CSupplyContract& loan) const {
    const CKontor* office = State().world.FindKontor(static_cast<uint16_t>(LocalMerchant()),
                                                     static_cast<uint16_t>(GetTown()));
    // A merchant without an office in this town holds nothing for the loan, so the answer is no
    // rather than an error.
    return office && OfficeHoldsSupply(*office, loan);
}

std::vector<std::string> CCityGateParchment::LoanTexts() const {
    const CSupplyContract* open = OpenLoan();
    // Once answered, the page turns to the list of loans at once, even if the contract still
    // counts as open until the command has been carried out.
    if (open && m_result != kAnswered) {
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        TicksToDate(open->dueTick, &day, &month, &year);
        // The month's short name ends in its own dot. (One line at a time:
        // clang 14 crashes on a converted literal inside a braced list.)
        std::vector<std::string> texts;
        texts.push_back(std::string("\\f1_Nuestro reino sufre actualmente enormes problemas de suministro. Estaríamos "
                                    "muy agradecidos si pudieras prestarnos "_cp) +
                        LoanGoods(*open) + " durante un par de semanas.");
        texts.push_back("\\f1_La entrega debe hacerse el " + std::to_string(day) + " de " +
                        std::string(ShortMonthName(month)) +
                        std::string(" y el precio de devolución será el total de la mercancía más la mitad de esta."_cp));
        if (!OfficeHoldsLoan(*open)) texts.emplace_back(kNotDeposited);
        return texts;
    }
    const CTownGuard* guard = Guard();
    const auto merchant = static_cast<uint8_t>(LocalMerchant());
    const CSupplyContract* loan = guard ? guard->NextContract(merchant, nullptr) : nullptr;
    if (!loan) return {std::string(kNoLoans)};
    std::vector<std::string> texts{std::string(kLoansGiven)};
    // The guard hands out the contracts one after another: null asks for the first, and each one
    // found asks for the next, until null ends the list. The guard is not null here, since the
    // first loan came from it.
    for (; loan; loan = guard->NextContract(merchant, loan))
        texts.push_back(std::string("\\f1_Préstamo por "_cp) + LoanGoods(*loan) + ".");
    return texts;
}

void CCityGateParchment::OnLoan() {
    const CSupplyContract* open = OpenLoan();
    const bool offered = open && m_result != kAnswered;
    m_action.SetVisible(offered);
    // The order of this test matters: offered is only true with an open contract, so the contract
    // is not dereferenced when there is none. The button can be pressed as soon as the office
    // holds all the goods.
    m_action.Enable(offered && OfficeHoldsLoan(*open));
    if (!m_action.WasClicked() || !offered) return;
    Repaint();
    if (OfficeHoldsLoan(*open)) {
        // The term is drawn here with the interface's random numbers and travels in the command as
        // a finished tick.
        const uint32_t due = LoanSettlement(State().world.tick, static_cast<uint32_t>(InterfaceRand().Next()));
        Queue(cmd::DeliverContract{GetTown(), static_cast<int32_t>(LocalMerchant()), open->besiegedTown, due});
    }
    m_result = kAnswered;
    m_action.SetVisible(false);
}

void CCityGateParchment::DrawLoans() {
    const int left = GetX() + kPageTextLeft, width = GetWidth() - 2 * kPageTextLeft;
    int y = GetY() + kLoanTop;
    for (const std::string& text : LoanTexts()) y = m_text.Draw(text, left, y, width, kPageLineHeight, kInk);
}

// ---- The land route page: a route's materials handed over at the gate ----

namespace {

constexpr int kLandRouteTop = 220;
constexpr int kLandRouteProgressGap = 8;
constexpr uint32_t kStalledInk = 0xFFFF0000;
constexpr std::string_view kRouteAsk =
    "\\f1_Por favor, indica cuál de tus mercancías almacenadas deseas entregar a la ciudad."_cp;
constexpr std::string_view kRouteStalled = "\\f1_Se necesitan más materias primas para seguir construyendo."_cp;
constexpr std::string_view kRouteDone =
    "\\f1_Has entregado todos los materiales que necesitamos para construir la nueva ruta terrestre."_cp;

std::string UnitSuffix(int good) { return IsLoadGood(good) ? "\\L" : "\\B"; }

} // namespace

// Gives the index of the local merchant's alderman task if it is a land route, else kNoTask. The
// index is what the requirements and the delivery command need. The menu asks more before showing
// its button: that the task is under way and names this town.
uint16_t CCityGateParchment::LandRouteTask() const {
    const CGameState& state = State();
    const uint16_t index = state.events.FindAldermanTask(state.world, LocalMerchant());
    const CEvent* task = state.events.GetEvent(index);
    return task && task->U8At(task::kKind) == task::kLandRoute ? index : kNoTask;
}

void CCityGateParchment::OnLandRoute() {
    const uint16_t task = LandRouteTask();
    if (task == kNoTask) {
        // The task is gone: no page until the player picks another.
        if (auto* menu = dynamic_cast<CBuildingMenu*>(GetMenu())) menu->ClearPageButtons();
        // This runs inside the page's own handler, so it has to return at once; nothing below
        // would make sense without a task.
        SetPage(kNoPage);
        return;
    }
    const CGameState& state = State();
    uint16_t record[12] = {};
    GetAldermanTaskRequirements(state, task, record);
    const auto town = static_cast<uint8_t>(GetTown());
    const auto merchant = static_cast<uint8_t>(LocalMerchant());
    bool changed = false;
    int32_t needed = 0, used = 0;
    bool owed = false;
    for (size_t i = 0; i < kRows; ++i) {
        const int good = task::kLandRouteGoods[i];
        // For each material the record holds the amount needed, at +4 the amount already used and
        // at +8 the amount in store. With 100 needed, 30 used and 20 stored, 50 are still owed.
        // More on hand than needed counts as nothing owed.
        const int32_t remaining = std::max(0, record[i] - record[4 + i] - record[8 + i]);
        const int32_t stored = record[8 + i];
        const int32_t available = TaskMaterialUnits(state, town, merchant, good);
        // The flag gathers changes over all rows, so that the page is painted again once at most
        // for them and not at all while the numbers stand still.
        changed |= remaining != m_remaining[i] || stored != m_stored[i] || available != m_available[i];
        m_remaining[i] = remaining;
        m_stored[i] = stored;
        m_available[i] = available;
        needed += record[i];
        used += record[4 + i];
        owed |= remaining > 0;
    }
    // Counts only what has been built in, not what lies in store: 30 used of 120 needed is 25
    // percent. The division rounds down, so 100 is not reached before the last unit is used. A
    // route that needs nothing counts as complete, which also keeps the division from zero.
    const int progress = needed > 0 ? used * 100 / needed : 100;
    changed |= progress != m_progress;
    m_progress = progress;
    if (changed) Repaint();
    for (size_t i = 0; i < kRows; ++i) {
        // The columns stay as long as any material is owed, while each row's button works only if
        // its own material is owed and at hand.
        m_deliver[i].SetVisible(owed);
        m_steps[i].SetVisible(owed);
        const bool open = m_remaining[i] > 0 && m_available[i] > 0;
        m_deliver[i].Enable(open);
        if (!m_deliver[i].WasClicked() || !open) continue;
        // Never more than what is owed or what the office and ships hold.
        const int32_t step = m_step == kAllStep ? m_available[i] : m_step;
        // With a step of 50, 30 units at hand and 20 owed, 20 are delivered. What is owed comes
        // from 16-bit numbers, so the result also fits the command's 16-bit field.
        const int32_t units = std::min({step, m_available[i], m_remaining[i]});
        Queue(cmd::DeliverTaskGoods{task, static_cast<uint16_t>(units), town, merchant,
                                    static_cast<uint8_t>(task::kLandRouteGoods[i])});
        Repaint();
    }
}

std::vector<std::string> CCityGateParchment::LandRouteTexts() const {
    bool owed = false;
    for (int32_t r : m_remaining) owed |= r > 0;
    std::vector<std::string> texts;
    const std::string progress =
        "\\f1_El " + std::to_string(m_progress) + std::string("% de la ruta terrestre ya se ha completado.");
    // With nothing owed, the thanks and the progress are all there is to say. In every list with
    // texts the progress comes last, and DrawLandRoute() relies on that.
    if (!owed) return {std::string(kRouteDone), progress};
    const CGameState& state = State();
    const CMerchant* m = state.world.GetMerchant(static_cast<uint16_t>(LocalMerchant()));
    // Without a merchant there is nobody to greet, and the empty list makes the page draw nothing.
    if (!m) return {};
    const bool male = (m->isMale & 1) != 0;
    const std::string words = std::string(StandingWord(m->GetRankValue(), male)) + " " +
                              std::string(RankTitle(m->GetHomeTownLevel(), male)) + " " +
                              std::string(m->GetFirstName(state.names)) + " " +
                              std::string(m->GetFamilyName(state.names));
    // A citizen of this town is greeted as the one expected to bring the goods, a stranger as
    // someone who may bring them all the same.
    if (m->homeTown == static_cast<uint32_t>(GetTown()))
        texts.push_back("\\f1_Mis saludos, " + words +
                        std::string(". ¿Me has traído las mercancías que necesito para construir la ruta comercial "
                                    "terrestre?"_cp));
    else
        texts.push_back(std::string("\\f1_Tal vez no seas ciudadano de esta ciudad, "_cp) + words +
                        std::string(", pero puedes entregarme a mí los materiales de construcción necesarios."_cp));
    texts.emplace_back(kRouteAsk);
    for (size_t i = 0; i < kRows; ++i)
        if (m_stored[i] < kStallBelow[i]) {
            // One material running low is enough to halt the work, and the line is said once
            // however many are short.
            texts.emplace_back(kRouteStalled);
            break;
        }
    texts.push_back(progress);
    return texts;
}

void CCityGateParchment::DrawLandRoute() {
    const std::vector<std::string> texts = LandRouteTexts();
    if (texts.empty()) return;
    const int left = GetX() + kPageTextLeft, width = GetWidth() - 2 * kPageTextLeft;
    int y = GetY() + kLandRouteTop;
    // Draws all texts except the last, the progress, which is held back until the table's height
    // is known. The line about stalled work is recognised by its wording and drawn in red.
    for (size_t i = 0; i + 1 < texts.size(); ++i)
        y = m_text.Draw(texts[i], left, y, width, kPageLineHeight, texts[i] == kRouteStalled ? kStalledInk : kInk);
    if (m_deliver[0].IsVisible()) {
        // Name, what the merchant holds, the button, and store / all owed.
        const int quarter = (GetWidth() - 2 * kPageTextLeft) / 4;
        for (size_t i = 0; i < kRows; ++i) {
            const int good = task::kLandRouteGoods[i];
            const int rowY = m_deliver[i].GetY();
            m_text.Draw("\\f1_" + std::string(GoodName(good)), left, rowY, quarter, kPageLineHeight, kInk);
            m_text.Draw("\\r\\f1_" + std::to_string(m_available[i]) + UnitSuffix(good), left + 2 * quarter, rowY,
                        quarter, kPageLineHeight, kInk);
            // Shows the store against what is still to be used: with 100 needed, 30 used and 20
            // stored it reads 20/70.
            m_text.Draw("\\r\\f1_" + std::to_string(m_stored[i]) + "/" + std::to_string(m_stored[i] + m_remaining[i]) +
                            UnitSuffix(good),
                        left + 4 * quarter, rowY, quarter, kPageLineHeight, kInk);
        }
        // The progress goes below the last row, or further down if the texts above already reach
        // past it.
        y = std::max(y, m_deliver[kRows - 1].GetY() + m_deliver[kRows - 1].GetHeight() + kLandRouteProgressGap);
    }
    m_text.Draw(texts.back(), left, y, width, kPageLineHeight, kInk);
}

// ---- The siege pages: attack, surrender, ransom ----

namespace {

constexpr int kSiegeTop = 364;
constexpr int kRansomTop = 332;
constexpr std::string_view kSiegeOverText = "\\f1_El asedio ya ha terminado.";

} // namespace

std::string CCityGateParchment::ArmyName() const {
    const CTownGuard* guard = Guard();
    return guard && guard->IsPrinceArmy() ? std::string("los ejércitos del Príncipe"_cp) : std::string("las hordas de bárbaros"_cp);
}

// The shared entry to the attack and surrender pages. It returns true only for a mayor's click
// during a blocking siege that is not yet answered, so after a true result the callers may use
// Guard() without a null test.
bool CCityGateParchment::SiegeActionClicked() {
    m_action.SetVisible(BlockingSiege() && !IsAnswered());
    m_action.Enable(LocalIsMayor());
    if (!m_action.WasClicked() || !m_action.IsVisible() || !LocalIsMayor()) return false;
    Repaint();
    if (auto* menu = dynamic_cast<CBuildingMenu*>(GetMenu())) menu->ClearPageButtons();
    return true;
}

// Sorts the order into three answers. An open breach means there is nothing left to order, an army
// still approaching cannot be reached yet, and only in the remaining case is a command sent.
void CCityGateParchment::OnAttackOrder() {
    if (!SiegeActionClicked()) return;
    const CFuerst& army = *Guard()->army;
    if (army.breachOpen) {
        m_result = kAnswered;
    } else if (army.approachCountdown != 0) {
        m_result = kAnswered | kNotYet;
    } else {
        m_result = kAnswered | kCarriedOut;
        Queue(cmd::AnswerSiege{0, static_cast<uint8_t>(GetTown()), 0, 0, 0, 1});
    }
    // Hidden at once instead of on the next frame, so the button does not stand beside the answer.
    m_action.SetVisible(false);
}

std::vector<std::string> CCityGateParchment::AttackTexts() const {
    // Past this line a guard exists, because the blocking siege was found through it. The result
    // is then read from the strongest flag down to the plain answer, which stands for gates
    // already open.
    if (!BlockingSiege() || (m_result & kSiegeOver)) return {std::string(kSiegeOverText)};
    const std::string army = ArmyName();
    if (!IsAnswered()) {
        const std::string whom = Guard()->IsPrinceArmy() ? "se enfrenten con " + army : std::string("se enfrenten a la horda de bárbaros"_cp);
        return {std::string("\\f1_¿Realmente quieres ordenar que las tropas de la ciudad ataquen y "_cp) + whom + "?"};
    }
    if (m_result & kCarriedOut) return {"\\f1_Las tropas de la ciudad abren las puertas y se lanzan al asalto de " + army + "."};
    if (m_result & kNotYet)
        return {std::string("\\f1_Aún no puedes atacar, "_cp) + army +
                std::string(" no están todavía lo suficientemente cerca de las puertas de la ciudad."_cp)};
    return {std::string("\\f1_La puertas de la ciudad ya están abiertas."_cp)};
}

void CCityGateParchment::OnSurrender() {
    if (!SiegeActionClicked()) return;
    // A town already taken cannot surrender again, so the page answers without sending a command.
    if (Guard()->army->townTaken) {
        m_result = kAnswered;
    } else {
        m_result = kAnswered | kCarriedOut;
        Queue(cmd::AnswerSiege{0, static_cast<uint8_t>(GetTown()), 0, 0, 1});
        // Remembered so that the interior keeps showing the gate scene while the window stays
        // open, whatever becomes of the siege.
        m_townGaveIn = true;
    }
    m_action.SetVisible(false);
}

std::vector<std::string> CCityGateParchment::SurrenderTexts() const {
    if (!BlockingSiege() || (m_result & kSiegeOver)) return {std::string(kSiegeOverText)};
    const std::string army = ArmyName();
    if (!IsAnswered()) return {std::string("\\f1_¿Realmente quieres abrir la puerta de la ciudad y rendirte ante "_cp) + army + "?"};
    if (m_result & kCarriedOut) return {"\\f1_Las tropas abren las puertas de la ciudad y se rinden ante " + army + "."};
    return {std::string("\\f1_Las tropas de la ciudad ya se han rendido.")};
}

// Tells whether an offer can be made: the army must be willing to talk, which stance 0 rules out,
// and the siege must still block the gate. After an answer only kNotYet leaves the way open, so
// the mayor can raise his offer.
bool CCityGateParchment::RansomOpen() const {
    const CTownGuard* guard = Guard();
    if (!guard || guard->stance == 0 || !BlockingSiege()) return false;
    return !IsAnswered() || (m_result & kNotYet) != 0;
}

void CCityGateParchment::OnRansom() {
    const CTownGuard* guard = Guard();
    // The treasury's bound (set before the page ran), never above what may
    // be typed; an amount outside it comes back inside.
    const int bound = std::clamp(m_amount.m_maximum, 0, kMostRansom);
    m_amount.SetMaximum(bound);
    const int value = std::clamp(m_amount.m_value, 0, bound);
    if (value != m_amount.m_value) m_amount.SetValue(value);
    const uint8_t stance = guard ? guard->stance : 0;
    // On this page m_answer holds the last stance seen, while the presents page keeps the kind of
    // reply in it. A change of stance only has the page painted again, as the texts depend on it.
    if (stance != m_answer) {
        m_answer = stance;
        Repaint();
    }
    const bool open = RansomOpen();
    // The box shows to anyone while talks are open, but it is enabled for the mayor alone.
    ShowAmountControls(open);
    if (!open) return;
    // Only the mayor's purse is the town's: the game hears no one else.
    const bool mayor = LocalIsMayor();
    m_amount.Enable(mayor);
    m_action.Enable(mayor && value > 0);
    m_minus.Enable(mayor && value > 0);
    m_plus.Enable(mayor && value < bound);
    if (!mayor) return;
    if (m_action.WasClicked() && value > 0) {
        Repaint();
        const auto town = static_cast<uint8_t>(GetTown());
        const int64_t demand = RansomDemand(State(), static_cast<uint32_t>(GetTown()));
        if (guard->army->townTaken) {
            m_result = kAnswered | kTownTaken;
        } else if (value >= demand) {
            m_result = kAnswered | kCarriedOut;
            Queue(cmd::AnswerSiege{value, town});
            m_townGaveIn = true;
        } else if (2 * int64_t{value} >= demand && stance >= 2) {
            m_result = kAnswered | kNotYet;
            Queue(cmd::AnswerSiege{0, town, 1});
        } else {
            m_result = kAnswered;
            Queue(cmd::AnswerSiege{0, town, 0, 1});
        }
        // Asked again because the result has just changed: the controls stay for a second offer
        // after kNotYet and go after any other answer.
        ShowAmountControls(RansomOpen());
        return;
    }
    if (m_minus.WasClicked()) m_amount.SetValue(std::max(value - kRansomStep, 0));
    if (m_plus.WasClicked()) m_amount.SetValue(std::min(value + kRansomStep, bound));
}

std::vector<std::string> CCityGateParchment::RansomTexts() const {
    const CTownGuard* guard = Guard();
    const uint8_t stance = guard ? guard->stance : 0;
    // The opening question belongs to a stance of 2 or more with nothing answered yet. A stance of
    // 1 falls through to the text that invites another try, even when the window has only just
    // been opened.
    if (!IsAnswered() && stance >= 2) {
        if (!BlockingSiege()) return {std::string(kSiegeOverText)};
        return {std::string("\\f1_¿Así que quieres salvar tu alma con un saco de oro? ¿En cuánto la valoras?"_cp)};
    }
    // The tests run in order and the first match speaks, so a ransom that was accepted is reported
    // before the stance is looked at. The refusal at the end is what remains when no flag applies.
    if (m_result & kCarriedOut)
        return {std::string("\\f1_¡Bien, qué tenemos aquí! Bonita vista. Tal vez tu ciudad tenga mucho más de lo que se "
                            "aprecia a simple vista. Queremos seguir siendo amigos, ¿verdad?"_cp)};
    if ((m_result & kNotYet) || stance == 1)
        return {std::string("\\f1_No parece que te preocupe mucho el bienestar de la ciudad. Quizá te gustaría "
                            "intentarlo de nuevo."_cp)};
    if (m_result & kSiegeOver) return {std::string("\\f1_Las tropas de la ciudad ya se han rendido.")};
    if (m_result & kTownTaken) return {std::string("\\f1_La ciudad está siendo saqueada por "_cp) + ArmyName() + "."};
    return {std::string("\\f1_Eres tan mezquino como todos los demás roñosos. Bien, recuperaremos nuestro oro sin tu "
                        "ayuda."_cp)};
}

void CCityGateParchment::DrawRansom() {
    const int left = GetX() + kPageTextLeft, width = GetWidth() - 2 * kPageTextLeft;
    // The picture behind the amount is centred on the box from its measured size, so it may be
    // larger than the box and still sit evenly around it.
    if (m_amount.IsVisible()) {
        int w = 0, h = 0;
        if (PictureSize(kAmountBoxPicture, 0, w, h))
            DrawPicture(kAmountBoxPicture, 0, m_amount.GetX() + (m_amount.GetWidth() - w) / 2,
                        m_amount.GetY() + (m_amount.GetHeight() - h) / 2);
    }
    int y = GetY() + kRansomTop;
    for (const std::string& text : RansomTexts()) y = m_text.Draw(text, left, y, width, kPageLineHeight, kInk);
}

void CCityGateParchment::DrawAttack() {
    const int left = GetX() + kPageTextLeft, width = GetWidth() - 2 * kPageTextLeft;
    int y = GetY() + kSiegeTop;
    // The texts come fresh from the siege's present state at each drawing, so the page says that
    // the siege is over as soon as the army no longer blocks the gate.
    for (const std::string& text : AttackTexts()) y = m_text.Draw(text, left, y, width, kPageLineHeight, kInk);
}

void CCityGateParchment::DrawSurrender() {
    const int left = GetX() + kPageTextLeft, width = GetWidth() - 2 * kPageTextLeft;
    int y = GetY() + kSiegeTop;
    for (const std::string& text : SurrenderTexts()) y = m_text.Draw(text, left, y, width, kPageLineHeight, kInk);
}

} // namespace velmora

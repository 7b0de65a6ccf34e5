/*
 * Shows the pages of the cathedral's window, where the player gives food, gold for the decoration
 * or gold for the enlargement, and queues each gift as a command. Load must have run before Open
 * does anything; Open places the controls, SetPage shows those of one page, and Update runs that
 * page's handler before the priest and the decorations. A gift of food or for the enlargement sets
 * m_giftPending, which UpdatePriest turns into his thanks and clears at their last frame; the
 * redecoration skips this and returns to the first page. Draw paints from what these steps left in
 * the members.
 */
#include "buildings/ChurchParchment.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "buildings/ChurchMenu.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "parchments/ParchmentPainter.h"
#include "rules/ChurchCommands.h"
#include "sim/GameState.h"
#include "townview/InteriorAnimation.h"
#include "townview/InteriorPanel.h"
#include "ui/FrontEnd.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownFood.h"
#include "world/World.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace velmora {

namespace {

constexpr int kChurchTextLeft = 70;
constexpr int kChurchTextAbove = 30;
constexpr int kChurchLineHeight = 20;
constexpr int kChurchStepGap = 2;
// The plus button leaves room for the money symbol right of the box.
constexpr int kChurchPlusGap = 21;
constexpr int kChurchArrowGap = 10;
constexpr int kChurchBoxGap = 20;

// In the row order of kRowGoods, so the fifth name, vino, goes with good 7. These words have no
// accents and are the same bytes in CP1252, which is why they need no _cp.
constexpr std::array<std::string_view, church::kFoodRows> kChurchGoodNames = {"grano", "carne", "pescado", "cerveza",
                                                                               "vino"};
constexpr std::string_view kChurchFeedCaption = "Alimentar a los pobres";
constexpr std::string_view kChurchRedecorationCaption = "Donaciones para redecorar la catedral";
constexpr std::string_view kChurchExtensionCaption = "Ampliación de la catedral"_cp;
// The opening lines of the enlargement page for statuses 0 to 2; DrawExtension leaves them out
// once no gold is asked for.
constexpr std::string_view kChurchPlanLines[2] = {"Estamos planeando ampliar nuestra catedral para",
                                                   "alabar al Señor y servir a los ciudadanos de bien."_cp};
constexpr std::string_view kChurchQuestion = "¿Qué cantidad deseas donar para la ampliación de la catedral?"_cp;

// The picture's frame of `id`, or false when the data lacks it.
bool ChurchPictureSize(int id, int& width, int& height) {
    int texture = 0;
    FrameRect r;
    // Texture 0 counts as missing, and width and height are then left as the caller set them.
    if (!g_ResourceTable.GetFrame(id, 0, &texture, r) || texture == 0) return false;
    width = r.width;
    height = r.height;
    return true;
}

// A page's lines, written plain or in the game's code page.
std::vector<std::string> ChurchLines(std::initializer_list<std::string_view> lines) {
    return std::vector<std::string>(lines.begin(), lines.end());
}

// A missing picture counts as 0 wide, so Open can still lay out the rows, only without room for
// the unit symbol.
int ChurchPictureWidth(int id) {
    int w = 0, h = 0;
    return ChurchPictureSize(id, w, h) ? w : 0;
}

} // namespace

CChurchParchment::CChurchParchment() : CBuildingParchment("CChurchParchment") {}

// The body runs while the member controls still exist; by the time the base destructor runs they
// are gone, so they have to be detached here.
CChurchParchment::~CChurchParchment() { DetachControls(); }

bool CChurchParchment::Load(std::string file, int) {
    g_ResourceTable.LoadTexList(file, kTextureList);
    int32_t values[3] = {};
    if (ScriptGetInt3(file, kSection, "Bestaet2DPos", values)) m_donateOffset = {values[0], values[1], values[2]};
    for (FoodRow& row : m_rows) {
        row.stock.Load(file, kFoodBoxSection);
        row.stock.SetFont(0);
        row.stock.SetTextColor(kInk);
        row.stock.SetValue(&row.stockValue);
        row.amount.Load(file, kFoodBoxSection);
        row.amount.SetFont(0);
        row.amount.SetValue(&row.amountValue);
        row.amount.SetCursorColor(kInk);
        // The range is 0..0 until Open sets the real maximum from the stock at hand.
        row.amount.SetMinimum(0);
        row.amount.SetMaximum(0);
    }
    m_gold.Load(file, kGoldBoxSection);
    m_gold.SetValue(&m_goldValue);
    m_gold.SetCursorColor(kInk);
    m_gold.SetMinimum(0);
    m_gold.SetMaximum(0);
    SetSize(kWidth, kHeight, 0);
    SetVisible(false);
    m_loaded = true;
    return true;
}

void CChurchParchment::ReleaseControls() {
    CBuildingParchment::ReleaseControls();
    for (FoodRow& row : m_rows) {
        row.stock.Reset();
        row.amount.Reset();
        row.less.Reset();
        row.more.Reset();
        row.stockValue.Clear();
        row.amountValue.Clear();
    }
    for (CKestrelButton* b : {&m_donate, &m_minus, &m_plus}) b->Reset();
    m_gold.Reset();
    m_goldValue.Clear();
}

// ---- Reading the game --------------------------------------------------------

const CMerchant* CChurchParchment::Player() const {
    // The number is checked against the merchant count before it is cut to 16 bits, since a larger
    // one could otherwise wrap onto another merchant. Out of range gives null.
    const uint32_t local = LocalMerchant();
    return local < State().world.GetMerchantCount() ? State().world.GetMerchant(static_cast<uint16_t>(local)) : nullptr;
}

const CTown* CChurchParchment::ShownTown() const {
    return GetTown() >= 0 ? State().world.GetTown(static_cast<uint32_t>(GetTown())) : nullptr;
}

// The projects cost and count by the level the game started at.
int CChurchParchment::CostFactor() const { return State().world.startLevel; }

int CChurchParchment::Details() const { return g_GameOptions.details; }

// Brings m_available up to date and lowers a box's maximum to the new stock. With 40 at hand and a
// maximum of 60 the box is cut to 40. Without a town every row counts as 0, so nothing can be
// asked.
void CChurchParchment::RefreshAvailable() {
    const CTown* town = ShownTown();
    const church::FoodRows now =
        town ? church::FoodAtHand(State(), static_cast<uint16_t>(LocalMerchant()), town->index) : church::FoodRows{};
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // A box asks at most what a gift's 16-bit amount carries.
        const int32_t most = std::min(now[i], church::kMostFoodUnits);
        if (now[i] != m_available[i] || m_rows[i].amount.m_maximum > most)
            m_rows[i].amount.SetMaximum(std::min(m_rows[i].amount.m_maximum, most));
    }
    m_available = now;
}

// What the boxes ask, held to the stock last seen. FoodAtHand never returns a negative count, so
// the upper bound is never below 0, which std::clamp requires.
church::FoodRows CChurchParchment::Asked() const {
    church::FoodRows asked{};
    for (size_t i = 0; i < m_rows.size(); ++i)
        asked[i] = std::clamp(m_rows[i].amount.m_value, 0, std::min(m_available[i], church::kMostFoodUnits));
    return asked;
}

// ---- Opening, pages and closing ------------------------------------------------

void CChurchParchment::Open() {
    // A second Open would place and add the controls again and wipe the typed amounts, so an open
    // window is left alone.
    if (!m_loaded || IsShown()) return;
    CBuildingParchment::Open();
    CopyButton(m_donate, kActionStyle);
    m_donate.SetText("Donar");
    m_donate.SetColor(0, kDisabledInk);
    PlaceControl(m_donate, m_donateOffset[0], m_donateOffset[1]);
    m_donate.SetVisible(false);

    const int centre = GetWidth() / 2;
    // The wider of the two unit symbols sets the gap, so load rows and barrel rows line up in one
    // column.
    const int unitWidth = std::max(ChurchPictureWidth(kLoadSymbolId), ChurchPictureWidth(kBarrelSymbolId));
    for (size_t i = 0; i < m_rows.size(); ++i) {
        FoodRow& row = m_rows[i];
        CopyButton(row.less, kStepStyle);
        row.less.SetText("<");
        row.less.SetType(CKestrelButton::kPermanent);
        CopyButton(row.more, kStepStyle);
        row.more.SetText(">");
        row.more.SetType(CKestrelButton::kPermanent);
        const int y = 3 * GetHeight() / 5 + static_cast<int>(i) * kRowGap;
        PlaceControl(row.stock, centre - unitWidth - row.amount.GetWidth(), y);
        PlaceControl(row.less, centre + kChurchArrowGap, y + kChurchStepGap);
        PlaceControl(row.more, centre + kChurchArrowGap + row.more.GetWidth(), y + kChurchStepGap);
        PlaceControl(row.amount, centre + kChurchBoxGap + row.less.GetWidth() + row.more.GetWidth(), y);
        AddControl(row.stock);
        AddControl(row.amount);
        row.stock.SetText("0");
        row.amount.SetMaximum(kFoodBoxStart);
        row.amount.SetValue(0);
    }
    // Emptied first so that RefreshAvailable compares against 0 and not against the stock of an
    // earlier visit.
    m_available = {};
    RefreshAvailable();
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].amount.SetMaximum(std::min({kFoodBoxStart, m_available[i], church::kMostFoodUnits}));
    ShowRows(false);

    CopyButton(m_minus, kStepStyle);
    m_minus.SetText("-");
    m_minus.SetType(CKestrelButton::kPermanent);
    CopyButton(m_plus, kStepStyle);
    m_plus.SetText("+");
    m_plus.SetType(CKestrelButton::kPermanent);
    const int goldX = (GetWidth() - m_gold.GetWidth()) / 2, goldY = 2 * GetHeight() / 3;
    PlaceControl(m_gold, goldX, goldY);
    PlaceControl(m_minus, goldX - m_minus.GetWidth() - kChurchStepGap, goldY);
    PlaceControl(m_plus, goldX + m_gold.GetWidth() + kChurchPlusGap, goldY);
    AddControl(m_gold);
    const CMerchant* me = Player();
    m_gold.SetMaximum(me ? std::max(me->cash, 0) : 0);
    m_gold.SetValue(0);
    ShowGold(false);
    m_redecorationAmount = 0;
    m_extensionAmount = 0;
    // Without this, thanks cut short by closing the window would be given on the next visit.
    m_giftPending = false;
    m_weight = 0;
    m_decorationOn.fill(false);
}

void CChurchParchment::ShowRows(bool shown) {
    for (FoodRow& row : m_rows) {
        for (CDrawable* c : std::initializer_list<CDrawable*>{&row.stock, &row.amount, &row.less, &row.more})
            c->SetVisible(shown);
        // A hidden box also gives up the key focus, so typing cannot go on into a box nobody sees.
        if (!shown && row.amount.HasKeyFocus()) row.amount.ClearKeyFocus();
    }
}

void CChurchParchment::ShowGold(bool shown) {
    for (CDrawable* c : std::initializer_list<CDrawable*>{&m_gold, &m_minus, &m_plus}) c->SetVisible(shown);
    if (!shown && m_gold.HasKeyFocus()) m_gold.ClearKeyFocus();
}

// Shows the controls of the page and hides the others; the thanks pages fall to default and leave
// the controls as they are. Ignored while the window is closed or for a number outside the pages.
void CChurchParchment::SetPage(int page) {
    if (!IsShown() || page < kNothingPage || page > kExtensionThanksPage) return;
    // The money box remembers what was typed for the page it leaves.
    if (m_page == kRedecorationPage) m_redecorationAmount = std::max(m_gold.m_value, 0);
    if (m_page == kExtensionPage) m_extensionAmount = std::max(m_gold.m_value, 0);
    GetCloseButton().SetVisible(true);
    const CTown* town = ShownTown();
    m_donationLevel = static_cast<uint8_t>(town ? town->project.GetDonationLevel(CostFactor()) : 0);
    switch (page) {
    case kFeedPage:
        m_donate.SetVisible(true);
        ShowRows(true);
        ShowGold(false);
        break;
    case kRedecorationPage:
    case kExtensionPage:
        m_donate.SetVisible(true);
        ShowRows(false);
        ShowGold(true);
        // Both gold pages share m_gold, so the amount kept for this page replaces the other's.
        // Typing 500 for the decoration, looking at the enlargement and coming back shows 500
        // again.
        m_gold.SetValue(page == kRedecorationPage ? m_redecorationAmount : m_extensionAmount);
        break;
    case kNothingPage:
        m_donate.SetVisible(false);
        ShowRows(false);
        ShowGold(false);
        break;
    default: break;
    }
    if (CInteriorAnimation* priest = FindWindow<CInteriorAnimation>(); priest && page > kNothingPage && Details() != 0) {
        const bool enlarged = m_donationLevel >= kTopDonationLevel;
        const int kind = priest->GetCurrentKind();
        // A priest already giving thanks is not interrupted by a change of page; UpdatePriest
        // turns him back when he is done.
        if (kind != kPriestThanks && kind != kPriestThanksEnlarged)
            priest->Play(enlarged ? kPriestWaitsEnlarged : kPriestWaits, *this);
    }
    CBuildingParchment::SetPage(page);
}

void CChurchParchment::Close() {
    if (!IsShown()) return;
    // The focus is given up before the base closes the window, so that keys no longer go to a
    // closed window's box.
    for (FoodRow& row : m_rows)
        if (row.amount.HasKeyFocus()) row.amount.ClearKeyFocus();
    if (m_gold.HasKeyFocus()) m_gold.ClearKeyFocus();
    CBuildingParchment::Close();
}

// ---- Every frame ---------------------------------------------------------------

void CChurchParchment::Update() {
    if (!IsShown()) return;
    const CMerchant* me = Player();
    // Cash can change while the window is open, so the limit is read anew before the page's
    // handler applies its own bounds.
    m_gold.SetMaximum(me ? std::max(me->cash, 0) : 0);
    switch (m_page) {
    case kFeedPage: UpdateFeedPoor(); break;
    case kRedecorationPage: UpdateRedecoration(); break;
    case kExtensionPage: UpdateExtension(); break;
    default: break;
    }
    UpdatePriest();
    UpdateDecorations();
    CBuildingParchment::Update();
}

// Runs the food page: bounds each box, applies the arrows, shows what would be left, and sends the
// gift when the button is clicked. Both arrows count from the same bounded amount, so a click
// moves it by one and never past 0 or the stock.
void CChurchParchment::UpdateFeedPoor() {
    RefreshAvailable();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        FoodRow& row = m_rows[i];
        // More than is at hand is lowered until nothing is left over.
        const int32_t most = std::min(m_available[i], church::kMostFoodUnits);
        if (row.amount.m_maximum > most) row.amount.SetMaximum(most);
        const int32_t asked = std::clamp(row.amount.m_value, 0, most);
        if (asked != row.amount.m_value) row.amount.SetValue(asked);
        if (row.more.WasClicked() && asked < most) row.amount.SetValue(asked + 1);
        if (row.less.WasClicked() && asked > 0) row.amount.SetValue(asked - 1);
        const int32_t now = std::clamp(row.amount.m_value, 0, most);
        row.more.Enable(now < m_available[i] && now < most);
        row.less.Enable(now > 0);
        // The stock box shows the remainder: with 12 at hand and 5 asked it reads 7.
        row.stock.SetText(std::to_string(m_available[i] - now));
    }
    const church::FoodRows asked = Asked();
    const CTown* town = ShownTown();
    const int64_t value = town ? church::FoodGiftValue(State(), town->index, asked) : 0;
    // The button follows the gift's worth, not the number of units, so units that would bring no
    // money cannot be given.
    m_donate.Enable(value > 0);
    if (!m_donate.WasClicked() || value <= 0 || !town) return;
    // The weight chooses the words of thanks and also goes out with the command, so it is fixed
    // before the page changes.
    m_weight = church::FoodGiftWeight(value, FoodGiftFigure(*town), town->population);
    // Calls the base directly, so this class's own SetPage, with its money box and priest
    // handling, does not run; the food controls are therefore hidden here by hand.
    CBuildingParchment::SetPage(kFeedThanksPage);
    m_donate.SetVisible(false);
    Repaint();
    if (auto* menu = dynamic_cast<CBuildingMenu*>(m_menu)) menu->ClearPageButtons();
    Queue(church::MakeFoodGift(static_cast<uint8_t>(LocalMerchant()), town->index, m_weight, asked));
    ShowRows(false);
    for (FoodRow& row : m_rows) row.amount.SetValue(0);
    m_giftPending = true;
}

// Bounds the gold box, applies the step buttons and tells whether a gift above 0 was confirmed.
// With 1200 in cash, plus at 1000 gives 1200 rather than 1500, and minus at 300 gives 0 rather
// than -200.
bool CChurchParchment::UpdateGold() {
    const int most = std::max(std::min(m_gold.m_maximum, church::kMostGold), 0);
    m_gold.SetMaximum(most);
    int value = std::clamp(m_gold.m_value, 0, most);
    if (m_minus.WasClicked()) value = std::max(value - church::kGoldStep, 0);
    if (m_plus.WasClicked()) value = std::min(value + church::kGoldStep, most);
    if (value != m_gold.m_value) m_gold.SetValue(value);
    m_donate.Enable(value > 0);
    m_minus.Enable(value != 0);
    m_plus.Enable(value < most);
    return m_donate.WasClicked() && value > 0;
}

void CChurchParchment::UpdateRedecoration() {
    const CTown* town = ShownTown();
    if (!UpdateGold() || !town) return;
    const int32_t amount = m_gold.m_value;
    Repaint();
    if (auto* menu = dynamic_cast<CBuildingMenu*>(m_menu)) menu->ClearPageButtons();
    // The box is emptied before the page changes, because SetPage stores the box's amount for the
    // page it leaves and would bring the given sum back.
    m_gold.SetValue(0);
    m_redecorationAmount = 0;
    Queue(cmd::FundProject{static_cast<int32_t>(LocalMerchant()), town->index, amount});
    // The church menu also resets its chosen button and the picture; any other menu gets just the
    // empty page.
    if (auto* menu = dynamic_cast<CChurchMenu*>(m_menu)) menu->ReturnToFirstPage();
    else SetPage(kNothingPage);
}

void CChurchParchment::UpdateExtension() {
    const CTown* town = ShownTown();
    // No town reads as 5, which hides the gold controls and picks the default text in
    // DrawExtension.
    const int status = town ? town->project.GetStatus(CostFactor(), false) : 5;
    if (status != m_status) Repaint();
    m_status = static_cast<uint8_t>(status);
    if (status > 2) {
        ShowGold(false);
        m_donate.SetVisible(false);
        return;
    }
    if (!UpdateGold() || !town) return;
    const int32_t amount = m_gold.m_value;
    Repaint();
    CBuildingParchment::SetPage(kExtensionThanksPage);
    ShowGold(false);
    m_donate.SetVisible(false);
    Queue(cmd::DonateMoney{static_cast<int32_t>(LocalMerchant()), town->index, amount});
    if (auto* menu = dynamic_cast<CBuildingMenu*>(m_menu)) menu->ClearPageButtons();
    m_giftPending = true;
    // Graded by the stage and cost factor of this moment: at stage 0 and factor 1 the top thanks
    // need 30000.
    m_thanksLevel = static_cast<uint8_t>(church::ExtensionThanksLevel(amount, town->project.stage, CostFactor()));
    m_gold.SetValue(0);
    m_extensionAmount = 0;
}

// Moves the priest through waiting and thanking. A pending gift waits for frame 0 of the waiting
// scene, then the thanks play; at their last frame the flag is cleared, and the next update puts
// him back to waiting. At the top donation level he uses a pair of scenes of its own.
void CChurchParchment::UpdatePriest() {
    CInteriorAnimation* priest = FindWindow<CInteriorAnimation>();
    if (!priest || Details() == 0 || m_page <= kNothingPage) return;
    const bool enlarged = m_donationLevel >= kTopDonationLevel;
    const int waits = enlarged ? kPriestWaitsEnlarged : kPriestWaits;
    const int thanks = enlarged ? kPriestThanksEnlarged : kPriestThanks;
    int kind = priest->GetCurrentKind();
    if (kind != waits && kind != thanks) {
        priest->Play(waits, *this);
        kind = waits;
    }
    if (m_giftPending && kind == waits && priest->GetCurrentFrame() == 0) {
        // He turns to thank only from the start of his waiting.
        priest->Play(thanks, *this);
        kind = thanks;
    } else if (!m_giftPending && kind == thanks) {
        priest->Play(waits, *this);
        kind = waits;
    }
    priest->LoadNextFrame(kind);
    priest->Update(kind, kind == waits, false);
    // Frames count from 0, so with 20 frames the flag falls at frame 19.
    if (kind == thanks && priest->GetCurrentFrame() + 1 >= priest->GetFrameCount(thanks)) m_giftPending = false;
}

// Starts one scene for each level reached: level 2 means scenes 0 and 1. m_decorationOn records
// that a scene was started or found running, so one that ends by itself is not started again until
// the level has dropped and risen once more.
void CChurchParchment::UpdateDecorations() {
    CInteriorPanel* panel = FindWindow<CInteriorPanel>();
    const CTown* town = ShownTown();
    if (!panel || !town) return;
    const int level = town->project.GetDonationLevel(CostFactor());
    for (int n = 0; n < kDecorations; ++n) {
        bool& on = m_decorationOn[static_cast<size_t>(n)];
        if (level > n) {
            if (!on && !panel->IsAnimationRunning(n)) panel->StartAnimation(n, false);
            on = true;
        } else {
            if (panel->IsAnimationRunning(n)) panel->StopAnimation(n);
            on = false;
        }
    }
}

// ---- What the window says --------------------------------------------------------

std::string CChurchParchment::Caption() const {
    switch (m_page) {
    case kFeedPage:
    case kFeedThanksPage: return std::string(kChurchFeedCaption);
    case kRedecorationPage: return std::string(kChurchRedecorationCaption);
    case kExtensionPage:
    case kExtensionThanksPage: return std::string(kChurchExtensionCaption);
    default: return {};
    }
}

void CChurchParchment::DrawFeedPoor(std::vector<std::string>& lines) const {
    lines = ChurchLines({"Los mendigos de la ciudad tienen hambre y sed.", "Dona alimentos para que podamos repartirlos",
             "entre los pobres."});
}

void CChurchParchment::DrawFeedThanks(std::vector<std::string>& lines) const {
    switch (church::FoodThanksBand(m_weight)) {
    case 0: lines = ChurchLines({"Los mendigos de esta ciudad te dan las gracias", "por tu donación."_cp}); break;
    case 1:
        lines = ChurchLines({"Los mendigos de esta ciudad te dan las gracias",
                 "Gracias por tu generosa donación. Podremos disfrutar"_cp, "de tu regalo durante mucho tiempo."});
        break;
    default:
        lines = ChurchLines({"Una donación extremadamente generosa."_cp, "Los mendigos de otros lugares acudirán a la"_cp,
                 "ciudad para beneficiarse de tu donación."_cp});
        break;
    }
}

void CChurchParchment::DrawRedecoration(std::vector<std::string>& lines) const {
    lines = ChurchLines({"Nuestra catedral necesita una reforma urgente", "¿Cuántas monedas de oro deseas donar?"_cp});
}

void CChurchParchment::DrawExtension(std::vector<std::string>& lines) const {
    const std::string_view plan0 = kChurchPlanLines[0], plan1 = kChurchPlanLines[1], question = kChurchQuestion;
    // Only statuses 0 to 2 end in the question, matching UpdateExtension, which hides the gold box
    // above 2.
    switch (m_status) {
    case 0: lines = ChurchLines({plan0, plan1, "Necesitamos más donaciones para"_cp, "acometer la ampliación."_cp, question}); break;
    case 1: lines = ChurchLines({plan0, plan1, "Ya hemos recibido muchas donaciones.", question}); break;
    case 2: lines = ChurchLines({plan0, plan1, "Ya hemos obtenido la mayor parte de", "las donaciones necesarias.", question}); break;
    case 3: lines = ChurchLines({"Ya tenemos la suma necesaria, y", "empezaremos pronto la ampliación."_cp}); break;
    case 4: lines = ChurchLines({"Actualmente no planeamos realizar más ampliaciones."_cp}); break;
    default: lines = ChurchLines({"No planeamos realizar más ampliaciones en nuestra catedral."_cp}); break;
    }
}

void CChurchParchment::DrawExtensionThanks(std::vector<std::string>& lines) const {
    switch (m_thanksLevel) {
    case 0: lines = ChurchLines({"Gracias por tu donación."_cp}); break;
    case 1: lines = ChurchLines({"Gracias por tu generosa donación."_cp}); break;
    case 2:
        lines = ChurchLines({"Gracias por tu sobresaliente y generosa donación."_cp,
                 "Los habitantes de esta ciudad están entusiasmados."_cp});
        break;
    default:
        lines = ChurchLines({"¡Cuánta generosidad! Podemos iniciar de inmediato"_cp, "la ampliación de nuestra catedral."_cp});
        break;
    }
}

std::vector<std::string> CChurchParchment::PageLines() const {
    std::vector<std::string> lines;
    // A page without text, such as the empty one, returns no lines, and the loop in Draw then does
    // nothing.
    switch (m_page) {
    case kFeedPage: DrawFeedPoor(lines); break;
    case kRedecorationPage: DrawRedecoration(lines); break;
    case kExtensionPage: DrawExtension(lines); break;
    case kFeedThanksPage: DrawFeedThanks(lines); break;
    case kExtensionThanksPage: DrawExtensionThanks(lines); break;
    default: break;
    }
    return lines;
}

// Paints the cathedral's picture around the priest's frame and then the priest himself, so that
// the picture does not cover him. Without a priest, or with details at 0, the hole stays an empty
// rectangle.
void CChurchParchment::DrawNave(Point3 at) const {
    int texture = 0;
    FrameRect r;
    // A picture the data lacks leaves its place empty; the page still shows.
    if (!g_ResourceTable.GetFrame(NavePicture(), 0, &texture, r) || texture == 0) return;
    const int x = at.x + (GetWidth() - r.width) / 2, y = at.y + CInteriorAnimation::kSceneTop;
    const CInteriorAnimation* priest = FindWindow<CInteriorAnimation>();
    Rect hole{};
    RdxTextureInfo info{};
    if (priest && Details() != 0 && priest->GetShownBitmap() != 0 && rdx_GetTextureInfo(priest->GetShownBitmap(), &info)) {
        // The priest's frames take over inside the hole, where he stands.
        const int hx = priest->GetX() + (at.x - GetX()) - x, hy = priest->GetY() + (at.y - GetY()) - y;
        // The hole is measured from the picture's corner: a priest at 300 under an origin of 100,
        // with the picture at 150, gives 250.
        hole = Rect{hx, hy, hx + info.width, hy + info.height};
    }
    DrawPictureAroundHole(texture, r, x, y, hole);
    if (priest && Details() != 0) priest->Draw();
}

void CChurchParchment::Draw(RenderTarget frame, Point3 origin) {
    if (!IsShown() || !IsVisible()) return;
    const Point3 at{GetX() + origin.x, GetY() + origin.y, 0};
    // No drawing state has been changed up to here, so these early returns have nothing to put
    // back.
    if (!ParchmentPainter().IsInClip(Rect{at.x, at.y, at.x + GetWidth(), at.y + GetHeight()})) return;
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    const uint32_t colour = rdx_GetConstantColor();
    DrawCaptionWithShadow(Caption(), *this);
    const std::vector<std::string> lines = PageLines();
    const bool centred = m_page == kExtensionThanksPage;
    int y = at.y + GetHeight() / 2 - kChurchTextAbove;
    for (const std::string& line : lines) {
        const int left = centred ? at.x : at.x + kChurchTextLeft;
        // The lines are written to fit; the width only keeps them inside the sheet.
        const int width = centred ? GetWidth() : GetWidth() - kChurchTextLeft - kChurchStepGap;
        m_text.Draw(centred ? "\\c" + line : line, left, y, width, 0, kInk);
        y += kChurchLineHeight;
    }
    if (m_page == kFeedPage) {
        // The headings stand one line above the first row and take their places from its boxes, so
        // they move with the layout.
        const int headY = m_rows[0].amount.GetY() + origin.y - kChurchLineHeight;
        m_text.Draw("Mercancías"_cp, at.x + kChurchTextLeft, headY, 200, 0, kInk);
        m_text.Draw("Almacén"_cp, m_rows[0].stock.GetX() + origin.x, headY, 200, 0, kInk);
        m_text.Draw("Donación"_cp, m_rows[0].amount.GetX() + origin.x, headY, 200, 0, kInk);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const FoodRow& row = m_rows[i];
            const int rowY = row.amount.GetY() + origin.y;
            const int unit = IsLoadGood(church::kRowGoods[i]) ? kLoadSymbolId : kBarrelSymbolId;
            m_text.Draw(kChurchGoodNames[i], at.x + kChurchTextLeft, rowY, 200, 0, kInk);
            DrawPicture(unit, 0, row.stock.GetX() + origin.x + row.stock.GetWidth(), rowY);
            DrawPicture(unit, 0, row.amount.GetX() + origin.x + row.amount.GetWidth(), rowY);
        }
    }
    // The money symbol follows the gold box, which UpdateExtension hides once the status is above
    // 2.
    const bool money = m_page == kRedecorationPage || (m_page == kExtensionPage && m_status <= 2);
    if (money)
        DrawPicture(kMoneySymbol, 0, m_gold.GetX() + origin.x + m_gold.GetWidth() + kChurchStepGap, m_gold.GetY() + origin.y);
    if (m_page > kNothingPage) {
        DrawNave(at);
        if (auto* priest = FindWindow<CInteriorAnimation>()) priest->DrawDecorations(*this);
    }
    // The caller's constant colour and render target are put back, since the drawing above may
    // have changed them.
    rdx_SetConstantColor(colour);
    if (previous) rdx_SetRenderDest(previous);
}

} // namespace velmora

/*
 * Shows the player's bath and his talks with bathing councillors, as a small state machine over
 * m_page. Open resets the state and leaves no page shown; SetPage then turns a menu button into
 * the bath page or a councillor's talk page, and Bribe moves from there to the answer. Update
 * clamps the amount to the player's cash before the talk page reads it, so that order matters.
 * Changes to the game are queued as commands, while m_lastBath, m_talked and m_answer keep what
 * the window itself needs to know at once. Draw builds its texts afresh from the game and these
 * fields.
 */
#include "buildings/BathParchment.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "common/Cp1252.h"
#include "parchments/ParchmentPainter.h"
#include "rules/Council.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"
#include "rules/TownOfficeCommands.h"

#include <algorithm>
#include <string_view>

namespace velmora {

namespace {

constexpr const char* kBathSoundScript = "./scripts/sound.ini";
constexpr int kBathTextLeft = 70;
constexpr int kBathTextAbove = 50;
constexpr int kBathStepGap = 2;
// The plus button leaves room for the currency symbol right of the field.
constexpr int kBathPlusGap = 21;
constexpr int kBathSymbolGap = 2;
constexpr int kBathCentrePan = 64;
// A council mark of 255 means that the councillor is bound to no merchant.
constexpr uint8_t kBathNobody = 255;

constexpr std::string_view kBathCaption = "Darte un baño"_cp;
constexpr std::string_view kBathStillWet = "\\f1_Ni siquiera te has secado desde tu último baño."_cp;
constexpr std::string_view kBathAtLast =
    "\\f1_¡Por fin un baño! Han pasado más de tres semanas desde la última vez."_cp;
constexpr std::string_view kBathRefreshed = "\\f1_Un baño así le hace sentirse bien a uno."_cp;
// The spoken lines from here on carry no font markup, since BathSpoken adds it with the quotes.
// Those in A and B halves take the player's name between them.
constexpr std::string_view kBathTalkCaption = "Conversación con "_cp;
constexpr std::string_view kBathAgain = "¿Otra vez tú? Deja que me bañe en paz, por favor."_cp;
constexpr std::string_view kBathGreetingA = "Saludos, "_cp;
constexpr std::string_view kBathGreetingB = ". ¿No es una maravilla darse un baño de nuevo?"_cp;
constexpr std::string_view kBathFriendA = "Nos volvemos a encontrar, "_cp;
constexpr std::string_view kBathFriendB = ". Recuerdo lo agradable que fue nuestro último encuentro."_cp;
constexpr std::string_view kBathRivalA = "¡Vaya! ¿También estás aquí, "_cp;
constexpr std::string_view kBathRivalB = "? Acabo de hablar con uno de tus competidores."_cp;
// Indexed by m_answer, so the order must stay that of kTaken, kTakenGladly and kRefused.
constexpr std::string_view kBathAnswers[3] = {
    "Ajá, un soborno, ¿eh? Muy bien, cogeré tu oro. Ya veremos qué puedo hacer por ti."_cp,
    "Vaya, es una cantidad muy atractiva. Puedes estar seguro de mi lealtad."_cp,
    "¿Qué se supone que debo hacer con esta miseria? Espero que te des cuenta de que un hombre de mi posición "
    "espera algo más de alguien como tú."_cp};

// A name inside a marked-up block: a backslash would start markup.
std::string BathPlainName(std::string_view name) {
    std::string s(name);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// A councillor's words: the small font, in double quotes.
std::string BathSpoken(std::string_view words) { return "\\f1_\"" + std::string(words) + "\""; }

} // namespace

CBathParchment::CBathParchment() : CBuildingParchment("CBathParchment") {
    // Nothing is posted here: the game screen is set up for a loaded game
    // as well, whose merchants keep the baths they took. A merchant who
    // never bathed keeps tick 0, which reads as a long time ago.
}

// The buttons and the field are members and are destroyed before the base class destructor runs,
// so they have to be detached here, while they still exist.
CBathParchment::~CBathParchment() { DetachControls(); }

bool CBathParchment::Load(std::string file, int) {
    g_ResourceTable.LoadTexList(file, kTextureList);
    int32_t values[3] = {};
    // Without the script entry the offset keeps its former value, zero on a first load.
    if (ScriptGetInt3(file, kSection, "Bestaet2DPos", values)) m_bribeOffset = {values[0], values[1], values[2]};
    m_amount.Load(file, kAmountBox);
    m_amount.SetValue(&m_amountValue);
    m_amount.SetCursorColor(kInk);
    m_amount.SetMinimum(0);
    // The field accepts nothing but 0 until Open sets the maximum from the player's cash.
    m_amount.SetMaximum(0);
    if (g_SoundManager) g_SoundManager->LoadSoundList(kBathSoundScript, kSoundList);
    SetSize(kWidth, kHeight, 0);
    SetVisible(false);
    m_loaded = true;
    return true;
}

void CBathParchment::ReleaseControls() {
    CBuildingParchment::ReleaseControls();
    for (CKestrelButton* b : {&m_bribe, &m_minus, &m_plus}) b->Reset();
    m_amount.Reset();
    m_amountValue.Clear();
}

// ---- Reading the game --------------------------------------------------------

const CMerchant* CBathParchment::Player() const {
    const uint32_t local = LocalMerchant();
    // The local merchant's number may lie beyond the merchants of the world; callers get null then
    // and treat the player as having no cash.
    return local < State().world.GetMerchantCount() ? State().world.GetMerchant(static_cast<uint16_t>(local)) : nullptr;
}

const CTown* CBathParchment::ShownTown() const {
    return GetTown() >= 0 ? State().world.GetTown(static_cast<uint32_t>(GetTown())) : nullptr;
}

bool CBathParchment::WasTalkedTo(int councillor) const {
    return councillor >= 0 && councillor < kCouncillors && m_talked[static_cast<size_t>(councillor)] != 0;
}

CBathParchment::BathMood CBathParchment::MoodAfter(uint32_t now, int32_t lastBath) {
    // The future case is tested before the subtraction, which is unsigned and would otherwise wrap
    // to a huge span.
    if (lastBath <= 0 || static_cast<uint32_t>(lastBath) > now) return BathMood::AtLast;
    // Cuts the span down to whole days. With 256 ticks to the day, 1535 ticks count as 5 days
    // (1280) and are still wet, while 1536 are 6 days and refreshed. 5631 ticks count as 21 days
    // and are still refreshed; from 5632, the 22nd day, the answer is AtLast.
    const uint32_t elapsed = (now - static_cast<uint32_t>(lastBath)) / kTicksPerDay * kTicksPerDay;
    if (elapsed < kStillWetTicks) return BathMood::StillWet;
    if (elapsed > kAtLastTicks) return BathMood::AtLast;
    return BathMood::Refreshed;
}

// ---- Opening, pages and closing ------------------------------------------------

void CBathParchment::Open() {
    // An open window is left alone, so a second call cannot reset a talk or drop a bath that is
    // still pending.
    if (!m_loaded || IsShown()) return;
    CBuildingParchment::Open();
    CopyButton(m_bribe, kActionStyle);
    m_bribe.SetText("Sobornar");
    m_bribe.SetColor(0, kDisabledInk);
    PlaceControl(m_bribe, m_bribeOffset[0], m_bribeOffset[1]);
    CopyButton(m_minus, kStepStyle);
    m_minus.SetText("-");
    m_minus.SetType(CKestrelButton::kPermanent);
    CopyButton(m_plus, kStepStyle);
    m_plus.SetText("+");
    m_plus.SetType(CKestrelButton::kPermanent);

    const uint32_t now = State().world.tick;
    // A councillor who was offended listens again once a day has passed.
    if (now - m_lastOpen > kTicksPerDay) m_talked.fill(0);
    const CMerchant* me = Player();
    // The merchant's personSpare holds the tick of his last bath. It is copied once here, and
    // RecordBath keeps the copy up to date while the command is still queued.
    m_lastBath = me ? me->personSpare : 0;
    m_lastOpen = now;

    const int fieldX = (GetWidth() - m_amount.GetWidth()) / 2, fieldY = 2 * GetHeight() / 3;
    PlaceControl(m_amount, fieldX, fieldY);
    // Debts count as no cash, so the maximum never drops below the field's minimum of 0.
    const int cash = me ? std::max(me->cash, 0) : 0;
    m_amount.SetMaximum(cash);
    if (m_amount.m_value > cash) m_amount.SetValue(cash);
    AddControl(m_amount);
    PlaceControl(m_minus, fieldX - m_minus.GetWidth() - kBathStepGap, fieldY);
    PlaceControl(m_plus, fieldX + m_amount.GetWidth() + kBathPlusGap, fieldY);
    m_controlsShown = false;
    m_bribeDone = false;
    m_bathPending = false;
    // Draw paints nothing until SetPage has chosen a page.
    m_page = kNoPage;
}

void CBathParchment::RecordBath() {
    // The flag allows one command for a bath, although both a change to a councillor and closing
    // the window come through here.
    if (!m_bathPending) return;
    m_bathPending = false;
    const uint32_t now = State().world.tick;
    Queue(cmd::TakeBath{static_cast<int32_t>(LocalMerchant()), static_cast<int32_t>(now)});
    // Set at once and not when the command has run, so that going back to the bath page in the
    // same visit already finds the new bath.
    m_lastBath = static_cast<int32_t>(now);
}

void CBathParchment::ShowControls(bool shown) {
    for (CDrawable* c : std::initializer_list<CDrawable*>{&m_amount, &m_minus, &m_plus, &m_bribe}) c->SetVisible(shown);
    // A hidden field must not go on receiving the player's keys.
    if (!shown && m_amount.HasKeyFocus()) m_amount.ClearKeyFocus();
    // UpdateTalk calls this every frame, so a repaint is asked for just when the state changes.
    if (shown != m_controlsShown) Repaint();
    m_controlsShown = shown;
}

void CBathParchment::SetPage(int page) {
    // Takes the menu's button number, not the window's own page: 0 is the bath, 3 is councillor 2
    // on the talk page. Numbers above 4 fall to the last councillor.
    if (!IsShown() || page < 0) return;
    GetCloseButton().SetVisible(true);
    ShowControls(false);
    m_bribeDone = false;
    CInteriorPanel* panel = FindWindow<CInteriorPanel>();
    if (page == kBathPage) {
        if (g_SoundManager) g_SoundManager->PlaySample(kBathSample, false, false, -1, kBathCentrePan, false, false);
        // The bath is merely noted here. Recording it now would set m_lastBath to the present
        // tick, and the page would answer every bath with the still-wet text.
        m_bathPending = true;
        if (panel) {
            // The cover begins at the height where Draw starts the text: a window 400 high gives
            // 150. The lower bound of 0 keeps a small window from wrapping the unsigned offset.
            panel->SetCoverOffset(static_cast<uint16_t>(std::max(GetHeight() / 2 - kBathTextAbove, 0)));
            panel->ShowCover();
        }
        CBuildingParchment::SetPage(kBathPage);
        return;
    }
    if (panel) {
        panel->SetCoverOffset(kTalkVeil);
        panel->ShowCover();
    }
    m_councillor = static_cast<uint8_t>(std::clamp(page - 1, 0, kCouncillors - 1));
    // Leaving the tub for a councillor ends the bath, so it is recorded before the talk page
    // appears.
    RecordBath();
    // An offer typed for one councillor is not carried over to the next.
    m_amount.SetValue(0);
    CBuildingParchment::SetPage(kTalkPage);
}

void CBathParchment::Close() {
    if (!IsShown()) return;
    if (m_amount.HasKeyFocus()) m_amount.ClearKeyFocus();
    // Records a bath the player took without talking to anybody afterwards.
    RecordBath();
    m_controlsShown = false;
    CBuildingParchment::Close();
}

// ---- Every frame ---------------------------------------------------------------

void CBathParchment::FollowCash() {
    // Cash can change while the window is open, so the limit and an amount already entered follow
    // it in each frame.
    const CMerchant* me = Player();
    const int cash = me ? std::max(me->cash, 0) : 0;
    m_amount.SetMaximum(cash);
    if (m_amount.m_value > cash) m_amount.SetValue(cash);
}

void CBathParchment::Update() {
    if (!IsShown()) return;
    FollowCash();
    if (m_page == kTalkPage) UpdateTalk();
    CBuildingParchment::Update();
}

void CBathParchment::UpdateTalk() {
    // FollowCash has just set the maximum to the cash, and this lowers it to the largest bribe:
    // cash of 2,500,000 allows 999,999, cash of 3400 stays 3400.
    const int most = std::min(m_amount.m_maximum, kMostBribe);
    m_amount.SetMaximum(most);
    const int value = std::clamp(m_amount.m_value, 0, most);
    if (value != m_amount.m_value) m_amount.SetValue(value);
    m_bribe.Enable(value > 0);
    m_minus.Enable(value != 0);
    m_plus.Enable(value < most);
    if (m_bribe.WasClicked() && value > 0) Bribe();
    // Steps stop at the limits instead of being refused: from 400 minus gives 0, and with 3400 in
    // cash plus goes from 3000 to 3400.
    if (m_minus.WasClicked()) m_amount.SetValue(std::max(m_amount.m_value - kBribeStep, 0));
    if (m_plus.WasClicked()) m_amount.SetValue(std::min(m_amount.m_value + kBribeStep, most));
    const CTown* town = ShownTown();
    const bool bound = town && town->councilMarks[m_councillor] == LocalMerchant();
    // The page is tested again because Bribe may have moved to the answer above, and the controls
    // then vanish in the same frame. They also stay hidden for a councillor already bound to the
    // player or offended by him.
    ShowControls(m_page == kTalkPage && town && !bound && !WasTalkedTo(m_councillor) && !m_bribeDone);
}

void CBathParchment::Bribe() {
    const CTown* town = ShownTown();
    if (!town || !Player()) return;
    Repaint();
    const auto local = static_cast<uint16_t>(LocalMerchant());
    const int32_t amount = m_amount.m_value;
    // The price is asked afresh at every offer; the game checks the sum again.
    const uint32_t price = GetCouncillorBribe(State().world, *town, local, m_councillor, InterfaceRand().Next());
    // The amount is above 0 here, as UpdateTalk checked, so the cast to unsigned keeps its value.
    if (price <= static_cast<uint32_t>(amount)) {
        Queue(cmd::BribeCouncillor{{m_councillor, local, amount, town->index}});
        // One and a half times the price earns the warmer answer: at a price of 1000, 1500 does
        // and 1499 does not. The product is taken in 64 bits so that a high price cannot overflow.
        m_answer = uint64_t{static_cast<uint32_t>(amount)} >= uint64_t{price} * 3 / 2 ? kTakenGladly : kTaken;
    } else {
        // A refused offer is sent with the sum 0, and the mark below keeps the controls away on a
        // later visit to him.
        Queue(cmd::WinCouncillor{{m_councillor, local, 0, town->index}});
        m_talked[m_councillor] = 1;
        m_answer = kRefused;
    }
    // Set directly, since SetPage counts in menu buttons and would take 2 for the second
    // councillor and start a new talk.
    m_page = kAnswerPage;
    m_bribeDone = true;
}

// ---- What the window says --------------------------------------------------------

std::string CBathParchment::Caption() const {
    if (!IsShown()) return {};
    if (m_page == kBathPage) return std::string(kBathCaption);
    if (m_page != kTalkPage && m_page != kAnswerPage) return {};
    const CTown* town = ShownTown();
    if (!town) return {};
    const CNameLists& names = State().names;
    return std::string(kBathTalkCaption) + BathPlainName(names.GetFirstName(town->councilFirstName[m_councillor])) +
           " " + BathPlainName(names.GetFamilyName(town->councilFamilyName[m_councillor]));
}

std::string CBathParchment::PageText() const {
    if (!IsShown()) return {};
    if (m_page == kBathPage) {
        switch (MoodAfter(State().world.tick, m_lastBath)) {
        case BathMood::StillWet: return std::string(kBathStillWet);
        case BathMood::AtLast: return std::string(kBathAtLast);
        case BathMood::Refreshed: return std::string(kBathRefreshed);
        }
        return {};
    }
    // The bound keeps the index inside the three answers.
    if (m_page == kAnswerPage) return BathSpoken(kBathAnswers[std::min<uint8_t>(m_answer, kRefused)]);
    if (m_page != kTalkPage) return {};
    const CTown* town = ShownTown();
    const CMerchant* me = Player();
    if (!town || !me) return {};
    const CNameLists& names = State().names;
    const std::string player = BathPlainName(me->GetFirstName(names)) + " " + BathPlainName(me->GetFamilyName(names));
    const uint8_t mark = town->councilMarks[m_councillor];
    // The order of the tests decides the greeting. With four merchants and the player as number 1,
    // mark 1 is a friend, marks 255 and 7 count as unbound, and mark 2 belongs to a rival.
    if (mark == LocalMerchant()) return BathSpoken(std::string(kBathFriendA) + player + std::string(kBathFriendB));
    if (mark == kBathNobody || mark >= State().world.GetMerchantCount()) {
        if (WasTalkedTo(m_councillor)) return BathSpoken(kBathAgain);
        return BathSpoken(std::string(kBathGreetingA) + player + std::string(kBathGreetingB));
    }
    return BathSpoken(std::string(kBathRivalA) + player + std::string(kBathRivalB));
}

void CBathParchment::Draw(RenderTarget frame, Point3 origin) {
    if (!IsShown() || !IsVisible() || m_page == kNoPage) return;
    const int x = GetX() + origin.x, y = GetY() + origin.y;
    if (!ParchmentPainter().IsInClip(Rect{x, y, x + GetWidth(), y + GetHeight()})) return;
    // The former target and colour are put back at the end, so whatever is drawn next finds them
    // unchanged. Without a frame the current target stays in use.
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    const uint32_t colour = rdx_GetConstantColor();
    DrawCaptionWithShadow(Caption(), *this);
    m_text.Draw(PageText(), x + kBathTextLeft, y + GetHeight() / 2 - kBathTextAbove, GetWidth() - 2 * kBathTextLeft, 0,
                kInk);
    // The symbol belongs to the amount field and fills the gap left before the plus button, so it
    // appears and goes with the controls.
    if (m_controlsShown)
        DrawPicture(kMoneySymbol, 0, m_amount.GetX() + origin.x + m_amount.GetWidth() + kBathSymbolGap,
                    m_amount.GetY() + origin.y);
    rdx_SetConstantColor(colour);
    if (previous) rdx_SetRenderDest(previous);
}

} // namespace velmora

/*
 * Runs a page on which the player sets, for three kinds of letters, how long they are kept and
 * whether an arrival shows a notice or plays a sound, plus one switch for events. Load reads the
 * page layout and builds the controls, and has to come before Open, which measures with them. Open
 * copies the local merchant's record into m_keep, m_switches and m_events; Update changes those
 * copies on clicks and Draw paints from them. Nothing reaches the game until Close, which queues
 * the edited values as commands and then writes them to the options file. Reset tears the page
 * down without sending.
 */
#include "sidemenus/LetterSettingsParchment.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "common/ListField.h"
#include "parchments/DialogParchment.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"
#include "platform/base/ProfileIni.h"
#include "rules/LetterCommands.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace velmora {

namespace {

// Indexed by the keep value, so a higher number means a shorter life: 0 never deletes and 5
// deletes at once. kMostKeep must not go past the last entry here.
constexpr std::string_view kLetterKeepTexts[] = {
    "No borrar nunca"_cp,     "Borrar tras 40 días"_cp, "Borrar tras 20 días"_cp,
    "Borrar tras 10 días"_cp, "Borrar tras 5 días"_cp,  "Borrar inmediatamente"_cp,
};
// The order is the category index shared by m_keep, the rows of controls and the bits of
// m_switches, so these names cannot be reordered alone.
constexpr std::string_view kLetterCategoryNames[] = {"Notificaciones oficiales"_cp, "Cartas personales"_cp,
                                                     "Información comercial"_cp};
constexpr std::string_view kLetterSettingsTitle = "Configuración de las notificaciones"_cp;
// The text the margin is measured by: the widest keeping text but one.
constexpr std::string_view kLetterMarginText = "Borrar tras 40 días"_cp;
constexpr int kSettingsLeftMode = 1;
constexpr int kSettingsCentreMode = 3;

// Clamping before the cast stops wraparound: with a limit of 255, 300 becomes 255 instead of 44,
// and -1 becomes 0 instead of 255.
uint8_t ClampedSettingsByte(int v, int most) { return static_cast<uint8_t>(std::clamp(v, 0, most)); }

// Gives null when the seat's index matches no merchant. The index is compared at full width before
// it is narrowed to 16 bits, so a large value cannot wrap onto some other merchant.
const CMerchant* LocalLetterMerchant() {
    const CGameState& state = TheSession().State();
    const uint32_t local = state.seat.localMerchant;
    return local < state.world.GetMerchantCount() ? state.world.GetMerchant(static_cast<uint16_t>(local)) : nullptr;
}

} // namespace

// --- the settings record ---

LetterSettings LetterSettings::FromOptions(std::string_view options, int sound) {
    // List fields are numbered from 1: fields 1 to 3 are the keep values, 4 the event switch and 5
    // to 8 the further values. With "2|0|1|7|300|0|0|0" the keeps are 2, 0 and 1, events becomes 1
    // and further[0] is cut to 255.
    std::array<int, 8> fields{};
    for (size_t k = 0; k < fields.size(); ++k) fields[k] = GetListFieldInt(options, static_cast<int>(k) + 1);
    LetterSettings s;
    for (int k = 0; k < kCategories; ++k)
        s.keep[static_cast<size_t>(k)] = ClampedSettingsByte(fields[static_cast<size_t>(k)], kMostKeep);
    s.events = fields[3] != 0 ? 1 : 0;
    for (size_t k = 0; k < s.further.size(); ++k) s.further[k] = ClampedSettingsByte(fields[4 + k], 255);
    // Unlike the list fields this value is not clamped; the cast keeps its low eight bits, so 256
    // would turn into 0.
    s.switches = static_cast<uint8_t>(sound);
    return s;
}

// Writes the fields in the order FromOptions reads them. The switches are not part of this text;
// Save stores them under a key of their own.
std::string LetterSettings::OptionsText() const {
    // Eight byte values of at most three digits and seven bars need 31 characters and a
    // terminator, so the text is not cut.
    char text[96];
    std::snprintf(text, sizeof text, "%i|%i|%i|%i|%i|%i|%i|%i", keep[0], keep[1], keep[2], events != 0 ? 1 : 0,
                  further[0], further[1], further[2], further[3]);
    return text;
}

CGameCommand LetterSettings::Command(uint16_t merchant) const {
    // The event switch travels as the fourth keep byte, matching letterKeep[3], where Open looks
    // for it. The further values are not sent.
    return ToCommand(cmd::SetLetterSettings{
        merchant, {keep[0], keep[1], keep[2], static_cast<uint8_t>(events != 0 ? 1 : 0)}, switches});
}

// --- the page ---

CLetterSettingsParchment::CLetterSettingsParchment() : CDialogBG("CDialogBG") {}

// Reset runs while the controls still exist, so they are taken off the screen before they are
// destroyed.
CLetterSettingsParchment::~CLetterSettingsParchment() { Reset(); }

void CLetterSettingsParchment::HideControls() {
    for (CDrawable* c : std::initializer_list<CDrawable*>{&m_close, &m_eventToggle, &m_eventMark}) HideControl(*c);
    for (size_t i = 0; i < LetterSettings::kCategories; ++i)
        for (CDrawable* c : std::initializer_list<CDrawable*>{&m_minus[i], &m_plus[i], &m_sound[i], &m_notice[i],
                                                              &m_soundMarks[i], &m_noticeMarks[i]})
            HideControl(*c);
}

std::string_view CLetterSettingsParchment::KeepText(int keep) {
    return kLetterKeepTexts[static_cast<size_t>(std::clamp(keep, 0, int{LetterSettings::kMostKeep}))];
}

bool CLetterSettingsParchment::Load(std::string file, int section) {
    const std::string options = GetPrivateProfileString(kOptionsSection, kOptionsKey, kDefaultOptions, kOptionsFile);
    const int sound = GetPrivateProfileInt(kOptionsSection, kSoundKey, kDefaultSound, kOptionsFile);
    // The stored settings are read but not applied: the merchant's own
    // record decides until the player edits them here.
    m_stored = LetterSettings::FromOptions(std::string_view(options).substr(0, kOptionsBuffer - 1), sound);

    char name[32];
    // Section 3, for example, reads its layout from "Parchment3" in the file passed in, while the
    // options above come from kOptionsFile.
    std::snprintf(name, sizeof name, "Parchment%i", section);
    auto num = [&](const char* key, int def) { return g_ScriptCache.GetInt(name, key, def, file); };
    // The bounds keep the page at least one tile in each direction. One row is added to SizeY, so
    // the default 16 gives 17 rows.
    m_columns = std::max(num("SizeX", 11), 1);
    m_rows = std::max(num("SizeY", 16), 0) + 1;
    m_fontNorm = num("FontNorm", 1);
    m_fontBold = num("FontFett", 0);
    m_smallStep = num("DeltaYKl", 21);
    m_largeStep = num("DeltaYGr", 42);

    m_close.Load(kButtonScript, kCloseTemplate);
    // One button is loaded and copied to the rest. The copies are made before the minus sign is
    // set, so the plus and toggle buttons do not take it over.
    m_minus[0].Load(kButtonScript, kStepTemplate);
    for (CKestrelButton* b : {&m_plus[0], &m_sound[0], &m_notice[0], &m_eventToggle}) m_minus[0].CopyTo(*b);
    m_minus[0].SetText("-");
    m_plus[0].SetText("+");
    m_soundMarks[0].Load(kCheckMarkScript, kCheckMarkSection);
    m_soundMarks[0].CopyTo(m_noticeMarks[0]);
    m_soundMarks[0].CopyTo(m_eventMark);
    // Row 0 must be complete by now, since the other rows take their button texts from it.
    for (size_t i = 1; i < LetterSettings::kCategories; ++i) {
        m_minus[0].CopyTo(m_minus[i]);
        m_plus[0].CopyTo(m_plus[i]);
        m_sound[0].CopyTo(m_sound[i]);
        m_notice[0].CopyTo(m_notice[i]);
        m_soundMarks[0].CopyTo(m_soundMarks[i]);
        m_noticeMarks[0].CopyTo(m_noticeMarks[i]);
    }
    m_open = 0;
    return true;
}

// The m_chartArea callback is optional; without it the page is centred in the general view area.
Rect CLetterSettingsParchment::ChartArea() const {
    return m_chartArea ? m_chartArea() : CDialogParchment::GetViewArea();
}

// Removing the control before adding it keeps a repeated Open from listing it twice. A mark that
// starts hidden is attached all the same, so Update can switch it with SetVisible alone.
void CLetterSettingsParchment::ShowControl(CDrawable& control, int x, int y, bool shown) {
    control.SetPos(x, y, 0);
    if (m_screen) {
        m_screen->RemoveChild(&control);
        m_screen->AddChild(&control);
    }
    control.SetVisible(shown);
}

void CLetterSettingsParchment::HideControl(CDrawable& control) {
    control.SetVisible(false);
    if (m_screen) m_screen->RemoveChild(&control);
}

// Without a local merchant the page stays closed and nothing is changed.
void CLetterSettingsParchment::Open() {
    const CMerchant* merchant = LocalLetterMerchant();
    if (!merchant) return;
    // The cap matters beyond the text lookup: Update compares for equality with kMostKeep to
    // switch the minus button, and a larger value would miss that test.
    for (size_t k = 0; k < m_keep.size(); ++k)
        m_keep[k] = std::min(merchant->letterKeep[k], LetterSettings::kMostKeep);
    // Bits 0 to 2 are the sound switches and bits 3 to 5 the notice switches, one per category. A
    // value of 18 (16 + 2) turns on both for category 1.
    m_switches = merchant->letterNotify;
    m_events = merchant->letterKeep[3] != 0 ? 1 : 0;

    const int tile = GetTileSize();
    const int width = m_columns * tile, height = m_rows * tile;
    const Rect chart = ChartArea();
    // Centres the page in the chart: a 600 wide page in a chart 800 wide starting at 100 gets x =
    // 200.
    const int x = (chart.Width() - width) / 2 + chart.left;
    const int y = (chart.Height() - height) / 2 + chart.top;
    ITextMetrics& metrics = DefaultTextMetrics();
    // Leaves room for a button beside the centred keep text. With width 600, text 200 and button
    // 20 the margin is 180: the text spans 200 to 400 and the plus button starts at 420. The
    // button width is known only after Load.
    m_margin = (width - metrics.TextWidth(m_fontBold, kLetterMarginText)) / 2 - m_minus[0].GetWidth();
    m_titleHeight = metrics.FontHeight(kCaptionFont);

    // The screen is remembered so that the page and its controls are later removed from the one
    // they were added to, even if another is on top by then.
    m_screen = g_ScreenList.GetTopScreen();
    if (m_screen) {
        m_screen->RemoveChild(this);
        m_screen->AddChild(this);
    }
    SetPos(x, y, 0);
    SetSize(width, height, 0);
    BuildTileMap(width, height, kPlain);
    CParchmentBase::Open();
    SetVisible(true);

    ShowControl(m_close, x + width - m_close.GetWidth() - kCloseInset, y + height - m_close.GetHeight() - kCloseInset,
                true);
    m_close.Enable(true);
    const int left = x + m_margin - kRowIndent, right = x + width - m_margin;
    // This is the height of the first keep text, one small step below its heading. The offsets
    // from here on repeat the steps in Draw, so a change to either must be made in both.
    int line = y + m_titleHeight + m_largeStep + m_smallStep;
    for (size_t i = 0; i < LetterSettings::kCategories; ++i) {
        ShowControl(m_plus[i], right, line, true);
        // Plus lengthens the keeping time by lowering the number, so it is off at 0; minus is off
        // at kMostKeep.
        m_plus[i].Enable(m_keep[i] > 0);
        ShowControl(m_minus[i], left, line, true);
        m_minus[i].Enable(m_keep[i] < LetterSettings::kMostKeep);
        const int notice = line + 2 * m_smallStep, sound = line + 3 * m_smallStep;
        ShowControl(m_notice[i], left, notice, true);
        m_notice[i].Enable(true);
        ShowControl(m_noticeMarks[i], left - kCheckMarkShift, notice, (m_switches & (8u << i)) != 0);
        ShowControl(m_sound[i], left, sound, true);
        m_sound[i].Enable(true);
        ShowControl(m_soundMarks[i], left - kCheckMarkShift, sound, (m_switches & (1u << i)) != 0);
        // Moves on to the next keep text. With the default steps of 21 and 42 a category takes 4 *
        // 21 + 42 = 126 pixels.
        line += 4 * m_smallStep + m_largeStep;
    }
    ShowControl(m_eventToggle, left, line, true);
    m_eventToggle.Enable(true);
    ShowControl(m_eventMark, left - kCheckMarkShift, line, m_events == 1);
    m_open = 1;
}

// Marks the strip between the minus and plus buttons of a row for repainting, which is where its
// keep text stands.
void CLetterSettingsParchment::InvalidateKeepText(int row) {
    Point3 minus, plus;
    m_minus[static_cast<size_t>(row)].GetPos3(minus);
    m_plus[static_cast<size_t>(row)].GetPos3(plus);
    const int left = minus.x + m_minus[static_cast<size_t>(row)].GetWidth();
    g_ScreenList.AddClipRect(Rect{left, minus.y, plus.x, minus.y + m_minus[static_cast<size_t>(row)].GetHeight()});
}

// Handles at most one click per call, as each branch returns. Closing is tested first, so no edit
// follows it in the same call.
void CLetterSettingsParchment::Update() {
    if (!m_open) return;
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    for (size_t i = 0; i < LetterSettings::kCategories; ++i) {
        uint8_t& keep = m_keep[i];
        if (m_minus[i].WasClicked()) {
            if (keep < LetterSettings::kMostKeep) {
                // The comparison sees the value before the increment: leaving 0 makes plus usable
                // again, and arriving at kMostKeep turns minus off.
                if (keep++ == 0) m_plus[i].Enable(true);
                if (keep == LetterSettings::kMostKeep) m_minus[i].Enable(false);
            }
            InvalidateKeepText(static_cast<int>(i));
            return;
        }
        if (m_plus[i].WasClicked()) {
            if (keep > 0) {
                // The mirror case: the old value decides whether minus comes back, the new one
                // whether plus goes off.
                if (keep-- == LetterSettings::kMostKeep) m_minus[i].Enable(true);
                if (keep == 0) m_plus[i].Enable(false);
            }
            InvalidateKeepText(static_cast<int>(i));
            return;
        }
        if (m_sound[i].WasClicked()) {
            // Flips this category's sound bit and leaves the other switches alone; the mark then
            // follows the new bit.
            m_switches = static_cast<uint8_t>(m_switches ^ (1u << i));
            m_soundMarks[i].SetVisible((m_switches & (1u << i)) != 0);
            return;
        }
        if (m_notice[i].WasClicked()) {
            m_switches = static_cast<uint8_t>(m_switches ^ (8u << i));
            m_noticeMarks[i].SetVisible((m_switches & (8u << i)) != 0);
            return;
        }
    }
    if (m_eventToggle.WasClicked()) {
        m_events = m_events ? 0 : 1;
        m_eventMark.SetVisible(m_events == 1);
    }
}

void CLetterSettingsParchment::Draw(RenderTarget frame, Point3 origin) {
    if (!m_open || !IsVisible()) return;
    const int L = GetX() + origin.x, T = GetY() + origin.y;
    IParchmentPainter& painter = ParchmentPainter();
    // This test comes before the render target and colour are changed, so leaving here has nothing
    // to restore.
    if (!painter.IsInClip(Rect{L, T, L + GetWidth(), T + GetHeight()})) return;
    // The earlier target is kept for the end of the function. It stays 0 when no frame is given,
    // and then no target is set back.
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    const uint32_t colour = rdx_SetConstantColor(kOpaqueWhite);
    DrawBackground(Point3{L, T, 0});
    const int middle = L + GetWidth() / 2;
    // The highlight goes down first, one pixel right and below, so that the caption drawn over it
    // looks raised.
    painter.Text(kCaptionFont, kSettingsCentreMode, middle + 1, T + m_titleHeight + 1, kLetterSettingsTitle,
                 kCaptionHighlight);
    painter.Text(kCaptionFont, kSettingsCentreMode, middle, T + m_titleHeight, kLetterSettingsTitle, kCaptionText);
    const int indented = L + m_margin - kRowIndent, text = L + m_margin;
    int y = T + m_titleHeight + m_largeStep;
    for (size_t i = 0; i < LetterSettings::kCategories; ++i) {
        painter.Text(m_fontBold, kSettingsLeftMode, indented, y, kLetterCategoryNames[i], kTextColour);
        y += m_smallStep;
        painter.Text(m_fontNorm, kSettingsCentreMode, middle, y, KeepText(m_keep[i]), kTextColour);
        y += m_smallStep;
        painter.Text(m_fontNorm, kSettingsLeftMode, indented, y, "Cuando lleguen...", kTextColour);
        y += m_smallStep;
        painter.Text(m_fontNorm, kSettingsLeftMode, text, y, "Mostrar aviso", kTextColour);
        y += m_smallStep;
        painter.Text(m_fontNorm, kSettingsLeftMode, text, y, "Reproducir sonido", kTextColour);
        y += m_largeStep;
    }
    painter.Text(m_fontBold, kSettingsLeftMode, indented, y, "Notificación de sucesos"_cp, kTextColour);
    y += m_smallStep;
    painter.Text(m_fontNorm, kSettingsLeftMode, text, y, "Activo", kTextColour);
    rdx_SetConstantColor(colour);
    if (previous) rdx_SetRenderDest(previous);
}

void CLetterSettingsParchment::Close() {
    HideControls();
    // Remembered before m_open is cleared, because the edits are sent only if the page was really
    // open; a second Close sends nothing.
    const bool wasOpen = m_open != 0;
    m_open = 0;
    if (!HasTileMap()) return;
    CDialogBG::Close();
    SetVisible(false);
    if (m_screen) m_screen->RemoveChild(this);
    g_ScreenList.AddClipRect(ScreenArea());
    if (!wasOpen) return;
    CGameSession& session = TheSession();
    const CGameState& state = session.State();
    const uint32_t local = state.seat.localMerchant;
    if (local < state.world.GetMerchantCount()) {
        LetterSettings edited;
        edited.keep = m_keep;
        edited.events = static_cast<uint8_t>(m_events);
        edited.switches = m_switches;
        // The values are queued ahead of the command that applies them. The further values can
        // stay unset in edited, as Command does not carry them.
        session.QueueCommand(edited.Command(static_cast<uint16_t>(local)));
        session.QueueCommand(cmd::ApplyLetterSettings{static_cast<int32_t>(local), 1});
    }
    Save(kOptionsFile);
}

// The file argument is ignored and kOptionsFile is always written. Without a merchant there is
// nothing to store, which counts as success.
bool CLetterSettingsParchment::Save(const std::string&) {
    const CMerchant* merchant = LocalLetterMerchant();
    if (!merchant) return true;
    LetterSettings shown;
    shown.keep = m_keep;
    shown.events = static_cast<uint8_t>(m_events != 0 ? 1 : 0);
    // The page does not edit these four values, so they are taken from the merchant's record to
    // keep the options text complete.
    for (size_t k = 0; k < shown.further.size(); ++k) shown.further[k] = merchant->letterKeep[4 + k];
    // A failed first write ends the save, leaving the sound key as it was.
    if (!WritePrivateProfileString(kOptionsSection, kOptionsKey, shown.OptionsText(), kOptionsFile)) return false;
    return WritePrivateProfileString(kOptionsSection, kSoundKey, std::to_string(int{m_switches}), kOptionsFile);
}

// Takes the page's inner area out of the clip region. The edges are inset by the alpha pixels, so
// what lies under them is still painted: at x 100 and width 600, with alpha 8 and roller 20, the
// cut runs from 128 to 672.
void CLetterSettingsParchment::ExcludeFromClip() {
    if (!m_open || !HasTileMap()) return;
    const int alpha = GetAlphaPixels();
    int roller = 0;
    FrameRect piece;
    if (GetStyle() == kScroll && GetRollerPiece(0, piece)) roller = piece.width;
    rdx_SubClipRect_4i(GetX() + alpha + roller, GetY() + alpha / 2, GetX() + GetWidth() - alpha - roller,
                       GetY() + GetHeight() - alpha);
}

void CLetterSettingsParchment::Reset() {
    // Nothing is sent: the game is over (or the page goes).
    HideControls();
    // Calls the base class directly because this class's own Close would queue the edits and save
    // them.
    if (IsOpen()) CParchmentBase::Close();
    if (m_screen) m_screen->RemoveChild(this);
    // Cleared only after the controls and the page have been removed through it. A later
    // HideControl then just hides, so the destructor can run Reset again.
    m_screen = nullptr;
    SetVisible(false);
    m_close.Reset();
    m_eventToggle.Reset();
    m_eventMark.Clear();
    for (size_t i = 0; i < LetterSettings::kCategories; ++i) {
        for (CKestrelButton* b : {&m_minus[i], &m_plus[i], &m_sound[i], &m_notice[i]}) b->Reset();
        m_soundMarks[i].Clear();
        m_noticeMarks[i].Clear();
    }
    FreeTileMap();
    m_open = 0;
}

} // namespace velmora

/*
 * Leads the player through scripted instruction windows laid over the running game. Load reads the
 * shared settings and LoadTutorial fills m_Windows from one step's section; Show then puts the
 * panel and its buttons in front and lays them out. From there Update drives the rest: it keeps
 * that order, turns clicks into NextWindow or PreviousWindow, pulses the current highlight and
 * starts the speech when its time comes. Going past a step's last window leads to NextTutorial,
 * which loads a saved game before it replaces the windows. Layout, drawing, speech and highlights
 * all follow m_CurrentWindow.
 */
#include "gamescreen/GameTutorial.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/NavMap.h"
#include "parchments/MenuBase.h"
#include "parchments/ParchmentBase.h"
#include "townview/LightningView.h"
#include "ui/FrontEnd.h"
#include "ui/WindowRegistry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace velmora {

namespace {

// Names the section with the shared settings; with a number added it names a step, so step 3 is
// read from "GameTutorialBase3".
constexpr const char* kBaseSection = "GameTutorialBase";
// A step holds a handful of windows; a count beyond this is a damaged script.
constexpr int kMaxWindows = 256;
constexpr uint32_t kBlack = 0xFF000000;

std::string StepSection(int n) { return kBaseSection + std::to_string(n); }

// Reads a whole number at `at`, skipping blanks before it; false when none.
bool ReadNumber(std::string_view text, size_t& at, int& out) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    // Remembered before the sign, so that the conversion below sees it.
    const size_t start = at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    const size_t digits = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    // A sign with no digit after it is not a number. `at` may have moved by then, so a caller
    // should give up on false.
    if (at == digits) return false;
    // Clamped: a number far too long for a screen stays a large one.
    const long value = std::strtol(std::string(text.substr(start, at - start)).c_str(), nullptr, 10);
    out = static_cast<int>(std::clamp(value, -100000L, 100000L));
    return true;
}

// Past the next comma; false when there is none.
bool SkipPastComma(std::string_view text, size_t& at) {
    // Whatever stands between the number and the comma is passed over, so "10 px, 20" still reads
    // as 10 and 20. On false `at` is unchanged.
    const size_t comma = text.find(',', at);
    if (comma == std::string_view::npos) return false;
    at = comma + 1;
    return true;
}

} // namespace

CGameTutorial::CGameTutorial() : CDrawable("CDrawable") {
    // The buttons take the clicks; the panel lets them through.
    Enable(false);
    ClearWindows();
    // The flag stays set for as long as the tutorial exists; the destructor clears it.
    if (g_SoundManager) g_SoundManager->m_tutorial = true;
}

// The game screen holds pointers to the panel and to both buttons, which are members. They have to
// leave its child list before they are destroyed.
CGameTutorial::~CGameTutorial() {
    if (CGameScreen* screen = GetGameScreen()) {
        screen->RemoveChild(this);
        screen->RemoveChild(&m_NextButton);
        screen->RemoveChild(&m_PreviousButton);
    }
    if (g_SoundManager) {
        g_SoundManager->StopTitleMusic();
        g_SoundManager->m_tutorial = false;
    }
}

bool CGameTutorial::Load(std::string file, int section) {
    // Kept because NextTutorial reads the later steps from the same script.
    m_Script = file;
    const std::string buttons = g_ScriptCache.GetString(kBaseSection, "File", "", file);
    const int up = g_ScriptCache.GetInt(kBaseSection, "UpButtonID", 0, file);
    const int down = g_ScriptCache.GetInt(kBaseSection, "DownButtonID", 0, file);
    m_LeftSpacing = g_ScriptCache.GetInt(kBaseSection, "LeftSpacing", 0, file);
    m_TopSpacing = g_ScriptCache.GetInt(kBaseSection, "TopSpacing", 0, file);
    m_TutorialCount = g_ScriptCache.GetInt(kBaseSection, "TutorialCount", 0, file);
    // Never negative, since Layout converts it to an unsigned time.
    m_SpeechDelay = std::max(g_ScriptCache.GetInt(kBaseSection, "SpeechDelayMS", 0, file), 0);
    m_NextButton.Load(buttons, down);
    m_PreviousButton.Load(buttons, up);
    // The first window has none before it.
    m_PreviousButton.Enable(false);
    // False means that the step has no windows; the settings and buttons above have been read all
    // the same.
    return LoadTutorial(file, section);
}

std::string CGameTutorial::GetSaveGameName(const std::string& file, int n) {
    return g_ScriptCache.GetString(StepSection(n), "SaveGame", "", file);
}

// Turns a code such as "Rect 10, 20, 300, 40" into a highlight whose first blink counts from
// `now`. Text before "rect" is ignored, and so is text after the fourth number.
std::optional<CGameTutorial::Highlight> CGameTutorial::ReadHighlight(std::string code, uint32_t now) {
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t rect = code.find("rect");
    if (rect == std::string::npos) return std::nullopt;
    // "rect" x, y, w, h: each number after the comma that ends the one
    // before; a missing number or comma is no highlight.
    int values[4] = {};
    size_t at = rect + 4;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && !SkipPastComma(code, at)) return std::nullopt;
        if (!ReadNumber(code, at, values[i])) return std::nullopt;
    }
    Highlight h;
    // The fields are 16 bits wide, so 40000 becomes 32767 instead of wrapping round. A negative
    // width or height becomes 0.
    h.x = static_cast<int16_t>(std::clamp(values[0], -32768, 32767));
    h.y = static_cast<int16_t>(std::clamp(values[1], -32768, 32767));
    h.w = static_cast<int16_t>(std::clamp(values[2], 0, 32767));
    h.h = static_cast<int16_t>(std::clamp(values[3], 0, 32767));
    h.nextBlink = now;
    return h;
}

// Adds to m_Windows without emptying it, so a change of step needs ClearWindows first, as in
// NextTutorial.
bool CGameTutorial::LoadTutorial(const std::string& file, int n) {
    const std::string section = StepSection(n);
    const int count = std::min(g_ScriptCache.GetInt(section, "WindowCnt", 0, file), kMaxWindows);
    // Leaves before anything is changed, so the current step and its windows remain.
    if (count <= 0) return false;
    m_CurrentTutorial = n;
    const uint32_t now = GetGameClock();
    for (int i = 0; i < count; ++i) {
        const std::string index = std::to_string(i);
        Window w;
        std::string text = g_ScriptCache.GetString(section, "WindowText" + index, "", file);
        // Cut before the line breaks are converted, so the limit counts characters as the script
        // writes them.
        if (text.size() > kMaxText) text.resize(kMaxText);
        // The script writes a line break as a backslash and an n.
        for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
            text.replace(at, 2, "\n");
        w.text = std::move(text);
        // Only the speech key has an underscore: window 0 uses WindowText0, WindowMp3_0 and
        // WindowCode0.
        w.speech = g_ScriptCache.GetString(section, "WindowMp3_" + index, "", file);
        w.highlight = ReadHighlight(g_ScriptCache.GetString(section, "WindowCode" + index, "", file), now);
        m_Windows.push_back(std::move(w));
    }
    return true;
}

void CGameTutorial::Show() {
    BringToFront();
    Layout(true);
}

// Fits the panel to the current window's text. The lines must be broken before the height is
// known, and the height before the panel and buttons can be placed along the bottom edge.
void CGameTutorial::Layout(bool restart) {
    CLightningView* view = FindWindow<CLightningView>();
    const int width = view ? view->GetWidth() : g_ScreenWidth;
    const int buttonWidth = m_NextButton.GetWidth(), buttonHeight = m_NextButton.GetHeight();
    std::string_view text;
    if (m_CurrentWindow >= 0 && m_CurrentWindow < GetWindowCount()) text = m_Windows[size_t(m_CurrentWindow)].text;
    // Keeps a strip one and a half buttons wide free on the right. A width of 800, buttons of 40
    // and a left spacing of 20 leave 720 for the text.
    BreakLines(text, width - buttonWidth * 3 / 2 - m_LeftSpacing);
    // At least three button heights, so that both buttons fit beside a short text.
    const int height = std::max(GetTotalHeight() + m_TopSpacing, 3 * buttonHeight);
    const int x = 0, y = g_ScreenHeight - height;
    SetPos(x, y);
    SetSize(width, height, 0);

    const int z = GetZ();
    // Places the buttons one above the other in that strip. At 40 wide in a panel of 800 they
    // start at 750, with 10 pixels free on each side. At 28 high, b is 84 and d is 12: the
    // previous button starts 72 above the panel's bottom and the next one 40 above it, which
    // leaves 4 pixels between them.
    auto place = [&](CKestrelButton& button, bool next) {
        const int w = button.GetWidth(), h = button.GetHeight();
        const int b = 3 * h, d = b / 7;
        button.SetPos(x + width - w * 3 / 2 + w / 4, next ? y + height - d - h : y + height - b + d, z);
    };
    place(m_NextButton, true);
    place(m_PreviousButton, false);
    UpdateButtons();
    // Ends the speech of the window shown before.
    if (g_SoundManager) g_SoundManager->StopTitleMusic();

    if (restart) {
        m_SpeechStarted = false;
        // The first window of each step waits three times as long: a delay of 500 becomes 1500.
        m_SpeechTime = GetGameClock() + static_cast<uint32_t>(m_SpeechDelay) * (m_CurrentWindow == 0 ? 3u : 1u);
    }
    if (view && view->IsVisible()) view->RedrawAll(true);
    if (CNavMap* chart = FindWindow<CNavMap>(); chart && chart->IsVisible()) chart->ClearDragFlag();
}

// Taking each one out and adding it again makes them the last three children, in the order panel,
// next, previous. Update tests for exactly this order, so the two must change together.
void CGameTutorial::BringToFront() {
    CGameScreen* screen = GetGameScreen();
    if (!screen) return;
    for (CDrawable* d : {static_cast<CDrawable*>(this), static_cast<CDrawable*>(&m_NextButton),
                         static_cast<CDrawable*>(&m_PreviousButton)}) {
        screen->RemoveChild(d);
        screen->AddChild(d);
    }
}

void CGameTutorial::UpdateButtons() {
    // Both are switched on first, so only the exceptions below need to switch one off. With a step
    // count of 5, the last window of step 4 loses its next button.
    m_NextButton.Enable(true);
    m_PreviousButton.Enable(true);
    // The last window of the last step keeps the player there.
    if (m_CurrentWindow >= GetWindowCount() - 1) m_NextButton.Enable(m_CurrentTutorial < m_TutorialCount - 1);
    else if (m_CurrentWindow <= 0) m_PreviousButton.Enable(false);
}

// The panel and highlight are invalidated on both sides of the change, because the next window may
// have another height and another framed area. If NextTutorial fails, the same window is laid out
// again and its speech delay starts over.
void CGameTutorial::NextWindow() {
    InvalidatePanel();
    UpdateHighlights(m_CurrentWindow, true);
    if (m_CurrentWindow < GetWindowCount() - 1) ++m_CurrentWindow;
    else NextTutorial();
    Layout(true);
    InvalidatePanel();
    UpdateHighlights(m_CurrentWindow, true);
}

void CGameTutorial::PreviousWindow() {
    InvalidatePanel();
    UpdateHighlights(m_CurrentWindow, true);
    // Stops at the step's first window; there is no way back into an earlier step, which would
    // need another saved game.
    m_CurrentWindow = std::max(m_CurrentWindow - 1, 0);
    Layout(true);
    InvalidatePanel();
    UpdateHighlights(m_CurrentWindow, true);
}

// Everything that can be checked is checked before the running game is touched: the save's name,
// the next step's windows and the load screen.
bool CGameTutorial::NextTutorial() {
    const int next = m_CurrentTutorial + 1;
    const std::string save = GetSaveGameName(m_Script, next);
    // A step without windows or without a save keeps the player where he
    // is; so does a save that does not load (the load screen says why).
    if (save.empty() || g_ScriptCache.GetInt(StepSection(next), "WindowCnt", 0, m_Script) <= 0) return false;
    const FrontEndScreenKind* kind = GetFrontEndScreenKind(FrontEndScreen::LoadSave);
    CScreen* loadSave = GetFrontEndScreen(FrontEndScreen::LoadSave);
    if (!kind || !kind->startLoadedGame || !loadSave) return false;
    if (CGameScreen* screen = GetGameScreen()) {
        screen->Invalidate();
        screen->ShowModePanel(false);
    }
    CMenuBase::CloseImmediately();
    CParchmentBase::CloseAll(true);
    if (!kind->startLoadedGame(*loadSave, save, kSaveKind)) return false;
    // Only after the save has loaded, so a failed load leaves the text of the current step in
    // place.
    ClearWindows();
    return LoadTutorial(m_Script, next);
}

// Moves the pulse on by one blink when its time has come, or at once when `forced`. The intensity
// runs 255, 230, 205, 180, 155, 130 and then back up, so a full pulse takes ten blinks, at least
// 750 ms.
void CGameTutorial::UpdateHighlights(int window, bool forced) {
    if (window < 0 || window >= GetWindowCount()) return;
    std::optional<Highlight>& highlight = m_Windows[size_t(window)].highlight;
    if (!highlight || highlight->kind != 0) return;
    Highlight& h = *highlight;
    // Done on each call, even between two blinks.
    RedrawUnderHighlight(h);
    const uint32_t now = GetGameClock();
    if (!forced && now <= h.nextBlink) return;
    InvalidateHighlight(h);
    h.nextBlink = now + kBlinkMs;
    h.intensity = static_cast<int16_t>(h.intensity + h.step);
    // Turns round at both ends, which keeps the intensity between 130 and 255. Draw relies on that
    // lower end for its outer rings.
    if (h.intensity <= 130 || h.intensity > 254) h.step = static_cast<int8_t>(-h.step);
}

void CGameTutorial::PlaySpeech() {
    if (m_CurrentWindow < 0 || m_CurrentWindow >= GetWindowCount()) return;
    const std::string& speech = m_Windows[size_t(m_CurrentWindow)].speech;
    if (!speech.empty() && g_SoundManager) g_SoundManager->PlayTitleMusic(0xFFFF, speech.c_str(), 0);
}

void CGameTutorial::ClearWindows() {
    if (g_SoundManager) g_SoundManager->StopTitleMusic();
    m_Windows.clear();
    m_CurrentWindow = 0;
    // A time of 0 is already past for Update, so Layout(true) has to set a new one before the next
    // Update, or the speech starts without its delay.
    m_SpeechTime = 0;
    m_SpeechStarted = false;
}

void CGameTutorial::Update() {
    if (CGameScreen* screen = GetGameScreen()) {
        // Children added since the last pass would lie over the panel. The count is tested first,
        // as the indexes below reach back three places.
        const int n = screen->GetChildCount();
        if (n < 3 || screen->GetChild(n - 3) != this || screen->GetChild(n - 2) != &m_NextButton ||
            screen->GetChild(n - 1) != &m_PreviousButton)
            BringToFront();
    }
    // A click skips the regular pulse, since both window changes already update the highlights
    // themselves.
    if (m_NextButton.WasClicked()) NextWindow();
    else if (m_PreviousButton.WasClicked()) PreviousWindow();
    else UpdateHighlights(m_CurrentWindow, false);
    if (!m_SpeechStarted && GetGameClock() >= m_SpeechTime) {
        PlaySpeech();
        // Set even when the window has no speech, so each window is tried once.
        m_SpeechStarted = true;
    }
    if (g_SoundManager) g_SoundManager->UpdateFades();
}

// On a screen 800 wide, x = 10 and w = 100 give a right edge of 789 and a left edge of 689. The
// left edge stops at 0 and the bottom at the screen's last row.
Rect CGameTutorial::HighlightArea(const Highlight& h, int width, int height) {
    const int right = width - h.x - 1;
    return Rect{std::max(right - h.w, 0), h.y, right, std::min(h.y + h.h, height - 1)};
}

void CGameTutorial::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    // The target and colour are shared drawing state; both are put back at the end, so nothing in
    // between may return early.
    const int oldDest = rdx_SetRenderDest(frame);
    const uint32_t oldColour = rdx_GetConstantColor();
    const int x = origin.x + GetX(), y = origin.y + GetY();
    const RdxRect panel{x, y, x + GetWidth(), y + GetHeight()};
    // Guards only the panel; the highlight lies elsewhere on the screen and is drawn regardless.
    if (rdx_IsRectInClippingRegion(&panel)) {
        rdx_SetConstantColor(kPanelColour);
        rdx_FillSolidRect(x, y, GetWidth(), GetHeight());
        rdx_SetConstantColor(kBlack);
        int top = y + m_TopSpacing;
        for (const TextLine& line : GetLines()) {
            const int align = line.alignment == kTextCentre ? (GetWidth() - line.width) / 2
                              : line.alignment == kTextRight ? GetWidth() - line.width
                                                              : 0;
            for (const TextRun& run : line.runs)
                velmora::GetFont(run.font).DrawText(frame, x + m_LeftSpacing + align + run.x, top, run.text, kTextLeft);
            top += line.height;
        }
    }
    if (m_CurrentWindow >= 0 && m_CurrentWindow < GetWindowCount()) {
        const std::optional<Highlight>& h = m_Windows[size_t(m_CurrentWindow)].highlight;
        if (h && h->kind == 0) {
            // Measured on the whole screen, not relative to the panel.
            const Rect r = HighlightArea(*h, g_ScreenWidth, g_ScreenHeight);
            // Five rings, the middle one brightest.
            for (int i = 0; i < 5; ++i) {
                // At full intensity the rings get 153, 204, 255, 204 and 153. At the lowest, 130,
                // the outer ones get 28, which is still enough to take off the 20 below without
                // wrapping.
                const uint32_t a = static_cast<uint32_t>(h->intensity - std::abs(i - 2) * 255 / 5) & 0xFF;
                const uint32_t rg = (a - 20) & 0xFF;
                rdx_SetConstantColor(a << 24 | rg << 16 | rg << 8 | 0xFF);
                const int w = r.Width() - 2 * i, hh = r.Height() - 2 * i;
                // Each ring is 2 pixels narrower and lower than the one before, so a small area
                // runs out before the fifth.
                if (w <= 0 || hh <= 0) break;
                rdx_FillSolidRect(r.left + i, r.top + i, w, 1);
                rdx_FillSolidRect(r.left + i, r.bottom - i - 1, w, 1);
                rdx_FillSolidRect(r.left + i, r.top + i, 1, hh);
                rdx_FillSolidRect(r.right - i - 1, r.top + i, 1, hh);
            }
        }
    }
    rdx_SetConstantColor(oldColour);
    rdx_SetRenderDest(oldDest);
}

void CGameTutorial::InvalidatePanel() const { g_ScreenList.InvalidateRect(ScreenArea()); }

// Only four strips along the edges are invalidated, not the whole area. They are wide enough for
// the five rings; with more rings in Draw they would have to grow too.
void CGameTutorial::InvalidateHighlight(const Highlight& h) const {
    const Rect r = HighlightArea(h, g_ScreenWidth, g_ScreenHeight);
    for (const Rect& strip : {Rect{r.left, r.top, r.right, r.top + 6}, Rect{r.left, r.top, r.left + 6, r.bottom},
                              Rect{r.right - 6, r.top, r.right, r.bottom}, Rect{r.left, r.bottom - 5, r.right, r.bottom + 1}})
        g_ScreenList.InvalidateRect(strip);
}

// The town view and the chart draw from buffers of their own: a highlight
// over them is drawn again only when they draw that area again.
void CGameTutorial::RedrawUnderHighlight(const Highlight& h) const {
    const Rect r = HighlightArea(h, g_ScreenWidth, g_ScreenHeight);
    CLightningView* view = FindWindow<CLightningView>();
    // A highlight wholly to the right of the town view or above it covers neither view, so neither
    // has to draw again.
    if (!view || r.left >= view->GetWidth() || r.bottom < view->GetY()) return;
    if (view->IsVisible()) view->RedrawAll(true);
    else if (CNavMap* chart = FindWindow<CNavMap>()) chart->ClearDragFlag();
}

} // namespace velmora

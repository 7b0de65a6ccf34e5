#include "app/TutorialScreen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "app/FrontEndLook.h"
#include "app/LoadSaveScreen.h"
#include "common/Cp1252.h"
#include "gamescreen/GameTutorial.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentBase.h"
#include "session/GameSession.h"
#include "ui/FrontEnd.h"
#include "ui/Session.h"
#include "ui/WindowRegistry.h"
#include "world/GameSettings.h"

#include <algorithm>
#include <memory>

namespace velmora {

using namespace frontend;

namespace {

constexpr uint32_t kDescriptionInk = 0xFFDDDDDD;

// The script writes a line break as a backslash and an n.
std::string WithBreaks(std::string text) {
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) text.replace(at, 2, "\n");
    return text;
}

Rect Union(const Rect& a, const Rect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

} // namespace

CTutorialScreen::CTutorialScreen() : CScreen("CScreen") {}

CTutorialScreen::~CTutorialScreen() { Release(); }

void CTutorialScreen::Release() {
    m_chapters.clear();
    m_nameList.Reset();
    m_descriptionList.Reset();
}

bool CTutorialScreen::Load(std::string file, int section) {
    const bool loaded = CScreen::Load(file, section);
    SetTag(kTag);
    m_lastSection = -1;
    g_ResourceTable.LoadTexList(CParchmentBase::kScript, CParchmentBase::kResourceList);
    g_ResourceTable.LoadTexList(kMissionScript, kPictureList);
    m_background.Load(file, kBackgroundAnim);
    m_nameList.m_scrollbar.Load(CParchmentBase::kScript, kScrollbarSection);
    m_descriptionList.m_scrollbar.Load(CParchmentBase::kScript, kScrollbarSection);

    while (GetChildCount() > 0) RemoveChild(GetChild(GetChildCount() - 1));
    m_play.Load(file, kTextButtonSection);
    m_play.SetFontIndex(1);
    m_play.SetAlignment(1);
    m_play.SetStateSound(kStatePressed, kOkSound);
    m_play.SetColor(0, kDisabled);
    m_play.SetColor(1, kWhite);
    m_play.SetColor(2, kLit);
    m_play.CopyTo(m_back);
    m_back.SetStateSound(kStatePressed, kClickSound);
    m_play.SetText("Jugar");
    m_back.SetText(std::string("Atrás"_cp));
    for (auto [button, x] : {std::pair{&m_play, 612}, std::pair{&m_back, 452}}) {
        button->SetOffset3({x, 526, 0});
        AddChildAt(button, {x, 526, 0});
    }

    m_nameRowHeight = std::max(1, GetFont(kNameFont).GetHeight());
    m_nameRows = std::max(1, kNameArea.Height() / m_nameRowHeight);
    m_descriptionRowHeight = std::max(1, GetFont(kDescriptionFont).GetHeight());
    m_descriptionRows = std::max(1, kDescriptionArea.Height() / m_descriptionRowHeight);
    return loaded;
}

Rect CTutorialScreen::NameListArea() const {
    return {kNameArea.left, kNameArea.top, kNameArea.right, kNameArea.top + m_nameRows * m_nameRowHeight};
}

Rect CTutorialScreen::DescriptionListArea() const {
    return {kDescriptionArea.left, kDescriptionArea.top, kDescriptionArea.right,
            kDescriptionArea.top + m_descriptionRows * m_descriptionRowHeight};
}

void CTutorialScreen::LoadChapters(int section) {
    const std::string name = "Campaign_" + std::to_string(section);
    m_title = g_ScriptCache.GetString(name, "Name", "", kMissionScript);
    // A count beyond what a list can hold is a damaged script.
    const int count = std::clamp(g_ScriptCache.GetInt(name, "QuestCount", 0, kMissionScript), 0, 256);
    m_chapters.clear();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        Chapter c;
        c.name = g_ScriptCache.GetString(name, "QuestName_" + n, "", kMissionScript);
        c.text = WithBreaks(g_ScriptCache.GetString(name, "QuestText_" + n, "", kMissionScript));
        c.texture = g_ScriptCache.GetInt(name, "QuestTexture_" + n, -1, kMissionScript);
        int handle = 0;
        FrameRect frame{};
        if (c.texture >= 1 && g_ResourceTable.GetFrame(c.texture, 0, &handle, frame) && handle) {
            c.hasPicture = true;
            c.picture = {kPictureX, kPictureY, kPictureX + frame.width, kPictureY + frame.height};
        }
        m_chapters.push_back(std::move(c));
    }
    m_available = count;
    if (section != m_lastSection || m_selected >= count) m_selected = 0;
    m_lastSection = section;
    m_hover = -1;
    m_doubleClick = false;
    LayOutLists();
    m_play.Enable(count > 0);
}

void CTutorialScreen::LayOutLists() {
    const int count = static_cast<int>(m_chapters.size());
    const Rect names = NameListArea();
    Point3 at{};
    GetPos3(at);
    m_nameList.Reset();
    CVQScrollbar& nameBar = m_nameList.m_scrollbar;
    nameBar.SetRange({names.left, names.top + at.y, names.right + nameBar.GetWidth() + 2, names.bottom + at.y},
                     count * m_nameRowHeight, m_nameRowHeight, this);
    m_nameList.SetCount(count);
    const Rect text = DescriptionListArea();
    m_descriptionList.Reset();
    CVQScrollbar& textBar = m_descriptionList.m_scrollbar;
    textBar.SetRange({text.left, text.top + at.y, text.right + textBar.GetWidth() + 2, text.bottom + at.y},
                     kDescriptionArea.Height(), m_descriptionRowHeight, this);
    textBar.SetVisible(false);
    m_descriptionList.m_snapping = false;
    m_descriptionHeight = -1;
}

int CTutorialScreen::RowAt(Point3 point) const {
    const Rect area = NameListArea();
    if (point.x < area.left || point.x >= area.right || point.y < area.top || point.y >= area.bottom) return -1;
    return (point.y - area.top) / m_nameRowHeight + m_nameList.GetFirstRow();
}

void CTutorialScreen::HandleMouseEvent(Point3 point, int code) {
    CScreen::HandleMouseEvent(point, code);
    m_point = point;
    // A release waits for the frame even when the pointer moved after it
    // within the same frame.
    if (code == kMouseLeftUp || m_event != kMouseLeftUp) m_event = code;
    static uint32_t lastRelease = GetGameClock();
    if (code == kMouseLeftUp) {
        const uint32_t now = GetGameClock();
        if (now - lastRelease < kDoubleClickMs) m_doubleClick = true;
        lastRelease = now;
    } else if (code != kMouseMove) {
        // The press of a second click leaves the double click to its release.
        if (code != kMouseLeftDown) m_doubleClick = false;
    }
}

void CTutorialScreen::SelectChapter(int row) {
    const Rect before = m_chapters[size_t(m_selected)].hasPicture ? m_chapters[size_t(m_selected)].picture : Rect{};
    const Rect after = m_chapters[size_t(row)].hasPicture ? m_chapters[size_t(row)].picture : Rect{};
    if (!before.IsEmpty() || !after.IsEmpty()) g_ScreenList.InvalidateRect(Union(before, after));
    m_selected = row;
    m_descriptionHeight = -1;
    m_descriptionList.m_scrollbar.SetVisible(false);
    g_ScreenList.InvalidateRect(NameListArea());
    g_ScreenList.InvalidateRect(DescriptionListArea());
    g_ScreenList.InvalidateRect({700, 100, 799, 599});
}

int CTutorialScreen::OnFrame() {
    if (g_KeyState[kVkEscape] & (kKeyPressed | kKeyHeld)) {
        g_KeyState[kVkEscape] = 0;
        return kScreenBack;
    }
    const bool namesMoved = m_nameList.Update();
    const bool textMoved = m_descriptionList.Update();
    const int row = RowAt(m_point);
    const int previousRow = RowAt(m_previousPoint);
    if (row >= 0) {
        if (m_event == kMouseLeftUp && row != m_selected && row < m_available) {
            SelectChapter(row);
            m_doubleClick = false;
        } else if (!(m_doubleClick && row == m_selected)) {
            m_doubleClick = false;
        }
    } else {
        m_doubleClick = false;
    }
    // An event is acted on once.
    m_event = 0;
    if (row != previousRow) {
        m_hover = row;
        g_ScreenList.InvalidateRect(NameListArea());
    }
    m_previousPoint = m_point;
    if (namesMoved) g_ScreenList.InvalidateRect(NameListArea());
    if (textMoved) g_ScreenList.InvalidateRect(DescriptionListArea());

    if (m_back.WasClicked()) {
        m_back.SetState(kStateNeutral);
        return kScreenBack;
    }
    const bool play = m_play.WasClicked();
    if ((play || m_doubleClick) && m_play.IsEnabled()) {
        m_play.SetState(kStateNeutral);
        m_doubleClick = false;
        if (StartChapter()) return kScreenLeave;
    }
    return kScreenContinue;
}

bool CTutorialScreen::StartChapter() {
    const int chapter = m_selected;
    if (chapter < 0 || chapter >= static_cast<int>(m_chapters.size())) return false;
    CLoadSaveScreen* loadSave = GetLoadSaveScreen();
    if (!loadSave) return false;
    if (g_SoundManager) g_SoundManager->FadeOutMusic();
    loadSave->ShowStartingNotice();

    // The window exists from here: the loaded game is a tutorial game.
    Windows().Destroy(WindowId::GameTutorial);
    CGameTutorial& tutorial = Windows().Make<CGameTutorial>(WindowId::GameTutorial);
    const std::string save = CGameTutorial::GetSaveGameName(CGameTutorial::kScript, chapter);
    const bool loaded = tutorial.Load(CGameTutorial::kScript, chapter);
    loadSave->SetOpener(CLoadSaveScreen::kOpenerFree);
    // A chapter without its game or its windows, or whose game cannot be
    // read, starts nothing: the player stays here and is told so.
    if (save.empty() || !loaded || !loadSave->StartLoadedGame(save, CGameSession::kLoadMission)) {
        Windows().Destroy(WindowId::GameTutorial);
        loadSave->TellLoadFailed();
        g_ScreenList.InvalidateRect({0, 0, 800, 600});
        return false;
    }
    CGameSettings& settings = TheSession().EditSettings();
    settings.gameType = CGameSettings::kTutorial;
    settings.campaign = 0;
    // The loaded game already shows the home town (or the battle) and the
    // chart lies centred on it.
    tutorial.Show();
    return true;
}

void CTutorialScreen::MeasureDescription() {
    if (m_descriptionHeight >= 0 || m_selected < 0 || m_selected >= static_cast<int>(m_chapters.size())) return;
    CTextLayout layout;
    layout.BreakLines("\\f2_" + m_chapters[size_t(m_selected)].text, kDescriptionArea.Width());
    m_descriptionHeight = layout.GetTotalHeight();
    CVQScrollbar& bar = m_descriptionList.m_scrollbar;
    const Rect text = DescriptionListArea();
    Point3 at{};
    GetPos3(at);
    bar.SetRange({text.left, text.top + at.y, text.right + bar.GetWidth() + 2, text.bottom + at.y},
                 std::max(m_descriptionHeight, 1), m_descriptionRowHeight, this);
    bar.SetVisible(m_descriptionHeight > kDescriptionBarHeight);
    m_descriptionList.SetCount(m_descriptionHeight / m_descriptionRowHeight);
}

void CTutorialScreen::Draw(RenderTarget frame, Point3 origin) {
    Point3 pos;
    GetPos3(pos);
    const Point3 at = origin + pos;
    const RdxRect area{at.x, at.y, at.x + GetWidth(), at.y + GetHeight()};
    if (!IsVisible() || !rdx_IsRectInClippingRegion(&area)) return;
    const int previousDest = rdx_SetRenderDest(frame);
    const uint32_t previousColour = rdx_GetConstantColor();
    m_background.Draw(frame, at);
    DrawShadowedText(frame, at.x + 757, at.y + 11, m_title, 2);
    rdx_SetConstantColor(kWhite);
    GetFont(kNameFont).DrawText(frame, at.x + 394, at.y + 126, "Elige un capítulo"_cp, 1);

    const bool chosen = m_selected >= 0 && m_selected < static_cast<int>(m_chapters.size());
    if (chosen && m_chapters[size_t(m_selected)].hasPicture) {
        const Chapter& c = m_chapters[size_t(m_selected)];
        int texture = 0;
        FrameRect source{};
        if (g_ResourceTable.GetFrame(c.texture, 0, &texture, source) && texture) {
            const int previous = rdx_SetRenderSource(texture);
            rdx_DrawBitmapRect(source.x, source.y, at.x + c.picture.left, at.y + c.picture.top, source.width,
                               source.height);
            rdx_SetRenderSource(previous);
        }
    }

    const Rect names = NameListArea();
    const RdxRect nameClip{at.x + names.left, at.y + names.top, at.x + names.right, at.y + names.bottom};
    CRDXFont& nameFont = GetFont(kNameFont);
    int y = names.top - m_nameList.GetPixelOffset();
    for (int row = m_nameList.GetFirstRow(); row < static_cast<int>(m_chapters.size()) && y < names.bottom;
         ++row, y += m_nameRowHeight) {
        const bool available = row < m_available;
        rdx_SetConstantColor(row == m_selected ? kChosen
                             : !available       ? kDisabled
                             : row == m_hover   ? kLit
                                                : kWhite);
        nameFont.DrawTextRect(frame, at.x + names.left, at.y + y,
                              {nameClip.left, nameClip.top, nameClip.right, nameClip.bottom},
                              m_chapters[size_t(row)].name, 1);
    }

    if (chosen) {
        MeasureDescription();
        const Rect text = DescriptionListArea();
        CFormattedText description;
        description.Draw("\\f2_" + m_chapters[size_t(m_selected)].text, at.x + text.left,
                         at.y + text.top - m_descriptionList.GetPixelOffset(), text.Width(), m_descriptionRowHeight,
                         kDescriptionInk);
    }
    rdx_SetConstantColor(previousColour);
    rdx_SetRenderDest(previousDest);
    CScreen::Draw(frame, origin);
}

void RegisterTutorialScreen() {
    FrontEndScreenKind kind;
    kind.create = [] { return std::unique_ptr<CScreen>(std::make_unique<CTutorialScreen>()); };
    kind.prepare = [](CScreen& screen) {
        if (auto* chapters = dynamic_cast<CTutorialScreen*>(&screen)) chapters->LoadChapters(0);
    };
    RegisterFrontEndScreen(FrontEndScreen::Tutorial, std::move(kind));
}

} // namespace velmora

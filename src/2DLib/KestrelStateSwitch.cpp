/*
 * Keeps a list of pictures and a list of states and draws the picture of the current state. The
 * values and the picture indexes lie in two parallel lists, and m_current indexes both, with -1
 * for no state; each change to a list has to keep these indexes in step. Load fills in the
 * pictures but adds no states, so the owner adds those afterwards with AddState, whereas Setup
 * adds both. Clicks and Space go through Step, and Draw follows the current state to its picture.
 */
#include "2DLib/KestrelStateSwitch.h"

#include "2DLib/RDXWnd.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/ScriptText.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <cstdio>

namespace velmora {

CKestrelStateSwitch::CKestrelStateSwitch() : CDrawable("CKestrelStateSwitch") { Reset(); }

CKestrelStateSwitch::~CKestrelStateSwitch() = default;

void CKestrelStateSwitch::Reset() {
    CDrawable::Reset();
    m_pictures.clear();
    m_values.clear();
    m_statePictures.clear();
    m_frameWord = 0x1212;
    m_current = -1;
}

bool CKestrelStateSwitch::Load(std::string file, int section) {
    Reset();
    // A name shorter than five characters, an empty one included, is replaced by the default
    // script.
    if (file.size() < 5) file = kDefaultScriptFile;
    if (section == -1) section = 0;
    char name[32];
    std::snprintf(name, sizeof name, "State%d", section);

    // The size is read with "%i" and the position with "%d", so "0x20" counts as 32 in Size but as
    // 0 in Pos. A size that cannot be read stays 1 by 1.
    int w = 1, h = 1, x = 0, y = 0;
    std::sscanf(g_ScriptCache.GetString(name, "Size", "1 1", file).c_str(), "%i %i", &w, &h);
    SetSize(w, h, 1);
    std::sscanf(g_ScriptCache.GetString(name, "Pos", "0 0", file).c_str(), "%d %d", &x, &y);
    SetOffset3(Point3{x, y, 0});

    const int count = g_ScriptCache.GetInt(name, "Count", 0, file);
    // A missing, zero or negative Count adds no pictures.
    for (int i = 0; i < count; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "ID%d", i);
        const int id = g_ScriptCache.GetInt(name, key, 0, file);
        std::snprintf(key, sizeof key, "File%d", i);
        std::string pictureFile = g_ScriptCache.GetString(name, key, kDefaultScriptFile, file);
        if (pictureFile.find('"') != std::string::npos) pictureFile = FirstWord(pictureFile);
        AddPicture(pictureFile, id);
    }

    LoadSounds(file, name);
    LoadToolTips(file, name);
    SetVisible(true);
    Enable(true);
    SetTag(section);
    return true;
}

// --- Pictures and states -------------------------------------------------------

int CKestrelStateSwitch::AddPicture(const std::string& file, int section) {
    auto picture = std::make_unique<C2DAnimation>();
    // A failed load still takes up a slot, so the pictures after it keep the index that matches
    // their place in the script. The index is returned in that case too.
    if (!picture->Load(file, section)) picture.reset();
    m_pictures.push_back(std::move(picture));
    return GetPictureCount() - 1;
}

C2DAnimation* CKestrelStateSwitch::GetPicture(int index) const {
    return index >= 0 && index < GetPictureCount() ? m_pictures[static_cast<size_t>(index)].get() : nullptr;
}

// Compares the tags the pictures carry themselves, skipping empty slots. When two share a tag the
// first one is found.
int CKestrelStateSwitch::FindPicture(int tag) const {
    for (int i = 0; i < GetPictureCount(); ++i)
        if (m_pictures[static_cast<size_t>(i)] && m_pictures[static_cast<size_t>(i)]->GetTag() == tag) return i;
    return -1;
}

int CKestrelStateSwitch::RemovePicture(int tag) {
    const int index = FindPicture(tag);
    if (index < 0) return -1;
    m_pictures.erase(m_pictures.begin() + index);
    // The states keep showing their own pictures; those of the removed one
    // show none.
    for (int& picture : m_statePictures) {
        // With pictures 0, 1 and 2 and picture 1 removed, the states that showed 1 now hold -1 and
        // those that showed 2 hold 1.
        if (picture == index) picture = -1;
        else if (picture > index) --picture;
    }
    Invalidate();
    return index;
}

// Zero is refused because GetValue returns it when there is no current state. The tag is looked up
// here, once: an unknown one is stored as -1, and a picture added later under that tag does not
// fill the gap. The new state does not become the current one.
int CKestrelStateSwitch::AddState(int pictureTag, int32_t value) {
    if (value == 0) return -1;
    m_values.push_back(value);
    m_statePictures.push_back(FindPicture(pictureTag));
    return GetStateCount() - 1;
}

int CKestrelStateSwitch::FindState(int32_t value) const {
    for (int i = 0; i < GetStateCount(); ++i)
        if (m_values[static_cast<size_t>(i)] == value) return i;
    return -1;
}

int CKestrelStateSwitch::RemoveState(int32_t value) {
    const int index = value == 0 ? -1 : FindState(value);
    if (index < 0) return -1;
    // Both lists lose the same index, or the later states would show their neighbours' pictures.
    // If state 2 is current and state 0 goes, m_current becomes 1 and still means the same value.
    m_values.erase(m_values.begin() + index);
    m_statePictures.erase(m_statePictures.begin() + index);
    // The current state stays the one it was; without it there is none.
    if (m_current == index) m_current = -1;
    else if (m_current > index) --m_current;
    Invalidate();
    return index;
}

void CKestrelStateSwitch::ClearStates() {
    m_values.clear();
    m_statePictures.clear();
    m_current = -1;
    Invalidate();
}

int CKestrelStateSwitch::GetStatePicture(int state) const {
    return state >= 0 && state < GetStateCount() ? m_statePictures[static_cast<size_t>(state)] : -1;
}

int32_t CKestrelStateSwitch::GetValue() const {
    return m_current >= 0 && m_current < GetStateCount() ? m_values[static_cast<size_t>(m_current)] : 0;
}

// Accepts -1, which selects no state. Any other index outside the list is refused and the current
// state stays.
bool CKestrelStateSwitch::SetCurrentState(int state) {
    if (state < -1 || state >= GetStateCount()) return false;
    m_current = state;
    Invalidate();
    return true;
}

void CKestrelStateSwitch::Setup(const StateSwitchSetup& setup) {
    Reset();
    SetTag(setup.tag);
    SetSize3(setup.size);
    SetOffset3(setup.offset);
    m_frameWord = setup.frameWord;
    const size_t count = setup.count > 0 ? static_cast<size_t>(setup.count) : 0;
    // If any of the three lists is shorter than count, no entry is taken at all, not even those
    // that are complete. The switch still gets its place and is shown.
    const bool listed = setup.files.size() >= count && setup.sections.size() >= count && setup.states.size() >= count;
    for (size_t i = 0; listed && i < count; ++i) {
        AddPicture(setup.files[i], setup.sections[i]);
        // A state's value is its entry's number from 1: the record's
        // address does not fit the value, and 0 is no state.
        if (AddState(static_cast<int>(i), static_cast<int32_t>(i + 1)) == -1) break;
    }
    SetVisible(true);
    Enable(true);
}

// --- Input and drawing ---------------------------------------------------------------

void CKestrelStateSwitch::Step(int direction) {
    const int count = GetStateCount();
    if (count == 0) return;
    int next = m_current + direction;
    if (next >= count) next = 0;
    if (next < 0) next = count - 1;
    m_current = next;
}

void CKestrelStateSwitch::HandleMouseEvent(Point3 point, int event) {
    CDrawable::HandleMouseEvent(point, event);
    // The base class sees the event before the focus is tested, so a switch without focus still
    // passes it on but does not step.
    if (!HasKeyFocus()) return;
    if (event == kMouseLeftUp) Step(1);
    else if (event == kMouseRightUp) Step(-1);
    Invalidate();
}

int CKestrelStateSwitch::OnKeyDown(int, int, int) {
    if (!HasKeyFocus()) return 0;
    // The state is copied before the pressed bit is cleared, so the test below still sees the
    // press. The held bit counts as well, so each call made while Space is down steps again.
    const uint8_t space = g_KeyState[kVkSpace];
    g_KeyState[kVkSpace] = uint8_t(space & ~kKeyPressed);
    if (space & (kKeyPressed | kKeyHeld)) {
        Step(1);
        Invalidate();
    }
    return 0;
}

void CKestrelStateSwitch::Draw(RenderTarget frame, Point3 origin) {
    if (GetTag() == -1 || !IsVisible()) return;
    CDrawable::Draw(frame, origin);
    const int oldDest = rdx_SetRenderDest(frame);
    const int oldBlend = rdx_SetBlendMode(1);
    const uint32_t oldColor = rdx_SetConstantColor(0x80000000);
    rdx_SetTextMode(3);
    // Having no state needs no test of its own: -1 gives picture index -1, which gives null. A
    // state without a picture and a picture that failed to load end the same way, with nothing
    // drawn.
    if (C2DAnimation* picture = GetPicture(GetStatePicture(m_current))) {
        Point3 pos;
        GetPos3(pos);
        picture->Draw(frame, origin + pos);
    }
    rdx_SetConstantColor(oldColor);
    rdx_SetBlendMode(oldBlend);
    rdx_SetRenderDest(oldDest);
}

} // namespace velmora

/*
 * Keeps a test state for each pairing of three resolutions and two colour depths, and steps a
 * current choice through the usable ones. The states come from the registry and sit in one array,
 * indexed as depth times three plus resolution. Selecting one axis may change the other to land on
 * a usable mode, and each selection ends by enabling or disabling the four controls to match what
 * can still be reached.
 */
#include "2DLib/rdx2d/DisplayModeList.h"

#include "2DLib/Drawable.h"
#include "platform/base/System.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// The mode texts as the display test writes them; resolution 2 keeps its
// name in the second build although the program maps it to another size.
constexpr int kModeSizes[3][2] = {{800, 600}, {1024, 768}, {1280, 1024}};
constexpr int kModeBits[2] = {16, 32};
// The position of a text here is the number stored as the mode's state, so the order must agree
// with the state constants.
constexpr const char* kStateTexts[3] = {"UNTESTED", "OK", "INAVAILABLE"};

} // namespace

// Takes the index apart: 4 gives resolution 1 and depth 1, hence "1024x768x32".
std::string CDisplayModeList::ModeValueName(int index) {
    const int r = index % kResolutions, d = index / kResolutions;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%dx%dx%d", kModeSizes[r][0], kModeSizes[r][1], kModeBits[d]);
    return buf;
}

void CDisplayModeList::ReadTestResults(const RegistryStore& registry) {
    for (int i = 0; i < 6; ++i) {
        const auto value = registry.GetString(kRegistryKey, ModeValueName(i));
        // A missing or empty value leaves the mode's state as it was, and so does a text that
        // matches none of the three.
        if (!value || value->empty()) continue;
        // Exact and case-sensitive: "ok" is not a result.
        for (int s = 0; s < 3; ++s)
            if (*value == kStateTexts[s]) m_states[i] = s;
    }
    const auto adapter = registry.GetString(kRegistryKey, "Adapter");
    if (adapter && !adapter->empty()) m_adapter = adapter->substr(0, 1023);
}

int CDisplayModeList::Init(CDrawable* lowerRes, CDrawable* higherRes, CDrawable* lowerDepth,
                           CDrawable* higherDepth, int resolution, int depth) {
    // The registry is read only while every state is untested, so results already present are not
    // overwritten.
    if (!HasTestResults()) ReadTestResults(RegistryStore());
    m_controls = {lowerRes, higherRes, lowerDepth, higherDepth};
    m_resolution = 0;
    m_depth = 0;
    // Resolution goes first, and the depth choice may then override it. If 1024x768 is usable only
    // at 16 bits and 1280x1024 only at 32, asking for 1 and 1 ends at resolution 2, depth 1.
    SelectResolution(resolution);
    return SelectDepth(depth);
}

bool CDisplayModeList::SelectLastUsable() {
    // Runs down from index 5, so 32-bit modes win over 16-bit ones, and larger sizes win within a
    // depth. With nothing usable the choice stays unchanged.
    for (int i = 5; i >= 0; --i) {
        if (m_states[i] != Usable) continue;
        m_resolution = i % kResolutions;
        m_depth = i / kResolutions;
        return true;
    }
    return false;
}

int CDisplayModeList::SelectResolution(int r) {
    r = std::clamp(r, 0, kResolutions - 1);
    // Keeps the current depth if it can, then tries 16 bits, then 32, and only then gives up the
    // wanted resolution.
    if (IsUsable(m_depth, r)) {
        m_resolution = r;
    } else if (IsUsable(0, r)) {
        m_resolution = r;
        m_depth = 0;
    } else if (IsUsable(1, r)) {
        m_resolution = r;
        m_depth = 1;
    } else {
        SelectLastUsable();
    }
    UpdateControls();
    return m_resolution;
}

int CDisplayModeList::SelectDepth(int d) {
    d = std::clamp(d, 0, kDepths - 1);
    if (IsUsable(d, m_resolution)) {
        m_depth = d;
    } else {
        bool found = false;
        // The current resolution lacks this depth, so the smallest resolution that has it is
        // taken.
        for (int r = 0; r < kResolutions && !found; ++r) {
            if (IsUsable(d, r)) {
                m_resolution = r;
                m_depth = d;
                found = true;
            }
        }
        if (!found) SelectLastUsable();
    }
    UpdateControls();
    return m_depth;
}

bool CDisplayModeList::IsResolutionAvailable(int r) const {
    // The range check comes first, so callers may pass the current index plus or minus 2 without
    // checking it.
    return r >= 0 && r < kResolutions && (IsUsable(0, r) || IsUsable(1, r));
}

bool CDisplayModeList::IsDepthAvailable(int d) const {
    if (d < 0 || d >= kDepths) return false;
    for (int r = 0; r < kResolutions; ++r)
        if (IsUsable(d, r)) return true;
    return false;
}

int CDisplayModeList::NextResolution() {
    if (IsResolutionAvailable(m_resolution + 1)) return SelectResolution(m_resolution + 1);
    // Skips an unavailable middle entry, going from 0 straight to 2; at the end of the list the
    // current choice is returned.
    if (IsResolutionAvailable(m_resolution + 2)) return SelectResolution(m_resolution + 2);
    return m_resolution;
}

int CDisplayModeList::PrevResolution() {
    if (IsResolutionAvailable(m_resolution - 1)) return SelectResolution(m_resolution - 1);
    if (IsResolutionAvailable(m_resolution - 2)) return SelectResolution(m_resolution - 2);
    return m_resolution;
}

int CDisplayModeList::NextDepth() {
    if (IsDepthAvailable(m_depth + 1)) return SelectDepth(m_depth + 1);
    return m_depth;
}

int CDisplayModeList::PrevDepth() {
    if (IsDepthAvailable(m_depth - 1)) return SelectDepth(m_depth - 1);
    return m_depth;
}

bool CDisplayModeList::HasTestResults() const {
    return std::any_of(m_states.begin(), m_states.end(), [](int s) { return s != Untested; });
}

void CDisplayModeList::SetAllStates(int state) { m_states.fill(state); }

void CDisplayModeList::UpdateControls() {
    // The flags follow the order in which Init stores the controls: lower and higher resolution,
    // then lower and higher depth. They are kept even where a control is null.
    m_controlFlags = {IsResolutionAvailable(m_resolution - 1) || IsResolutionAvailable(m_resolution - 2),
                      IsResolutionAvailable(m_resolution + 1) || IsResolutionAvailable(m_resolution + 2),
                      IsDepthAvailable(m_depth - 1), IsDepthAvailable(m_depth + 1)};
    for (int i = 0; i < 4; ++i)
        if (m_controls[i]) m_controls[i]->Enable(m_controlFlags[i]);
}

} // namespace velmora

#pragma once
// The six display modes (three resolutions in two colour depths) and which of
// them passed the display test. The results come from the registry store
// (read only) under "SOFTWARE\Dornwerk\Velmora"; "/norescheck" marks all six
// usable instead. Up to four arrow buttons of the options screen are enabled
// only while there is another usable mode in their direction.

#include <array>
#include <string>

namespace velmora {

class CDrawable;
class RegistryStore;

class CDisplayModeList {
public:
    static constexpr const char* kRegistryKey = "SOFTWARE\\Dornwerk\\Velmora";
    static constexpr int kResolutions = 3;
    static constexpr int kDepths = 2;
    enum State { Untested = 0, Usable = 1, Unavailable = 2 };
    enum Control { LowerResolution, HigherResolution, LowerDepth, HigherDepth };

    virtual ~CDisplayModeList() = default;

    // Reads the test results when none are known yet, keeps the controls
    // (each may be none), then selects the resolution and the depth; returns
    // the chosen depth.
    int Init(CDrawable* lowerRes, CDrawable* higherRes, CDrawable* lowerDepth, CDrawable* higherDepth,
             int resolution, int depth);
    int SelectResolution(int r);
    int SelectDepth(int d);
    int NextResolution();
    int PrevResolution();
    int NextDepth();
    int PrevDepth();
    bool HasTestResults() const;
    bool IsFirstModeOK() const { return m_states[0] == Usable; }
    bool IsResolutionAvailable(int r) const;
    bool IsDepthAvailable(int d) const;
    void SetAllStates(int state);

    // Reads the six results and the adapter name; a missing key or value
    // changes nothing, an unknown text leaves that state as it was.
    void ReadTestResults(const RegistryStore& registry);
    // The registry value name of mode `index` ("800x600x16" ...).
    static std::string ModeValueName(int index);

    int GetResolution() const { return m_resolution; }
    int GetDepth() const { return m_depth; }
    int GetState(int index) const { return m_states[index]; }
    void SetState(int index, int state) { m_states[index] = state; }
    const std::string& GetAdapterName() const { return m_adapter; }
    // Whether each control was last enabled (in Control order).
    const std::array<bool, 4>& GetControlFlags() const { return m_controlFlags; }

private:
    bool IsUsable(int depth, int resolution) const {
        return m_states[depth * kResolutions + resolution] == Usable;
    }
    bool SelectLastUsable();
    void UpdateControls();

    int m_resolution = 0;
    int m_depth = 0;
    std::array<CDrawable*, 4> m_controls{};
    std::array<int, 6> m_states{};
    std::string m_adapter;
    std::array<bool, 4> m_controlFlags{};
};

} // namespace velmora

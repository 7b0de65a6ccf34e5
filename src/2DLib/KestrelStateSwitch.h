#pragma once
// The multi-state switch of the control family: a list of pictures and a
// list of states, each a non-zero value shown by one of the pictures. While
// it holds the keyboard focus a left click or Space steps to the next state
// and a right click to the previous one, wrapping around.

#include "2DLib/2DAnimation.h"
#include "2DLib/Drawable.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// What a switch is set up from without a script: its place and look and
// one picture (file and section) per entry. The state records are the
// owner's; the switch only counts them.
struct StateSwitchSetup {
    int tag = 0;
    Point3 size{};
    Point3 offset{};
    uint16_t frameWord = 0x1212;
    int count = 0;
    std::span<const std::string> files;
    std::span<const int> sections;
    std::span<const void* const> states;
};

class CKestrelStateSwitch : public CDrawable {
public:
    CKestrelStateSwitch();
    ~CKestrelStateSwitch() override;
    CKestrelStateSwitch(const CKestrelStateSwitch&) = delete;
    CKestrelStateSwitch& operator=(const CKestrelStateSwitch&) = delete;

    std::string GetClassName() const override { return "CKestrelStateSwitch"; }
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return true; }
    void HandleMouseEvent(Point3 point, int event) override;
    int OnKeyDown(int key, int repeat, int flags) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;

    void Reset();
    // Appends a picture; one that fails to load stays as an empty entry.
    int AddPicture(const std::string& file, int section);
    int RemovePicture(int tag);
    int FindPicture(int tag) const;
    int GetPictureCount() const { return static_cast<int>(m_pictures.size()); }
    C2DAnimation* GetPicture(int index) const;
    // A state shows the first picture of that tag; 0 is no state's value.
    int AddState(int pictureTag, int32_t value);
    int RemoveState(int32_t value);
    int FindState(int32_t value) const;
    void ClearStates();
    int GetStateCount() const { return static_cast<int>(m_values.size()); }
    int GetStatePicture(int state) const;
    int32_t GetValue() const;
    bool SetCurrentState(int state);
    int GetCurrentState() const { return m_current; }
    void Setup(const StateSwitchSetup& setup);
    uint16_t GetFrameWord() const { return m_frameWord; }
    void SetFrameWord(uint16_t word) { m_frameWord = word; }

private:
    void Step(int direction);

    std::vector<std::unique_ptr<C2DAnimation>> m_pictures;
    std::vector<int32_t> m_values;
    std::vector<int> m_statePictures;
    uint16_t m_frameWord = 0x1212;
    int m_current = -1;
};

} // namespace velmora

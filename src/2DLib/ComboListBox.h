#pragma once
// The drop-down list of the combo box: a list box over a framed, darkened
// rectangle that keeps its size and place, so that the open list stands out
// over whatever lies beneath it.

#include "2DLib/FilledRect.h"
#include "2DLib/KestrelListBox.h"

namespace velmora {

class CComboListBox : public CKestrelListBox {
public:
    CComboListBox();
    explicit CComboListBox(const char* className);
    ~CComboListBox() override;

    std::string GetClassName() const override { return "CComboListBox"; }
    bool Load(std::string file, int section) override;
    bool SetSize3(Point3 size) override;
    bool SetPos3(Point3 pos) override;

    void Reset();
    const CFilledRect& GetFrame() const { return m_frame; }

protected:
    void DrawBackground(RenderTarget frame, Point3 origin) override;

private:
    CFilledRect m_frame;
};

} // namespace velmora

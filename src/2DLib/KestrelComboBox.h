#pragma once
// The drop-down choice of the control family: a background picture showing
// the chosen item's text, a button that opens and closes a drop-down list,
// and the list with one row per item. The combo box keeps its own copies of
// the items; the owner polls the chosen item.

#include "2DLib/2DAnimation.h"
#include "2DLib/ComboListBox.h"
#include "2DLib/Drawable.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CKestrelComboBox : public CDrawable {
public:
    CKestrelComboBox();
    ~CKestrelComboBox() override;
    CKestrelComboBox(const CKestrelComboBox&) = delete;
    CKestrelComboBox& operator=(const CKestrelComboBox&) = delete;

    std::string GetClassName() const override { return "CKestrelComboBox"; }
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return true; }
    void HandleMouseEvent(Point3 point, int event) override;
    void GetSize3(Point3& size) const override;
    bool SetSize3(Point3 size) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void AddClipRect(Point3 origin) override;
    bool ClearKeyFocus() override;
    void ClearDirty() override;

    void Reset();

    int AddItem(const CListValue& value) { return InsertItem(GetItemCount(), value); }
    int InsertItem(int index, const CListValue& value);
    // Past the end gives the last item; none without items.
    CListValue* GetItem(int index) const;
    int SetItem(int index, const CListValue& value);
    int FindItem(const std::string& text) const;
    int SelectItem(int index);
    // The item shown in the box and selected in the list; -1 none.
    int GetChosenItem() const { return m_chosen; }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    void ClearItems();
    int GetRowCount() const { return m_list.GetRowCount(); }
    int GetSelectedRow() const { return m_list.GetSelectedRow(); }

    void SetButtonLeft(bool left);
    bool IsButtonLeft() const { return m_buttonLeft; }
    bool IsOpen() const { return m_list.IsVisible(); }

    CKestrelButton& GetButton() { return m_button; }
    CComboListBox& GetList() { return m_list; }
    C2DAnimation& GetBackground() { return m_background; }
    int GetFontIndex() const { return m_font; }
    uint32_t GetTextColor() const { return m_textColor; }
    Point3 GetTextOffset() const { return m_textOffset; }

private:
    // Puts the button inside the background on its side and the list under
    // the background.
    void PlaceParts();
    void Open(bool open);

    CKestrelButton m_button;
    bool m_buttonLeft = false;
    CComboListBox m_list;
    C2DAnimation m_background;
    Point3 m_textOffset{};
    uint32_t m_textColor = 0xFF80F300;
    std::vector<std::unique_ptr<CListValue>> m_items;
    int m_chosen = -1;
    int m_font = 0;
};

} // namespace velmora

#pragma once
// The small board on which a player types the address of the machine that
// hosts the game he wants to join. A member of the lobby, which sets its
// title, runs it and, on a valid address, joins that host.

#include "2DLib/2DAnimation.h"
#include "2DLib/KestrelEditBox.h"
#include "2DLib/ListValue.h"
#include "2DLib/Screen.h"
#include "2DLib/TextButton.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class CIPAddressScreen : public CScreen {
public:
    static constexpr int kMaxLength = 15;

    CIPAddressScreen();

    std::string GetClassName() const override { return "CIPAddressScreen"; }
    bool Load(std::string file, int section) override;
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    // -1 stay, -2 cancelled, -3 a valid address was typed.
    int OnFrame() override;

    // The text shown above the field.
    void SetTitle(std::string title) { m_title = std::move(title); }
    // The typed address, its first number in the lowest byte (the bytes in
    // memory in the order typed); 0 while none is valid.
    uint32_t GetAddress() const { return m_address; }
    // Four numbers of 0 to 255 with dots between and nothing else; 0 for any
    // other text and for 0.0.0.0.
    static uint32_t ParseAddress(std::string_view text);

    CTextButton& GetOkButton() { return m_ok; }
    CTextButton& GetCancelButton() { return m_cancel; }
    CKestrelEditBox& GetField() { return m_field; }

private:
    C2DAnimation m_background, m_fieldFrame;
    CTextButton m_ok, m_cancel;
    CKestrelEditBox m_field;
    CListValue m_value;
    std::string m_title;
    uint32_t m_address = 0;
};

} // namespace velmora

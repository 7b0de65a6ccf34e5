#pragma once
// A push button that shows, under its own drawing, one texture per display
// state: given as the graphics library's handle or loaded from a picture
// file, each placed by an anchor point and an alignment. It can also make a
// copy of a picture file stretched to a chosen size.

#include "2DLib/KestrelButton.h"

#include <array>
#include <string>

namespace velmora {

class CDirectTextureBtn : public CKestrelButton {
public:
    // Horizontal alignments on the anchor.
    static constexpr int kAlignLeft = 1, kAlignRight = 2, kAlignCentre = 3;
    // Vertical alignments on the anchor.
    static constexpr int kAlignTop = 4, kAlignBottom = 5, kAlignMiddle = 6;

    CDirectTextureBtn();
    ~CDirectTextureBtn() override;
    CDirectTextureBtn(const CDirectTextureBtn&) = delete;
    CDirectTextureBtn& operator=(const CDirectTextureBtn&) = delete;

    std::string GetClassName() const override { return "CDirectTextureBtn"; }
    void Draw(RenderTarget frame) override { Draw(frame, Point3{}); }
    void Draw(RenderTarget frame, Point3 origin) override;
    void Reset() override;

    bool ClearTexture(int state);
    bool SetTexture(int state, int texture);
    bool LoadTexture(int state, const std::string& file, unsigned flags);
    int GetTexture(int state) const;
    bool SetHAlign(int state, int align);
    bool SetVAlign(int state, int align);
    int GetHAlign(int state) const;
    int GetVAlign(int state) const;
    bool SetAnchor(int state, int x, int y, int z);
    Point3 GetAnchor(int state) const;
    // Where the state's texture is drawn from the button's position.
    Point3 GetTextureOffset(int state) const;

    void SetStretchSize(int width, int height);
    bool LoadStretchSource(const std::string& file, unsigned flags);
    // Loads the file and stretches it whole onto a new texture of that size;
    // that texture, or 0 when either fails (the reason is shown to the player).
    // The copy is the caller's to free.
    int MakeStretchedTexture(const std::string& file, unsigned flags, int width, int height);
    int GetStretchedTexture() const { return m_stretchTarget; }
    const std::string& GetLastError() const { return m_error; }

private:
    struct Entry {
        int texture = 0;
        bool owned = false;
        Point3 anchor{};
        Point3 offset{};
        int hAlign = kAlignCentre;
        int vAlign = kAlignMiddle;
    };
    static bool ValidState(int state) { return state >= 0 && state < 4; }
    void UpdateOffset(Entry& entry);
    void Fail(int textNumber);

    std::array<Entry, 4> m_entries;
    int m_stretchWidth = 0, m_stretchHeight = 0;
    int m_stretchSource = 0;
    int m_stretchTarget = 0;
    std::string m_error;
};

} // namespace velmora

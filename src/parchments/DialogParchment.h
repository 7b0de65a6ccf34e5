#pragma once
// The one parchment of a running game that shows a text chosen at run time:
// a letter, a notice, a chronicle, a question with answer buttons. A caller
// fills a request and shows it; the parchment sizes itself to the text in
// whole background tiles (keeping the asked shape, inside the town view),
// centres itself there, lays its buttons along the bottom, scrolls a text
// too long for it, may carry a wax seal, and when it closes tells the
// request's callback which button closed it. A new request replaces the one
// shown, whose callback hears 0 first.

#include "2DLib/KestrelButton.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/ScrollList.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureCollection.h"
#include "parchments/DialogBG.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

// What a caller asks the text parchment to show. `Show` copies it.
struct CParchmentDesc {
    static constexpr uint8_t kNoMerchant = 255;
    static constexpr uint8_t kNoTown = 255;
    // The shapes callers ask for: questions and command notices.
    static constexpr float kQuestionAspect = 0.4f;
    static constexpr float kNoticeAspect = 0.75f;

    // Marked-up game text (CP1252).
    std::string text;
    CDialogBG::Style style = CDialogBG::kPlain;
    // One answer button a caption; none: only the close button.
    std::vector<std::string> captions;
    // The merchant whose initials the seal shows (he overrides the letters).
    uint8_t sealMerchant = kNoMerchant;
    // The seal's two letters when no merchant is given; a first letter 0 is
    // no letter seal.
    uint8_t sealLetter1 = 0;
    uint8_t sealLetter2 = 0;
    // The town whose seal picture is shown.
    uint8_t sealTown = kNoTown;
    // Height over width, when `width` is 0.
    float aspect = kQuestionAspect;
    // Whether the player may close it (close button, Escape, right click, a
    // close-all that is not forced); otherwise only its answer buttons do.
    bool canClose = true;
    // The width in pixels (rounded up to whole tiles); 0 sizes by `aspect`.
    uint16_t width = 0;
    // Run once after the parchment closed, with 0 (closed without an answer)
    // or 10 + i (answer button i). It owns whatever the caller gave it, so
    // that it is freed with the request; it may show the next request.
    std::function<void(int result)> callback;
    // Who asked: a caller that finds itself here does not ask again.
    const void* asker = nullptr;

    // The plain request: no text, the plain style, no buttons, no seal, a
    // parchment wider than high, closable, sized by its shape, no callback.
    static constexpr float kPlainAspect = 1.375f;
    void Init() {
        *this = CParchmentDesc{};
        aspect = kPlainAspect;
    }
};

class CDialogParchment : public CDialogBG {
public:
    static constexpr const char* kScript = CParchmentBase::kScript;
    // Results of a close.
    static constexpr int kClosed = 0;
    static constexpr int kFirstAnswer = 10;
    // The text's colour and the blank pair a caption is measured with.
    static constexpr uint32_t kTextColour = 0xFF000000;
    static constexpr uint32_t kSealLetterColour = 0xFF000000;
    static constexpr const char* kCaptionPadding = "  ";
    // A picture hanging from a caption line's top sits this much lower.
    static constexpr int kCaptionPictureDrop = 4;
    static constexpr int kCaptionLineFont = 3;

    CDialogParchment();
    ~CDialogParchment() override;

    std::string GetClassName() const override { return "CDialogParchment"; }
    // Section "Parchment<section>": the text's place, the reserves, the wax
    // seal, the town seals, the scroll bar and the decorated initials. Fails,
    // with a message naming the section, when "Files" is empty or the wax
    // texture, the initials or the scroll bar are missing; the parchment then
    // still takes requests (and runs their callbacks) but draws nothing.
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    // Drawn whole every frame: nothing to mark.
    void InvalidateRect(const Rect&) override {}
    void Update() override;
    // Closes with result 0.
    void Close() override;
    bool CanClose() override;
    void ExcludeFromClip() override;

    // Shows the request (always true); a request already shown is closed
    // first, its callback hearing 0.
    bool Show(CParchmentDesc request);
    // Lays the shown request out again from the top of its text (the view
    // area changed); its callback stays waiting. Nothing when not shown.
    void Reshow();
    // Closes with a result: off the screen, then the callback. Nothing when
    // not shown.
    void CloseWithResult(int result);
    // Closes (with the callback), clears everything and the initials; Load
    // must follow before the next use.
    void Reset();
    int GetResult() const { return m_result; }
    // The callback of the request shown (empty when closed) and who asked.
    const std::function<void(int)>& GetCallback() const { return m_callback; }
    const void* GetAsker() const { return m_callback ? m_request.asker : nullptr; }
    // The request shown last, as it was asked for.
    const CParchmentDesc& GetRequest() const { return m_request; }
    bool IsShown() const { return HasTileMap(); }

    // Where parchments centre themselves: the town view's area, which the
    // town view gives when it is placed (the whole 800 x 600 view before).
    static void SetViewArea(const Rect& area);
    static Rect GetViewArea();
    // The decorated initials shared by the parchments.
    static const CTextureCollection& GetDecoLetters();

    // Measuring through another table (not owned); null restores the fonts.
    void SetMetrics(ITextMetrics* metrics);

    // What Show worked out, for the game screen and the tests.
    bool IsLoaded() const { return m_loaded; }
    const Rect& GetTextRect() const { return m_textRect; }
    int GetTextWidth() const { return m_textWidth; }
    int GetPaperWidth() const { return m_paperWidth; }
    int GetBottomReserve() const { return m_bottomReserve; }
    bool IsSealShown() const { return m_letters[0] != 0 || m_sealTown != CParchmentDesc::kNoTown; }
    Point3 GetSealPos() const { return m_sealPos; }
    FrameRect GetSealSize() const { return m_waxRect; }
    char GetSealLetter(int i) const { return m_letters[i & 1]; }
    uint8_t GetSealTown() const { return m_sealTown; }
    int GetButtonCount() const { return static_cast<int>(m_buttons.size()); }
    CKestrelButton& GetButton(int i) { return *m_buttons[static_cast<size_t>(i)]; }
    CKestrelButton& GetCloseButton() { return m_close; }
    CScrollList& GetScrollList() { return m_scrollList; }
    const CTextLayout& GetLayout() const { return m_layout; }

private:
    ITextMetrics& Metrics() const { return m_metrics ? *m_metrics : DefaultTextMetrics(); }
    // The seal of the request, read against the running world.
    void TakeSeal(const CParchmentDesc& request);
    void PlaceAnswerButtons(int& sum);
    void SizeToText(int minWidth, int bottomReserve, int& width, int& height);
    // The text's height rounded up to whole lines, with the frame and the
    // bottom reserve.
    int NeededHeight(int lineHeight, int frame, int reserve) const;
    void BreakFor(int width);
    // The scroll's left roller and the paper's top above the text, 0 in the
    // plain style.
    int RollerWidth() const;
    int RollerTop() const;
    void DrawText(int x0, int y0);
    void DrawSeal(Point3 at);
    void RemoveFromGameScreen();

    CScrollList m_scrollList;
    CTextLayout m_layout;
    ITextMetrics* m_metrics = nullptr;  // not owned
    int m_waxId = 0;
    FrameRect m_waxRect{};
    Point3 m_sealPos{};
    int m_minXSize = 0, m_yReserved = 0, m_xReserved = 0;
    int m_textWidth = 0;
    int m_textXOffset = 0, m_textYOffset = 0;
    char m_letters[2] = {0, 0};
    uint8_t m_sealTown = CParchmentDesc::kNoTown;
    int m_townWaxBase = 0;
    uint8_t m_waxFont = 0;
    uint8_t m_waxInnerCircle = 0;
    CKestrelButton m_close;
    std::vector<std::unique_ptr<CKestrelButton>> m_buttons;
    bool m_canClose = true;
    int m_result = kClosed;
    std::function<void(int)> m_callback;
    CParchmentDesc m_request;
    bool m_loaded = false;
    // Show's layout, relative to the game screen.
    Rect m_textRect{};
    int m_paperWidth = 0;
    int m_bottomReserve = 0;
    int m_scrollPosition = 0;
};

} // namespace velmora

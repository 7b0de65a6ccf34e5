#pragma once
// The selection list: a scroll-styled parchment with a titled list from
// which the player picks a good, a town, a merchant, an offer or a trade
// route file. The owner fills a request, opens the list and learns the
// choice through a done flag and a result when the list closes. The list
// sorts alphabetically or by an order the owner gives (inhabitants, naval
// traffic ...). For route files it is a small file dialog with a name box
// and load, save and delete, and asks its yes/no questions on a text
// parchment of its own.

#include "2DLib/KestrelButton.h"
#include "2DLib/KestrelEditBox.h"
#include "2DLib/ListValue.h"
#include "2DLib/ScrollList.h"
#include "parchments/DialogBG.h"
#include "parchments/DialogParchment.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class ITextMetrics;

// The characters a player may type into a name.
extern const std::string kNameCharacters;

class CChoiceParchment : public CDialogBG {
public:
    enum Kind : uint16_t { kGoods = 0, kTowns = 1, kMerchants = 2, kOffers = 3, kRouteFiles = 4 };
    // The list's section of the parchment script.
    static constexpr int kListSection = 12;
    static constexpr uint8_t kNoneChosen = 255;
    // Done flag values.
    static constexpr int32_t kChosen = 1;
    static constexpr int32_t kClosedWithoutChoice = -1;
    static constexpr int32_t kSaveChosen = 2;
    static constexpr int32_t kSaveDeclined = 0;
    // Kind 3 shows at most this many rows.
    static constexpr int kMaxOfferRows = 20;
    // The name box: characters and width in font 1.
    static constexpr size_t kMaxRouteName = 16;
    static constexpr int kMaxRouteNameWidth = 100;
    static constexpr int kNameFont = 1;
    // A listed file title longer than this is not one the game wrote.
    static constexpr size_t kMaxListedName = 64;
    static constexpr const char* kRouteFolder = "./save/AutoRoute/";
    static constexpr const char* kRouteSuffix = ".rou";
    static constexpr int kTitleFont = 3;
    static constexpr uint32_t kHoverColour = 0xFF0020CC;
    static constexpr uint32_t kTextColour = 0xFF000000;

    // What the owner asks; the list owns its arrays from Open on.
    struct Request {
        Kind kind = kGoods;
        uint16_t count = 0;
        uint16_t secondCount = 0;  // kind 3: goods offers
        uint16_t thirdCount = 0;   // kind 3: ship offers
        std::vector<uint8_t> items;          // kinds 0-2; kind 3: the offered goods
        std::vector<int32_t> amounts;        // kind 3: per offered good
        std::vector<uint8_t> unitFlags;      // kind 3: per offered good, 1 counts in loads
        std::vector<uint16_t> ships;         // kind 3: offered ships
        std::vector<int32_t> values;         // the owner's order; empty: no sort button
        bool noneEntry = false;
        int32_t* done = nullptr;
        uint8_t* result = nullptr;           // kinds 0-3
        std::string* resultName = nullptr;   // kind 4
        int order = 0;                       // 0-6: which order the sort button offers
        std::string currentRoute;            // kind 4: the route to save (empty: no saving)
    };

    CChoiceParchment();
    ~CChoiceParchment() override;

    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    void HandleMouseEvent(Point3 point, int event) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void InvalidateRect(const Rect&) override {}
    void Update() override;
    void Close() override;
    void Open() override;
    void ExcludeFromClip() override;

    Request& GetRequest() { return m_request; }
    void SetMetrics(ITextMetrics* metrics) { m_metrics = metrics; }

    // The list of kind 4: the route files of the folder, sorted without
    // regard to case.
    void ListRouteFiles();
    // The answer to the delete question.
    void DeleteRouteFile(int answer);
    // The path of a route file, or empty when the name could leave the
    // route folder (separators, "..", a drive letter) or is too long.
    static std::string RouteFilePath(std::string_view name);

    // What the controls do.
    void ChooseRow(int row);
    void PressClose() { Close(); }
    void PressSort();
    void PressLoad();
    void PressSave();
    void PressDelete();
    // A typed character goes into the name box unless it is not a name
    // character or would make the name too long or too wide.
    bool TypeNameChar(char c);
    void SetNameText(const std::string& text);
    // The name box's text: the name a route is loaded, saved or deleted under.
    const std::string& GetNameText() const { return m_nameBox.GetText(); }

    bool IsShown() const { return m_shown; }
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    // The text a row shows.
    std::string GetRowText(int row) const;
    const std::vector<std::string>& GetFileNames() const { return m_files; }
    bool IsSortedByValue() const { return m_byValue; }
    std::string GetSortCaption() const;
    bool CanLoad() const;
    bool CanSave() const;
    bool CanDelete() const;
    bool IsQuestionUp() const { return m_questionUp; }
    CDialogParchment& GetQuestion() { return m_question; }
    int GetShownRows() const { return m_shownRows; }
    Rect GetListRect() const { return m_listRect; }
    // The first row the list shows (scrolled by the bar).
    int GetFirstShownRow() const;
    int GetHoveredRow() const { return m_hover; }
    CScrollList& GetScrollList() { return m_scrollList; }
    CKestrelEditBox& GetNameBox() { return m_nameBox; }
    CKestrelButton& GetCloseButton() { return m_closeButton; }
    CKestrelButton& GetSortButton() { return m_sortButton; }
    CKestrelButton& GetLoadButton() { return m_loadButton; }
    CKestrelButton& GetSaveButton() { return m_saveButton; }
    CKestrelButton& GetDeleteButton() { return m_deleteButton; }

private:
    struct Row {
        enum Type : uint8_t { kItem, kNone, kGold, kGap, kGood, kShip } type;
        int index;  // into the request's arrays (items, amounts, ships, files)
    };
    ITextMetrics& Metrics() const;
    void BuildRows();
    void SortAlphabetically();
    void SortByValue();
    std::string ItemName(size_t i) const;
    void SwapItems(size_t i, size_t j);
    void Finish(int32_t done);
    void Ask(const std::string& text, int kind);
    bool NameExists() const;
    // A name the box may hold: name characters, short and narrow enough.
    bool IsNameAllowed(const std::string& name) const;
    // Height of the strip under the list for the name box and buttons.
    int ControlStripHeight() const;
    void PlaceControls(int x, int y, int W, int H);
    void RemoveControls();

    Request m_request;
    ITextMetrics* m_metrics = nullptr;
    int m_font = 0;
    int m_scrollSection = 0;
    int m_rowHeight = 0;
    std::vector<Row> m_rows;
    std::vector<std::string> m_files;
    int m_hover = -1;
    int m_shownRows = 0;
    int m_width = 0;
    int m_listTop = 0;
    Rect m_listRect{};
    bool m_byValue = false;
    bool m_shown = false;
    bool m_questionUp = false;
    bool m_saveAllowed = false;
    // The name box's text as last checked: a typed change that breaks the
    // name rules is taken back to it.
    std::string m_lastName;
    CListValue m_nameValue;
    CKestrelEditBox m_nameBox;
    CScrollList m_scrollList;
    CKestrelButton m_closeButton, m_sortButton, m_loadButton, m_saveButton, m_deleteButton;
    CDialogParchment m_question;
};

} // namespace velmora

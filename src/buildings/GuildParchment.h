#pragma once
// The merchants' guild's window beside its side menu. It shows one page at
// a time about the guild of the town the town view showed when it opened:
//   0 admission for a fee ("Ingresar"), 1 the coming auctions, 2 the
//   auction room, 3 the public convoys, 4 the members one at a time, 5 the
//   map of the trading posts found in the south, 6 the results of the
//   auction that just ended, 7 the welcome after joining, 8 the local
//   merchant's contracts with the trading posts.
// The menu's page buttons choose pages 0 to 5 and 8; pages 6 and 7 are
// reached only from inside the window. The window reads the game afresh on
// every frame and every draw and changes it only by the commands it
// queues; what the simulation tells it (auction lines, the running auction,
// a new trading post, new contracts) only repaints it and is read again.
//
// The data a page gathers when it is entered belongs to the window and is
// let go whenever the page changes or the window closes.

#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"
#include "2DLib/NumericEditBox.h"
#include "2DLib/ScrollList.h"
#include "2DLib/TextLayout.h"
#include "buildings/BuildingParchment.h"
#include "buildings/GuildAuctionRoom.h"
#include "buildings/GuildMap.h"
#include "parchments/FormattedText.h"
#include "rules/Auctions.h"
#include "world/ExpeditionTable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CEvent;
class CMerchant;
class CTown;

class CGuildParchment : public CBuildingParchment {
public:
    static constexpr const char* kSection = "Gildeparchment";
    // The guild's room among the interior picture's sets.
    static constexpr int kInteriorSet = 6;
    enum Page : int {
        kJoinPage = 0,
        kAuctionsPage = 1,
        kAuctionRoomPage = 2,
        kConvoysPage = 3,
        kMembersPage = 4,
        kMapPage = 5,
        kResultsPage = 6,
        kWelcomePage = 7,
        kContractsPage = 8,
    };
    static constexpr int kPages = 9;
    // The guild's own pictures, beside the building windows' list.
    static constexpr int kGuildTextureList = 32070;
    // What joining costs where the window has no local merchant to ask.
    static constexpr int32_t kFeeWithoutMerchant = 10000;
    // The auction events' kinds: ships, and a house's buildings.
    static constexpr uint8_t kHouseAuctionType = 54;
    // An auction announced has one listing button; the listing holds at most
    // three auctions, the buttons are four.
    static constexpr int kListingButtons = 4;
    // The results of an auction kept for page 6.
    static constexpr size_t kResultLines = 4;
    static constexpr uint32_t kInk = 0xFF000000;
    // One text line of the pages' marked-up texts.
    static constexpr int kLineStep = 16;
    static constexpr int kTextInset = 50;
    // The sealed bids of a game at one computer: the bid box's range, and
    // what its arrows add or take.
    static constexpr int kBidMaximum = 10000;
    static constexpr int kBidStep = 500;
    // The settings of the window's section and their defaults.
    struct Settings {
        int idBack = 21000;      // the trading-post maps (two variants), then the marker
        int pergamentId = 32004; // the strip behind an announced auction and the results
        int crewId = 0;
        int herzId = 0;          // condition
        int kapitaenId = 0;
        int buchId = 0;          // frame 0 the item's frame, frame class + 2 a ship class
        int hakenId = 0;         // the ornament between items and result lines
    };
    // One member of the town's guild, as page 4 shows him.
    struct GuildMember {
        uint16_t merchant = 0;
        uint16_t offices = 0;
        uint16_t bestReputationTown = 0;
        uint16_t firstOfficeTown = 0;
        uint32_t firstOfficeTick = 0;
    };
    // What page 4 last drew of the selected member, so that it repaints
    // when any of it changes.
    struct MemberShown {
        bool married = false;
        uint8_t standing = 0, rank = 0, homeTown = 0, children = 0;
        int32_t ships = 0;
        uint16_t bestTown = 0;
        bool operator==(const MemberShown&) const = default;
    };

    CGuildParchment();
    ~CGuildParchment() override;

    // Section "Gildeparchment" of `file`, the item buttons (button
    // sections 0 and 1) and the bid box (text-box section 4) of the same
    // file, the list's scroll bar from the parchments' script. True.
    bool Load(std::string file, int section) override;
    bool Init(const std::string& file, int section) { return Load(file, section); }
    void HandleMouseEvent(Point3 point, int event) override;
    using CBuildingParchment::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    // The visible flag the guild's menu asks about; a window becoming
    // visible paints itself whole.
    bool SetVisible(bool visible) override;
    bool IsOpenForMenu() const override { return m_visibleFlag; }
    void Update() override;
    // Opens over the town view's town with every page control laid out and
    // hidden, the members of its guild counted; no page yet.
    void Open() override;
    void Close() override;
    // Pages 0 to 8. Page 7 is never set over page 7 or 8, which only page
    // 8 replaces; any other value only repaints.
    void SetPage(int page) override;
    void ReleaseControls() override;
    // Lets go of every page's gathered data.
    void FreePageData();

    // ---- What the simulation tells the window (through the game screen's
    // view, while the window exists) ----
    // A knocked-down article of an auction: its buyer (255 none), the
    // article, the price, the town and its kind (0 a ship, 1 a building).
    void AddAuctionLine(uint8_t buyer, uint16_t article, int32_t price, uint8_t town, uint8_t kind);
    // The running auction moved on.
    void RefreshAuctionRoom();
    // The article's page of the auction room closed: the results show.
    void OnAuctionItemSold();
    // The auctions' state was read afresh (a game loaded).
    void OnAuctionReset();
    // The trading posts' contracts changed.
    void RefreshContracts();
    // The discovery chart changed: page 5 draws the map again.
    void SetMapChanged() { m_mapChanged = true; }

    // ---- Membership (GuildParchment.cpp) ----
    // The members of the window town's guild, in merchant order: merchants
    // that are neither kept out of lists nor special and whose guild mask
    // holds the town; the first selected.
    void BuildMemberList();
    // The fee page 0 asks of the local merchant in the window's town.
    int32_t ComputeFee() const;

    // What the window shows, for the menu and the tests.
    const Settings& GetSettings() const { return m_settings; }
    int32_t GetFee() const { return m_fee; }
    const std::vector<GuildMember>& GetMembers() const { return m_members; }
    int GetSelectedMember() const { return m_selectedMember; }
    // The marked-up texts of the last draw, in order.
    const std::vector<std::string>& GetShownTexts() const { return m_shownTexts; }
    bool IsHouseAuction() const { return m_houseAuction; }
    bool IsMapChanged() const { return m_mapChanged; }

    CKestrelButton& GetJoinButton() { return m_join; }
    CKestrelButton& GetBidButton() { return m_bid; }
    CKestrelButton& GetMemberPrevious() { return m_memberPrev; }
    CKestrelButton& GetMemberNext() { return m_memberNext; }
    CKestrelButton& GetShipMinus() { return m_shipMinus; }
    CKestrelButton& GetShipPlus() { return m_shipPlus; }
    CKestrelButton& GetConsignButton() { return m_consign; }
    CKestrelButton& GetListingButton(int i) { return m_listing[static_cast<size_t>(i)]; }
    CKestrelButton& GetItemPrevious() { return m_itemPrev; }
    CKestrelButton& GetItemNext() { return m_itemNext; }
    CKestrelButton& GetAmountMinus() { return m_amountMinus; }
    CKestrelButton& GetAmountPlus() { return m_amountPlus; }
    CNumericEditBox& GetBidBox() { return m_bidBox; }

    // ---- The auction, convoy, map and contract pages, for the tests ----
    const std::vector<AuctionListing>& GetAuctions() const { return m_auctions; }
    bool IsRegistered(int i) const { return m_registered[static_cast<size_t>(i)]; }
    const std::vector<uint16_t>& GetConsignableShips() const { return m_ships; }
    uint16_t GetSelectedShip() const { return m_consignShip; }
    bool IsConsigned() const { return m_consigned; }
    bool IsAuctionOver() const { return m_auctionOver; }
    int GetItemCount() const { return m_itemCount; }
    int GetSelectedItem() const { return m_selectedItem; }
    int32_t GetFiledBid() const { return m_filedBid; }
    const CAuctionResults& GetResults() const { return m_results; }
    const std::vector<uint16_t>& GetConvoys() const { return m_convoys; }
    const std::vector<TradingPostEntry>& GetTradingPosts() const { return m_posts; }
    int GetHoveredPost() const { return m_hoveredPost; }
    // The map's top-left corner on the screen.
    Point3 MapOrigin() const;
    const std::vector<std::string>& GetContracts() const { return m_contracts; }
    bool IsScrollBarShown() const { return m_scroll.IsBarShown(); }

private:
    const CTown* Town() const;
    const CMerchant* LocalMerchantRecord() const;
    bool IsHotseat() const;
    // The town's running auction (a ship or a house auction), looked up
    // afresh on every call: the event queue may grow and move its records
    // between two frames. Null when none runs.
    const CEvent* AuctionEvent() const;
    // The interior picture revealed and veiled from `rows` below its top.
    void CoverInterior(uint16_t rows) const;
    // A marked-up block drawn and written down; the y below it.
    int Block(std::string_view markup, int x, int y, int width);
    void HideListingButtons();

    // ---- Pages 0, 4 and 7 (GuildParchment.cpp) ----
    void PrepareJoin();
    bool UpdateJoin();
    void DrawJoin(Point3 at);
    void DrawWelcome(Point3 at);
    bool UpdateMembers();
    void DrawMembers(Point3 at);
    MemberShown ReadMember(const CMerchant& m, const GuildMember& entry) const;

    // ---- Page 1, the coming auctions ----
    void PrepareAuctionSchedule();
    bool UpdateAuctionSchedule();
    void DrawAuctionSchedule(Point3 at);
    // ---- Page 2, the auction room, and page 6, its results ----
    void PrepareAuctionRoom();
    bool UpdateAuctionRoom();
    void DrawAuctionRoom(Point3 at);
    void DrawSealedBidRoom(Point3 at);
    void DrawAuctionResults(Point3 at);
    // ---- Page 3, the public convoys ----
    void PrepareConvoys();
    bool UpdateConvoys();
    void DrawConvoys(Point3 at);
    // ---- Page 5, the trading-post map, and page 8, the contracts ----
    void PrepareTradingPostMap();
    bool UpdateTradingPostMap();
    void DrawTradingPostMap(Point3 at);
    void HoverTradingPost(Point3 point);
    void PrepareContracts();
    bool UpdateContracts();
    void DrawContracts(Point3 at);

    Settings m_settings;
    bool m_loaded = false;
    bool m_visibleFlag = false;

    // The marked-up texts of the pages, and one long text broken into
    // lines for the auction pages.
    CFormattedText m_text;
    CTextLayout m_layout;
    CScrollList m_scroll;

    std::array<CKestrelButton, kListingButtons> m_listing;
    CKestrelButton m_join, m_bid;
    CKestrelButton m_shipMinus, m_shipPlus;
    CKestrelButton m_memberPrev, m_memberNext;
    CKestrelButton m_consign;
    CKestrelButton m_itemPrev, m_itemNext;
    CKestrelButton m_amountMinus, m_amountPlus;
    CNumericEditBox m_bidBox;
    CListValue m_bidValue;

    bool m_houseAuction = false;
    bool m_mapChanged = false;

    // Page 0: the fee asked on this visit.
    int32_t m_fee = kFeeWithoutMerchant;
    // Page 1: the announced auctions, the local merchant's registrations,
    // his ships in the town that may go to auction, the chosen one.
    std::vector<AuctionListing> m_auctions;
    std::array<bool, kListingButtons> m_registered{};
    std::vector<uint16_t> m_ships;
    bool m_consigned = false;
    // Page 2: the articles of the sealed-bid room and the chosen one.
    int m_itemCount = 0;
    int m_selectedItem = 0;
    // Page 3: the public convoys in their shown order.
    std::vector<uint16_t> m_convoys;
    // Page 4: the members and the selected one; what was last drawn of him.
    std::vector<GuildMember> m_members;
    int m_selectedMember = 0;
    static constexpr uint8_t kNoMemberCount = 255;
    uint8_t m_shownMemberCount = kNoMemberCount;
    MemberShown m_memberShown;
    // Page 5: the marks of the trading posts (one per post, in table
    // order), the hovered one, the rendered map.
    std::vector<TradingPostEntry> m_posts;
    int m_hoveredPost = -1;
    int m_discoveryTexture = 0;
    // Page 6: the results of the last auction, of one town.
    CAuctionResults m_results;
    // Page 8: the contract lines.
    std::vector<std::string> m_contracts;

    std::vector<std::string> m_shownTexts;

    // ---- State of the auction, convoy, map and contract pages ----
    // Page 1: the ship to consign (kNoShip none) and the ship count of the
    // last frame.
    uint16_t m_consignShip = 0xFFFF;
    size_t m_shownShipCount = 0;
    // Page 2: the room's auction has ended; the live bid button shows; what
    // was last drawn of the event; the sealed bid filed for the chosen
    // article.
    bool m_auctionOver = false;
    bool m_bidShown = false;
    uint32_t m_shownEvent = 0xFFFFFFFF;
    uint8_t m_shownPhase = 0xFF;
    uint8_t m_shownBidder = 0xFF;
    int32_t m_filedBid = 0;
    // Page 5: the picture is the enlarged southern seas; the found posts'
    // bits; the expedition chart when the game has none loaded.
    bool m_mapZoomed = false;
    uint32_t m_foundPosts = 0;
    CExpeditionTable m_ownChart;

    void ShowConsignControls(bool shown);
    void RepaintShipBand() const;
    void EndAuctionRoom();
    // The strip behind a block and the ornaments that part two items.
    void DrawSeparator(int stripX, int y) const;
    // The house on offer as the town view draws it, centred on x, its top
    // at y.
    void DrawHousePicture(uint8_t town, uint16_t item, int x, int y) const;
    void RenderTradingPostMap();
    // The scroll list of pages 3 and 8 sized for `rows` rows of four lines.
    void SizeScrollList(int rows);
    // Draws the scroll list's rows in view, clipped to its rectangle: row
    // (index, left, top, width, line height).
    void DrawScrolledRows(Point3 at, int right, int rows, const std::function<void(int, int, int, int, int)>& row);
};

} // namespace velmora

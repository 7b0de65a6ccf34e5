#pragma once
// The debug window's five dialogs: the time flow, the choice of the town
// shown, the choice of a ship or convoy, a merchant's information and the
// automatic trade of the local merchant's office. Each reads the game when
// it opens and on its own buttons; what it changes in the game it queues.

#include "debug/DebugDialog.h"

#include <cstdint>

namespace velmora {

class CGameState;

// Runs or pauses the game's clock.
class CDebugOptionsDialog : public CDebugDialog {
public:
    static constexpr int kFast = 1050, kNormal = 1051, kPause = 1052, kAutosave = 1149;
    explicit CDebugOptionsDialog(bool autosave);
    // Whether the game's clock runs: "Pause" closes the dialog only then.
    bool timeRuns = false;

protected:
    void OnButton(int id, const CGameState& state) override;
};

// Picks the town the window's town views show, among the towns of `mask`
// (bit i mod 32 for town i) or, after "alle", all.
class CDebugTownDialog : public CDebugDialog {
public:
    static constexpr int kTowns = 1052, kAll = kIdCancel;
    CDebugTownDialog(const CGameState& state, uint16_t& town, uint32_t mask);

protected:
    void OnButton(int id, const CGameState& state) override;

private:
    uint16_t& m_town;
};

// Picks one of the merchant's ships or convoys; "auswählen" makes it the
// window's selection and clears the other. Ends at once, cancelled, for a
// merchant without a ship.
class CDebugShipDialog : public CDebugDialog {
public:
    static constexpr int kChoice = 1113;
    static constexpr int16_t kShips = 0, kConvoys = 2;
    CDebugShipDialog(const CGameState& state, int16_t mode, int16_t merchant, uint16_t& ship, uint16_t& convoy);
    int16_t Result() const { return m_result; }

protected:
    void OnButton(int id, const CGameState& state) override;

private:
    int16_t m_mode;
    int16_t m_result = -1;
    uint16_t& m_ship;
    uint16_t& m_convoy;
};

// A merchant's fleet, offices, computer settings and one ship in detail;
// it only reads. "<<" and ">>" page through the merchants with a home town.
class CDebugTraderDialog : public CDebugDialog {
public:
    static constexpr int kPrevious = 1153, kNext = 1154, kNumber = 1155, kName = 1156, kHome = 1157;
    static constexpr int kShipList = 1159, kFleet = 1160, kShipDetails = 1161, kStatus = 1162, kRoute = 1163;
    static constexpr int kCaptain = 1164, kHull = 1165, kTradeMode = 1166, kUtilisation = 1167;
    static constexpr int kCashAndOffices = 1168, kBusinesses = 1169, kOfficeGoods = 1170, kHomePort = 1171;
    static constexpr int kOffices = 1176, kComputer = 1004;
    explicit CDebugTraderDialog(const CGameState& state);
    int Merchant() const { return m_number; }

protected:
    void OnButton(int id, const CGameState& state) override;
    void OnSelect(int id, const CGameState& state) override;
    void OnLeave(int id, const CGameState& state) override;

private:
    static bool HasHome(const CGameState& state, int number);
    void ShowMerchant(const CGameState& state);
    void ShowOffice(const CGameState& state);
    void ShowShip(const CGameState& state);
    int m_number = 0;
};

// The automatic trade of one office, a good at a time: the limit in
// barrels or loads and the price, to sell above or to buy below. Only the
// moves with "<<" and ">>" send the shown good's setting; closing sends
// nothing. Ends at once when the merchant has no office in the town.
class CDebugAutoTradeDialog : public CDebugDialog {
public:
    static constexpr int kGoodName = 1166, kConsumption = 1167, kProduction = 1168, kSalePrice = 1169;
    static constexpr int kPrevious = 1170, kNext = 1171, kSell = 1172, kBuy = 1173, kPurchasePrice = 1174;
    static constexpr int kPrice = 1175, kLimitLabel = 1177, kLimit = 1178;
    CDebugAutoTradeDialog(const CGameState& state, int town, int merchant);
    int Good() const { return m_good; }
    uint16_t Office() const { return m_office; }

protected:
    void OnButton(int id, const CGameState& state) override;
    void OnToggle(int id, const CGameState& state) override;
    void OnLeave(int id, const CGameState& state) override;

private:
    void Load(const CGameState& state);
    void Refresh(const CGameState& state);
    void Save();
    int m_town;
    int m_merchant;
    uint16_t m_office = 0xFFFF;
    int m_good = 0;
    bool m_changed = false;
};

} // namespace velmora

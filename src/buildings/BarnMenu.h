#pragma once
// The stables' menu ("Caballeriza"): one button, land trade, offered while
// the town's land route can be used; otherwise the menu says why not. Only
// a merchant with an office in the town may trade over land.

#include "buildings/BuildingMenu.h"

#include <cstdint>

namespace velmora {

class CBarnMenu : public CBuildingMenu {
public:
    static constexpr int kInteriorSet = 11;
    // The land route's state: 0 open, else the reason it is closed.
    static constexpr int kRouteOpen = 0;

    CBarnMenu();
    void ToggleSelf(Opener opener) override;

    int GetRouteStatus() const { return m_status; }
    uint8_t GetPartner() const { return m_partner; }
    // The sentence saying why the route is closed, for a status and the
    // partner town's name; empty for an open route or another status.
    static std::string ReasonText(int status, std::string_view partnerName);

protected:
    std::string GetTitle() const override { return "Caballeriza"; }
    std::string GetCaption(int) const override { return "Comercio terrestre"; }
    int GetInteriorSet() const override { return kInteriorSet; }
    bool ShowsButton(int) const override { return m_status == kRouteOpen; }
    int EnablesButton(int) const override { return -1; }
    void PlaceButtons() override;
    void UpdateOwnState() override;
    void DrawStatus(Point3 menu) override;

private:
    bool HasOffice() const;
    int ReadStatus(uint8_t* partner) const;

    int m_status = kRouteOpen;
    uint8_t m_partner = 255;
};

} // namespace velmora

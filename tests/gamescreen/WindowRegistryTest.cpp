// The window registry on its own: the windows it made go in the order they
// were made, each drawable one after it left the screen; a window put in the
// place of a made one is found until it is detached and is never deleted;
// a window is found only as the class it was put in as.
#include "2DLib/Drawable.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

std::vector<std::string> g_log;

template <int N> struct Plain {
    ~Plain() { g_log.push_back("gone " + std::to_string(N)); }
};
template <int N> struct Drawn : CDrawable {
    ~Drawn() override { g_log.push_back("gone " + std::to_string(N)); }
};

class WindowRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    void TearDown() override { m_windows.Clear(); }
    CWindowRegistry m_windows;
};

// Made in an order other than the ids' own: the make order is the one that
// counts, for the list of ids and for the deletion.
TEST_F(WindowRegistryTest, ClearDeletesWhatItMadeInTheOrderItMadeIt) {
    m_windows.Make<Plain<1>>(WindowId::MintDialog);
    Drawn<2>& drawn = m_windows.Make<Drawn<2>>(WindowId::LightningView);
    m_windows.Make<Plain<3>>(WindowId::BankMenu);
    EXPECT_EQ(&m_windows.Make<Drawn<2>>(WindowId::LightningView), &drawn) << "a second make makes no second window";
    EXPECT_EQ(m_windows.Ids(), (std::vector<WindowId>{WindowId::MintDialog, WindowId::LightningView, WindowId::BankMenu}));

    m_windows.Clear([&](CDrawable& leaving) {
        g_log.push_back("leaves " + std::string(&leaving == &drawn ? "2" : "?"));
        // While it leaves, it is still found.
        EXPECT_EQ(m_windows.FindDrawable(WindowId::LightningView), &leaving);
    });
    EXPECT_EQ(g_log, (std::vector<std::string>{"gone 1", "leaves 2", "gone 2", "gone 3"}));
    EXPECT_TRUE(m_windows.Empty());
    EXPECT_EQ(m_windows.Find<Drawn<2>>(WindowId::LightningView), nullptr);
}

TEST_F(WindowRegistryTest, AnAttachedWindowStandsInUntilDetachedAndIsNeverDeleted) {
    Plain<1>& made = m_windows.Make<Plain<1>>(WindowId::TradeParchment);
    Plain<1> own;
    m_windows.Attach(WindowId::TradeParchment, &own);
    EXPECT_EQ(m_windows.Find<Plain<1>>(WindowId::TradeParchment), &own);
    m_windows.Detach(WindowId::TradeParchment);
    EXPECT_EQ(m_windows.Find<Plain<1>>(WindowId::TradeParchment), &made);

    // Attached where nothing was made, then cleared: only the made one goes.
    Drawn<2> shown;
    m_windows.Attach(WindowId::NavMap, &shown);
    m_windows.Attach(WindowId::TradeParchment, &own);
    EXPECT_TRUE(m_windows.Open(WindowId::NavMap));
    EXPECT_TRUE(m_windows.IsOpen(WindowId::NavMap));
    EXPECT_FALSE(m_windows.Open(WindowId::TradeParchment)) << "a window that is no drawable has no opening";
    m_windows.Clear();
    EXPECT_EQ(g_log, (std::vector<std::string>{"gone 1"}));
    EXPECT_FALSE(m_windows.Has(WindowId::NavMap));
    EXPECT_FALSE(m_windows.Has(WindowId::TradeParchment));
    g_log.clear();
}

TEST_F(WindowRegistryTest, AWindowIsFoundOnlyAsTheClassItWasPutInAs) {
    m_windows.Make<Drawn<1>>(WindowId::ShipList);
    EXPECT_NE(m_windows.Find<Drawn<1>>(WindowId::ShipList), nullptr);
    EXPECT_EQ(m_windows.Find<Drawn<2>>(WindowId::ShipList), nullptr);
    EXPECT_EQ(m_windows.Find<Drawn<1>>(WindowId::NavMap), nullptr);
    EXPECT_NE(m_windows.FindDrawable(WindowId::ShipList), nullptr);
    EXPECT_STREQ(WindowName(WindowId::ShipList), "CShipList");
}

} // namespace
} // namespace velmora

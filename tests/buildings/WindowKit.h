#pragma once
// What the tests of the building windows on the game screen do as a player
// would: click a control, take the commands a window queued with the
// session, find a building in the town view, and let the screens run on
// the game clock until something holds.

#include "2DLib/FrameClock.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "ui/Session.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "townview/LightningView.h"
#include "townview/StdObj.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

// The pointer comes over the button, which is pressed and let go.
inline void ClickControl(CKestrelButton& b) {
    b.OnMouseEnter(0);
    b.HandleMouseEvent({}, kMouseLeftDown);
    b.HandleMouseEvent({}, kMouseLeftUp);
}

// The commands queued for the other machines since last asked.
inline std::vector<CGameCommand> TakeSentCommands(CGameSession& session = TheSession()) {
    std::vector<CGameCommand> out(session.outgoing.Commands().begin(), session.outgoing.Commands().end());
    session.outgoing.Reset();
    return out;
}

// A tile of the shown town holding an object of the type.
inline bool FindViewObject(CLightningView& view, int32_t type, IsoTile& tile) {
    for (int32_t row = 0; row < view.GetMapHeight(); ++row)
        for (int32_t col = 0; col < view.GetMapWidth(); ++col) {
            const uint32_t* cell = view.CellAt(kLayerObjects, col, row);
            CStdObj* obj = cell ? view.GetObjects().Get(CellIndex(*cell)) : nullptr;
            if (obj && obj->GetType() == type) {
                tile = {col, row};
                return true;
            }
        }
    return false;
}

// Frames of the top screen, `stepMs` of game clock each, until `done`.
inline bool RunFramesUntil(const std::function<bool()>& done, int limit = 400, uint32_t stepMs = 20) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        g_FrameClock.gameClock += stepMs;
        if (g_ScreenList.RunFrame() != kScreenContinue) return false;
    }
    return done();
}

// Whether one of a window's drawn texts holds `part`; all of them in one
// line, for a failure's message.
inline bool AnyTextHolds(const std::vector<std::string>& texts, std::string_view part) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}
inline std::string JoinTexts(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts) all += t + " | ";
    return all;
}

} // namespace velmora::test

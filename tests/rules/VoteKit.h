#pragma once
// A small world for the tests of elections, the league's votes and council
// sessions: towns without a kind, merchants added by the test, a view that
// records the notices and pictures, and a run of the game's event handlers
// tick by tick.

#include "rules/EventDispatch.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/EventQueue.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace velmora::test {

inline constexpr uint32_t kVoteYear = 1300;
inline constexpr uint32_t kVoteStart = kVoteYear * kTicksPerYear + 59 * kTicksPerDay;

class VoteRecorder final : public IGameView {
public:
    using IGameView::InterruptForEvent;
    void InterruptForEvent(uint16_t merchant, int, int, int, int kind, uint16_t) override {
        notices.emplace_back(merchant, kind);
    }
    void ShowEventPicture(int kind, int, int, std::string_view, std::string_view) override { pictures.push_back(kind); }
    void RecordLastWon() override { ++lastWon; }

    std::vector<std::pair<uint16_t, int>> notices;
    std::vector<int> pictures;
    int lastWon = 0;
};

class VoteWorld : public ::testing::Test {
protected:
    void SetUp() override {
        previousView = SetGameView(&view);
        state.world.Clear(kVoteStart);
        state.world.setupPhase = 0;
        state.world.UpdateDate();
        state.seat.ownSlot = 0;
        state.seat.localMerchant = 0;
    }
    void TearDown() override { SetGameView(previousView); }
    // An empty world again, for the next case of a table.
    void Reset() {
        state.world.Clear(kVoteStart);
        state.world.setupPhase = 0;
        state.world.UpdateDate();
        state.events.Clear();
        state.letters.Clear();
        view.notices.clear();
        view.pictures.clear();
        view.lastWon = 0;
    }

    // `n` towns of no kind, with nobody on their councils.
    void AddTowns(int n) {
        for (int t = 0; t < n; ++t) {
            const uint8_t i = state.world.AppendTown(static_cast<uint8_t>(t), 0, state.names);
            CTown& town = *state.world.GetTown(i);
            town.situation = 0;
            town.councilMarks.fill(0xFF);
            town.mayor = 0xFF;
            town.population = 5000;
        }
    }
    // A merchant of the home town: a human with his rank there, or a
    // computer merchant.
    uint16_t AddHuman(uint8_t home, uint8_t rank) {
        const uint16_t m = state.world.AddMerchant(home, 0, 3, 4);
        state.world.GetMerchant(m)->townRank[home] = rank;
        return m;
    }
    uint16_t AddComputer(uint8_t home) { return state.world.AddMerchant(home, 1, 3, 4); }

    // A record of the type due at `due`, its parameters zero.
    uint16_t AddEvent(uint16_t type, uint32_t due) {
        const uint16_t i = state.events.ScheduleIndex(due);
        CEvent& ev = *state.events.GetEvent(i);
        ev.type = type;
        ev.params = {};
        return i;
    }
    CEvent& Ev(uint16_t i) { return *state.events.GetEvent(i); }
    bool Pending(uint16_t i) const {
        for (uint16_t p : state.events.PendingIndices())
            if (p == i) return true;
        return false;
    }
    // Runs the due events of every tick up to `tick`.
    void RunTo(uint32_t tick) {
        for (;;) {
            DispatchEvents(state, state.world.tick);
            if (state.world.tick >= tick) break;
            ++state.world.tick;
        }
    }
    // The letters of a type in a merchant's list (or the global list).
    std::vector<CLetter> LettersOf(int owner, uint8_t type) const {
        std::vector<CLetter> out;
        for (uint16_t i : state.letters.ListOf(owner))
            if (state.letters.GetLetter(i)->type == type) out.push_back(*state.letters.GetLetter(i));
        return out;
    }
    int NoticesOfKind(int kind) const {
        int n = 0;
        for (const auto& notice : view.notices) n += notice.second == kind;
        return n;
    }

    VoteRecorder view;
    IGameView* previousView = nullptr;
    CGameState state;
};

} // namespace velmora::test

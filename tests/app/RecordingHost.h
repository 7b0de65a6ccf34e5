#pragma once
// A game start's host that records the calls the start makes, in order, and
// forwards them to the program's session when asked: the new-game screen's
// start of a game of one player and the lobby's start at one computer.

#include "app/NewGameScreen.h"
#include "sim/GameCommand.h"

#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

// The start's calls in order; forwarded to the program's session when asked.
struct RecordingHost : INewGameHost {
    void LoadChart() override {
        calls.push_back("chart");
        if (forward) ProgramNewGameHost().LoadChart();
    }
    int HostGame(int players, bool network, std::string_view name, bool severalPlayers) override {
        calls.push_back("host " + std::to_string(players) + (network ? " network " : " local ") + std::string(name) +
                        (severalPlayers ? " several" : ""));
        return forward ? ProgramNewGameHost().HostGame(players, network, name, severalPlayers) : 1;
    }
    void StartNewGame(uint32_t seed) override {
        calls.push_back("map");
        if (forward) ProgramNewGameHost().StartNewGame(seed);
    }
    void QueueCommand(const CGameCommand& cmd) override {
        calls.push_back(std::to_string(cmd.id));
        queued.push_back(cmd);
        if (forward) ProgramNewGameHost().QueueCommand(cmd);
    }
    void SetRunning() override {
        calls.push_back("running");
        if (forward) ProgramNewGameHost().SetRunning();
    }
    void ProcessCommands() override {
        calls.push_back("process");
        if (forward) ProgramNewGameHost().ProcessCommands();
    }
    uint32_t LocalMerchant() override { return forward ? ProgramNewGameHost().LocalMerchant() : 33; }
    void InitGameScreen() override { calls.push_back("game screen"); }
    void ShowHomeTown(int town) override { calls.push_back("town " + std::to_string(town)); }

    bool forward = false;
    std::vector<std::string> calls;
    std::vector<CGameCommand> queued;
};

} // namespace velmora::test

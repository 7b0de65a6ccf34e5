#pragma once
// The headless network game: `velmora --simulate --host PORT --players N
// SAVE DAYS [SCRIPT]` hosts the saved game for N players over the network;
// `velmora --simulate --join ADDR:PORT DAYS [SCRIPT]` joins such a host. Each
// process takes its seat's merchant of the save, the host lets the days pass
// a whole day per time step (no faster than its players keep up), each
// process queues its own slot's commands from the script and prints the
// shared state hash at each day's start and each news line. Machines in
// lockstep print the same hashes. Nothing graphical starts.
//
// A script line is "DAY SLOT ID A1 A2 A3 A4" (whole numbers, '#' starts a
// comment): at the start of day DAY (0 is the save's day, as the game
// starts; lines of the last day are not played) the machine of slot SLOT
// queues the command. The lines of a day enter the stream in turns, slot by
// slot, at the same place on every run, so that the hashes of a scripted run
// can serve as a reference. ID 199 makes that player leave the game.
//
// The host answers LAN searches on the game's search port, or on the one
// given with "--search-port P" after the players (0: any free port). A
// player whose host takes no connection asks that port (or the one given
// with "--search-port P" after ADDR:PORT) whether the game is there: a host
// stops taking players when its game starts, but answers searches on.
//
// Output lines: "port P" and "search port P" (the host, once it listens),
// "slot S merchant M", "day D HASH" (D counted from the save's day, HASH 16
// hex digits), "news: TEXT", on the host "sync day D slot S agrees" (or
// "differs") for each player's report of the sync check, "sync failure: TEXT"
// for the notice that the machines drifted apart, on a client whose host is
// gone "connection lost", and on one the host turned away "join refused: "
// with the host's reason in the game's words, or "join refused: the game
// has already started" when the host answers searches but takes no
// connection.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

namespace velmora {

inline constexpr std::string_view kHostSwitch = "--host";
inline constexpr std::string_view kJoinSwitch = "--join";
inline constexpr std::string_view kSearchPortSwitch = "--search-port";

// Exit codes: a good run (a player who left by choice too), a bad argument
// or file, a join that failed, the host lost, turned away by the host (a
// full or started game, another version, a wrong password).
inline constexpr int kRunnerDone = 0;
inline constexpr int kRunnerRefused = 1;
inline constexpr int kRunnerJoinFailed = 2;
inline constexpr int kRunnerHostLost = 3;
inline constexpr int kRunnerJoinRefused = 4;

// Runs the network runner with the arguments after "--simulate".
int RunNetworkSimulation(std::span<const std::string_view> args, std::FILE* out, std::FILE* err);

} // namespace velmora

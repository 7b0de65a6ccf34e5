#pragma once
// A network game of sessions in one process over real sockets on 127.0.0.1:
// a host and its clients on free ports, so that such tests run beside each
// other, and a bounded wait for what the network threads bring.

#include "session/GameSession.h"
#include "session/MapSetup.h"
#include "session/NetTransport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

namespace velmora::test {

inline constexpr uint32_t kLoopback = 0x7F000001;
inline constexpr int kHostedWaitMs = 20000;

// A UDP port nobody uses now, for one test's LAN search.
inline uint16_t FreeSearchPort() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Polls until the condition holds, running `step` between looks; false after
// a bounded time.
inline bool PollUntil(const std::function<bool()>& done, const std::function<void()>& step = {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHostedWaitMs);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        if (step) step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Opens a network game to host in `host`, on free ports; `players` slots open.
inline void HostOnFreePorts(CGameSession& host, int players = 8, std::string_view password = {},
                            std::string_view name = "Prueba") {
    host.Network().gamePort = 0;
    host.Network().searchPort = FreeSearchPort();
    host.Network().SetPassword(password);
    EXPECT_EQ(host.HostGame(players, true, name, false), 1);
    EXPECT_TRUE(host.IsNetwork());
}

inline std::unique_ptr<CGameSession> Host(int players = 8, std::string_view password = {}) {
    auto host = std::make_unique<CGameSession>();
    HostOnFreePorts(*host, players, password);
    return host;
}

// A new game's host, as the new-game settings leave it: a small map of home
// towns chosen, which every joining machine receives before its lobby opens.
inline std::unique_ptr<CGameSession> HostNewGame(int players = 8) {
    auto host = std::make_unique<CGameSession>();
    host->mapSetup = std::make_unique<CMapSetup>();
    CMapSetup& map = *host->mapSetup;
    map.count = 3;
    for (uint8_t i = 0; i < 3; ++i) {
        map.flags[i] = CMapSetup::kHomeTown;
        map.townIndex[i] = i;
        map.fullTrades[i] = 1u << i;
    }
    map.names[0] = "Kampen";
    map.names[1] = "Aberdeen";
    map.names[2] = "Bergen";
    HostOnFreePorts(*host, players);
    // The lobby's frame hands the map to the network before anyone joins.
    host->ProcessCommands(0);
    return host;
}

inline std::unique_ptr<CGameSession> Client() {
    auto client = std::make_unique<CGameSession>();
    client->Network().searchPort = FreeSearchPort();
    EXPECT_EQ(client->StartClient(), 1);
    return client;
}

} // namespace velmora::test

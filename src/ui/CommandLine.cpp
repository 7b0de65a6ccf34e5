/*
 * Turns the argument text into a CommandLine by searching it once for each switch, so their order
 * does not matter. The network, name and player switches are matched as typed. Only then is the
 * text lowered for the last four, which match in either case.
 */
#include "ui/CommandLine.h"

#include "common/Cp1252.h"

#include <cstdio>

namespace velmora {

CommandLine ParseCommandLine(std::string_view text) {
    CommandLine c;
    std::string line(text);
    bool badAddress = false;
    // "/server" wins when both network switches are given, since "/ip:" is looked for only without
    // it.
    if (line.find("/server") != std::string::npos) {
        c.networkMode = kNetworkHost;
        c.serverAddress = 0;
    } else if (size_t at = line.find("/ip:"); at != std::string::npos) {
        c.networkMode = kNetworkJoin;
        const std::string rest = line.substr(at + 4);
        unsigned a = 0, b = 0, cc = 0, d = 0;
        // Parts above 255 would spill into the next byte: such an address
        // is refused like a malformed one.
        if (rest.size() > 6 && std::sscanf(rest.c_str(), "%u.%u.%u.%u", &a, &b, &cc, &d) == 4 && a <= 255 &&
            b <= 255 && cc <= 255 && d <= 255)
            c.serverAddress = a | (b << 8) | (cc << 16) | (d << 24);
        else
            badAddress = true;
    }
    if (size_t at = line.find("/name:"); at != std::string::npos) {
        // Skips the six characters of "/name:" and one more for the opening quote: /name:"Hans"
        // gives Hans, stopped by the closing quote.
        const size_t start = at + 7;
        // Text ending right after the colon puts `start` past the end, where substr would throw.
        const std::string rest = start < line.size() ? line.substr(start) : std::string();
        if (rest.size() >= 2) {
            size_t n = 0;
            while (n < rest.size() && n < 12 && rest[n] != '"') ++n;
            c.playerName = rest.substr(0, n);
        }
    }
    if (size_t at = line.find("/players:"); at != std::string::npos) {
        c.maxPlayers = 8;
        const std::string rest = line.substr(at + 9);
        if (!rest.empty() && std::sscanf(rest.c_str(), "%d", &c.maxPlayers) != 1) c.maxPlayers = 8;
    }
    // A refused address cancels the join, so the program starts without a network game.
    if (badAddress) c.networkMode = kNetworkNone;
    for (char& ch : line) ch = Cp1252ToLower(ch);
    c.noResCheck = line.find("/norescheck") != std::string::npos;
    c.noIntro = line.find("/nointro") != std::string::npos;
    c.lowIntro = line.find("/lowintro") != std::string::npos;
    c.debugWindow = line.find("--debug-window") != std::string::npos;
    return c;
}

CommandLine& ProgramCommandLine() {
    static CommandLine line;
    return line;
}

} // namespace velmora

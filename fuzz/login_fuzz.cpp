// Feeds arbitrary first packets of a joining client to the host's login
// judge against a password taken from the input; and checks that a client's
// own login is always accepted by a host with the same password.
#include "rules/GameCommand.h"
#include "session/CommandBlock.h"
#include "session/NetTransport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    if (size < 1) return 0;
    const size_t length = std::min<size_t>(data[0], size - 1);
    std::string password(reinterpret_cast<const char*>(data + 1), length);
    const std::span<const uint8_t> rest(data + 1 + length, size - 1 - length);
    CCommandBlock packet;
    if (CNetTransport::ReadClientPacket(rest, 1, packet, nullptr)) CNetTransport::JudgeLogin(packet, password);

    // A password has no zero byte inside: the pieces end at the first one.
    password.erase(std::find(password.begin(), password.end(), '\0'), password.end());
    CCommandBlock own;
    CNetTransport::AppendLogin(own, password, 1);
    if (!CNetTransport::JudgeLogin(own, password).accepted) std::abort();
    if (!password.empty()) {
        std::string other = password;
        other.back() = static_cast<char>(other.back() == 'x' ? 'y' : 'x');
        if (CNetTransport::JudgeLogin(own, other).accepted) std::abort();
    }
    return 0;
}

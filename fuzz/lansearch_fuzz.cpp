// Feeds arbitrary answers to a LAN search: an answer is refused or becomes a
// found game whose counts are possible, whose name is terminated and whose
// settings are in range (a second clamp changes nothing).
#include "platform/net/Network.h"
#include "session/NetTransport.h"
#include "world/GameSettings.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    std::array<uint8_t, kNetEntrySize> entry{};
    uint32_t token = 0;
    if (!Network_ReadLanAnswer(std::span<const uint8_t>(data, size), 0x7F000001, entry.data(), &token)) return 0;
    if (!CNetTransport::CheckFoundGame(entry.data(), nullptr)) return 0;
    if (!std::memchr(entry.data() + kNetEntryHeader + 84, 0, 16)) std::abort();
    CGameSettings settings;
    settings.Read(entry.data() + kNetEntryHeader, CGameSettings::kSize);
    if (!settings.Clamp()) std::abort();
    return 0;
}

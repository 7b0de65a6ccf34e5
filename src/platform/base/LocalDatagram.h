#pragma once
// One datagram to a program on this machine that listens on a named local
// socket (Linux's abstract namespace: no file, gone with its program). Used
// to tell a matchmaking program how the lobby's game goes.

#include <cstdint>
#include <span>
#include <string_view>

namespace velmora {

// Sends the bytes whole as one datagram to the socket of that name; false
// when nobody listens there (no error: the other program may not run).
// Never waits for the receiver.
bool SendLocalDatagram(std::string_view socketName, std::span<const uint8_t> bytes);

} // namespace velmora

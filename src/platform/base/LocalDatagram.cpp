/*
 * Sends one datagram to an abstract Unix socket, opening and closing its own socket for each call.
 */
#include "platform/base/LocalDatagram.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace velmora {

bool SendLocalDatagram(std::string_view socketName, std::span<const uint8_t> bytes) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The abstract namespace: a leading zero, then the name (no zero after).
    if (socketName.empty() || socketName.size() + 1 > sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + 1, socketName.data(), socketName.size());
    // The length must end with the name, because in the abstract namespace trailing zeros would
    // count as part of it. "abc" gives 2 + 1 + 3 = 6.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + socketName.size());
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A full receiver queue fails at once instead of blocking, and a broken connection raises no
    // SIGPIPE.
    const ssize_t sent = ::sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), length);
    ::close(fd);
    return sent == static_cast<ssize_t>(bytes.size());
}

} // namespace velmora

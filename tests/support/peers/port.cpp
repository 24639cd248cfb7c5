#include "support/peers/port.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

#include "platform/error_numbers.h"

namespace support {
namespace {

platform::Descriptor newSocket() {
  return platform::Descriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

sockaddr_in loopback(int port) {
  return {.sin_family = AF_INET,
          .sin_port = htons(static_cast<std::uint16_t>(port)),
          .sin_addr = {htonl(INADDR_LOOPBACK)}};
}

}  // namespace

// The system hands a bound port to nobody who asks for a free one. A server that names it may still
// bind it, because both sockets allow that and this one does not listen.
Port::Port() : reservation(newSocket()) {
  const int yes = 1;
  sockaddr_in place = loopback(0);
  socklen_t size = sizeof place;
  if (::setsockopt(socket(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
      ::bind(socket(), reinterpret_cast<sockaddr*>(&place), size) != 0 ||
      ::getsockname(socket(), reinterpret_cast<sockaddr*>(&place), &size) != 0) {
    throw std::system_error(platform::lastError(), "cannot reserve a port");
  }
  portNumber = ntohs(place.sin_port);
}

std::string Port::address() const {
  return "127.0.0.1:" + std::to_string(portNumber);
}

bool Port::acceptsConnections() const {
  const sockaddr_in place = loopback(portNumber);
  return ::connect(newSocket().get(), reinterpret_cast<const sockaddr*>(&place), sizeof place) == 0;
}

}  // namespace support

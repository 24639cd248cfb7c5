#pragma once

#include <string>

#include "platform/descriptor.h"

namespace support {

/// A free port on 127.0.0.1 that nobody else is given while this object lives. It refuses
/// connections until a server, in this process or another, listens on it.
class Port {
 public:
  Port();

  int number() const { return portNumber; }

  /// "127.0.0.1:4711"
  std::string address() const;

  bool acceptsConnections() const;

  /// The bound socket, for a server in this process.
  int socket() const { return reservation.get(); }

 private:
  platform::Descriptor reservation;
  int portNumber = 0;
};

}  // namespace support

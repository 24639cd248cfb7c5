#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/descriptor.h"
#include "support/peers/port.h"

namespace support {

/// A server program that runs until this object goes or this process ends, however it ends. A
/// warden process then kills the server with all its children, and removes `leftovers`.
class ServerProcess {
 public:
  /// `command` begins with the name of a program in the usual folders; it prints into `outputFile`.
  ServerProcess(std::vector<std::string> command, std::string outputFile,
                const std::vector<std::string>& leftovers = {});
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess();

  /// Throws, with the server's output, when the server ends or does not get there.
  void awaitListening(const Port& port) const;

 private:
  bool hasEnded() const;

  std::string outputFile;
  platform::Descriptor lifeline;  // the warden acts when it is cut
  pid_t warden = 0;
};

/// Writes a file with the folders above it, or throws. Returns `path`.
std::string writePeerFile(const std::string& path, std::string_view bytes);

/// `text` with each value in the place of its "{name}".
std::string filledIn(std::string text, const std::map<std::string, std::string>& values);

/// The lines of a server's log, each cut into its cells.
std::vector<std::vector<std::string>> readLog(const std::string& path,
                                              const std::string& separator);

}  // namespace support

#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <system_error>

#include "platform/descriptor.h"
#include "platform/error_numbers.h"

namespace support {

/// A copy of the test's process that runs one function. Create it while the test has one thread.
/// It is killed, unless it was waited for, when this object goes.
class ForkedProcess {
 public:
  explicit ForkedProcess(auto succeeds) : id(::fork()) {
    if (id < 0) throw std::system_error(platform::lastError());
    if (id == 0) ::_exit(succeeds() ? 0 : 1);
  }
  ForkedProcess(const ForkedProcess&) = delete;
  ForkedProcess& operator=(const ForkedProcess&) = delete;
  ~ForkedProcess() { kill(); }

  /// Waits for the end, and tells whether the function returned true.
  bool succeeded() {
    int status = -1;
    platform::retryIfInterrupted([&] { return ::waitpid(id, &status, 0); });
    id = 0;
    return status == 0;
  }

  void kill() {
    if (id != 0 && ::kill(id, SIGKILL) == 0) succeeded();
  }

 private:
  pid_t id;  // 0 once it has ended
};

}  // namespace support

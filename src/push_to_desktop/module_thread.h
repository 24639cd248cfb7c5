#pragma once

#include <functional>
#include <thread>

namespace p2d {

/// One of the module's own threads, which no exception leaves. It is held from `start` to `join`,
/// even when it has ended. The host's thread calls it.
class ModuleThread {
 public:
  /// Does nothing while a thread is held. False when the system has none to give.
  bool start(std::function<void()> body);

  void join();

  bool isHeld() const { return thread.joinable(); }
  bool isCallingThread() const { return thread.get_id() == std::this_thread::get_id(); }

 private:
  std::jthread thread;
};

}  // namespace p2d

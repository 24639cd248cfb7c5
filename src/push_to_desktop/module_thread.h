#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace p2d {

/// One of the module's own threads, which no exception leaves. It is held from `start` to `join`,
/// even when it has ended. The host's thread calls it, unless an operation says otherwise.
class ModuleThread {
 public:
  /// Does nothing while a thread is held. False when the system has none to give.
  bool start(std::function<void()> body);

  void join();

  bool isHeld() const { return thread.joinable(); }
  /// Any thread may ask, the held one too from its very beginning.
  bool isCallingThread() const { return id == std::this_thread::get_id(); }

 private:
  std::jthread thread;
  /// Written by the thread itself, which may call back into the module before `start` has stored
  /// it in `thread`; none again after `join`, since the system may then give the id to another.
  std::atomic<std::thread::id> id;
};

}  // namespace p2d

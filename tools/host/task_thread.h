#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace host {

/// A thread that runs tasks one at a time, in the order in which any thread posts them. Its
/// destructor waits for the running task and drops the others.
class TaskThread {
 public:
  std::future<void> post(std::function<void()> task);

  /// Returns the task's result. A task that calls this waits for ever.
  auto call(auto task) {
    decltype(task()) result{};
    post([&] { result = task(); }).get();
    return result;
  }

 private:
  void run(const std::stop_token& stop);

  std::mutex lock;
  std::condition_variable_any posted;
  std::deque<std::packaged_task<void()>> tasks;  // guarded by lock
  std::jthread thread{[this](const std::stop_token& stop) { run(stop); }};
};

}  // namespace host

#include "host/task_thread.h"

#include <utility>

namespace host {

std::future<void> TaskThread::post(std::function<void()> task) {
  const std::lock_guard guard(lock);
  posted.notify_one();
  return tasks.emplace_back(std::move(task)).get_future();
}

void TaskThread::run(const std::stop_token& stop) {
  std::unique_lock guard(lock);
  while (posted.wait(guard, stop, [this] { return !tasks.empty(); }) && !stop.stop_requested()) {
    auto task = std::move(tasks.front());
    tasks.pop_front();
    guard.unlock();
    task();
    guard.lock();
  }
}

}  // namespace host

#include "push_to_desktop/module_thread.h"

#include <system_error>
#include <utility>

#include "module/frame/run_guarded.h"

namespace p2d {

bool ModuleThread::start(std::function<void()> body) {
  if (isHeld()) return true;
  try {
    thread = std::jthread([this, body = std::move(body)] {
      id = std::this_thread::get_id();
      runGuarded("a thread of Push To Desktop", body);
    });
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void ModuleThread::join() {
  if (!isHeld()) return;
  thread.join();
  id = std::thread::id();
}

}  // namespace p2d

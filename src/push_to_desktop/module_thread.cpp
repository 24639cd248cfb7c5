#include "push_to_desktop/module_thread.h"

#include <system_error>
#include <utility>

#include "module/frame/run_guarded.h"

namespace p2d {

bool ModuleThread::start(std::function<void()> body) {
  if (isHeld()) return true;
  try {
    thread =
        std::jthread([body = std::move(body)] { runGuarded("a thread of Push To Desktop", body); });
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void ModuleThread::join() {
  if (isHeld()) thread.join();
}

}  // namespace p2d

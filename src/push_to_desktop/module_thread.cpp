#include "push_to_desktop/module_thread.h"

#include <exception>
#include <system_error>
#include <utility>

#include "module/frame/module_log.h"

namespace p2d {
namespace {

constexpr ModuleLog kLog("NotificationManager");

}  // namespace

bool runGuarded(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const std::exception& exception) {
    kLog.error("Exception in Push To Desktop : %s", exception.what());
  } catch (...) {
    kLog.error("Unknown exception in Push To Desktop");
  }
  return false;
}

bool ModuleThread::start(std::function<void()> body) {
  if (isHeld()) return true;
  try {
    thread = std::jthread([body = std::move(body)] { runGuarded(body); });
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void ModuleThread::join() {
  if (isHeld()) thread.join();
}

}  // namespace p2d

#include "module/frame/refuse_inside_a_callback.h"

#include "module/frame/module_log.h"
#include "platform/host_call.h"

namespace {

constexpr ModuleLog kLog("");

}  // namespace

bool refuseInsideACallback(const char* call) noexcept {
  if (!platform::HostCall::isInProgress()) return false;
  try {
    kLog.error(
        "Refused %s, called from inside a request, a log line or a fork of the module, which it "
        "would wait for or disturb. The host may call it on its own thread, outside the module's "
        "calls.",
        call);
  } catch (...) {
    // The host's log callback throws, so there is nobody left to tell.
  }
  return true;
}

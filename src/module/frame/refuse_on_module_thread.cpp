#include "module/frame/refuse_on_module_thread.h"

#include "module/frame/module_log.h"
#include "platform/library_thread.h"

namespace {

constexpr ModuleLog kLog("");

}  // namespace

bool refuseOnModuleThread(const char* call) noexcept {
  if (!platform::LibraryThread::isCalling()) return false;
  try {
    kLog.error(
        "Refused %s, called from inside a request on a thread of the module, which it "
        "would wait for or disturb. The host's own thread may call it.",
        call);
  } catch (...) {
    // The host's log callback throws, so there is nobody left to tell.
  }
  return true;
}

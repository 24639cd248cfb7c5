#include "module/frame/run_guarded.h"

#include "module/frame/module_log.h"

namespace {

constexpr ModuleLog kLog("");

}  // namespace

void reportException(const char* place, const char* reason) noexcept {
  try {
    kLog.error("Exception in %s: %s", place, reason);
  } catch (...) {
    // The host's log callback throws too, so there is nobody left to tell.
  }
}

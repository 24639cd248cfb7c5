#include "utility/logging/diagnostics.h"

namespace TAVOUtils {

std::atomic<void*> tavoUtilsLogMessageFnPtr = nullptr;
std::atomic<void*> tavoUtilsLogger = nullptr;

bool SetLogger(void* logFunction, void* logger) {
  tavoUtilsLogMessageFnPtr = logFunction;
  tavoUtilsLogger = logger;
  return true;
}

}  // namespace TAVOUtils

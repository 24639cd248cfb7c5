#include "module/frame/module_log.h"

std::atomic<HostLogFunction> kLogMessageFnPtr = nullptr;
const char* const kModuleName = "NotificationManager";

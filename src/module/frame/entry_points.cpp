#include "module/frame/message_object.h"
#include "module/frame/module_log.h"
#include "module/frame/process_message_manager.h"
#include "module/frame/process_message_output.h"
#include "module/frame/refuse_inside_a_callback.h"
#include "module/frame/run_guarded.h"
#include "notification_module.h"

namespace {

constexpr ModuleLog kLog("");

/// The result of `body`, or `fallback` when it throws.
template <class Result>
Result guarded(const char* entryPoint, Result fallback, auto body) noexcept {
  Result result = fallback;
  runGuarded(entryPoint, [&] { result = body(); });
  return result;
}

ProcessMessageManager* managerFor(const MessageObject& message) {
  auto* instance = ProcessMessageManager::getInstance(message.targetInstanceID, /*create=*/false);
  return instance ? instance : GetMessageManager();
}

}  // namespace

int initialize(const char* initXml, InitializationStructure* host) {
  if (!initXml || !host) return 0;
  // Before anything is taken: the call in progress may be using the callbacks.
  if (refuseInsideACallback("initialize")) return kRefusedInsideACallback;
  kLogMessageFnPtr = host->hostLogMessage;
  return guarded("initialize", 0, [&] {
    kLog.info("Initialize called: %s", initXml);
    return GetMessageManager()->initialize(initXml, host);
  });
}

const char* processMessage(const MessageStruct* message, ReleaseFunction* outRelease) {
  if (outRelease) *outRelease = nullptr;
  if (!outRelease || !MessageObject::IsValidMessageStruct(message)) return "InvalidArguments";
  return guarded("processMessage", ProcessMessageOutput::kFailure, [&] {
    const MessageObject object(*message);
    ProcessMessageOutput output;
    managerFor(object)->processMessage(object.message, object.xmlData, output, object);
    return output.GetOutput(outRelease);
  });
}

int finalize(const char* xml) {
  if (!xml) return 0;
  if (refuseInsideACallback("finalize")) return kRefusedInsideACallback;
  return guarded("finalize", 0, [&] {
    kLog.info("Finalize called: %s", xml);
    return GetMessageManager()->finalize(xml);
  });
}

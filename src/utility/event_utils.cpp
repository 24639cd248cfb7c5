#include "utility/event_utils.h"

#include <memory>

#include "utility/logging/diagnostics.h"
#include "utility/tavo_events_intl.h"

namespace TAVOUtils {
namespace {

constexpr Diagnostics kDiagnostics("TAVOEvents");

}  // namespace

TAVO_Event_t EventUtils::CreateEvnt() {
  auto event = std::make_unique<TAVOEventsIntl>();
  if (event->CreateEvntIntl() != 0) {
    kDiagnostics.warn(nullptr, "Failed in CreateEvnt");
    return nullptr;
  }
  event->ResetEvntIntl();
  return event.release();
}

int EventUtils::SetEvnt(TAVO_Event_t event) {
  if (!event) {
    kDiagnostics.error(nullptr, "NULL TAVO_Event_t object passed in SetEvnt ");
    return -1;
  }
  static_cast<TAVOEventsIntl*>(event)->SetEvntIntl();
  return 0;
}

int EventUtils::WaitforEvent(TAVO_Event_t event, long long milliseconds) {
  if (!event) {
    kDiagnostics.error(nullptr, "NULL TAVO_Event_t object passed in WaitforEvent ");
    return kWaitFailed;
  }
  return static_cast<TAVOEventsIntl*>(event)->WaitforEvntIntl(milliseconds);
}

int EventUtils::DestroyEvent(TAVO_Event_t event) {
  const std::unique_ptr<TAVOEventsIntl> owned(static_cast<TAVOEventsIntl*>(event));
  if (!owned) {
    kDiagnostics.error(nullptr, "NULL TAVO_Event_t object passed in DestroyEvent ");
    return -1;
  }
  owned->CloseHandleIntl();
  return 0;
}

}  // namespace TAVOUtils

#include "platform/host_call.h"

namespace platform {
namespace {

thread_local int depth = 0;

}  // namespace

HostCall::HostCall() noexcept {
  ++depth;
}

HostCall::~HostCall() {
  --depth;
}

bool HostCall::isInProgress() noexcept {
  return depth > 0;
}

}  // namespace platform

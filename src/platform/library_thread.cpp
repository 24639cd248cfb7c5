/*
 * Keeps one flag per thread, so marking one thread leaves the others unmarked.
 */
#include "platform/library_thread.h"

namespace platform {
namespace {

thread_local bool isLibrarys = false;

}  // namespace

void LibraryThread::markCalling() noexcept {
  isLibrarys = true;
}

bool LibraryThread::isCalling() noexcept {
  return isLibrarys;
}

}  // namespace platform

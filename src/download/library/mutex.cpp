#include "download/library/mutex.h"

#include <cstdlib>

#include "download/library/download_logger.h"

namespace {

enum class ExitStatus { Init = -21, Lock = -22, Unlock = -23, Destroy = -24 };

void endProcessOnFailure(std::error_code error, tavo::PrintfFormat<> text, ExitStatus status) {
  if (!error) return;
  downloadLog::error(text);
  // Not exit: it would destroy what the other threads are still using.
  std::_Exit(static_cast<int>(status));
}

}  // namespace

void Mutex::init() {
  endProcessOnFailure(native.init(), "Error initializing mutex", ExitStatus::Init);
}

void Mutex::lock() {
  endProcessOnFailure(native.lock(), "Error acquiring mutex", ExitStatus::Lock);
}

void Mutex::unlock() {
  endProcessOnFailure(native.unlock(), "Error releasing mutex", ExitStatus::Unlock);
}

void Mutex::destroy() {
  endProcessOnFailure(native.destroy(), "Error deleting mutex", ExitStatus::Destroy);
}

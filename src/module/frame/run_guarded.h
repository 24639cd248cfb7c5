#pragma once

#include <exception>

/// Tells the host's log. Any thread may call it.
void reportException(const char* place, const char* reason) noexcept;

/// Runs `work`, and logs what it throws as having happened in `place`. False when it threw. An
/// exception that left a C function or a thread would end the host.
bool runGuarded(const char* place, auto work) noexcept {
  try {
    work();
    return true;
  } catch (const std::exception& exception) {
    reportException(place, exception.what());
  } catch (...) {
    reportException(place, "unknown exception");
  }
  return false;
}

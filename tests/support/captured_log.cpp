/*
 * Collects formatted log lines in one process-wide list behind a mutex, because the callback is a
 * plain function that gets no object to write to.
 */
#include "support/captured_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/c_handle.h"

namespace support {
namespace {

std::mutex linesLock;
std::vector<std::string> lines;  // guarded by linesLock

void keepLine(int level, const char* module, const char* component, const char* /*tagA*/,
              const char* /*tagB*/, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  char* text = nullptr;
  if (::vasprintf(&text, format, arguments) < 0) std::abort();
  va_end(arguments);
  const platform::CHandle<char, &std::free> owner(text);

  // The text is formatted before the lock is taken, so other threads wait only while the line is
  // put together and stored.
  const std::lock_guard guard(linesLock);
  lines.push_back(std::to_string(level) + " " + module + "/" + component + ": " + text);
}

}  // namespace

CapturedLog::CapturedLog() {
  // Drops what arrived before, since the list outlives the object.
  take();
  TAVOUtils::SetLogger(reinterpret_cast<void*>(callback()), nullptr);
}

TAVOUtils::LogFunction CapturedLog::callback() {
  return &keepLine;
}

std::vector<std::string> CapturedLog::take() {
  const std::lock_guard guard(linesLock);
  return std::exchange(lines, {});
}

}  // namespace support

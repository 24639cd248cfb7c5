/*
 * Passes each call on to pthread and turns the number it returns into an error code, where 0 means
 * success.
 */
#include "platform/native_mutex.h"

namespace platform {
namespace {

std::error_code asError(int result) {
  return {result, std::generic_category()};
}

}  // namespace

std::error_code NativeMutex::init(Kind kind) {
  pthread_mutexattr_t attributes;
  // After a failure here there are no attributes to destroy, so it returns at once.
  if (const auto error = asError(::pthread_mutexattr_init(&attributes))) return error;
  if (kind == Kind::Recursive) ::pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  const auto error = asError(::pthread_mutex_init(&mutex, &attributes));
  ::pthread_mutexattr_destroy(&attributes);
  // The mutex no longer needs its attributes once it is set up.
  return error;
}

std::error_code NativeMutex::lock() {
  return asError(::pthread_mutex_lock(&mutex));
}

std::error_code NativeMutex::unlock() {
  return asError(::pthread_mutex_unlock(&mutex));
}

std::error_code NativeMutex::destroy() {
  return asError(::pthread_mutex_destroy(&mutex));
}

}  // namespace platform

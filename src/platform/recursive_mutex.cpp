/*
 * Wraps the pthread calls and keeps the attributes as a member, so taking the mutex down needs
 * both `destroy` and `destroyAttributes`.
 */
#include "platform/recursive_mutex.h"

namespace platform {

bool RecursiveMutex::create() {
  ::pthread_mutexattr_init(&attributes);
  ::pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  return ::pthread_mutex_init(&mutex, &attributes) == 0;
}

bool RecursiveMutex::lock() {
  return ::pthread_mutex_lock(&mutex) == 0;
}

// The holder may lock again, and must unlock once for each lock.
bool RecursiveMutex::unlock() {
  return ::pthread_mutex_unlock(&mutex) == 0;
}

bool RecursiveMutex::destroy() {
  return ::pthread_mutex_destroy(&mutex) == 0;
}

int RecursiveMutex::destroyAttributes() {
  return ::pthread_mutexattr_destroy(&attributes);
}

}  // namespace platform

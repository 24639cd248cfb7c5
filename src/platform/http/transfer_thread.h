#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "platform/http/transfer.h"
#include "platform/http/trust_store.h"

namespace platform {

/// A thread that runs one transfer after another over the connection that it keeps. libcurl cannot
/// share connections between threads, and one thread could not decrypt for all. An `HttpClient`
/// owns it, and calls it from one thread at a time. Its destruction abandons the running transfer.
class TransferThread {
 public:
  /// `trust` must outlast it.
  explicit TransferThread(const TrustStore& trust);

  bool isIdle() const;

  /// Only while it is idle.
  void start(std::unique_ptr<Transfer> transfer);

 private:
  void work(const std::stop_token& stop, const TrustStore& trust);

  /// Null when the thread is to end.
  std::unique_ptr<Transfer> awaitTransfer(const std::stop_token& stop);
  void becomeIdle();

  mutable std::mutex lock;
  std::condition_variable_any started;
  bool idle = true;                   // guarded by lock
  std::unique_ptr<Transfer> waiting;  // guarded by lock
  std::jthread thread;
};

}  // namespace platform

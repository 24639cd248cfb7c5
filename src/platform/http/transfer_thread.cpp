#include "platform/http/transfer_thread.h"

#include <csignal>

#include "platform/http/curl_connection.h"

namespace platform {
namespace {

/// With some versions of libcurl a TLS write to a dead socket raises SIGPIPE for the writing
/// thread. Blocked, it never reaches the host and goes with the thread. The host's own signals are
/// none of our business either.
void blockSignals() {
  sigset_t all;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

}  // namespace

TransferThread::TransferThread(const TrustStore& trust)
    : thread([this, &trust](const std::stop_token& stop) { work(stop, trust); }) {}

bool TransferThread::isIdle() const {
  const std::lock_guard guard(lock);
  return idle;
}

void TransferThread::start(std::unique_ptr<Transfer> transfer) {
  const std::lock_guard guard(lock);
  idle = false;
  waiting = std::move(transfer);
  started.notify_one();
}

void TransferThread::work(const std::stop_token& stop, const TrustStore& trust) {
  blockSignals();
  CurlConnection connection(trust);
  while (const auto transfer = awaitTransfer(stop)) {
    const std::stop_callback giveUp(stop, [&] { transfer->buffer().abandon(); });
    const auto error = transfer->run(connection);
    // In this order, a reader that sees the end and asks for more finds this connection free.
    becomeIdle();
    transfer->buffer().finish(error);
  }
}

std::unique_ptr<Transfer> TransferThread::awaitTransfer(const std::stop_token& stop) {
  std::unique_lock guard(lock);
  started.wait(guard, stop, [&] { return waiting != nullptr; });
  return std::move(waiting);
}

void TransferThread::becomeIdle() {
  const std::lock_guard guard(lock);
  idle = true;
}

}  // namespace platform

#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "push_to_desktop/module_thread.h"
#include "utility/xml_parser.h"

class PushToDesktopManager;

/// Fetches the notifications that arrived while the user was away, and queues them ahead of all
/// others. The module owns it, and the host's thread calls it. The request goes out on a thread of
/// its own, so that a sign-in does not wait for it.
class P2DHistoricalNotificationsFetcher {
 public:
  P2DHistoricalNotificationsFetcher() { resetHistoricalP2DNotifications(); }
  ~P2DHistoricalNotificationsFetcher() { resetHistoricalP2DNotifications(); }

  /// Waits for the request to have gone out, and takes no more answers.
  bool resetHistoricalP2DNotifications();

  /// Sends one request between two resets. A null `newOwner` keeps the earlier one.
  bool FetchP2DNotifications(PushToDesktopManager* newOwner);

  /// Any thread may call it: a stop may come from inside one of the module's requests.
  void setCanContinueFetch(bool value) { canContinueFetch = value; }

  /// Whether the caller is the fetch's own thread, inside the host's callback. Any thread may ask.
  bool isOnFetchThread() const { return fetchThread.isCallingThread(); }

  /// The entry of the fetch thread. Returns null.
  static void* p2dNotificationsThreadProc(void* fetcher);

  /// False, and nothing sent, while an earlier request has no answer.
  bool sendFetchRequestForTypeSubtype(const std::string& type, const std::string& subtype);

  /// Each notification goes to the front of the queue, so the last of the answer runs first.
  /// False for an answer without notifications, unless it is the error "1" or no fetch is running.
  bool processIncomingHistoricalP2DNotification(const std::string& answer);

 private:
  using Fields = TAVOUtils::XMLParser::StringMap;

  bool takeErrorAnswer(const TAVOUtils::XMLParser& answer);
  void enqueue(const Fields& notification);
  void noteOldest(const std::vector<Fields>& notifications);

  std::atomic<bool> requestPending = false;
  std::atomic<bool> canContinueFetch = false;
  std::atomic<std::uint64_t> timestamp = 0;  // older than all that was fetched; in milliseconds
  PushToDesktopManager* owner = nullptr;
  p2d::ModuleThread fetchThread;
};

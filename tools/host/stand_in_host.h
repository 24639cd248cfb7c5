#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/journal.h"
#include "host/module_library.h"
#include "host/task_thread.h"
#include "notification_module.h"

namespace host {

/// A message that the module has sent.
struct Request {
  std::string targetType;
  std::string targetID;
  std::string targetVersion;
  std::string targetInstanceID;
  std::string sourceID;
  std::string sourceVersion;
  std::string sourceInstanceID;
  std::string message;
  std::string xmlData;
  bool isAsync = false;
  bool mainThread = false;

  bool operator==(const Request&) const = default;
};

/// A line that the module has logged, formatted.
struct LogLine {
  int level = 0;
  std::string module;
  std::string component;
  std::string tagA;
  std::string tagB;
  std::string text;

  bool operator==(const LogLine&) const = default;
};

/// Stands in for the application that hosts the module. It calls the module on one thread of its
/// own, answers the module's requests on the thread that sends them, and keeps the requests and the
/// log lines. Any thread may call it. The callbacks carry no context, so there is one at a time.
///
/// Until told otherwise it shows the English texts, is online, confirms alerts and dialogs, and
/// gives no reply to anything else.
class StandInHost {
 public:
  /// Gives the reply to a request, or none. It may run on several threads at once. It may `post`,
  /// but must not wait for the host's thread as `deliver` does.
  using Responder = std::function<std::optional<std::string>(const Request&)>;
  /// Sees each request before it is answered, on the thread that sends it. It may do what a
  /// responder may do.
  using Watcher = std::function<void(const Request&)>;

  static constexpr const char* kStartUpXml =
      "<CommandLineArguments>"
      "<appletID>NotificationManager_CoreExt</appletID>"
      "<appletVersion>1.0</appletVersion>"
      "</CommandLineArguments>";

  /// Loads the library, and unloads it in the end. Throws `std::runtime_error` when it cannot.
  explicit StandInHost(const std::string& libraryPath);
  /// Drives a module that is linked into the program.
  explicit StandInHost(const EntryPoints& linkedModule);
  StandInHost(const StandInHost&) = delete;
  StandInHost& operator=(const StandInHost&) = delete;
  /// Finalizes a module that is still running.
  ~StandInHost();

  /// What the module gets at `initialize`. They serve whichever host exists when they are called.
  static InitializationStructure callbacks();

  // Calls of the module. Each takes its turn after those that were posted before it.

  int initialize(const std::string& startUpXml = kStartUpXml,
                 InitializationStructure record = callbacks());
  int finalize();
  /// Waits for the module's reply.
  std::string deliver(const std::string& message, const std::string& xmlData = "");
  /// Returns at once, with a way to learn when the module has had it. The reply is dropped.
  std::future<void> post(const std::string& message, const std::string& xmlData = "");
  /// Calls the module on the calling thread at once, as a host may do from inside one of the
  /// module's requests: a responder may use it.
  std::string deliverOnThisThread(const std::string& message,
                                  const std::string& xmlData = "") const;
  /// Likewise, though a host must not make these calls from inside a request. Neither changes
  /// whether the stand-in finalizes the module at its end.
  int initializeOnThisThread(const std::string& startUpXml = kStartUpXml,
                             InitializationStructure record = callbacks()) const;
  int finalizeOnThisThread() const;

  // Replies, by the name of the request. Each replaces the one before.

  void setReply(const std::string& message, const std::optional<std::string>& reply);
  void setResponder(const std::string& message, Responder responder);
  /// Replaces the one before; null for none.
  void setWatcher(Watcher watcher);

  // What has arrived. A request is entered before it is answered.

  std::vector<Request> requestsNamed(const std::string& message) const;
  /// The first request of that name whose payload holds `payloadPart`; none when time runs out.
  std::optional<Request> waitForRequest(const std::string& message,
                                        const std::string& payloadPart = "") const;
  /// The first line that holds `textPart`; none when time runs out.
  std::optional<LogLine> waitForLogLine(const std::string& textPart) const;

  Journal<Request> requests;
  Journal<LogLine> logLines;

 private:
  static const char* onRequest(const MessageStruct* record, ReleaseFunction* outRelease);
  [[gnu::format(printf, 6, 7)]] static void onLogLine(int level, const char* module,
                                                      const char* component, const char* tagA,
                                                      const char* tagB, const char* format, ...);

  void becomeCurrent();
  std::optional<std::string> answer(const Request& request);
  std::string callModule(const std::string& message, const std::string& xmlData) const;

  const std::optional<ModuleLibrary> library;
  const EntryPoints entryPoints;
  std::atomic<bool> moduleIsRunning = false;

  std::mutex respondersLock;
  std::map<std::string, Responder> responders;  // guarded by respondersLock
  Watcher watcher;                              // guarded by respondersLock

  std::optional<TaskThread> thread{std::in_place};
};

}  // namespace host

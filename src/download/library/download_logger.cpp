#include "download/library/download_logger.h"

#include <cstdarg>
#include <filesystem>
#include <memory>
#include <mutex>

#include "download/library/files/file_helpers.h"
#include "download/library/url_parts.h"
#include "platform/file_attributes.h"
#include "platform/lasting.h"
#include "platform/user.h"
#include "utility/logging/log_target_default.h"
#include "utility/logging/logger.h"
#include "utility/logging/logging_core.h"
#include "utility/scope_exit.h"

namespace {

constexpr const char* kIdentifier = "FTR";
constexpr auto kFolderMode = static_cast<std::filesystem::perms>(0755);

/// Held for the whole of a line, so that no other thread closes the log under it.
std::mutex logLock;

/// Without its folder the log stays silent, and downloading goes on.
std::string makeLogFolder() {
  std::string home;
  getConsoleUserHomeFolder(home);
  const std::string vendorFolder = home + "/Library/Logs/Quorvane";
  const std::string productFolder = vendorFolder + "/QVN";
  std::string logFolder = productFolder + "/VelorDownload";
  std::int64_t ignored = 0;
  createDirectory(logFolder.c_str(), ignored);

  if (const auto user = platform::consoleUser()) {
    for (const auto& folder : {vendorFolder, productFolder, logFolder}) {
      platform::setFolderAccess(folder, kFolderMode, platform::Owner{user->id, user->groupId});
    }
  }
  return logFolder;
}

/// The logger, and its file while that is open. Its callers hold `logLock`.
class DownloadLog {
 public:
  static DownloadLog& instance() {
    static platform::Lasting<DownloadLog> log;
    return *log;
  }

  ~DownloadLog() { close(); }

  tavo::Logger& open() {
    if (target) return logger;
    auto created = std::make_unique<tavo::LogTargetDefault>(kIdentifier);
    created->setLogFile("KWT.log", makeLogFolder().c_str());
    created->setLogLevel(tavo::Log_Level::Info);
    tavo::LoggingCore::getInstance()->registerTarget(created.get());
    target = std::move(created);
    return logger;
  }

  void close() {
    if (!target) return;
    tavo::LoggingCore::getInstance()->unregisterTarget(target.get());
    target.reset();
  }

 private:
  tavo::Logger logger{kIdentifier};
  std::unique_ptr<tavo::LogTargetDefault> target;
};

}  // namespace

tavo::Logger* getDownloadLogger() {
  const std::lock_guard guard(logLock);
  return &DownloadLog::instance().open();
}

void createDownloadLogger() {
  getDownloadLogger();
}

void releaseDownloadLogger() {
  const std::lock_guard guard(logLock);
  DownloadLog::instance().close();
}

namespace downloadLog {

std::string withoutSecrets(const std::string& url) {
  const UrlParts parts(url);
  std::string text = url.substr(0, url.size() - parts.query.size());
  return text.erase(text.find(parts.credentials), parts.credentials.size());
}

void write(tavo::Log_Level level, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const TAVOUtils::ScopeExit endArguments([&] { va_end(arguments); });

  try {
    const std::lock_guard guard(logLock);
    DownloadLog::instance().open().logit(level, "", "", format, arguments);
  } catch (const std::exception&) {
    // Threads log while they wind down after an exception. A line is not worth a second one.
  }
}

}  // namespace downloadLog

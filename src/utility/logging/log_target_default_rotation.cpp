#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string_view>

#include "utility/files/file_utils.h"
#include "utility/logging/log_file_helpers.h"
#include "utility/logging/log_target_default.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

constexpr long long kMiB = 1LL << 20;
constexpr long long kTraceSizeLimit = 50 * kMiB;
constexpr long long kDebugSizeLimit = 20 * kMiB;
constexpr long long kSizeLimit = 10 * kMiB;
constexpr int kCopiesKept = 2;

/// What `appendTimeStampToFile` inserts, with a 0 for each digit.
constexpr std::string_view kStampShape = " 0000-00-00 00-00-00";
constexpr std::size_t kDateLength = 10;

long long sizeLimitFor(Log_Level level) {
  if (level == Log_Level::Trace) return kTraceSizeLimit;
  return level == Log_Level::Debug ? kDebugSizeLimit : kSizeLimit;
}

bool hasKeepLogsMarker(const fs::path& folder) {
  constexpr std::string_view kKeepLogs = "keeplogs";
  platform::File marker;
  std::array<char, kKeepLogs.size() + 1> start{};
  std::size_t count = 0;
  if (marker.open(folder / "qel.trace", platform::File::Mode::Read)) return false;
  return !marker.readAt(0, start, count) && start.back() == '\0' && start.data() == kKeepLogs;
}

void removeCopy(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

/// Half a copy would fill the disk further, and push a whole one out at the pruning.
bool copyWhole(const std::string& log, const std::string& copy) {
  if (copyContentOfFileToFile(log, copy)) return true;
  removeCopy(copy);
  return false;
}

bool isTimeStamp(std::string_view text) {
  return std::ranges::equal(text, kStampShape, [](char c, char shape) {
    return shape == '0' ? c >= '0' && c <= '9' : c == shape;
  });
}

/// The rotated copies of one log file.
class Copies {
 public:
  explicit Copies(const fs::path& log) : folder(log.parent_path()), stem(log.filename()) {
    removeFileExtension(stem);
    ending = log.filename().string().substr(stem.size());
  }

  /// Removes the copies that are not of the last `days` days. Returns the others, oldest first.
  std::vector<fs::path> keepLastDays(int days) const {
    std::set<std::string> dates;
    for (int day = 0; day < days; ++day) {
      if (std::string date; getOffSetDate(date, -day)) dates.insert(date);
    }
    std::vector<fs::path> kept;
    for (const std::string& name : names()) {
      if (dates.contains(name.substr(stem.size() + 1, kDateLength))) {
        kept.push_back(folder / name);
      } else {
        removeCopy(folder / name);
      }
    }
    return kept;
  }

 private:
  bool isCopyName(std::string_view name) const {
    if (!name.starts_with(stem)) return false;
    name.remove_prefix(stem.size());
    return name.ends_with(ending) && isTimeStamp(name.substr(0, name.size() - ending.size()));
  }

  std::set<std::string> names() const {
    std::set<std::string> found;
    std::vector<std::string> files;
    TAVOUtils::FileUtils::GetFilePathsAtPath(folder, files, /*recursive=*/false);
    for (const fs::path file : files) {
      if (const std::string name = file.filename(); isCopyName(name)) found.insert(name);
    }
    return found;
  }

  fs::path folder;
  std::string stem;
  std::string ending;  // the extension with its dot, if there is one
};

}  // namespace

bool LogTargetDefault::SegmentLogFile() {
  long long size = 0;
  if (!getFileSize(logFilePath, size)) return false;
  if (size < sizeLimitFor(getLogLevel())) return true;

  headerPending = true;
  // Copied and emptied, not renamed: other processes hold this file open, and its lock is found
  // through it.
  std::string copy = logFilePath;
  if (appendTimeStampToFile(copy) && copyWhole(logFilePath, copy)) cleanFile();
  const bool reopened = SetStreamHandle(fileStream);
  if (!hasKeepLogsMarker(fs::path(logFilePath).parent_path())) {
    removeLogFilesExceptLastN(kCopiesKept);
  }
  return reopened;
}

void LogTargetDefault::removeLogFilesExceptLastN(int n) {
  if (n <= 0) return;
  auto files = Copies(logFilePath).keepLastDays(n);
  // The log file is the newest of the n + 1 files that stay.
  if (fileExistsAtPath(logFilePath)) files.emplace_back(logFilePath);
  for (std::size_t i = 0; i + n + 1 < files.size(); ++i) removeCopy(files[i]);
}

void LogTargetDefault::removeLogFilesBeforeNDays(int n) {
  if (n > 0) Copies(logFilePath).keepLastDays(n);
}

bool LogTargetDefault::renameLogFile() {
  std::string name = logFilePath;
  if (!appendTimeStampToFile(name) || fileExistsAtPath(name)) return false;
  if (!renamePathToPath(logFilePath, name)) return false;
  renamedFilePath = name;
  return true;
}

}  // namespace tavo

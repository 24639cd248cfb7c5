#include "utility/logging/log_file_helpers.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/local_time.h"
#include "platform/path_text.h"
#include "platform/user.h"
#include "utility/os_utils.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

bool assignIfFound(std::string& out, const std::optional<std::string>& text) {
  if (text) out = *text;
  return text.has_value();
}

std::chrono::sys_seconds currentSecond() {
  return std::chrono::floor<std::chrono::seconds>(platform::Clock::wallTime());
}

/// The length of `path` up to its extension's dot, or its whole length.
std::size_t lengthWithoutExtension(const std::string& path) {
  const std::size_t last = path.find_last_of("./");
  return last != std::string::npos && path[last] == '.' ? last : path.size();
}

}  // namespace

int getCurrentTime(timeval& now) {
  const auto time = platform::Clock::wallTime().time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
  now.tv_sec = seconds.count();
  now.tv_usec = std::chrono::floor<std::chrono::microseconds>(time - seconds).count();
  return 0;
}

bool getOffSetDate(std::string& out, int days) {
  const auto time = currentSecond() + std::chrono::days(days);
  return assignIfFound(out, platform::formatLocalTime(time, "%Y-%m-%d"));
}

bool getDatetime(std::string& out) {
  return assignIfFound(out, platform::formatLocalTime(currentSecond(), "%Y-%m-%d %H-%M-%S"));
}

int getLogMessage(char* buffer, std::size_t size, const char* format, std::va_list* arguments) {
  if (!arguments || size == 0) return 0;
  return std::vsnprintf(buffer, size - 1, format, *arguments);
}

std::string getStringFromInt(int value) {
  return std::to_string(value);
}

bool utilGetCurrentOSVersion(int& major, int& minor, int& patch) {
  TAVOUtils::OSUtils::OSVersion version;
  if (!TAVOUtils::OSUtils::GetCurrentOSVersion(version)) return false;
  major = static_cast<int>(version.majorVersion);
  minor = static_cast<int>(version.minorVersion);
  patch = static_cast<int>(version.patchVersion);
  return true;
}

bool getUserFolderPath(std::string& out) {
  const std::string home = platform::homeFolder();
  if (!createDirectoryPath(home)) return false;
  out = home;
  return true;
}

bool getUserFolder(std::string& out) {
  const platform::ConsoleUserScope asConsoleUser;
  return !asConsoleUser.wasRefused() && getUserFolderPath(out);
}

bool getTempPath(std::string& out) {
  std::string home;
  return getUserFolder(home) && assignIfFound(out, platform::findLogsFolder(home));
}

bool appendPath(std::string& path, const std::string& component) {
  path = platform::withComponent(path, component);
  return true;
}

bool removeLastPathComponent(std::string& path) {
  path = platform::withoutLastComponent(path);
  return true;
}

bool changeFileExtension(std::string& path, const std::string& ext) {
  std::string changed = path;
  if (!removeFileExtension(changed) || !addFileExtension(changed, ext)) return false;
  path = changed;
  return true;
}

bool addFileExtension(std::string& path, const std::string& ext) {
  if (path.empty() || path == "/") return false;
  path += "." + ext;
  return true;
}

bool removeFileExtension(std::string& path) {
  path.resize(lengthWithoutExtension(path));
  return true;
}

bool getFileExtension(const std::string& path, std::string& ext) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  ext = path.substr(dot + 1);
  return true;
}

bool getFilePathBaseName(const std::string& path, std::string& out) {
  out = path.empty() ? "." : platform::lastComponent(path);
  return true;
}

bool isFileName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos;
}

bool appendTimeStampToFile(std::string& path) {
  std::string stamp;
  if (!getDatetime(stamp)) return false;
  path.insert(lengthWithoutExtension(path), " " + stamp);
  return true;
}

bool fileExistsAtPath(const std::string& path) {
  std::error_code ignored;
  const auto status = fs::status(path, ignored);
  return fs::exists(status) && !fs::is_directory(status);
}

bool folderExitsAtPath(const std::string& path) {
  std::error_code ignored;
  return fs::is_directory(path, ignored);
}

bool createDirectoryPath(const std::string& path) {
  std::error_code error;
  fs::create_directories(path, error);
  return !error;
}

bool renamePathToPath(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::rename(from, to, error);
  return !error;
}

bool getFileSize(const std::string& path, long long& size) {
  std::error_code error;
  const std::uintmax_t bytes = fs::file_size(path, error);
  if (!error) size = static_cast<long long>(bytes);
  return !error;
}

bool copyContentOfFileToFile(const std::string& source, const std::string& destination) {
  // Opening the destination empties it, so it must not be the source.
  std::error_code ignored;
  if (fs::equivalent(source, destination, ignored)) return false;

  platform::File from;
  platform::File to;
  if (from.open(source, platform::File::Mode::Read)) return false;
  if (to.open(destination, platform::File::Mode::Overwrite)) return false;
  return !from.copyTo(to) && !to.close();
}

}  // namespace tavo

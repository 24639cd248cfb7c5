/*
 * Collects the system facts that introduce a log and writes them as ordinary records. The
 * constructor has initializeHeader fill the target's own header; logHeader may merge additions
 * into it, then sends the chosen block line by line through writeLog, so the level filter and the
 * masking apply to it too.
 */
#include "utility/files/file_utils.h"
#include "utility/localization_utils.h"
#include "utility/logging/log_target_default.h"
#include "utility/os_utils.h"
#include "utility/strings/string_utils.h"

using TAVOUtils::FileUtils;
using TAVOUtils::OSUtils;

namespace tavo {
namespace {

constexpr std::size_t kRuleLength = 78;

bool findApplicationVersion(std::string& version) {
  std::string path;
  return FileUtils::GetDirectoryPath(FileUtils::PathType::Quorvane, path) &&
         FileUtils::AppendPath(path, "QVN/Quorvane.app") && FileUtils::PathExists(path) &&
         FileUtils::getApplicationVersion(path, version);
}

void mergeInto(stLogHeader& header, const stLogHeader& additions) {
  if (!additions.topLine.empty()) header.topLine = additions.topLine;
  // A key that is already there gets the new value. The map sorts by key, so lines come out in
  // that order.
  for (const auto& [key, value] : additions.lines) header.lines[key] = value;
  if (!additions.bottomLine.empty()) header.bottomLine = additions.bottomLine;
}

}  // namespace

void LogTargetDefault::initializeHeader() {
  auto& lines = defaultHeader.lines;
  TAVOUtils::LocalizationUtils::GetOSLocale(lines["OS Locale: "]);

  OSUtils::OSVersion version;
  OSUtils::GetCurrentOSVersion(version);
  OSUtils::GetCurrentOSName(version, lines["OS Name: "]);
  OSUtils::GetOSVersionStringFromOSVersion(version, lines["OS Version: "]);

  OSUtils::OSBitness bitness{};
  OSUtils::GetCurrentOSBitness(bitness);
  lines["Bit: "] = StringUtils::IntToNativeString(static_cast<int>(bitness));

  // Indexing creates the other lines even when their lookup yields nothing; this one appears only
  // with a version.
  if (std::string found; findApplicationVersion(found)) lines["QVN Version: "] = found;
  defaultHeader.topLine = defaultHeader.bottomLine = std::string(kRuleLength, '*');
}

void LogTargetDefault::logHeader(Log_Level level, const char* sessionId, const char* domain,
                                 const char* subDomain, const char* component,
                                 const stLogHeader* header, bool takeLock) {
  // The mutex covers the merge and the copy, and must be free before the first write, because
  // writeLog takes it itself.
  std::unique_lock guard(stateLock, std::defer_lock);
  if (takeLock) guard.lock();
  // Cleared before a line goes out; otherwise writeLog would find it set and call back here
  // without end.
  headerPending = false;
  if (header && header->merge) mergeInto(defaultHeader, *header);
  // A copy, since another thread may merge into the defaults once the mutex is released.
  const stLogHeader block = header && !header->merge ? *header : defaultHeader;
  // Each line takes the locks anew.
  if (takeLock) guard.unlock();

  const auto write = [&](const std::string& line) {
    writeLog(level, sessionId, domain, subDomain, component, /*tagA=*/nullptr, /*tagB=*/nullptr,
             line.c_str(), /*arguments=*/nullptr, /*timeMs=*/0, takeLock);
  };
  if (!block.topLine.empty()) write(block.topLine);
  for (const auto& [key, value] : block.lines) write(key + value);
  if (!block.bottomLine.empty()) write(block.bottomLine);
}

}  // namespace tavo

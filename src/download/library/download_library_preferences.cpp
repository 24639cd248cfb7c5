#include "download/library/download_library_preferences.h"

#include <algorithm>

#include "download/library/download_logger.h"
#include "download/library/number_text.h"
#include "download/library/url_parts.h"
#include "utility/strings/string_utils.h"

namespace {

constexpr std::uint64_t kMinSegmentSize = 0x10000;
constexpr std::uint64_t kMaxSegmentSize = 0x400000;

constexpr std::uint64_t kThreadLimit = 15;
constexpr std::uint64_t kNewAlgorithmThreadLimit = 50;
constexpr std::uint64_t kNewAlgorithmDefaultThreads = 40;

constexpr std::uint16_t kHttpPort = 80;
constexpr std::uint16_t kHttpsPort = 443;

constexpr const char* kTempFileExtension = ".zubdownload";

void setUnlessEmpty(std::string& value, const std::string& given) {
  if (!given.empty()) value = given;
}

/// Whatever is not taken for HTTPS goes out in the clear, so the spelling must not matter.
bool isHttpsScheme(std::string_view scheme) {
  return StringUtils::EqualsIgnoringCase(StringUtils::Trim(std::string(scheme), " \t\r\n"),
                                         "https");
}

}  // namespace

bool DownloadLibraryPreferences::setPreferences(const DownloadPreferences& given) {
  setSegmentSize(given.segmentSize);
  setThreadRules(given);

  setUnlessEmpty(proxyUser, given.proxyUser);
  setUnlessEmpty(proxyPassword, given.proxyPassword);
  setUnlessEmpty(serverUser, given.serverUser);
  setUnlessEmpty(serverPassword, given.serverPassword);

  startAddress = given.startAddress;
  bytesToDownload = given.bytesToDownload;
  singleStream = given.singleStream;
  addCompressionHeader = given.addCompressionHeader;
  noRetryOnSpecificHttpErrors = given.noRetryOnSpecificHttpErrors;
  maxRetryAfter = given.maxRetryAfter;

  setExtraHeaders(given);
  return true;
}

void DownloadLibraryPreferences::setSegmentSize(std::uint64_t given) {
  segmentSize = std::clamp(given, kMinSegmentSize, kMaxSegmentSize);
  if (given < segmentSize) {
    downloadLog::trace(
        "preference segment size (%d) is less than the minimum value and hence setting the minimum value (%d) now",
        static_cast<int>(given), static_cast<int>(segmentSize));
  } else if (given > segmentSize) {
    downloadLog::trace(
        "preference segment size (%d) is more than the maximum value and hence setting the maximum value (%d) now",
        static_cast<int>(given), static_cast<int>(segmentSize));
  }
}

void DownloadLibraryPreferences::setThreadRules(const DownloadPreferences& given) {
  useNewAdaptiveAlgorithm = given.useNewAdaptiveAlgorithm;
  if (useNewAdaptiveAlgorithm) {
    downloadLog::info("Using New Adaptive Algorithm");
    maxThreads = kNewAlgorithmDefaultThreads;
  }
  const auto limit = useNewAdaptiveAlgorithm ? kNewAlgorithmThreadLimit : kThreadLimit;
  if (given.maxThreads >= 1 && given.maxThreads <= limit) maxThreads = given.maxThreads;
}

void DownloadLibraryPreferences::setExtraHeaders(const DownloadPreferences& given) {
  if (given.replaceHeaderMap) {
    extraHeaders = given.extraHeaders;
  } else {
    if (given.extraHeaders.empty()) return;
    for (const auto& [name, value] : given.extraHeaders) extraHeaders[name] = value;
  }
  rebuildHeaderArray();
}

void DownloadLibraryPreferences::rebuildHeaderArray() {
  extraHeaderArray.clear();
  for (const auto& [name, value] : extraHeaders) extraHeaderArray.push_back({name, value});
}

bool DownloadLibraryPreferences::parseServerUrl(const std::string& url) {
  if (url.empty()) {
    downloadLog::error("ERROR: serverfullpath is empty in input structure of JHS");
    return false;
  }
  const UrlParts parts(url);
  host = parts.host.empty() ? "" : std::string(parts.credentials).append(parts.host);
  path = std::string(parts.path).append(parts.query);
  // Without the query: it may hold a secret, and file names are shown and logged.
  setFileName(std::string(parts.path.substr(parts.path.rfind('/') + 1)));

  isHttps = isHttpsScheme(parts.scheme);
  std::int64_t number = defaultPort();
  if (!parts.port.empty()) parseInteger(std::string(parts.port).c_str(), number);
  port = number;
  return true;
}

std::uint16_t DownloadLibraryPreferences::defaultPort() const {
  return isHttps ? kHttpsPort : kHttpPort;
}

void DownloadLibraryPreferences::setFileName(const std::string& name) {
  fileName = name;
  tempFileName = name + kTempFileExtension;
}

bool DownloadLibraryPreferences::initFromInput(const DownloadInputParams& input) {
  setPreferences(input.preferences);
  if (!parseServerUrl(input.serverfullpath)) return false;
  if (!input.targetFileName.empty()) setFileName(input.targetFileName);
  if (fileName.empty()) {
    downloadLog::trace(
        "target file name is not specified and no file name is detected in the url passed to FTR - %s",
        downloadLog::withoutSecrets(input.serverfullpath));
    return false;
  }

  serverfullpath = input.serverfullpath;
  outputDir = input.targetDir.empty() ? "" : input.targetDir + "/";
  resumable = input.resumable;
  adaptiveThreads = input.adaptiveThreads;
  userAgent = input.userAgent.empty() ? "Quorvane" : input.userAgent;
  referer = input.referer.empty() ? "Velor.referer" : input.referer;
  return true;
}

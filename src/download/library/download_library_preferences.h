#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "download/library/download_records.h"
#include "download/library/http_header.h"

/// The library's own copy of a caller's preferences, with what it derives from them. The shared
/// state of a download owns one. It takes no lock: it is written while no job runs.
class DownloadLibraryPreferences : public DownloadPreferences {
 public:
  static constexpr std::uint64_t kDefaultMaxThreads = 12;

  DownloadLibraryPreferences() { maxThreads = kDefaultMaxThreads; }

  /// Takes over a caller's record, within the library's limits. An empty user name or password
  /// keeps the earlier one. Always true.
  bool setPreferences(const DownloadPreferences& given);

  /// Sets `host`, `port`, `path`, `isHttps` and both file names. False only for an empty URL.
  bool parseServerUrl(const std::string& url);

  /// The port of a URL of this scheme that names none.
  std::uint16_t defaultPort() const;

  /// Fills the block for a new download. False when there is no URL or no file name.
  bool initFromInput(const DownloadInputParams& input);

  /// Makes the array hold the caller's extra headers and nothing else.
  void rebuildHeaderArray();
  const std::vector<HTTPHeader>& getHeaderArray() const { return extraHeaderArray; }

  std::string outputDir;  ///< empty, or ends with "/"
  std::string tempFileName;
  std::string fileName;
  std::string serverfullpath;  ///< may hold secrets: log it through `downloadLog::withoutSecrets`
  std::string host;  ///< an IPv6 address keeps its brackets; empty when the URL names no host
  std::string path;  ///< without its leading "/", with the query
  std::string userAgent;
  std::string referer;
  std::uint64_t port = 0;
  bool isHttps = false;
  bool resumable = true;
  bool adaptiveThreads = true;

  // What the preparation of the download decides.
  bool isSingleStreamFileDownload = false;
  bool downloadFromStart = true;  ///< false: the jobs resume from the meta file
  bool noRetryInEffect = false;
  std::uint64_t maxRetryAfterInEffect = kDefaultMaxRetryAfter;

  /// The fields that every request carries.
  std::vector<HTTPHeader> extraHeaderArray;

 private:
  void setSegmentSize(std::uint64_t given);
  void setThreadRules(const DownloadPreferences& given);
  void setExtraHeaders(const DownloadPreferences& given);
  void setFileName(const std::string& name);
};

#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "download/library/download_codes.h"

/// How a caller wants a file to be downloaded.
struct DownloadPreferences {
  static constexpr std::uint64_t kDefaultSegmentSize = 0x200000;
  static constexpr std::uint64_t kDefaultMaxRetryAfter = 60;

  /// Allows more threads, and adapts their number three times as often.
  bool useNewAdaptiveAlgorithm = false;
  std::string proxyUser;  ///< may have the form domain\user
  std::string proxyPassword;
  std::string serverUser;      ///< no request sends it
  std::string serverPassword;  ///< no request sends it
  std::uint64_t segmentSize = kDefaultSegmentSize;
  std::uint64_t maxThreads = 0;       ///< 0 keeps the library's value
  std::uint64_t startAddress = 0;     ///< first byte of the part to download
  std::uint64_t bytesToDownload = 0;  ///< length of the part; 0 is up to the end of the file
  bool singleStream = false;          ///< one GET for the whole file, without ranges
  bool addCompressionHeader = true;   ///< a single stream accepts gzip
  std::map<std::string, std::string> extraHeaders;
  bool noRetryOnSpecificHttpErrors = false;             ///< statuses 408, 429, 503 and 504
  std::uint64_t maxRetryAfter = kDefaultMaxRetryAfter;  ///< longest "Retry-After", in seconds
  bool replaceHeaderMap = false;  ///< `extraHeaders` replace the earlier ones instead of merging
};

/// Which file is to be downloaded, and where to.
struct DownloadInputParams {
  std::string serverfullpath;  ///< scheme://host[:port]/path
  std::string targetDir;
  std::string targetFileName;  ///< empty: the name in the URL
  std::string userAgent;       ///< empty: the library's own
  std::string referer;         ///< no request sends it
  DownloadPreferences preferences;
  bool adaptiveThreads = true;  ///< the number of active threads follows the throughput
  bool resumable = true;        ///< a segmented download keeps a meta file and may resume from it
};

struct DownloadStatus {
  std::uint64_t bytesDownloaded = 0;  ///< written to the file so far
  DownloadState state = DownloadState::Stopped;
};

/// The error report of a download.
struct ErrorStruct {
  DownloadError errorCode = DownloadError::None;
  std::int64_t systemCode = 0;  ///< HTTP status, error number, stream error or file-system code
  std::string message;
  std::uint64_t retryWaitSeconds = 0;  ///< meaningful only with `Verdict::WaitAndRetry`
  bool recoverable = true;
  Verdict verdict = Verdict::Pause;
};

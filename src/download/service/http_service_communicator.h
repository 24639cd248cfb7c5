#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <utility>

#include "download/library/download_records.h"
#include "download/service/http_commmunicator_input_params.h"

class FileDownloader;

/// Downloads one file with one GET, and blocks its caller until that has ended. It is all that the
/// rest of the module sees of the download library. One thread uses it.
///
/// The order is `init`, `communicateWithServer`, `closeDownloader`.
class HttpServiceCommunicator {
 public:
  HttpServiceCommunicator() = default;
  HttpServiceCommunicator(const HttpServiceCommunicator&) = delete;
  HttpServiceCommunicator& operator=(const HttpServiceCommunicator&) = delete;
  ~HttpServiceCommunicator() { closeDownloader(); }

  /// Releases what an earlier call has set up.
  bool init(const HttpCommmunicatorInputParams& params);

  /// True when the complete file is in place. `error` is left as it was when `init` has not run.
  bool communicateWithServer(const std::string& targetDir, const std::string& targetFileName,
                             const std::string& proxyUser, const std::string& proxyPassword,
                             ErrorStruct& error);

  /// `Incomplete` when the download started, but was paused, was stopped or failed.
  DownloadResult downloadCompleteFile(ErrorStruct& error);

  /// Once a stop is requested, a download breaks off as `FileDownloader::stopDownload` ends it,
  /// which deletes what it wrote, and is `Incomplete`. Any thread may request the stop.
  void setStopToken(std::stop_token token) { stop = std::move(token); }

  /// Releases the downloader and the library.
  void closeDownloader();

  void initilaizeJHSParamsFromHTTPParams(const HttpCommmunicatorInputParams& params);

 private:
  DownloadResult startDownload();
  DownloadResult waitForTheEnd();

  DownloadInputParams inputParams;
  DownloadPreferences preferences;  // carries the proxy credentials
  std::uint64_t libraryHandle = 0;
  FileDownloader* downloader = nullptr;  // the library's; set from `init` to `closeDownloader`
  std::stop_token stop;                  // none by default
};

#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <utility>

class HttpCommmunicatorInputParams;

namespace Asset_Downloader {

enum class ErrorType : std::int32_t {
  NoNetwork = 0,
  ProxyAuthentication = 1,
  General = 2,
  Request = 3,  ///< the transfer could not be prepared, or threw
  DiskPermission = 4,
  DiskSpace = 5,
  None = 6,
};

struct ErrorInfo {
  ErrorType type = ErrorType::None;
  std::int32_t extendedCode = 0;  ///< HTTP status, error number or stream error
};

}  // namespace Asset_Downloader

/// Downloads one asset in the user's name, and says why when that fails. The asset opener keeps one
/// for the length of a download, on the worker.
class AssetDownloader {
 public:
  AssetDownloader(std::string url, std::string targetDir, std::string targetFileName);

  void setProxyCredentials(const std::string& user, const std::string& password);

  /// Once a stop is requested, the download breaks off and deletes what it has written, and no
  /// further request goes to the host or to the server. Any thread may request the stop.
  void setStopToken(std::stop_token token) { stop = std::move(token); }

  /// Blocks until the download has ended. True when the complete file is in place.
  bool downloadAsset();

  void getErrorInfo(Asset_Downloader::ErrorInfo& out) const { out = errorInfo; }

  /// Does nothing: only the stop token breaks a download off.
  bool stopDownload() { return true; }

 private:
  Asset_Downloader::ErrorType transfer();

  std::string url;
  std::string targetDir;
  std::string targetFileName;
  std::string proxyUser;
  std::string proxyPassword;
  Asset_Downloader::ErrorInfo errorInfo;
  std::stop_token stop;  // none by default
};

/// Describes a GET of `url` with the user's access token. It waits some seconds for the host to
/// have one, or until `stop` is requested; false, and `params` as it was, when none comes.
bool createGetRequest(HttpCommmunicatorInputParams& params, const std::string& url,
                      const std::stop_token& stop = {});

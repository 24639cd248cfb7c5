#pragma once

#include <cstdint>
#include <memory>

#include "download/library/download_records.h"

class FileDownloadManager;

/// One download at a time, as the library's callers see it. Any thread may call it.
///
/// The order is `init`, `setPreference` if needed, `startDownload`, `getStatus` until the download
/// has ended, `close`. After that it can be initialised again.
class FileDownloader {
 public:
  FileDownloader();
  ~FileDownloader();

  DownloadResult init(const DownloadInputParams& input);
  DownloadResult setPreference(const DownloadPreferences& preferences);
  DownloadResult startDownload();

  /// Ends the download and deletes what it has written.
  DownloadResult stopDownload();

  /// Ends the download and leaves what it has written, so that a later one can resume.
  DownloadResult close();

  /// Leaves `status` as it was while the downloader is not initialised.
  void getStatus(DownloadStatus& status) const;
  void getErrorInfo(ErrorStruct& error) const;

 private:
  const std::unique_ptr<FileDownloadManager> manager;
};

// The library's entry functions, in their calling order. A handle is opaque; 0 is none.

/// Opens the library's log and sets `*handle`.
DownloadResult initializeDownloadLibrary(std::uint64_t* handle);

/// Sets `*out`, which must be null, to a downloader that `closeFileDownloader` takes back.
DownloadResult createFileDownloader(const std::uint64_t* handle, FileDownloader** out);
DownloadResult closeFileDownloader(FileDownloader** downloader);

/// Closes the library's log and clears `*handle`.
DownloadResult terminateDownloadLibrary(std::uint64_t* handle);

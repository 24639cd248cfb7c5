#pragma once

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "download/library/file_downloader.h"
#include "platform/clock.h"
#include "support/bytes.h"
#include "support/eventually.h"
#include "support/names_in.h"
#include "support/peers/nginx.h"
#include "support/peers/scripted_server.h"
#include "support/sandbox.h"

namespace support {

/// The smallest segment that the library allows, and one that is written in two chunks.
constexpr std::uint64_t kSmallSegment = 0x10000;
constexpr std::uint64_t kLargeSegment = 0x50000;
constexpr std::uint64_t kFirstChunk = 0x40000;

/// The files of a download that is named "file".
constexpr const char* kTempName = "file.zubdownload";
constexpr const char* kMetaName = "file.zubdownload.zubd";

/// Describes a download into a folder of its own that does not exist yet.
DownloadInputParams segmented(const std::string& url, std::uint64_t segmentSize = kSmallSegment);
DownloadInputParams singleStream(const std::string& url);

/// A web server whose certificate the test trusts.
Nginx trustedNginx(const NginxOptions& options = {});

/// Whether `request` is the question for the size, or the probe for the last two bytes.
bool isProbe(const Request& request);

/// Waits until a facade or a manager no longer reports a running download.
DownloadState awaitEnd(const auto& downloader) {
  DownloadStatus status;
  EXPECT_TRUE(eventually([&] {
    downloader.getStatus(status);
    return status.state != DownloadState::Running;
  }));
  return status.state;
}

/// One download through the facade.
struct Download {
  explicit Download(DownloadInputParams given);

  /// The probes run in real time, so that a busy machine cannot make them give up. After them the
  /// clock runs `speed` times as fast.
  DownloadResult start(int speed = 10);
  DownloadState finish() const { return awaitEnd(downloader); }
  /// `start` and `finish`.
  DownloadState run();

  DownloadStatus status() const;
  ErrorStruct error() const;
  std::string path(const std::string& name = "file") const { return input.targetDir + "/" + name; }
  std::vector<std::string> names() const { return namesIn(input.targetDir); }

  /// Whether it has completed and left exactly `bytes`, and nothing else.
  testing::AssertionResult delivered(const std::string& bytes) const;

  const DownloadInputParams input;
  FileDownloader downloader;
};

}  // namespace support

/*
 * Supplies the inputs, the server and the checks for tests of whole downloads. A Download
 * initialises its facade when it is built, start begins the transfer and finish waits for its end.
 * delivered waits as well, so it can follow start directly.
 */
#include "download/whole/download.h"

namespace support {

DownloadInputParams segmented(const std::string& url, std::uint64_t segmentSize) {
  // Counts the calls in the whole process, so that each call names a new folder.
  static int count = 0;
  return {.serverfullpath = url,
          .targetDir = scratchPath("download-" + std::to_string(++count)),
          .targetFileName = "file",
          .preferences = {.segmentSize = segmentSize, .maxThreads = 4}};
}

DownloadInputParams singleStream(const std::string& url) {
  DownloadInputParams input = segmented(url);
  input.preferences.singleStream = true;
  return input;
}

Nginx trustedNginx(const NginxOptions& options) {
  const Certificate certificate(scratchPath("certificate"));
  setEnvironment("SSL_CERT_FILE", certificate.file);
  return {scratchPath("nginx"), certificate, options};
}

bool isProbe(const Request& request) {
  const auto range = request.range();
  // A range includes both ends, so the last two bytes of 100 are 98 to 99 and differ by 1.
  return request.method == "HEAD" || (range && range->last - range->first == 1);
}

Download::Download(DownloadInputParams given) : input(std::move(given)) {
  EXPECT_EQ(downloader.init(input), DownloadResult::Done);
}

DownloadResult Download::start(int speed) {
  platform::Clock::setSpeed(1);
  const DownloadResult result = downloader.startDownload();
  platform::Clock::setSpeed(speed);
  return result;
}

DownloadState Download::run() {
  EXPECT_EQ(start(), DownloadResult::Done);
  return finish();
}

DownloadStatus Download::status() const {
  DownloadStatus status;
  downloader.getStatus(status);
  return status;
}

ErrorStruct Download::error() const {
  ErrorStruct error;
  downloader.getErrorInfo(error);
  return error;
}

testing::AssertionResult Download::delivered(const std::string& bytes) const {
  if (const DownloadState state = finish(); state != DownloadState::Completed) {
    return testing::AssertionFailure()
           << "state " << static_cast<int>(state) << ", error "
           << static_cast<int>(error().errorCode) << ", code " << error().systemCode;
  }
  // A temporary or meta file left beside the result fails here, even if the bytes are right.
  if (names() != std::vector<std::string>{"file"}) {
    return testing::AssertionFailure() << "left " << testing::PrintToString(names());
  }
  // A mismatch prints only the sizes, because the contents can be large and binary.
  if (const std::string file = readFile(path()); file != bytes) {
    return testing::AssertionFailure()
           << file.size() << " bytes that are not the " << bytes.size() << " expected";
  }
  return testing::AssertionSuccess();
}

}  // namespace support

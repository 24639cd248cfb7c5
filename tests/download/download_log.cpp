#include "download/download_log.h"

#include "download/library/download_logger.h"
#include "support/sandbox.h"

namespace support {
namespace {

[[maybe_unused]] const bool kClosedAfterEachTest = runAfterEachTest(releaseDownloadLogger);

}  // namespace

std::string downloadLogPath() {
  return homePath("Library/Logs/Quorvane/QVN/VelorDownload/KWT.log");
}

std::string downloadLogText() {
  return readFile(downloadLogPath());
}

void traceDownloads() {
  writeFile(homePath("Library/Logs/KWT.trace"), "");
}

}  // namespace support

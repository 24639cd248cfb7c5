// usage: bench_engine [URL FOLDER NAME THREADS [SEGMENT_SIZE]]
// Downloads a file with the engine. Without arguments it only loads, which shows the memory that a
// download does not add.

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "download/library/file_downloader.h"
#include "download/service/http_service_communicator.h"
#include "platform/clock.h"
#include "utility/strings/string_utils.h"

namespace {

// The end of a download is noticed up to this much late, and the delay counts in the measured
// time.
constexpr std::chrono::milliseconds kPollInterval{10};
// Serves as an index and as a count: four arguments come before the optional one, so 4 or 5 are
// accepted.
constexpr std::size_t kSegmentSizeArgument = 4;  // the optional last one

/// The way the module downloads.
bool downloadAsOneStream(const DownloadInputParams& input, ErrorStruct& error) {
  HttpCommmunicatorInputParams request;
  request.url = input.serverfullpath;
  HttpServiceCommunicator communicator;
  // The transfer starts only after init has succeeded, and only the transfer can fill in error.
  return communicator.init(request) &&
         communicator.communicateWithServer(input.targetDir, input.targetFileName,
                                            /*proxyUser=*/"", /*proxyPassword=*/"", error);
}

// Starts the download and polls it until its state leaves Running. The result rests on the final
// state alone: whatever is not Completed counts as a failure.
bool downloadInSegments(const DownloadInputParams& input, ErrorStruct& error) {
  FileDownloader downloader;
  DownloadStatus status;
  if (downloader.init(input) == DownloadResult::Done &&
      downloader.startDownload() == DownloadResult::Done) {
    // Sleeps before it first reads the status, so even a download that is over at once is noticed
    // after one full interval.
    do {
      platform::Clock::sleepFor(kPollInterval);
      downloader.getStatus(status);
    } while (status.state == DownloadState::Running);
  }
  downloader.getErrorInfo(error);
  return status.state == DownloadState::Completed;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // The benchmark runs the program this way to learn its idle memory, so it must count as a
  // success.
  if (arguments.empty()) return EXIT_SUCCESS;
  if (arguments.size() != kSegmentSizeArgument && arguments.size() != kSegmentSizeArgument + 1) {
    std::cerr << "usage: bench_engine [URL FOLDER NAME THREADS [SEGMENT_SIZE]]\n";
    return EXIT_FAILURE;
  }

  const std::uint64_t threads = StringUtils::UTF8ToInt(arguments[3]);
  DownloadInputParams input{.serverfullpath = arguments[0],
                            .targetDir = arguments[1],
                            .targetFileName = arguments[2],
                            .preferences = {.maxThreads = threads},
                            .adaptiveThreads = false};
  if (arguments.size() > kSegmentSizeArgument) {
    // Without the argument the field keeps the default of its type.
    input.preferences.segmentSize = StringUtils::UTF8ToInt(arguments[kSegmentSizeArgument]);
  }
  ErrorStruct error;
  // Exactly one thread selects the single stream, which reads just the URL, folder and name, so a
  // segment size has no effect there. Any other number goes to the segmented downloader as its
  // maximum.
  if ((threads == 1 ? downloadAsOneStream : downloadInSegments)(input, error)) return EXIT_SUCCESS;
  std::cerr << "The download failed with " << static_cast<int>(error.errorCode) << " ("
            << error.systemCode << "): " << error.message << '\n';
  // This status makes runCommand throw, so a failed download ends the benchmark instead of being
  // timed.
  return EXIT_FAILURE;
}

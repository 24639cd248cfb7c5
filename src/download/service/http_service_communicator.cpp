#include "download/service/http_service_communicator.h"

#include <chrono>

#include "download/library/file_downloader.h"
#include "platform/clock.h"

namespace {

constexpr std::chrono::milliseconds kPollInterval{10};

/// Nobody resumes a paused download, so a pause ends it too.
bool isUnderway(DownloadState state) {
  return state == DownloadState::Running || state == DownloadState::PauseRequested ||
         state == DownloadState::Stopping;
}

}  // namespace

bool HttpServiceCommunicator::init(const HttpCommmunicatorInputParams& params) {
  closeDownloader();
  if (initializeDownloadLibrary(&libraryHandle) != DownloadResult::Done) return false;
  if (createFileDownloader(&libraryHandle, &downloader) != DownloadResult::Done) {
    closeDownloader();
    return false;
  }
  initilaizeJHSParamsFromHTTPParams(params);
  return true;
}

void HttpServiceCommunicator::initilaizeJHSParamsFromHTTPParams(
    const HttpCommmunicatorInputParams& params) {
  inputParams.serverfullpath = params.url;
  inputParams.resumable = false;
  inputParams.preferences.extraHeaders = params.requestHeaders;
  inputParams.preferences.singleStream = true;
}

bool HttpServiceCommunicator::communicateWithServer(const std::string& targetDir,
                                                    const std::string& targetFileName,
                                                    const std::string& proxyUser,
                                                    const std::string& proxyPassword,
                                                    ErrorStruct& error) {
  if (!downloader) return false;
  inputParams.targetDir = targetDir;
  inputParams.targetFileName = targetFileName;
  preferences.proxyUser = proxyUser;
  preferences.proxyPassword = proxyPassword;
  return downloadCompleteFile(error) == DownloadResult::Done;
}

DownloadResult HttpServiceCommunicator::downloadCompleteFile(ErrorStruct& error) {
  if (!downloader) return DownloadResult::NotInitialized;

  DownloadResult result = startDownload();
  if (result == DownloadResult::Done) result = waitForTheEnd();
  downloader->getErrorInfo(error);
  downloader->close();
  return result;
}

DownloadResult HttpServiceCommunicator::startDownload() {
  preferences.singleStream = true;
  DownloadResult result = downloader->init(inputParams);
  if (result == DownloadResult::Done) result = downloader->setPreference(preferences);
  if (result == DownloadResult::Done) result = downloader->startDownload();
  return result;
}

DownloadResult HttpServiceCommunicator::waitForTheEnd() {
  DownloadState state = DownloadState::Running;
  while (isUnderway(state)) {
    // Stopped at once, and then seen to be so.
    if (!platform::Clock::sleepFor(kPollInterval, stop)) downloader->stopDownload();
    // A fresh record each time: a downloader that was closed meanwhile leaves it at `Stopped`.
    DownloadStatus status;
    downloader->getStatus(status);
    state = status.state;
  }
  if (state == DownloadState::Stopped) downloader->stopDownload();
  return state == DownloadState::Completed ? DownloadResult::Done : DownloadResult::Incomplete;
}

void HttpServiceCommunicator::closeDownloader() {
  if (downloader) closeFileDownloader(&downloader);
  if (libraryHandle != 0) terminateDownloadLibrary(&libraryHandle);
}

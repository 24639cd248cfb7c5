#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "download/library/download_library_preferences.h"
#include "download/library/errors/error_handler.h"
#include "download/library/files/file_handler.h"
#include "download/library/files/zubd_file_manager.h"
#include "download/library/http/http_session.h"
#include "download/library/jobs/job_pool_container.h"
#include "download/library/jobs/segment_pool.h"
#include "download/library/manager/download_listener.h"
#include "download/library/mutex.h"

namespace JHSHTTPCommunicator {
class HttpCommunicator;
}

/// The calendar time, in whole seconds since the epoch.
std::int64_t secondsSinceEpoch();

/// What one downloader thread is doing. The times are those of `secondsSinceEpoch`.
struct ActivityRecord {
  std::int64_t start = 0;
  std::int64_t lastActivity = 0;  ///< 0 until data arrives
  std::int64_t end = 0;
  bool active = false;  ///< reading, or about to ask the server; not while it waits for room
  std::uint64_t bytesReceived = 0;
};

/// What the server said about the file: to the size probe, or with the whole of a single stream.
struct ResponseHeaders {
  std::string eTag;
  std::string contentEncoding;
};

/// Everything that the threads of one download share. The `FileDownloadManager` owns it.
///
/// Its locks are never held together, except that a listener may read the status and the report.
class DownloadGlobalData : public JobPoolContainer {
 public:
  DownloadGlobalData() = default;
  /// Only the tests give listeners, to watch and steer a download from inside: nothing in the
  /// library registers one.
  explicit DownloadGlobalData(ListenerTable listeners) : listeners(std::move(listeners)) {}

  // Only while no worker runs a job.

  /// Forgets what was learnt about an earlier file.
  bool init(const DownloadInputParams& input);
  /// Drops the jobs and the segments, and closes the files. The status and the report stay.
  bool close();
  bool setPreferences(const DownloadPreferences& given);
  /// Drops the jobs and sets what is counted of them to 0.
  void forgetProgress();

  /// Asks the server what it must, decides whether to resume, and opens the files.
  bool initializeFileDownload(const std::stop_token& stop = {});
  bool retrieveRemoteFileSize(const std::stop_token& stop = {});
  bool validateFilePart();
  void buildMetaHeaders(ZUBDFileManager::Headers& out) const;
  bool compareMetaHeaders(const ZUBDFileManager::Headers& headers) const;

  /// Closes the temporary file and cuts off what lies behind the last byte of the download.
  bool finishOutputFile();
  /// An empty `name` stands for the download's file name.
  bool renameToFinal(const std::string& name);
  bool gunzipToFinal(const std::string& name, const std::stop_token& stop = {});
  /// Deletes the unfinished files, and a folder that was made for them and is then empty.
  void cleanUpOutput();

  // What the preparation has settled. It does not change while a job runs.

  DownloadLibraryPreferences& getPreferences() { return preferences; }
  HttpSession& getHttpSession() { return httpSession; }
  FileHandler& getOutputFile() { return outputFile; }
  /// While the workers run it is the serializer's.
  ZUBDFileManager& getMetaFile() { return *metaFile; }
  SegmentPool& getSegments() { return segments; }
  std::uint64_t getFileSize() const { return fileSize; }
  std::uint64_t getStartAddress() const { return startAddress; }
  std::uint64_t getBytesToDownload() const { return bytesToDownload; }
  bool isClientSingleStream() const { return clientSingleStream; }
  bool keepsMetaFile() const;
  std::string getFinalPath(const std::string& name = "") const;

  // Any thread may call all that follows.

  bool createAndAddSerializationJob(std::shared_ptr<Segment> segment, std::uint32_t jobId,
                                    std::uint64_t bufferOffset, std::uint64_t length,
                                    std::uint64_t fileOffset, bool lastChunk);
  bool createAndAddDownloadingJob(std::shared_ptr<Segment> segment, std::uint32_t jobId,
                                  std::uint64_t bytesAlreadyDownloaded, bool atFront);
  /// The serializer has written the last chunk of `segment`, and lets go of its buffer.
  void markSegmentWritten(const Segment& segment) { waitingSegmentBytes -= segment.getLength(); }
  /// Whether the segments that wait to be written hold so much memory that a whole-file read
  /// should read no more.
  bool isSerializerBehind() const;
  /// Keeps room for the buffer of a segment of `length` bytes while its job reads it, until
  /// `freeSegmentRoom`. False, and nothing kept, while the segments that are being read or wait to
  /// be written leave too little.
  bool takeSegmentRoom(std::uint64_t length);
  void freeSegmentRoom(std::uint64_t length) { readingSegmentBytes -= length; }

  /// The last listener's answer; 0 when there is none.
  int fireEvent(DownloadEvent event, const void* data, std::uint64_t size);
  int fireEvent(DownloadEvent event, const auto& record) {
    return fireEvent(event, &record, sizeof record);
  }

  void addErrorRecord(const ErrorRecord& record);
  /// Judges and removes the queued records of the lowest type.
  Verdict processErrors(ErrorStruct& out, ErrorType& type);
  void clearErrors(ErrorType type);
  /// Judges `record` at once and makes the result the report.
  void reportError(const ErrorRecord& record);

  ErrorStruct getErrorInfo() const;
  void setErrorInfo(ErrorStruct report);
  void setError(DownloadError code, const std::string& message, std::int64_t systemCode,
                bool recoverable);
  /// A caller's request was refused. The report of a pause or of an ended download stays: the
  /// caller must still learn what paused or ended the download.
  void reportRefusal(const std::string& reason);

  DownloadStatus getStatus() const;
  void setState(DownloadState state);
  /// Both at once, so that no refusal in between can replace the report.
  void setPaused(ErrorStruct report);
  /// Counts a segment that is in the temporary file.
  void addBytesDownloaded(const Segment& segment);
  void resetBytesForSingleStream();

  ResponseHeaders getResponseHeaders() const;
  /// A single stream has ended after `length` bytes.
  void setStreamResult(ResponseHeaders headers, std::uint64_t length);

  /// Makes an inactive record for each of the threads.
  void resetActivity(std::uint32_t threadCount);
  void markThreadStarted(std::uint32_t thread);
  void markActivity(std::uint32_t thread);
  void markThreadEnded(std::uint32_t thread);
  /// Progress also ends a run of intermittent errors, unless the client asked for one stream.
  void addBytesReceived(std::uint32_t thread, std::uint64_t bytes);
  std::map<std::uint32_t, ActivityRecord> getActivity() const;

  /// The segments that are still to be written, and one more while a single stream is being read.
  /// The download is complete when it reaches 0.
  std::atomic<std::uint64_t> remainingSegments = 0;
  /// What the ranged jobs have read. It only grows.
  std::atomic<std::uint64_t> totalBytesReceived = 0;

 private:
  using HttpCommunicator = JHSHTTPCommunicator::HttpCommunicator;

  void chooseSingleStream();
  bool askFileSize(HttpCommunicator& communicator, const std::stop_token& stop);
  void readTag(HttpCommunicator& communicator);
  void applyRetryPreferences();
  bool canResume();
  bool createOutputDir();
  bool createTempFile(const std::stop_token& stop);
  bool extendTempFile(const std::stop_token& stop);
  void createMetaFile();
  bool openOutputFile();

  bool refuseExistingTarget(const std::string& target, const char* message);
  /// A failed read or write explains itself; otherwise the body was not what its encoding said.
  void reportUnpackFailure(const std::string& failedPath, std::error_code fileError,
                           const std::stop_token& stop);
  void setFileSystemError(std::int64_t code, const std::string& path);
  std::string getTempPath() const;
  std::string getMetaPath() const;
  std::string getSourcePath() const;

  // Changed only while no worker runs a job.
  DownloadLibraryPreferences preferences;
  HttpSession httpSession;
  std::optional<ZUBDFileManager> metaFile{std::in_place};  // never empty; made anew by init
  bool initialised = false;
  bool createdOutputDir = false;
  bool createdTempFile = true;
  bool sizeKnown = false;
  bool clientSingleStream = false;
  std::uint64_t fileSize = 0;
  std::uint64_t startAddress = 0;
  std::uint64_t bytesToDownload = 0;

  FileHandler outputFile;
  SegmentPool segments;
  // The buffers of the segments whose last chunk waits for the serializer. A chunk keeps the whole
  // buffer of its segment, and the downloading job lets go of it with the last chunk.
  std::atomic<std::uint64_t> waitingSegmentBytes = 0;
  // The buffers of the segments that ranged jobs are reading. Each job frees what it took, so
  // nothing else resets it.
  std::atomic<std::uint64_t> readingSegmentBytes = 0;
  std::atomic<std::uint64_t> streamLength = 0;  // of the response that ended a single stream

  const ListenerTable listeners{};
  Mutex listenersMutex;  // held while a listener is called

  Mutex errorsMutex;
  ErrorHandler errorHandler;                                 // guarded by errorsMutex
  std::map<ErrorType, std::vector<ErrorRecord>> errorQueue;  // guarded by errorsMutex

  mutable Mutex recordsMutex;
  DownloadStatus status;                             // guarded by recordsMutex
  ErrorStruct errorInfo;                             // guarded by recordsMutex
  ResponseHeaders responseHeaders;                   // guarded by recordsMutex
  std::map<std::uint32_t, ActivityRecord> activity;  // guarded by recordsMutex
};

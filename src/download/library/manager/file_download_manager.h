#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "download/library/download_records.h"
#include "download/library/jobs/worker_thread.h"
#include "download/library/jobs/worker_thread_pool.h"
#include "download/library/manager/download_global_data.h"
#include "download/library/mutex.h"
#include "platform/clock.h"

class ThroughputController;

/// Runs one download, from its preparation to the final file. A `FileDownloader` owns it, and any
/// thread may call it.
///
/// A download has downloader threads, one serializer and one monitor. Exactly one thread is in
/// charge of the workers and of the state: the monitor from its start to its end, and otherwise the
/// caller that holds `managerLock`. A caller takes charge by ending the monitor, every wait of
/// which gives way to that request. The monitor never takes `managerLock`.
///
/// Locks are taken in this order: `managerLock`; a worker's `threadLock`; the lock of one queue,
/// pool, file, communicator or record of the shared state; the log's.
class FileDownloadManager {
 public:
  FileDownloadManager() = default;
  /// Only the tests give listeners, to watch and steer a download from inside: nothing in the
  /// library registers one.
  explicit FileDownloadManager(ListenerTable listeners) : globalData(std::move(listeners)) {}
  FileDownloadManager(const FileDownloadManager&) = delete;
  FileDownloadManager& operator=(const FileDownloadManager&) = delete;
  ~FileDownloadManager() { close(); }

  DownloadResult init(const DownloadInputParams& input);
  DownloadResult setPreference(const DownloadPreferences& preferences);
  DownloadResult start();

  /// Both end the download, also one that `start` is still preparing, and leave no thread.
  /// `stop` deletes the unfinished files; `close` leaves them for a later download to resume.
  DownloadResult stop();
  DownloadResult close();

  /// Neither waits for another operation. The report is in place before the status tells of it.
  void getStatus(DownloadStatus& status) const;
  void getErrorInfo(ErrorStruct& error) const { error = globalData.getErrorInfo(); }

 private:
  // The caller's steps, under `managerLock`.
  DownloadResult refuse(DownloadResult result, const char* reason);
  std::stop_token beginPreparation();
  void interruptPreparation();
  DownloadResult launch();
  bool startSerializer();
  bool startDownloaders();
  bool startMonitorThread();
  void endMonitorThread();
  void closeDownload();

  // The first jobs.
  bool createJobs();
  bool createSingleStreamJob();
  bool createDownloadJobs();
  bool createJobsFromDisk();
  std::shared_ptr<Segment> createSegment(std::uint64_t index);
  std::uint64_t readBytesWritten(const Segment& segment);
  bool readBack(Segment& segment, std::uint64_t count);
  bool addJob(const std::shared_ptr<Segment>& segment, std::uint64_t bytesDone);

  /// For whoever is in charge. Ends the workers and closes the shared state.
  void stopThreads();

  // The monitor's steps.
  void runThisThread(const std::stop_token& stop);
  void activateFirstThreads();
  void runTick(int tick, ThroughputController& controller, const std::stop_token& stop);
  void reportStatistics();
  void checkDeadConnections();
  void adaptThreadCount(ThroughputController& controller);
  void handleErrors(const std::stop_token& stop);
  void pause(const ErrorStruct& report, const std::stop_token& stop);
  void waitAndRetry(const ErrorStruct& report, const std::stop_token& stop);
  void fail(ErrorStruct report, const std::stop_token& stop);
  bool isFileChangedOnServer(const std::stop_token& stop);
  bool fetchETAGValueFromServer(std::string& tag, const std::stop_token& stop);
  void complete(const std::stop_token& stop);
  bool makeFinalFile(const std::stop_token& stop);
  /// Fails the download after an exception, without needing any memory.
  void abandon();

  Mutex managerLock;
  std::atomic<bool> initialised = false;  // changed under managerLock

  Mutex preparationLock;
  std::stop_source preparation;  // guarded by preparationLock

  DownloadGlobalData globalData;

  // These belong to whoever is in charge.
  WorkerThreadPool threadPool{globalData};
  std::unique_ptr<WorkerThread> serializerThread;
  platform::Clock::TimePoint startTime;
  std::uint32_t deadConnectionCount = 0;
  std::uint64_t bytesAtLastCheck = 0;  ///< what had been read at the last dead-connection check
  std::uint64_t adaptiveStepsSinceChange = 0;

  std::jthread monitorThread;  // guarded by managerLock
};

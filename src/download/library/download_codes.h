#pragma once

#include <cstdint>

enum class DownloadState : std::uint32_t {
  PauseRequested = 0,  ///< never set: while the monitor pauses the workers, the status is `Running`
  Paused = 1,
  Stopping = 2,  ///< never set: while the workers stop, the status keeps the state it had
  Stopped = 3,   ///< also: initialised, but not started
  Running = 4,
  Completed = 5,        ///< the final file is in place
  FinishingFailed = 6,  ///< all bytes arrived, but the final rename or unpack failed
  Failed = 7,
};

/// What an operation of the library answers. Positive: refused because of the state. Negative: a
/// failure, which the download's `ErrorStruct` explains.
enum class DownloadResult : int {
  Done = 0,
  AlreadyStopped = 10,
  Running = 20,             ///< preferences need a paused or stopped download
  AlreadyInitialized = 30,  ///< also: already created, already running
  Failure = -1,
  JobCreationFailed = -2,
  InvalidParameter = -3,
  NotInitialized = -4,
  Incomplete = -999,  ///< from the service communicator: the download ended without its file
};

/// Why a download failed.
enum class DownloadError : std::int32_t {
  None = 0,
  NotFound = -4,
  Unauthorized = -7,
  ProxyAuthentication = -8,
  JobCreationFailed = -9,
  InvalidInput = -10,  ///< also an invalid preference or state
  FilePartNotSupported = -15,
  AccessDenied = -20,
  DiskFull = -30,
  Http = -40,
  Connection = -45,  ///< dropped, timed out, or too many dead connections
  Unreachable = -50,
  FileChanged = -55,
  SegmentValidation = -60,
  FileSystem = -70,
  InvalidPath = -80,
  FileExists = -100,
};

/// What is to be done about an error.
enum class Verdict : std::uint32_t {
  Pause = 0,
  Retry = 1,
  Fatal = 2,
  FileChanged = 4,
  WaitAndRetry = 5,
  None = 7,
};

#pragma once

#include <system_error>

namespace platform {

/// The calling thread's `errno`.
std::error_code lastError();

/// The number by which `error` is reported. Error numbers travel to other devices, which expect
/// those of macOS whatever system this is.
int portableErrorNumber(std::error_code error);

/// The error that a number from `portableErrorNumber` stands for.
std::error_code errorFromPortableNumber(int number);

/// The second numbering of macOS, in which it reports an item that could not be made, moved or
/// removed.
enum class FileError : int {
  NoSuchFile = 4,
  Unknown = 512,
  NoPermission = 513,
  InvalidName = 514,
  Exists = 516,
  OutOfSpace = 640,  ///< of the volume, or of the user's quota
  ReadOnlyVolume = 642,
};

/// What a log line calls that numbering.
constexpr const char* kFileErrorDomain = "FileError";

FileError fileErrorOf(std::error_code error);

}  // namespace platform

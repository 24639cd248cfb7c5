#pragma once

#include <cstdint>
#include <string>
#include <system_error>

/// The library's own codes for a failed file operation. They stand beside the system's numbers.
constexpr std::int64_t kDiskFullCode = 10020;
constexpr std::int64_t kOtherFileErrorCode = 10030;

/// Whether `cause` says that the volume, or the user's quota there, is full.
bool isDiskFull(std::error_code cause);

/// `kDiskFullCode` unless the volume of `path`, and the user's quota there, have more than
/// `bytesNeeded` left; then `kOtherFileErrorCode`. A path where nothing exists has no volume to
/// ask: it gives `FileError::InvalidName`.
std::int64_t getFileSystemErrorCode(const std::string& path, std::uint64_t bytesNeeded);

/// The same when the `cause` is known: a full disk or quota is `kDiskFullCode` whatever is left.
std::int64_t getFileSystemErrorCode(const std::string& path, std::uint64_t bytesNeeded,
                                    std::error_code cause);

/// The code for an item that could not be made, moved or removed: `kDiskFullCode`, or the system's
/// file error number.
std::int64_t fileOperationErrorCode(std::error_code cause);

#pragma once

#include <cstdint>
#include <string>

// Helpers for the files of a download. They keep no state, so any thread may call them.
// `errorCode` is set only on failure, to a code for `ErrorHandler::setFileSystemError`; a full disk
// or quota is always `kDiskFullCode`.

/// Creates an empty file, or empties the one that is there.
bool createLocalFile(const char* path, std::int64_t& errorCode);

/// Sets the length of a file; one that cannot take it is deleted. A file that cannot be opened is
/// no failure here: whoever opens it next reports that.
bool extendFile(const char* path, std::int64_t& errorCode, std::uint64_t size);

/// Removes a file, or a folder with its content. Nothing there counts as deleted.
bool deleteFile(const char* path, std::int64_t& errorCode);

/// Fails when something is at `target` already.
bool renameFile(const char* target, const char* source, std::int64_t& errorCode);

/// The file appears complete or not at all.
bool writeStringToFile(const std::string& path, const std::string& bytes);

/// Both are true for a file and for a folder.
bool fileExists(const char* path);
bool directoryExists(const char* path);

/// Creates the folders above it too. An existing folder counts as created.
bool createDirectory(const char* path, std::int64_t& errorCode);

/// Removes a folder with everything in it.
bool removeDirectory(const char* path, std::int64_t& errorCode);

/// The home folder of the effective user. Always true.
bool getHomeFolder(std::string& out);

/// The home folder of the console user, or the process's own when there is none. Always true.
bool getConsoleUserHomeFolder(std::string& out);

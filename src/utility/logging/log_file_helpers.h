#pragma once

#include <sys/time.h>

#include <cstdarg>
#include <cstddef>
#include <string>

/// What the logging framework needs of times, folders, paths and files. These functions keep no
/// state and log nothing. A failure leaves the result as it was.
namespace tavo {

// Times and texts. Dates and times are local.

/// Returns 0.
int getCurrentTime(timeval& now);
/// The date `days` days from now, as "2026-12-19".
bool getOffSetDate(std::string& out, int days);
/// "2026-12-19 08-15-22", which can stand in a file name.
bool getDatetime(std::string& out);
/// Formats at most `size - 2` characters and returns what `printf` would. Without arguments it
/// does nothing and returns 0.
int getLogMessage(char* buffer, std::size_t size, const char* format, std::va_list* arguments);
std::string getStringFromInt(int value);
bool utilGetCurrentOSVersion(int& major, int& minor, int& patch);

// Folders.

/// The effective user's home folder.
bool getUserFolderPath(std::string& out);
/// The console user's home folder. That user is the effective user of the whole process while the
/// lookup lasts.
bool getUserFolder(std::string& out);
/// The console user's Logs folder, which is created when it is missing.
bool getTempPath(std::string& out);

// Path text. An extension is what follows the last dot of the last component.

bool appendPath(std::string& path, const std::string& component);
bool removeLastPathComponent(std::string& path);
/// These two fail for a path that names nothing: an empty one, or the root.
bool changeFileExtension(std::string& path, const std::string& ext);
bool addFileExtension(std::string& path, const std::string& ext);
bool removeFileExtension(std::string& path);
/// What follows the last dot of the whole text, even a dot in a folder's name.
bool getFileExtension(const std::string& path, std::string& ext);
/// By the rules of `basename`.
bool getFilePathBaseName(const std::string& path, std::string& out);
/// Whether it is a name without a folder.
bool isFileName(const std::string& name);
/// "/x/KWT.log" becomes "/x/KWT 2026-12-19 08-15-22.log".
bool appendTimeStampToFile(std::string& path);

// Files. A symbolic link counts by its target.

/// True for anything but a folder.
bool fileExistsAtPath(const std::string& path);
bool folderExitsAtPath(const std::string& path);
/// Creates the missing folders above it too.
bool createDirectoryPath(const std::string& path);
bool renamePathToPath(const std::string& from, const std::string& to);
bool getFileSize(const std::string& path, long long& size);
/// True only when every byte has arrived.
bool copyContentOfFileToFile(const std::string& source, const std::string& destination);

}  // namespace tavo

#pragma once

#include <cstdint>
#include <string>

#include "download/library/errors/error_record.h"
#include "download/library/mutex.h"
#include "platform/file.h"

/// A file that is read and written at offsets: the temporary file of a download, or its meta file.
/// Any thread may call it. After a false result `getError` tells why.
class FileHandler {
 public:
  /// Opens an existing file for reading and writing. It tries twice, half a second apart.
  bool open(const std::string& path);

  /// Writing beyond the end extends the file; the gap reads as zeros.
  bool write(std::uint64_t offset, const void* data, std::size_t length);

  /// Where the file ends earlier, the rest of `buffer` keeps its content.
  bool read(std::uint64_t offset, void* buffer, std::size_t length);

  bool readToEnd(std::string& bytes, std::uint64_t offset);

  /// False only when the file system reports now that an earlier write was lost.
  bool close();

  ErrorRecord& getError(ErrorRecord& out) const;

 private:
  // These need `handleLock`.
  bool checkOpen() const;
  bool checkWrite(std::error_code result);
  bool checkRead(std::error_code result);
  void recordFailure(const std::string& path, std::error_code cause);

  mutable Mutex handleLock;
  platform::File fileHandle;  // guarded by handleLock
  ErrorRecord fileError;      // guarded by handleLock
  std::string openedPath;     // guarded by handleLock
};

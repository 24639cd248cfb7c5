#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "download/library/errors/error_record.h"
#include "download/library/files/file_handler.h"

/// Reads and writes the meta file from which a segmented download resumes. The shared state of a
/// download owns one. It takes no lock; one thread at a time uses it.
///
/// The file is text at fixed offsets, so that progress is recorded without moving anything:
///
///     0          "Velor_Download_001"
///     18 + 21 i  the bytes written of segment i, as "%20lu\n"; zero bytes until it is recorded
///     39 + 21 n  "<headers>@START@key{|}value@END@...</headers>", after n whole segments and
///                the slot of a shorter last one
class ZUBDFileManager {
 public:
  using Headers = std::map<std::string, std::string>;

  /// Opens an existing meta file. An open manager keeps the file it has.
  bool init(const std::string& path);

  /// The path stays remembered for `deleteZUBDFile` and `resetZUBDFile`.
  void close();

  /// Whether the file begins with the first line of this format.
  bool validateZUBDMetaInfoString();

  /// Writes the first line.
  bool writeZUBDMetaInfoString();

  /// Writes the headers block.
  bool writeZUBDMetaInfoString(const Headers& headers, std::uint64_t wholeSegments);

  /// Adds the file's headers to `out`.
  bool getZUBDHeaders(Headers& out);

  bool writeSegmentProgress(std::uint64_t segmentIndex, std::uint64_t bytes);

  /// A record that holds no 64-bit count reads as 0. The caller must still hold the count against
  /// the length of the segment.
  bool readSegmentProgress(std::uint64_t segmentIndex, std::uint64_t& bytes);

  /// Closes and deletes the file. A manager that was never opened deletes nothing.
  bool deleteZUBDFile();

  /// Replaces the file by an empty one, and opens that.
  bool resetZUBDFile();

  /// The text of the headers block, and its reading. Neither touches a file.
  static void buildZUBDHeaderString(const Headers& headers, std::string& out);
  static bool parseZUBDHeaders(std::string_view text, Headers& out);

 private:
  /// Passes on the result of an operation of the handle, and keeps its error.
  bool keepError(bool succeeded);

  bool zubdFileOpen = false;
  FileHandler zubdFileHandle;
  std::string zubdFilePath;
  ErrorRecord zubdError;
};

#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/descriptor.h"

namespace platform {

/// The bytes of a file, mapped into memory for reading. They stay when the file is closed.
class MappedBytes {
 public:
  MappedBytes() = default;
  MappedBytes(const MappedBytes&) = delete;
  MappedBytes& operator=(const MappedBytes&) = delete;
  ~MappedBytes();

  std::string_view view() const { return bytes; }

 private:
  friend class File;

  std::string_view bytes;
};

/// An open file, or none. One thread at a time uses it; no child process inherits it.
class File {
 public:
  enum class Mode {
    Read,       ///< an existing file
    Update,     ///< an existing file, for reading and writing
    Overwrite,  ///< created, or emptied
    CreateNew,  ///< created; anything that is there already is an error
    Append,     ///< created when missing; every write goes to the end
  };

  [[nodiscard]] std::error_code open(const std::string& path, Mode mode);
  bool isOpen() const { return static_cast<bool>(descriptor); }

  /// Fills `buffer` from `offset` on. `count` is less than its size only at the end of the file.
  [[nodiscard]] std::error_code readAt(std::uint64_t offset, std::span<char> buffer,
                                       std::size_t& count) const;
  /// Sets `bytes` to everything from `offset` on.
  [[nodiscard]] std::error_code readToEnd(std::uint64_t offset, std::string& bytes) const;
  /// Writes the whole file to `other`.
  [[nodiscard]] std::error_code copyTo(const File& other) const;
  /// Maps the first `size` bytes, at least one, into a `mapping` that is still empty.
  [[nodiscard]] std::error_code map(std::size_t size, MappedBytes& mapping) const;

  /// Both write all of `bytes`, or fail.
  [[nodiscard]] std::error_code write(std::string_view bytes) const;
  [[nodiscard]] std::error_code writeAt(std::uint64_t offset, std::string_view bytes) const;

  [[nodiscard]] std::error_code getSize(std::uint64_t& size) const;
  [[nodiscard]] std::error_code resize(std::uint64_t size) const;
  [[nodiscard]] std::error_code setPermissions(std::filesystem::perms permissions) const;

  /// Whoever wrote must look at the result: some file systems report a lost write only here.
  std::error_code close() { return descriptor.close(); }

 private:
  Descriptor descriptor;
};

/// A file that appears at its path complete or not at all. It is written beside that path, and
/// removed again unless it is committed. One thread at a time uses it.
class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  [[nodiscard]] std::error_code open(const std::string& path);
  [[nodiscard]] std::error_code write(std::string_view bytes) const { return draft.write(bytes); }
  /// Puts the file in place, replacing one that is there.
  [[nodiscard]] std::error_code commit();

 private:
  File draft;
  std::string draftPath;  // empty when there is nothing to remove
  std::string finalPath;
};

/// A fresh hidden name in the folder of `path`, for something that is to be renamed to `path`.
std::string draftPathBeside(const std::string& path);

/// Moves a file or folder, also to another volume. Anything that is at `to` already is an error.
[[nodiscard]] std::error_code moveWithoutReplacing(const std::string& from, const std::string& to);

/// Leaves `bytes` as it was on failure.
[[nodiscard]] std::error_code readFile(const std::string& path, std::string& bytes);
[[nodiscard]] std::error_code writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace platform

#include "platform/file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "platform/error_numbers.h"
#include "platform/uuid.h"

namespace platform {
namespace {

constexpr mode_t kModeBeforeUmask = 0666;
constexpr std::size_t kReadChunkSize = 16384;
// For a larger write the kernel looks for huge pages, which a virtual machine is slow to provide.
constexpr std::size_t kLargestWrite = 0x20000;

int flagsFor(File::Mode mode) {
  switch (mode) {
    case File::Mode::Read:
      break;
    case File::Mode::Update:
      return O_RDWR;
    case File::Mode::Overwrite:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case File::Mode::CreateNew:
      return O_WRONLY | O_CREAT | O_EXCL;
    case File::Mode::Append:
      return O_WRONLY | O_CREAT | O_APPEND;
  }
  return O_RDONLY;
}

/// Calls `writeSome(rest, done)` until it has taken all of `bytes`.
std::error_code writeAll(std::string_view bytes, auto writeSome) {
  for (std::size_t done = 0; done < bytes.size();) {
    const std::string_view piece = bytes.substr(done, kLargestWrite);
    const ssize_t count = retryIfInterrupted([&] { return writeSome(piece, done); });
    if (count < 0) return lastError();
    done += count;
  }
  return {};
}

/// Calls `take(chunk)` for all of `file` from `offset` on, until that gives an error.
std::error_code readChunks(const File& file, std::uint64_t offset, auto take) {
  std::array<char, kReadChunkSize> chunk;
  for (std::size_t count = chunk.size(); count == chunk.size(); offset += count) {
    if (const auto error = file.readAt(offset, chunk, count)) return error;
    if (const auto error = take(std::string_view(chunk.data(), count))) return error;
  }
  return {};
}

std::error_code renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL) return lastError();
  // Some file systems, NFS among them, cannot look and rename in one step.
  struct stat status {};
  if (::lstat(to.c_str(), &status) == 0) return std::make_error_code(std::errc::file_exists);
  return std::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastError();
}

}  // namespace

MappedBytes::~MappedBytes() {
  if (!bytes.empty()) ::munmap(const_cast<char*>(bytes.data()), bytes.size());
}

std::error_code File::open(const std::string& path, Mode mode) {
  const int number = retryIfInterrupted(
      [&] { return ::open(path.c_str(), flagsFor(mode) | O_CLOEXEC, kModeBeforeUmask); });
  if (number < 0) return lastError();
  descriptor = Descriptor(number);
  return {};
}

std::error_code File::readAt(std::uint64_t offset, std::span<char> buffer,
                             std::size_t& count) const {
  for (count = 0; count < buffer.size();) {
    const auto rest = buffer.subspan(count);
    const auto position = static_cast<off_t>(offset + count);
    const ssize_t got = retryIfInterrupted(
        [&] { return ::pread(descriptor.get(), rest.data(), rest.size(), position); });
    if (got < 0) return lastError();
    if (got == 0) break;
    count += got;
  }
  return {};
}

std::error_code File::readToEnd(std::uint64_t offset, std::string& bytes) const {
  std::string content;
  const auto error = readChunks(*this, offset, [&](std::string_view chunk) {
    content += chunk;
    return std::error_code();
  });
  if (!error) bytes = std::move(content);
  return error;
}

std::error_code File::copyTo(const File& other) const {
  return readChunks(*this, /*offset=*/0,
                    [&](std::string_view chunk) { return other.write(chunk); });
}

std::error_code File::map(std::size_t size, MappedBytes& mapping) const {
  const void* start = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor.get(), /*offset=*/0);
  if (start == MAP_FAILED) return lastError();
  mapping.bytes = {static_cast<const char*>(start), size};
  return {};
}

std::error_code File::write(std::string_view bytes) const {
  return writeAll(bytes, [&](std::string_view rest, std::size_t /*done*/) {
    return ::write(descriptor.get(), rest.data(), rest.size());
  });
}

std::error_code File::writeAt(std::uint64_t offset, std::string_view bytes) const {
  return writeAll(bytes, [&](std::string_view rest, std::size_t done) {
    return ::pwrite(descriptor.get(), rest.data(), rest.size(), static_cast<off_t>(offset + done));
  });
}

std::error_code File::getSize(std::uint64_t& size) const {
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0) return lastError();
  size = status.st_size;
  return {};
}

std::error_code File::resize(std::uint64_t size) const {
  const int result =
      retryIfInterrupted([&] { return ::ftruncate(descriptor.get(), static_cast<off_t>(size)); });
  return result == 0 ? std::error_code() : lastError();
}

std::error_code File::setPermissions(std::filesystem::perms permissions) const {
  const int result = ::fchmod(descriptor.get(), static_cast<mode_t>(permissions));
  return result == 0 ? std::error_code() : lastError();
}

AtomicFile::~AtomicFile() {
  if (!draftPath.empty()) ::unlink(draftPath.c_str());
}

std::error_code AtomicFile::open(const std::string& path) {
  std::string candidate = draftPathBeside(path);
  if (const auto error = draft.open(candidate, File::Mode::CreateNew)) return error;
  draftPath = std::move(candidate);
  finalPath = path;
  return {};
}

std::error_code AtomicFile::commit() {
  if (const auto error = draft.close()) return error;
  if (std::rename(draftPath.c_str(), finalPath.c_str()) != 0) return lastError();
  draftPath.clear();
  return {};
}

std::string draftPathBeside(const std::string& path) {
  return std::filesystem::path(path).replace_filename("." + newUuid());
}

std::error_code moveWithoutReplacing(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  auto error = renameWithoutReplacing(from, to);
  if (error != std::errc::cross_device_link) return error;

  const std::string draft = draftPathBeside(to);
  fs::copy(from, draft, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  if (!error) error = renameWithoutReplacing(draft, to);
  std::error_code ignored;
  fs::remove_all(error ? draft : from, ignored);
  return error;
}

std::error_code readFile(const std::string& path, std::string& bytes) {
  File file;
  if (const auto error = file.open(path, File::Mode::Read)) return error;
  return file.readToEnd(0, bytes);
}

std::error_code writeFileAtomically(const std::string& path, std::string_view bytes) {
  AtomicFile file;
  if (const auto error = file.open(path)) return error;
  if (const auto error = file.write(bytes)) return error;
  return file.commit();
}

}  // namespace platform

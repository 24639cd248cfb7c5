// Reads whatever it is given as each kind of file that the library parses.

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "download/library/files/zubd_file_manager.h"
#include "platform/descriptor.h"
#include "platform/file.h"
#include "platform/property_list.h"
#include "utility/files/mach_o.h"

namespace {

constexpr std::uint64_t kSegmentsToRead = 4;

/// Puts `bytes` into a file that lives in memory, and returns its path.
std::string fileHolding(std::string_view bytes) {
  static const platform::Descriptor memory(::memfd_create("input", MFD_CLOEXEC));
  std::string path = "/proc/self/fd/" + std::to_string(memory.get());
  platform::File file;
  if (file.open(path, platform::File::Mode::Overwrite) || file.write(bytes)) std::abort();
  return path;
}

void readAsMetaFile(std::string_view bytes) {
  ZUBDFileManager metaFile;
  if (!metaFile.init(fileHolding(bytes))) std::abort();
  metaFile.validateZUBDMetaInfoString();
  ZUBDFileManager::Headers headers;
  metaFile.getZUBDHeaders(headers);
  for (std::uint64_t segment = 0; segment < kSegmentsToRead; ++segment) {
    std::uint64_t progress = 0;
    metaFile.readSegmentProgress(segment, progress);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // The download library then finds no place for its log.
  return ::setenv("HOME", "/dev/null", /*replace=*/1);  // NOLINT(concurrency-mt-unsafe): one thread
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TAVOUtils::machO::versionOfThinFile(bytes);
  TAVOUtils::machO::versionOfUniversalFile(bytes);
  platform::PropertyList::parse(bytes)["CFBundleVersion"].text();
  readAsMetaFile(bytes);
  return 0;
}

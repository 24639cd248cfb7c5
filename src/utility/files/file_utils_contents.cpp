#include <algorithm>

#include "platform/file.h"
#include "platform/unicode.h"
#include "utility/files/file_utils.h"
#include "utility/files/file_utils_internal.h"

namespace TAVOUtils {

bool FileUtils::CreateFileWithContentAtPath(const std::string& path, const std::string& content,
                                            void* /*logger*/) {
  return !path.empty() && !platform::writeFileAtomically(path, content);
}

bool FileUtils::LoadContentOfFileAtPath(const std::string& path, std::string& out,
                                        void* /*logger*/) {
  std::string bytes;
  if (platform::readFile(path, bytes)) return false;
  auto text = platform::isValidUtf8(bytes) ? std::move(bytes) : platform::utf8FromUtf16(bytes);
  if (text) out = std::move(*text);
  return text.has_value();
}

bool FileUtils::LoadContentOfFileAtPath(const std::string& path, unsigned long maxBytes,
                                        std::vector<char>& out, void* /*logger*/) {
  out.clear();
  platform::File file;
  std::uint64_t size = 0;
  if (files::isFolder(path) || file.open(path, platform::File::Mode::Read) || file.getSize(size)) {
    return false;
  }
  std::vector<char> bytes(std::min<std::uint64_t>(size, maxBytes));
  std::size_t count = 0;
  if (file.readAt(0, bytes, count)) return false;
  bytes.resize(count);
  out = std::move(bytes);
  return true;
}

bool FileUtils::FlushFileBuffers(const std::string& /*path*/) {
  return true;
}

}  // namespace TAVOUtils

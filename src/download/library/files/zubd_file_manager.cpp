#include "download/library/files/zubd_file_manager.h"

#include <charconv>
#include <cinttypes>
#include <optional>

#include "download/library/download_logger.h"
#include "download/library/files/file_helpers.h"
#include "utility/strings/string_utils.h"

namespace {

constexpr std::string_view kFirstLine = "Velor_Download_001";
constexpr std::size_t kRecordLength = 21;

constexpr std::string_view kBlockStart = "<headers>";
constexpr std::string_view kBlockEnd = "</headers>";
constexpr std::string_view kEntryStart = "@START@";
constexpr std::string_view kKeyEnd = "{|}";
constexpr std::string_view kEntryEnd = "@END@";

constexpr auto kNowhere = std::string_view::npos;

/// Record 0 begins on the line feed of the first line, and replaces it.
std::uint64_t recordOffset(std::uint64_t index) {
  return kFirstLine.size() + kRecordLength * index;
}

/// Only a whole record counts: what is left of a damaged one may be any number.
std::uint64_t parseRecord(std::string_view record) {
  if (!record.ends_with('\n')) return 0;
  const char* first = &record[record.find_first_not_of(' ')];
  std::uint64_t count = 0;
  return std::from_chars(first, &record.back(), count).ptr == &record.back() ? count : 0;
}

/// What stands between the first `opening` and the first `closing` of `text`, which then goes on
/// behind them. Nothing when one is missing, or they are not in that order.
std::optional<std::string_view> takeBetween(std::string_view& text, std::string_view opening,
                                            std::string_view closing) {
  const auto start = text.find(opening);
  const auto end = text.find(closing);
  // They may overlap: "@START@END@".
  if (start == kNowhere || end == kNowhere || end < start + opening.size()) return std::nullopt;
  const auto inside = text.substr(0, end).substr(start + opening.size());
  text.remove_prefix(end + closing.size());
  return inside;
}

bool splitHeaderEntry(std::string_view entry, std::string& key, std::string& value) {
  const auto keyLength = entry.find(kKeyEnd);
  if (keyLength == kNowhere) return false;
  key = entry.substr(0, keyLength);
  value = entry.substr(keyLength + kKeyEnd.size());
  return true;
}

}  // namespace

bool ZUBDFileManager::init(const std::string& path) {
  if (zubdFileOpen) return true;
  if (!keepError(zubdFileHandle.open(path))) {
    downloadLog::error("Failed to initialize the zubd file");
    return false;
  }
  zubdFileOpen = true;
  zubdFilePath = path;
  return true;
}

void ZUBDFileManager::close() {
  zubdFileHandle.close();
  zubdFileOpen = false;
}

bool ZUBDFileManager::validateZUBDMetaInfoString() {
  if (!zubdFileOpen) {
    downloadLog::warn("ZUBDFileManager: unintialized. Invalid params");
    return false;
  }
  std::string line(kFirstLine.size(), '\0');
  return keepError(zubdFileHandle.read(0, line.data(), line.size())) && line == kFirstLine;
}

bool ZUBDFileManager::writeZUBDMetaInfoString() {
  if (!zubdFileOpen) {
    downloadLog::warn("writeZUBDMetaInfoString: unintialized. Invalid params");
    return false;
  }
  const std::string line = std::string(kFirstLine) + '\n';
  return keepError(zubdFileHandle.write(0, line.data(), line.size()));
}

bool ZUBDFileManager::writeZUBDMetaInfoString(const Headers& headers, std::uint64_t wholeSegments) {
  if (!zubdFileOpen) {
    downloadLog::warn("writeZUBDMetaInfoString: unintialized.");
    return false;
  }
  std::string block;
  buildZUBDHeaderString(headers, block);
  return keepError(
      zubdFileHandle.write(recordOffset(wholeSegments + 1), block.data(), block.size()));
}

void ZUBDFileManager::buildZUBDHeaderString(const Headers& headers, std::string& out) {
  out = kBlockStart;
  for (const auto& [key, value] : headers) {
    out.append(kEntryStart).append(key).append(kKeyEnd).append(value).append(kEntryEnd);
  }
  out += kBlockEnd;
}

bool ZUBDFileManager::getZUBDHeaders(Headers& out) {
  std::string content;
  if (!keepError(zubdFileHandle.readToEnd(content, 0))) return false;
  content.erase(0, content.find('<'));
  return parseZUBDHeaders(std::string_view(content).substr(0, content.find('\0')), out);
}

bool ZUBDFileManager::parseZUBDHeaders(std::string_view text, Headers& out) {
  auto entries = takeBetween(text, kBlockStart, kBlockEnd);
  if (!entries) {
    downloadLog::warn("header xml is malformed.");
    return false;
  }
  while (const auto entry = takeBetween(*entries, kEntryStart, kEntryEnd)) {
    std::string key;
    std::string value;
    if (splitHeaderEntry(*entry, key, value)) out[key] = value;
  }
  return true;
}

bool ZUBDFileManager::writeSegmentProgress(std::uint64_t segmentIndex, std::uint64_t bytes) {
  if (!zubdFileOpen) {
    downloadLog::info("ZUBDFileManager: unintialized. Invalid params");
    return false;
  }
  const std::string record = StringUtils::StdStringFromStringWithFormat("%20" PRIu64 "\n", bytes);
  return zubdFileHandle.write(recordOffset(segmentIndex), record.data(), record.size());
}

bool ZUBDFileManager::readSegmentProgress(std::uint64_t segmentIndex, std::uint64_t& bytes) {
  if (!zubdFileOpen) {
    downloadLog::warn("zubd file manager is not initialized. Hence invalid parameters");
    return false;
  }
  std::string record(kRecordLength, '\0');
  const bool wasRead =
      zubdFileHandle.read(recordOffset(segmentIndex), record.data(), record.size());
  bytes = wasRead ? parseRecord(record) : 0;
  return wasRead;
}

bool ZUBDFileManager::deleteZUBDFile() {
  close();
  if (zubdFilePath.empty() || deleteFile(zubdFilePath.c_str(), zubdError.code)) return true;
  zubdError.type = ErrorType::ERROR_FILE_SYSTEM;
  zubdError.message = "Failed to delete the file meta file.";
  return false;
}

bool ZUBDFileManager::resetZUBDFile() {
  if (!deleteZUBDFile()) return false;
  if (!createLocalFile(zubdFilePath.c_str(), zubdError.code)) {
    zubdError.type = ErrorType::ERROR_FILE_SYSTEM;
    return false;
  }
  return init(zubdFilePath);
}

bool ZUBDFileManager::keepError(bool succeeded) {
  if (!succeeded) zubdFileHandle.getError(zubdError);
  return succeeded;
}

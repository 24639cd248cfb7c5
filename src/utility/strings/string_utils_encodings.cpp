#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "platform/unicode.h"
#include "platform/uuid.h"
#include "utility/logging/diagnostics.h"
#include "utility/strings/base64.h"
#include "utility/strings/gunzip.h"
#include "utility/strings/percent_encoding.h"
#include "utility/strings/string_utils.h"

namespace {

constexpr TAVOUtils::Diagnostics kDiagnostics("StringUtils");
constexpr int kHexadecimal = 16;
constexpr std::string_view kUnreservedMarks = "-_.!~*'()";
constexpr std::string_view kGuidPadding = "==";

std::string bytesOfGuid(std::string guid) {
  std::erase_if(guid, [](char c) { return c == '{' || c == '}' || c == '-'; });
  std::string bytes;
  for (std::size_t i = 0; i < guid.size(); i += 2) {
    bytes += static_cast<char>(std::strtol(guid.substr(i, 2).c_str(), nullptr, kHexadecimal));
  }
  return bytes;
}

bool everyPercentBeginsAnEscape(std::string_view text) {
  for (; !text.empty(); text.remove_prefix(1)) {
    if (text.front() == '%' && !TAVOUtils::startsWithEscape(text)) return false;
  }
  return true;
}

}  // namespace

bool StringUtils::GUIDString(std::string& out) {
  out = platform::newUuid();
  return true;
}

bool StringUtils::GUIDToBase64(std::string& guid, void* logger) {
  const std::string bytes = bytesOfGuid(guid);
  std::string encoded;
  if (!EncodeDataInBase64(bytes.data(), static_cast<int>(bytes.size()), encoded)) {
    kDiagnostics.warn(logger, "Failed to convert GUID to Base64");
    return false;
  }
  std::ranges::replace(encoded, '/', '_');
  std::ranges::replace(encoded, '+', '-');
  guid = encoded.substr(0, encoded.size() - kGuidPadding.size());
  return true;
}

bool StringUtils::EncodeDataInBase64(const char* data, int length, std::string& out, void* logger) {
  if (!data || length <= 0) {
    kDiagnostics.warn(logger, "Invalid arguments to utilEncodeDataInBase64.");
    return false;
  }
  Base64Encode(data, data + length, std::back_inserter(out));
  return true;
}

bool StringUtils::DecodeBase64Data(const char* data, int length, std::string& out, void* logger) {
  if (!data || length <= 0) {
    kDiagnostics.warn(logger, "Invalid arguments to utilDecodeBase64Data.");
    return false;
  }
  std::string bytes;
  bool ok = false;
  Base64Decode(data, data + length, std::back_inserter(bytes), ok);
  if (!ok) {
    kDiagnostics.warn(logger, "Failed to decode from base 64.");
    return false;
  }
  out = std::move(bytes);
  return true;
}

bool StringUtils::DecodeBase64Data(const char* data, int length, unsigned char** out,
                                   int& outLength, void* logger) {
  std::string bytes;
  if (!DecodeBase64Data(data, length, bytes, logger)) return false;
  outLength = static_cast<int>(bytes.size());
  if (out && !bytes.empty()) {
    *out = new unsigned char[bytes.size()];
    std::ranges::copy(bytes, *out);
  }
  return true;
}

bool StringUtils::GetURLEncodedString(std::string& text) {
  if (!platform::isValidUtf8(text)) return false;
  text = TAVOUtils::percentEncode(text, kUnreservedMarks);
  return true;
}

bool StringUtils::GetURLDecodedString(std::string& text) {
  if (!platform::isValidUtf8(text) || !everyPercentBeginsAnEscape(text)) return false;
  std::string decoded = TAVOUtils::percentDecode(text);
  if (!platform::isValidUtf8(decoded)) return false;
  text = std::move(decoded);
  return true;
}

bool StringUtils::GetURLQueryParamsList(const std::string& url,
                                        std::map<std::string, std::string>& params) {
  if (url.empty()) return false;
  const auto questionMark = url.find('?');
  if (questionMark == std::string::npos) return true;

  std::vector<std::string> pairs;
  SplitStrings(pairs, url.substr(questionMark + 1), "&");
  for (const auto& pair : pairs) {
    std::vector<std::string> parts;
    if (SplitStrings(parts, pair, "=") == 0) continue;
    params[parts[0]] = parts.size() > 1 ? parts[1] : "";
  }
  return true;
}

bool StringUtils::GunzipString(const std::string& in, std::string& out) {
  std::string_view packed = in;
  std::string unpacked;
  const bool complete = TAVOUtils::gunzip([&] { return std::exchange(packed, {}); },
                                          [&](std::string_view bytes) {
                                            unpacked += bytes;
                                            return true;
                                          });
  out = complete ? std::move(unpacked) : std::string();
  return complete;
}

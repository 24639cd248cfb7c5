#include "utility/strings/percent_encoding.h"

#include <charconv>
#include <optional>

namespace TAVOUtils {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr std::size_t kEscapeLength = 3;

/// The byte of the escape with which `text` begins.
std::optional<char> leadingEscape(std::string_view text) {
  if (text.size() < kEscapeLength || text.front() != '%') return std::nullopt;
  const char* end = text.data() + kEscapeLength;
  unsigned char byte = 0;
  if (std::from_chars(text.data() + 1, end, byte, kHexDigits.size()).ptr != end)
    return std::nullopt;
  return static_cast<char>(byte);
}

bool isLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool startsWithEscape(std::string_view text) {
  return leadingEscape(text).has_value();
}

std::string percentEncode(std::string_view text, std::string_view keptMarks) {
  std::string encoded;
  for (const char c : text) {
    if (isLetterOrDigit(c) || keptMarks.find(c) != std::string_view::npos) {
      encoded += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      encoded += {'%', kHexDigits[byte / kHexDigits.size()], kHexDigits[byte % kHexDigits.size()]};
    }
  }
  return encoded;
}

std::string percentDecode(std::string_view text) {
  std::string decoded;
  while (!text.empty()) {
    const auto escaped = leadingEscape(text);
    decoded += escaped.value_or(text.front());
    text.remove_prefix(escaped ? kEscapeLength : 1);
  }
  return decoded;
}

}  // namespace TAVOUtils

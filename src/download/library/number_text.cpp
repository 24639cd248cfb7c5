#include "download/library/number_text.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include "utility/strings/string_utils.h"

void parseInteger(const char* text, std::int64_t& out) {
  out = StringUtils::UTF8ToInt(text);
}

void parseDecimalStrict(const char* text, std::uint64_t length, std::uint64_t& out) {
  out = 0;
  const std::string_view digits(text, length);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return;
  // A number too large to hold is as unreadable as one with a letter in it.
  std::uint64_t value = 0;
  if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc()) {
    out = value;
  }
}

bool formatUnsigned(std::uint64_t value, std::string& out) {
  out = std::to_string(value);
  return true;
}

bool copyString(const std::string& from, std::string& to) {
  to = from;
  return true;
}

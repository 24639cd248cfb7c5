#include "utility/strings/string_utils.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <system_error>

#include "platform/unicode.h"
#include "utility/logging/diagnostics.h"
#include "utility/logging/nullable_text.h"

namespace {

constexpr TAVOUtils::Diagnostics kDiagnostics("StringUtils");
constexpr std::size_t kFormatBufferSize = 4096;
constexpr std::uint32_t kLastSingleByteCharacter = 0xFF;

char toLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char toUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::size_t findDelimiter(const std::string& text, const std::string& delimiter,
                          std::size_t start = 0) {
  return delimiter.empty() ? std::string::npos : text.find(delimiter, start);
}

/// Cuts the last piece at the first of the delimiters that has something behind it, and appends
/// what is behind. False when none has.
bool splitLastPiece(std::vector<std::string>& pieces, const std::vector<std::string>& delimiters) {
  const std::string last = pieces.back();
  for (const auto& delimiter : delimiters) {
    const auto found = findDelimiter(last, delimiter);
    if (found == std::string::npos) continue;
    pieces.back() = last.substr(0, found);
    if (found + delimiter.size() < last.size()) {
      pieces.push_back(last.substr(found + delimiter.size()));
      return true;
    }
  }
  return false;
}

}  // namespace

bool StringUtils::NativeToUTF8(const char* in, std::string& out, void* logger) {
  return NativeToUTF8(std::string(tavo::orEmpty(in)), out, logger);
}

bool StringUtils::NativeToUTF8(const std::string& in, std::string& out, void* /*logger*/) {
  out = in;
  return true;
}

std::string StringUtils::NativeToUTF8(const std::string& in, void* /*logger*/) {
  return in;
}

bool StringUtils::UTF8ToNative(const char* in, std::string& out, void* logger) {
  return UTF8ToNative(std::string(tavo::orEmpty(in)), out, logger);
}

bool StringUtils::UTF8ToNative(const std::string& in, std::string& out, void* /*logger*/) {
  out = in;
  return true;
}

std::string StringUtils::UTF8ToNative(const std::string& in, void* /*logger*/) {
  return in;
}

bool StringUtils::UTF8ToNFCNative(const char* in, std::string& out, void* logger) {
  return UTF8ToNFCNative(std::string(tavo::orEmpty(in)), out, logger);
}

bool StringUtils::UTF8ToNFCNative(const std::string& in, std::string& out, void* /*logger*/) {
  out = platform::normalizedToNfc(in).value_or(in);
  return true;
}

void StringUtils::Replace(std::string& text, const std::string& from, const std::string& to) {
  text = StringFindAndReplace(text, from, to);
}

int StringUtils::SplitStrings(std::vector<std::string>& out, const std::string& text,
                              const std::string& delimiter) {
  out.clear();
  if (text.empty()) return 0;
  std::size_t start = 0;
  for (auto found = findDelimiter(text, delimiter); found != std::string::npos;
       found = findDelimiter(text, delimiter, start)) {
    out.push_back(text.substr(start, found - start));
    start = found + delimiter.size();
  }
  out.push_back(text.substr(start));
  return static_cast<int>(out.size());
}

int StringUtils::SplitStrings(std::vector<std::string>& out, const std::string& text,
                              const std::vector<std::string>& delimiters) {
  out.push_back(text);
  int added = 1;
  while (splitLastPiece(out, delimiters)) ++added;
  return added;
}

std::string StringUtils::CombineStrings(const std::vector<std::string>& parts,
                                        const std::string& separator) {
  std::string text;
  for (const auto& part : parts) {
    if (&part != &parts.front()) text += separator;
    text += part;
  }
  return text;
}

std::string StringUtils::Trim(const std::string& text, const std::string& chars) {
  const auto first = text.find_first_not_of(chars);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(chars) - first + 1);
}

std::string StringUtils::ToLower(const std::string& text) {
  std::string result = text;
  std::ranges::transform(result, result.begin(), toLower);
  return result;
}

std::string StringUtils::ToUpper(const std::string& text) {
  std::string result = text;
  std::ranges::transform(result, result.begin(), toUpper);
  return result;
}

bool StringUtils::EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, toLower, toLower);
}

std::string StringUtils::StdStringFromStringWithFormat(const char* format, ...) {
  std::array<char, kFormatBufferSize> buffer{};
  std::va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
  va_end(arguments);
  return buffer.data();
}

std::string& StringUtils::AppendQuotedString(std::string& list, const std::string& value) {
  if (!list.empty()) list += ',';
  return list += "'" + StringFindAndReplace<char>(value, "'", "''") + "'";
}

bool StringUtils::StringCopy(char* dest, int destSize, const char* src, int srcLength,
                             void* logger) {
  if (!dest || !src) {
    kDiagnostics.warn(logger, "srcPtr or dstPtr is NULL");
    return false;
  }
  if (destSize <= 0 || srcLength == 0) {
    kDiagnostics.warn(logger, "destination or source length is zero");
    return false;
  }
  const std::string_view source(src);
  const std::size_t copied = source.copy(dest, destSize - 1);
  dest[copied] = '\0';
  if (copied == source.size()) return true;
  kDiagnostics.warn(logger, "Failed to Copy SrcStr to DestStr, error: destination buffer is small");
  return false;
}

std::string StringUtils::GetLastErrorString(int error) {
  const int number = error == -1 ? errno : error;
  return "Error " + std::to_string(number) + " " + std::generic_category().message(number);
}

bool StringUtils::IsMultiByte(const std::wstring& text) {
  return std::ranges::any_of(
      text, [](wchar_t c) { return static_cast<std::uint32_t>(c) > kLastSingleByteCharacter; });
}

#include "download/library/jobs/content_range.h"

#include <charconv>

#include "utility/strings/string_utils.h"

namespace {

constexpr std::string_view kUnit = "bytes";

/// Takes one of `separators` and the number after it from the front of `text`.
std::optional<std::uint64_t> takeNumber(std::string_view& text, std::string_view separators) {
  if (text.find_first_of(separators) != 0) return std::nullopt;
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), number);
  if (error != std::errc()) return std::nullopt;
  text.remove_prefix(end - text.data());
  return number;
}

}  // namespace

std::optional<ContentRange> parseContentRange(std::string_view text) {
  if (!StringUtils::EqualsIgnoringCase(text.substr(0, kUnit.size()), kUnit)) return std::nullopt;
  text.remove_prefix(kUnit.size());

  // Some servers repeat the "=" of the request.
  const auto first = takeNumber(text, " =");
  const auto last = takeNumber(text, "-");
  if (!first || !last || *last < *first) return std::nullopt;
  if (text == "/*") return ContentRange{*first, *last};

  const auto fileSize = takeNumber(text, "/");
  if (!fileSize || !text.empty()) return std::nullopt;
  return ContentRange{*first, *last, fileSize};
}

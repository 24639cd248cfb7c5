#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

/// Which bytes of a file a partial response holds.
struct ContentRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  ///< included
  std::optional<std::uint64_t> fileSize;

  bool operator==(const ContentRange&) const = default;
};

/// Reads a "Content-Range" value such as "bytes 0-99/1000" or "bytes 0-99/*".
std::optional<ContentRange> parseContentRange(std::string_view text);

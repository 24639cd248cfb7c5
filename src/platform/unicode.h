#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

bool isValidUtf8(std::string_view text);

/// `text` in Normalization Form C; nothing when it is not UTF-8.
std::optional<std::string> normalizedToNfc(std::string_view text);

/// UTF-16 text as UTF-8; nothing when it is not UTF-16. A byte-order mark is followed and dropped;
/// without one the text is little-endian.
std::optional<std::string> utf8FromUtf16(std::string_view bytes);

}  // namespace platform

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

bool isValidUtf8(std::string_view text);

/// `text` in Normalization Form C; nothing when it is not UTF-8.
std::optional<std::string> normalizedToNfc(std::string_view text);

}  // namespace platform

#pragma once

#include <string>
#include <string_view>

namespace TAVOUtils {

/// Whether `text` begins with "%" and two hexadecimal digits.
bool startsWithEscape(std::string_view text);

/// Escapes every byte but the ASCII letters, the digits and `keptMarks`.
std::string percentEncode(std::string_view text, std::string_view keptMarks);

/// Replaces each escape by its byte. A "%" that begins no escape is an ordinary character.
std::string percentDecode(std::string_view text);

}  // namespace TAVOUtils

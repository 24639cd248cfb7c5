#pragma once

#include <string>
#include <string_view>

namespace platform {

/// Whether an element or an attribute may be called `name`.
bool isXmlName(const std::string& name);

/// `bytes` with U+FFFD in place of whatever is not UTF-8 or not allowed in XML.
std::string toXmlText(std::string_view bytes);

/// The same for a comment, which also gets a blank after each hyphen that could end it.
std::string toXmlComment(std::string_view bytes);

}  // namespace platform

#include "platform/unicode.h"

#include <utf8proc.h>

#include <cstdlib>

#include "platform/c_handle.h"

namespace platform {
namespace {

const utf8proc_uint8_t* bytesOf(std::string_view text) {
  return reinterpret_cast<const utf8proc_uint8_t*>(text.data());
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  while (!text.empty()) {
    utf8proc_int32_t character = 0;
    const auto length = utf8proc_iterate(bytesOf(text), std::ssize(text), &character);
    if (length < 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::optional<std::string> normalizedToNfc(std::string_view text) {
  utf8proc_uint8_t* bytes = nullptr;
  const auto length =
      utf8proc_map(bytesOf(text), std::ssize(text), &bytes,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  const CHandle<utf8proc_uint8_t, &std::free> owner(bytes);
  if (length < 0) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

}  // namespace platform

/*
 * Checks, normalizes and converts text with utf8proc, keeping no state between calls. UTF-8 goes
 * to the library as a pointer and a length, so a NUL is a character and not an end. The UTF-16
 * conversion eats its view from the front: units become characters, characters become UTF-8, and
 * the first malformed piece discards the whole result.
 */
#include "platform/unicode.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/byte_view.h"
#include "platform/c_handle.h"

namespace platform {
namespace {

// RFC 2781.
constexpr std::size_t kUnitSize = 2;
constexpr std::string_view kBigEndianMark = "\xFE\xFF";
constexpr std::string_view kLittleEndianMark = "\xFF\xFE";
constexpr int kSurrogateBits = 10;
// 0x3FF, the ten bits that a half carries; the bits outside it tell a high half from a low one.
constexpr int kSurrogateMask = (1 << kSurrogateBits) - 1;
constexpr int kHighSurrogates = 0xD800;
constexpr int kLowSurrogates = 0xDC00;
constexpr int kFirstPairedCharacter = 0x10000;

const utf8proc_uint8_t* bytesOf(std::string_view text) {
  return reinterpret_cast<const utf8proc_uint8_t*>(text.data());
}

/// 0 when `bytes` holds no whole unit.
int takeUnit(std::string_view& bytes, std::endian order) {
  const auto unit = ByteView(bytes, order).number(0, kUnitSize);
  bytes.remove_prefix(std::min(kUnitSize, bytes.size()));
  return static_cast<int>(unit);
}

/// Nothing for one half of a surrogate pair.
std::optional<int> takeCharacter(std::string_view& bytes, std::endian order) {
  const int first = takeUnit(bytes, order);
  if ((first & ~kSurrogateMask) == kLowSurrogates) return std::nullopt;
  if ((first & ~kSurrogateMask) != kHighSurrogates) return first;
  const int second = takeUnit(bytes, order);
  // A high half at the very end is refused here too: the missing unit reads as 0, which is no low
  // half.
  if ((second & ~kSurrogateMask) != kLowSurrogates) return std::nullopt;
  // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  return kFirstPairedCharacter + ((first & kSurrogateMask) << kSurrogateBits) +
         (second & kSurrogateMask);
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
  // Takes the buffer over before the length is checked, so that both ways out free it.
  const CHandle<utf8proc_uint8_t, &std::free> owner(bytes);
  if (length < 0) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

std::optional<std::string> utf8FromUtf16(std::string_view bytes) {
  // Past this check a unit can be missing only after a high half, where takeCharacter refuses it.
  if (bytes.size() % kUnitSize != 0) return std::nullopt;
  const bool isBigEndian = bytes.starts_with(kBigEndianMark);
  if (isBigEndian || bytes.starts_with(kLittleEndianMark)) bytes.remove_prefix(kUnitSize);

  std::string text;
  while (!bytes.empty()) {
    const auto character =
        takeCharacter(bytes, isBigEndian ? std::endian::big : std::endian::little);
    if (!character) return std::nullopt;
    // UTF-8 needs at most four bytes for a character; only those written are appended.
    std::array<utf8proc_uint8_t, 4> encoded{};
    text.append(encoded.begin(),
                encoded.begin() + utf8proc_encode_char(*character, encoded.data()));
  }
  return text;
}

}  // namespace platform

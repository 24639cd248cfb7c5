/*
 * Fills the bytes of a UUID from the system's entropy, stamps the version and variant bits over
 * them, and formats the result as text.
 */
#include "platform/uuid.h"

#include <uuid/uuid.h>

#include <algorithm>
#include <array>
#include <random>

namespace platform {
namespace {

// RFC 4122, section 4.4.
constexpr std::size_t kVersionByte = 6;
constexpr unsigned char kVersionMask = 0xF0;
constexpr unsigned char kRandomVersion = 0x40;
constexpr std::size_t kVariantByte = 8;
constexpr unsigned char kVariantMask = 0xC0;
constexpr unsigned char kStandardVariant = 0x80;

}  // namespace

std::string newUuid() {
  // Not uuid_generate_random: it reseeds the C library's generator, which is the host's.
  std::random_device entropy("getentropy");
  uuid_t uuid;
  std::ranges::generate(uuid, [&] { return static_cast<unsigned char>(entropy()); });
  // Only the upper four bits give way: 0xAB becomes 0x4B.
  uuid[kVersionByte] = (uuid[kVersionByte] & ~kVersionMask) | kRandomVersion;
  // Only the top two bits give way: 0xFF becomes 0xBF.
  uuid[kVariantByte] = (uuid[kVariantByte] & ~kVariantMask) | kStandardVariant;

  // The size counts the closing NUL, at which the returned string ends.
  std::array<char, UUID_STR_LEN> text{};
  uuid_unparse_upper(uuid, text.data());
  return text.data();
}

}  // namespace platform

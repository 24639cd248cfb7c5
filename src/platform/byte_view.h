#pragma once

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <string_view>

namespace platform {

/// Reads the fields of a binary format, and never looks beyond its bytes: a field that is not
/// wholly inside them is empty, or 0. It does not own the bytes.
class ByteView {
 public:
  ByteView(std::string_view bytes, std::endian order) : bytes(bytes), order(order) {}

  bool empty() const { return bytes.empty(); }

  /// Everything from `offset` on.
  ByteView from(std::uint64_t offset) const {
    return {bytes.substr(std::min<std::uint64_t>(offset, bytes.size())), order};
  }

  std::string_view field(std::uint64_t offset, std::uint64_t size) const {
    const std::string_view rest = from(offset).bytes;
    return size <= rest.size() ? rest.substr(0, size) : std::string_view();
  }

  /// An unsigned number of `size` bytes. Of more than eight, the lowest count.
  std::uint64_t number(std::uint64_t offset, std::uint64_t size) const {
    const std::string_view digits = field(offset, size);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      const char digit = digits[order == std::endian::big ? i : digits.size() - 1 - i];
      value = value << CHAR_BIT | static_cast<unsigned char>(digit);
    }
    return value;
  }

 private:
  std::string_view bytes;
  std::endian order;
};

}  // namespace platform

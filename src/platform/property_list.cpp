#include "platform/property_list.h"

#include <plist/plist.h>

#include "platform/byte_view.h"
#include "platform/file.h"

// libplist sets itself no limits. Deep nesting overflows its stack, and a small binary list whose
// values refer to each other many times fills the memory. So every list is measured first.

namespace platform {
namespace {

constexpr std::size_t kMaxSize = std::size_t{16} << 20;
constexpr std::size_t kMaxXmlContainers = 8192;
constexpr int kMaxBinaryDepth = 128;

std::size_t occurrences(std::string_view text, std::string_view word) {
  std::size_t count = 0;
  for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1))
    ++count;
  return count;
}

/// Counts containers rather than levels, because a closing tag may stand in a comment.
bool isModestXml(std::string_view text) {
  return occurrences(text, "<array") + occurrences(text, "<dict") <= kMaxXmlContainers;
}

/// Follows the references of a binary list, and adds up the memory that its values will take.
class BinaryListGauge {
 public:
  explicit BinaryListGauge(std::string_view bytes)
      : list(bytes, std::endian::big), trailer(list.from(bytes.size() - kTrailerSize)) {}

  bool isModest() { return fits(trailer.number(kTopValueAt, kLongSize), /*depth=*/0); }

 private:
  static constexpr std::size_t kTrailerSize = 32;
  static constexpr std::size_t kOffsetSizeAt = 6;
  static constexpr std::size_t kReferenceSizeAt = 7;
  static constexpr std::size_t kTopValueAt = 16;
  static constexpr std::size_t kOffsetTableAt = 24;
  static constexpr std::size_t kLongSize = 8;
  static constexpr std::size_t kMemoryPerValue = 128;

  /// A value begins with a byte that holds its kind in the high half and its length in the low.
  enum Kind { Data = 0x4, Array = 0xA, Set = 0xC, Dictionary = 0xD };
  static constexpr std::uint64_t kLowHalf = 0xF;

  bool fits(std::uint64_t reference, int depth) {
    const auto offsetSize = trailer.number(kOffsetSizeAt, 1);
    const ByteView offsets = list.from(trailer.number(kOffsetTableAt, kLongSize));
    const ByteView value = list.from(offsets.number(reference * offsetSize, offsetSize));

    const auto kind = value.number(0, 1) >> 4;
    auto length = value.number(0, 1) & kLowHalf;
    ByteView content = value.from(1);
    if (kind >= Data && length == kLowHalf) {
      const auto lengthSize = std::uint64_t{1} << (content.number(0, 1) & kLowHalf);
      length = content.number(1, lengthSize);
      content = content.from(1 + lengthSize);
    }

    memory += kMemoryPerValue + std::min<std::uint64_t>(length, kMaxSize);
    if (memory > kMaxSize || depth > kMaxBinaryDepth) return false;
    if (kind == Dictionary) return allFit(content, 2 * length, depth + 1);
    return (kind != Array && kind != Set) || allFit(content, length, depth + 1);
  }

  bool allFit(ByteView references, std::uint64_t count, int depth) {
    const auto size = trailer.number(kReferenceSizeAt, 1);
    for (std::uint64_t i = 0; i < count; ++i) {
      if (!fits(references.number(i * size, size), depth)) return false;
    }
    return true;
  }

  ByteView list;
  ByteView trailer;
  std::uint64_t memory = 0;
};

bool isModest(std::string_view bytes) {
  if (bytes.size() > kMaxSize) return false;
  return bytes.starts_with("bplist00") ? BinaryListGauge(bytes).isModest() : isModestXml(bytes);
}

}  // namespace

PropertyList PropertyList::parse(std::string_view bytes) {
  if (!isModest(bytes)) return {};
  // The XML reader may look at the byte after the last, so it gets a terminated copy.
  const std::string copy(bytes);
  plist_t top = nullptr;
  ::plist_from_memory(copy.c_str(), static_cast<std::uint32_t>(copy.size()), &top);
  return PropertyList({top, &::plist_free});
}

PropertyList PropertyList::load(const std::string& path) {
  std::string bytes;
  return readFile(path, bytes) ? PropertyList() : parse(bytes);
}

PropertyList PropertyList::operator[](const char* key) const {
  return PropertyList({node, ::plist_dict_get_item(node.get(), key)});
}

std::vector<PropertyList> PropertyList::items() const {
  std::vector<PropertyList> values;
  for (std::uint32_t i = 0; i < ::plist_array_get_size(node.get()); ++i) {
    values.push_back(PropertyList({node, ::plist_array_get_item(node.get(), i)}));
  }
  return values;
}

std::optional<std::string> PropertyList::text() const {
  const char* characters = ::plist_get_string_ptr(node.get(), /*length=*/nullptr);
  if (!characters) return std::nullopt;
  return characters;
}

}  // namespace platform

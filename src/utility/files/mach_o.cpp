#include "utility/files/mach_o.h"

#include <cstdint>

#include "platform/byte_view.h"
#include "platform/property_list.h"
#include "utility/files/file_utils_internal.h"

namespace TAVOUtils::machO {
namespace {

using files::kDiagnostics;
using platform::ByteView;

constexpr std::uint32_t kUniversalMagic = 0xCAFEBABE;
constexpr std::uint32_t kSwappedUniversalMagic = 0xBEBAFECA;

// Where the fields lie in a universal header, a header and a load command.
constexpr std::size_t kFirstArchitectureOffsetAt = 16;
constexpr std::size_t kCommandCountAt = 16;
constexpr std::size_t kCommandSizeAt = 4;
constexpr std::size_t kSegmentNameAt = 8;
constexpr std::size_t kNameSize = 16;

/// What differs between 32-bit and 64-bit files.
struct Layout {
  std::uint32_t magic;
  std::size_t headerSize;
  std::uint32_t segmentCommandType;
  std::size_t segmentCommandSize;
  std::size_t sectionCountAt;
  std::size_t sectionRecordSize;
  std::size_t sectionSizeAt;
  std::size_t sectionSizeWidth;
  std::size_t sectionOffsetAt;
};

constexpr Layout k32Bit{.magic = 0xFEEDFACE,
                        .headerSize = 28,
                        .segmentCommandType = 0x1,
                        .segmentCommandSize = 56,
                        .sectionCountAt = 48,
                        .sectionRecordSize = 68,
                        .sectionSizeAt = 36,
                        .sectionSizeWidth = 4,
                        .sectionOffsetAt = 40};

constexpr Layout k64Bit{.magic = 0xFEEDFACF,
                        .headerSize = 32,
                        .segmentCommandType = 0x19,
                        .segmentCommandSize = 72,
                        .sectionCountAt = 64,
                        .sectionRecordSize = 80,
                        .sectionSizeAt = 40,
                        .sectionSizeWidth = 8,
                        .sectionOffsetAt = 48};

std::uint32_t wordAt(ByteView bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes.number(offset, sizeof(std::uint32_t)));
}

/// A name that fills its field has no terminator.
std::string nameAt(ByteView bytes, std::size_t offset) {
  const std::string_view field = bytes.field(offset, kNameSize);
  return std::string(field.substr(0, field.find('\0')));
}

struct LoadCommand {
  LoadCommand(ByteView bytes, const Layout& layout)
      : type(wordAt(bytes, 0)),
        size(wordAt(bytes, kCommandSizeAt)),
        isSegment(type == layout.segmentCommandType && size != 0),
        segmentName(nameAt(bytes, kSegmentNameAt)),
        sectionCount(wordAt(bytes, layout.sectionCountAt)),
        sections(bytes.from(layout.segmentCommandSize)) {}

  std::uint32_t type;
  std::uint32_t size;
  bool isSegment;  // without it the rest means nothing
  std::string segmentName;
  std::uint32_t sectionCount;
  ByteView sections;
};

/// The record of the section that holds the property list, when this command has it.
std::optional<ByteView> findListSection(const LoadCommand& command, const Layout& layout) {
  if (!command.isSegment || command.segmentName != "__TEXT") return std::nullopt;
  ByteView section = command.sections;
  for (auto left = command.sectionCount; left > 0 && !section.empty(); --left) {
    if (nameAt(section, 0) == "__info_plist") return section;
    section = section.from(layout.sectionRecordSize);
  }
  return std::nullopt;
}

/// Walks the load commands of one architecture, and shows each to `observe`.
std::optional<std::string> findVersion(ByteView image, const Layout& layout, auto observe) {
  ByteView rest = image.from(layout.headerSize);
  for (auto left = wordAt(image, kCommandCountAt); left > 0 && !rest.empty(); --left) {
    const LoadCommand command(rest, layout);
    observe(command);
    if (const auto section = findListSection(command, layout)) {
      const auto list = image.field(wordAt(*section, layout.sectionOffsetAt),
                                    section->number(layout.sectionSizeAt, layout.sectionSizeWidth));
      return platform::PropertyList::parse(list)["CFBundleVersion"].text();
    }
    // Every further step, of up to four billion, would meet this command again.
    if (command.size == 0) break;
    rest = rest.from(command.size);
  }
  return std::nullopt;
}

}  // namespace

bool isUniversal(std::string_view file) {
  const auto magic = wordAt({file, std::endian::native}, 0);
  return magic == kUniversalMagic || magic == kSwappedUniversalMagic;
}

std::optional<std::string> versionOfThinFile(std::string_view file) {
  const ByteView image(file, std::endian::native);
  if (wordAt(image, 0) != k32Bit.magic) return std::nullopt;
  return findVersion(image, k32Bit, [](const LoadCommand& /*command*/) {});
}

std::optional<std::string> versionOfUniversalFile(std::string_view file, void* logger) {
  const auto offset = wordAt({file, std::endian::big}, kFirstArchitectureOffsetAt);
  const ByteView image = ByteView(file, std::endian::native).from(offset);
  if (const auto magic = wordAt(image, 0); magic != k64Bit.magic) {
    kDiagnostics.error(logger, "magic value of dylib not matched %x", magic);
    return std::nullopt;
  }
  return findVersion(image, k64Bit, [&](const LoadCommand& command) {
    kDiagnostics.info(logger, "Type of load command 0x%x", command.type);
    if (!command.isSegment) return;
    kDiagnostics.info(logger, "Segment loaded: %s and it contains sections: %d",
                      command.segmentName, command.sectionCount);
  });
}

}  // namespace TAVOUtils::machO

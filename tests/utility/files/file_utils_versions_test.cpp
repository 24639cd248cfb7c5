#include <gmock/gmock.h>

#include "support/captured_log.h"
#include "support/property_lists.h"
#include "support/sandbox.h"
#include "utility/files/file_utils.h"
#include "utility/files/mach_o.h"

using namespace std::string_literals;
using support::propertyList;
using support::scratchPath;
using support::writeFile;
using TAVOUtils::FileUtils;
using testing::ElementsAre;
using testing::FieldsAre;

namespace {

enum class Bits { ThirtyTwo, SixtyFour };

const std::string kVersionList = propertyList("CFBundleVersion", "<string>3.7.1.205</string>");

std::string words(std::initializer_list<std::size_t> values) {
  std::string bytes;
  for (const auto value : values) {
    const auto word = static_cast<std::uint32_t>(value);
    bytes.append(reinterpret_cast<const char*>(&word), sizeof word);
  }
  return bytes;
}

std::string padded(std::string bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

/// A library of one architecture: some other command, a data segment whose section has the list's
/// name, and the text segment whose second section is `list`.
std::string library(Bits bits, const std::string& list = kVersionList) {
  const bool wide = bits == Bits::SixtyFour;
  const std::size_t listOffset = 512;
  const auto section = [&](const char* name, std::size_t size) {
    return wide ? padded(padded(name, 40) + words({size, 0, listOffset}), 80)
                : padded(padded(name, 36) + words({size, listOffset}), 68);
  };
  const auto segment = [&](const char* name, std::size_t count, const std::string& sections) {
    const std::size_t size = wide ? 72 : 56;
    return padded(words({wide ? 0x19U : 1U, size + sections.size()}) + name, size - 8) +
           words({count, 0}) + sections;
  };
  const std::string header = words({wide ? 0xFEEDFACF : 0xFEEDFACE, 0, 0, 0, 3});
  return padded(
             padded(header, wide ? 32 : 28) + words({0x1B, 12, 0}) +
                 segment("__DATA_FILLS_ALL", 1, section("__info_plist", 0)) +
                 segment("__TEXT", 2, section("__text", 0) + section("__info_plist", list.size())),
             listOffset) +
         list;
}

std::string universal(const std::string& firstArchitecture) {
  return padded(padded("\xCA\xFE\xBA\xBE", 16) + "\0\0\1\0"s, 256) + firstArchitecture;
}

class LibraryVersion : public testing::Test {
 protected:
  bool read(const std::string& bytes) {
    return FileUtils::GetDynamicLibraryVersion(writeFile(path, bytes), version);
  }

  static std::string info(const std::string& text) { return "30 TAVOUtils/FileUtils: " + text; }
  static std::string error(const std::string& text) { return "50 TAVOUtils/FileUtils: " + text; }

  const std::string path = scratchPath("library");
  const std::string isUniversal =
      info("Dynamic library is universal so calling the GetUniversalDynamicLibraryVersion method");
  const std::string obtained = info("Version for the dylib " + path + " successfully obtained");
  const std::string notFound = error("Error Failed to get the dylib " + path + "  version");
  StringUtils::PackageVersion version{-1, -1, -1, -1};
  support::CapturedLog log;
};

TEST_F(LibraryVersion, IsReadFromA32BitFile) {
  EXPECT_TRUE(read(library(Bits::ThirtyTwo, kVersionList + "\n\0\0"s)));
  EXPECT_THAT(version, FieldsAre(3, 7, 1, 205));
  EXPECT_THAT(log.take(), ElementsAre(obtained));
}

TEST_F(LibraryVersion, IsReadFromTheFirstArchitectureOfAUniversalFile) {
  EXPECT_TRUE(read(universal(library(Bits::SixtyFour))));
  EXPECT_THAT(version, FieldsAre(3, 7, 1, 205));
  EXPECT_THAT(
      log.take(),
      ElementsAre(isUniversal, info("Type of load command 0x1b"), info("Type of load command 0x19"),
                  info("Segment loaded: __DATA_FILLS_ALL and it contains sections: 1"),
                  info("Type of load command 0x19"),
                  info("Segment loaded: __TEXT and it contains sections: 2"), obtained));
}

TEST_F(LibraryVersion, SaysWhyThereIsNone) {
  EXPECT_FALSE(FileUtils::GetUniversalDynamicLibraryVersion(path, version));
  EXPECT_THAT(log.take(), ElementsAre(error("Error Failed open the dylib " + path +
                                            " while getting its version")));

  const std::string endlessCommands = padded(words({0xFEEDFACF, 0, 0, 0, 0xFFFFFFFF}), 64);
  const std::pair<std::string, std::vector<std::string>> rows[] = {
      {"", {error("Error Failed map the dylib " + path + " while getting its version")}},
      {library(Bits::SixtyFour), {notFound}},
      {library(Bits::ThirtyTwo, propertyList("CFBundleVersion", "<integer>3</integer>")),
       {notFound}},
      {universal(library(Bits::ThirtyTwo)),
       {isUniversal, error("magic value of dylib not matched feedface"), notFound}},
      {universal(endlessCommands), {isUniversal, info("Type of load command 0x0"), notFound}}};
  for (const auto& [bytes, lines] : rows) {
    EXPECT_FALSE(read(bytes));
    EXPECT_EQ(log.take(), lines);
  }
  EXPECT_THAT(version, FieldsAre(-1, -1, -1, -1));
}

TEST(MachO, StaysInsideAFileThatIsCutShortOrDamaged) {
  // A block of the exact size lets the address sanitizer see a read beyond the end.
  const auto versionOf = [](std::string_view bytes) {
    const std::vector<char> block(bytes.begin(), bytes.end());
    const std::string_view file(block.data(), block.size());
    return TAVOUtils::machO::isUniversal(file) ? TAVOUtils::machO::versionOfUniversalFile(file)
                                               : TAVOUtils::machO::versionOfThinFile(file);
  };
  for (const std::string& file : {library(Bits::ThirtyTwo), universal(library(Bits::SixtyFour))}) {
    for (std::size_t at = 0; at < file.size(); ++at) {
      EXPECT_EQ(versionOf(file.substr(0, at)), std::nullopt) << at;
    }
    for (std::size_t at = 0; at < file.find("<?xml"); at += 4) {
      const std::string damaged = std::string(file).replace(at, 4, words({0xFFFFFFFF}));
      EXPECT_THAT(versionOf(damaged), testing::AnyOf(std::nullopt, "3.7.1.205")) << at;
    }
  }
}

TEST(Bundles, GiveTheirShortVersion) {
  const std::string app = scratchPath("Editor.app");
  std::string version = "stale";
  EXPECT_FALSE(FileUtils::getApplicationVersion("", version));
  EXPECT_FALSE(FileUtils::getApplicationVersion(app, version));
  for (const std::string& list : {"no list at all"s, kVersionList}) {
    writeFile(app + "/Contents/Info.plist", list);
    EXPECT_FALSE(FileUtils::getApplicationVersion(app, version));
  }
  EXPECT_EQ(version, "stale");

  writeFile(app + "/Contents/Info.plist",
            propertyList("CFBundleShortVersionString", "<string>4.1 β</string>"));
  EXPECT_TRUE(FileUtils::getApplicationVersion(app + "/", version));
  EXPECT_EQ(version, "4.1 β");
}

TEST(Bundles, GiveAnExecutableInsideThem) {
  const std::string app = scratchPath("Editor.app");
  const std::string namesake = writeFile(app + "/Contents/MacOS/Editor", "");
  const std::string named = writeFile(app + "/Contents/MacOS/run", "");
  const std::pair<std::string, std::string> rows[] = {
      {"<true/>", namesake}, {"<string>run</string>", named}, {"<string>/bin/sh</string>", ""}};
  for (const auto& [value, expected] : rows) {
    writeFile(app + "/Contents/Info.plist", propertyList("CFBundleExecutable", value));
    std::string executable;
    EXPECT_EQ(FileUtils::GetBundleExecutablePath(app, executable), !expected.empty());
    EXPECT_EQ(executable, expected);
  }
}

}  // namespace

#include <gmock/gmock.h>

#include "platform/system_tools.h"
#include "support/captured_log.h"
#include "support/property_lists.h"
#include "support/sandbox.h"
#include "utility/files/file_utils.h"

using support::scratchPath;
using TAVOUtils::FileUtils;
using testing::ElementsAre;
using testing::FieldsAre;

namespace {

TEST(Volumes, AreNamedEvenForPathsThatDoNotExistYet) {
  for (const std::string& path : {std::string("/proc"), "/proc/new/" + std::string(5000, 'x')}) {
    std::string name;
    EXPECT_TRUE(FileUtils::GetVolumeNameOfPath(path, name));
    EXPECT_EQ(name, "proc");
  }
  for (const char* path : {"", ".", "/proc/version/below-a-file"}) {
    std::string name = "stale";
    EXPECT_FALSE(FileUtils::GetVolumeNameOfPath(path, name)) << path;
    EXPECT_EQ(name, "stale");
  }
  for (const char* path : {"", "/proc", "/proc/new"}) {
    EXPECT_FALSE(FileUtils::isPathANetworkDrive(path)) << path;
  }
}

class DiskImages : public testing::Test {
 protected:
  struct Mount {
    bool result = false;
    std::string mountPoint = "stale";
    bool attachedHere = false;
  };

  /// The tool notes each call, and then runs `body`.
  static void installTool(const std::string& body) {
    platform::replaceSystemTool(
        platform::SystemTool::DiskImages,
        support::writeScript(scratchPath("hdiutil"), "echo \"$*\" >>\"$0.calls\"\n" + body));
  }

  /// The tool attaches nothing, and lists `images` as attached.
  static void installToolThatLists(const std::string& images) {
    installTool("[ \"$1\" = info ] && echo '" +
                support::propertyList("images", "<array>" + images + "</array>") + "'");
  }

  static std::string image(const std::string& path, const std::string& entities) {
    return "<dict><key>image-path</key><string>" + path +
           "</string><key>system-entities</key><array>" + entities + "</array></dict>";
  }

  static std::string entity(const std::string& mountPoint) {
    return "<dict><key>mount-point</key><string>" + mountPoint + "</string></dict>";
  }

  static Mount mount(bool attachedBefore) {
    Mount mount{.attachedHere = attachedBefore};
    std::string requested = "/Volumes/New";
    mount.result = FileUtils::MountDmgAtPath("/images//a.dmg", requested, mount.mountPoint, false,
                                             mount.attachedHere);
    return mount;
  }

  const std::string note =
      "50 TAVOUtils/FileUtils: NOTE Failed to mount the package dmg. checking if already mounted...";
  support::CapturedLog log;
};

TEST_F(DiskImages, AreAttachedAndDetachedByTheSystemsTool) {
  installTool("exit 0");
  EXPECT_THAT(mount(/*attachedBefore=*/false), FieldsAre(true, "/Volumes/New", true));
  EXPECT_TRUE(FileUtils::UnmountDmgAtPath("/Volumes/New"));
  EXPECT_EQ(
      support::readFile(scratchPath("hdiutil.calls")),
      "attach /images//a.dmg -noverify -noautoopen -nobrowse -noautofsck -readonly -quiet -mountpoint /Volumes/New\n"
      "detach /Volumes/New -quiet\n");
  EXPECT_THAT(log.take(), ElementsAre());
}

TEST_F(DiskImages, AreFoundWhereTheyAreAttachedAlready) {
  installToolThatLists("<true/>" + image("/images/b.dmg", entity("/Volumes/Other")) +
                       image("/images/./a.dmg", "<dict/>" + entity("/Volumes/Old") + entity("/x")));
  EXPECT_THAT(mount(/*attachedBefore=*/true), FieldsAre(true, "/Volumes/Old", false));
  EXPECT_THAT(support::readFile(scratchPath("hdiutil.calls")),
              testing::EndsWith("\ninfo -plist\n"));
  EXPECT_THAT(log.take(), ElementsAre(note));
}

TEST_F(DiskImages, HaveNoMountPointWhenTheToolNamesNone) {
  const std::string onlyTheSecondIsMounted =
      image("/images/a.dmg", "<dict/>") + image("/images/a.dmg", entity("/Volumes/Old"));
  for (const std::string& images :
       {std::string(), std::string("<broken"), onlyTheSecondIsMounted}) {
    installToolThatLists(images);
    EXPECT_THAT(mount(/*attachedBefore=*/true), FieldsAre(false, "", true)) << images;
    EXPECT_THAT(log.take(), ElementsAre(note));
  }
}

TEST_F(DiskImages, ReportAToolThatFails) {
  installTool("exit 1");
  EXPECT_THAT(mount(/*attachedBefore=*/true), FieldsAre(false, "", true));
  EXPECT_FALSE(FileUtils::UnmountDmgAtPath("/Volumes/New"));
  EXPECT_THAT(
      log.take(),
      ElementsAre(note,
                  "50 TAVOUtils/FileUtils: Error Failed to find the already mounted location ....",
                  "50 TAVOUtils/FileUtils: Error Failed to unmount"));
}

}  // namespace

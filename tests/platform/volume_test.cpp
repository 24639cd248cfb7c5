/*
 * Writes a mount table into the scratch folder and asks findVolume, which takes the table's path
 * as an argument, on which volume a file lies and whether that is a network one.
 */
#include "platform/volume.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/sandbox.h"

using support::scratchPath;

namespace {

TEST(Volume, IsTheDeepestMountAboveAPath) {
  std::string table;
  // The nested mnt/nfs stands before mnt, so the last matching line cannot simply win. Of the two
  // mounts on one folder the later counts, hence a network volume. The table writes a space as
  // \040.
  for (const auto& [source, folder, type] : {std::tuple{"server:/export", "mnt/nfs", "nfs4"},
                                             {"/dev/sdb1", "mnt", "ext4"},
                                             {"/dev/sdc1", "mnt/My\\040Share", "ext4"},
                                             {"//server/share", "mnt/My\\040Share", "cifs"},
                                             {"tmpfs", "memory", "tmpfs"}}) {
    table += std::string(source) + " " + scratchPath(folder) + " " + type + " rw 0 0\n";
  }
  support::writeFile(scratchPath("mounts"), table + "overlay / overlay rw 0 0\n");
  std::filesystem::create_directories(scratchPath("mnt/nfs"));
  std::filesystem::create_symlink("mnt/nfs", scratchPath("link"));

  // link/b is found only by following the symlink, and mnt/nfs2 shares letters with mnt/nfs but is
  // not inside it.
  const std::tuple<const char*, const char*, bool> rows[] = {
      {"mnt/nfs/a", "nfs", true},    {"link/b", "nfs", true},
      {"mnt/nfs2/a", "mnt", false},  {"mnt/My Share/a", "My Share", true},
      {"memory/a", "memory", false}, {"elsewhere", "/", false}};
  for (const auto& [file, name, isOnNetwork] : rows) {
    platform::Volume volume;
    ASSERT_FALSE(
        findVolume(support::writeFile(scratchPath(file), ""), volume, scratchPath("mounts")));
    EXPECT_EQ(volume.name, name) << file;
    EXPECT_EQ(volume.isOnNetwork, isOnNetwork) << file;
  }
}

}  // namespace

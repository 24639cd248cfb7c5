#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "utility/strings/string_utils.h"

namespace TAVOUtils {

/// Helpers for paths, files, folders and volumes. They keep no state, so any thread may call them.
/// `logger` is a `tavo::Logger` for the call's diagnostics, or null. Parameters without a name have
/// no effect.
class FileUtils {
 public:
  /// A well-known folder. Those named `User…` are the console user's, and their lookup makes that
  /// user the effective user of the whole process while it lasts.
  enum class PathType : std::int32_t {
    Applications = 0,
    ApplicationSupport = 2,
    CommonApplicationSupport = 3,  ///< the same folder as `ApplicationSupport`
    Home = 9,
    UserDocuments = 10,
    UserApplicationSupport = 12,
    SharedData = 13,
    Temporary = 15,
    Program = 16,  ///< the running application's bundle, or the executable that has none
    ProgramFolder = 17,
    VelorSupport = 18,
    UserVelorSupport = 19,
    SharedVelorData = 20,
    TavoSupport = 21,
    UserTavoSupport = 22,
    SharedTavoData = 23,
    ApplicationManager = 24,
    MarloSupport = 25,
    UserMarloSupport = 26,
    ZubRefs = 27,
    NuxRefs = 28,
    DesktopCommon = 29,
    Quorvane = 30,
    Preferences = 31,
    UserLogs = 32,
  };

  /// A user's standard folders are created when they are missing; the maker's folders below them
  /// are not. False leaves `out` as it was.
  static bool GetDirectoryPath(PathType type, std::string& out, void* logger = nullptr);

  // Path text.

  /// Removes every "/" at the end, the root's too. False for an empty path.
  static bool RemoveSeparatorAtEnd(std::string& path);
  /// Turns backslashes into "/" and standardises the path.
  static bool ConvertPathToOSPath(std::string& path);
  /// The canonical path of something that exists. After a failure `out` is `path`.
  static bool getAbsoluteFilePath(const std::string& path, std::string& out);
  /// By the rules of `dirname`. False for an empty path.
  static bool GetParentDirectory(std::string& path);
  /// Joins the two with one "/". False, and no change, when either is empty.
  static bool AppendPath(std::string& base, const std::string& part, void* logger = nullptr);
  /// The text after the last "/". A path without one leaves `out` as it was.
  static bool GetFileNameFromPath(const std::string& path, std::string& out,
                                  void* logger = nullptr);

  // Queries.

  /// A symbolic link counts by its target.
  static bool PathExists(const std::string& path, void* logger = nullptr);
  static bool PathExists(const std::string& path, bool& isDirectory, void* logger = nullptr);
  /// A ".DS_Store" does not count. False for what cannot be listed.
  static bool isDirectoryEmpty(const std::string& path);
  /// A symbolic link has a size of its own. `size` is 0 after a failure.
  static bool GetFileSize(const std::string& path, unsigned long long& size);
  /// The path itself when it exists, else its nearest ancestor that does.
  static std::string GetExistentParentDirectory(std::string path);

  /// Appends to `out` the paths of the folder's files or, with `recursive`, of all files and
  /// folders at any depth, each folder before its contents.
  static bool GetFilePathsAtPath(const std::string& path, std::vector<std::string>& out,
                                 bool recursive, void* logger = nullptr);
  /// The same for the names that end with `extension`, given with or without its dot.
  static bool GetFilePathsWithExtensionAtPath(const std::string& path, const std::string& extension,
                                              std::vector<std::string>& out, bool recursive,
                                              void* logger = nullptr);

  // Creating, deleting, renaming and copying.

  /// Both create the folder and the missing ones above it. With `setPermissions` the new folders
  /// get mode 0775 and, where the process may give them away, the owner and group of the nearest
  /// folder that was there.
  static bool CreateDirectoryAtPath(const std::string& path, bool setPermissions,
                                    void* logger = nullptr);
  static bool CreateDirectoryAtPathEx(const std::string& path, void* logger, bool setPermissions);
  /// Without `recursive` it refuses a folder that has entries. Nothing at the path is a failure.
  static bool DeleteDirectoryAtPath(const std::string& path, std::vector<std::string>& /*unused*/,
                                    bool recursive, bool /*unused*/, void* logger, bool logSuccess);
  /// Deletes a file or an empty folder. Nothing at the path is a success.
  static bool DeleteFileAtPath(const std::string& path, bool /*unused*/, void* logger = nullptr);
  /// Replaces a file at `to`. Both paths must lie on one volume.
  static bool RenamePathToPath(const std::string& from, const std::string& to, bool /*unused*/,
                               void* logger = nullptr);
  /// Copies a file or a whole folder, and creates the folders above `dst`. Only a file overwrites.
  /// What was at `dst` survives a copy that fails.
  static bool CopyFileFromSourceToDestination(const std::string& src, const std::string& dst,
                                              bool overwrite, bool /*unused*/, bool /*unused*/,
                                              void* logger = nullptr);
  /// Copies a folder with the system's tool, and waits for it.
  static bool utilCopySrcFolderToDstFolder(const std::string& src, const std::string& dst,
                                           bool /*unused*/);
  /// Does nothing: no function here keeps a file open.
  static bool FlushFileBuffers(const std::string& path);

  // Contents, mode and visibility.

  /// Puts a complete new file in the place of any old one. The folder must exist.
  static bool CreateFileWithContentAtPath(const std::string& path, const std::string& content,
                                          void* logger = nullptr);
  /// Reads a text in UTF-8 or else UTF-16, and gives it as UTF-8. False leaves `out` as it was.
  static bool LoadContentOfFileAtPath(const std::string& path, std::string& out,
                                      void* logger = nullptr);
  /// Reads the first `maxBytes` bytes at most. `out` is empty after a failure.
  static bool LoadContentOfFileAtPath(const std::string& path, unsigned long maxBytes,
                                      std::vector<char>& out, void* logger = nullptr);
  static bool SetMode(const std::string& path, int mode);
  /// These three ask the desktop's file browser. They are true for any folder, whatever it does.
  static bool HideDirectoryAtPath(const std::string& path, void* logger = nullptr);
  static bool UnHideDirectoryAtPath(const std::string& path, void* logger = nullptr);
  static bool OpenDirectoryAtPath(const std::string& path, void* logger = nullptr);

  // Volumes and disk images.

  /// The path must be absolute, and need not exist yet. False leaves `out` as it was.
  static bool GetVolumeNameOfPath(const std::string& path, std::string& out,
                                  void* logger = nullptr);
  /// False for a path that does not exist.
  static bool isPathANetworkDrive(const std::string& path);
  /// Attaches the image read-only at `requestedMountPoint`, which is only read, or finds where it
  /// is attached already. `mountPoint` is empty after a failure. This and the next wait for the
  /// system's tool without a limit.
  static bool MountDmgAtPath(const std::string& imagePath, std::string& requestedMountPoint,
                             std::string& mountPoint, bool /*unused*/, bool& attachedHere,
                             void* logger = nullptr);
  static bool UnmountDmgAtPath(const std::string& mountPoint, void* logger = nullptr);

  // Libraries and bundles. False leaves the result as it was.

  /// The version that is embedded in a 32-bit or a universal Mach-O library.
  static bool GetDynamicLibraryVersion(const std::string& path,
                                       StringUtils::PackageVersion& version,
                                       void* logger = nullptr);
  /// Reads the first architecture only, which must be a 64-bit one.
  static bool GetUniversalDynamicLibraryVersion(const std::string& path,
                                                StringUtils::PackageVersion& version,
                                                void* logger = nullptr);
  /// False also for a bundle that has no executable.
  static bool GetBundleExecutablePath(const std::string& bundlePath, std::string& out);
  /// The short version text of an application bundle.
  static bool getApplicationVersion(std::string appPath, std::string& version);
};

}  // namespace TAVOUtils

#include <algorithm>
#include <array>

#include "platform/bundle.h"
#include "platform/folders.h"
#include "platform/path_text.h"
#include "platform/user.h"
#include "utility/files/file_utils.h"
#include "utility/files/file_utils_internal.h"

namespace TAVOUtils {
namespace {

using PathType = FileUtils::PathType;
using platform::StandardFolder;

// Each lookup gives an empty path when it fails.

template <StandardFolder Folder>
std::string standardFolder() {
  std::string path = platform::findStandardFolder(Folder).value_or("");
  return path.size() <= files::kMaxPathLength ? path : "";
}

std::string logsFolder() {
  return platform::findLogsFolder(platform::homeFolder()).value_or("");
}

std::string temporaryFolder() {
  return "/tmp";
}

std::string program() {
  const std::string executable = platform::executablePath();
  return platform::bundleAround(executable).value_or(executable);
}

std::string programFolder() {
  return platform::withoutLastComponent(program());
}

template <auto LookUp>
std::string asConsoleUser() {
  const platform::ConsoleUserScope consoleUser;
  return LookUp();
}

constexpr auto kApplications = standardFolder<StandardFolder::Applications>;
constexpr auto kSupport = standardFolder<StandardFolder::ApplicationSupport>;
constexpr auto kPreferences = standardFolder<StandardFolder::Preferences>;
constexpr auto kSharedData = standardFolder<StandardFolder::SharedData>;
constexpr auto kUtilities = standardFolder<StandardFolder::Utilities>;
constexpr auto kUserSupport = asConsoleUser<standardFolder<StandardFolder::UserApplicationSupport>>;
constexpr auto kUserDocuments = asConsoleUser<standardFolder<StandardFolder::UserDocuments>>;

struct KnownFolder {
  PathType type;
  std::string (*lookUp)();
  const char* suffix = "";
};

constexpr auto kKnownFolders = std::to_array<KnownFolder>({
    {PathType::Applications, kApplications},
    {PathType::ApplicationSupport, kSupport},
    {PathType::CommonApplicationSupport, kSupport},
    {PathType::Home, platform::homeFolder},
    {PathType::UserDocuments, kUserDocuments},
    {PathType::UserApplicationSupport, kUserSupport},
    {PathType::SharedData, kSharedData},
    {PathType::Temporary, temporaryFolder},
    {PathType::Program, program},
    {PathType::ProgramFolder, programFolder},
    {PathType::VelorSupport, kSupport, "/Velor"},
    {PathType::UserVelorSupport, kUserSupport, "/Velor"},
    {PathType::SharedVelorData, kSharedData, "/Velor"},
    {PathType::TavoSupport, kSupport, "/Velor/TAVO"},
    {PathType::UserTavoSupport, kUserSupport, "/Velor/TAVO"},
    {PathType::SharedTavoData, kSharedData, "/Velor/TAVO"},
    {PathType::ApplicationManager, kUtilities, "/Velor Application Manager/"},
    {PathType::MarloSupport, kSupport, "/Velor/TAVO/Marlo"},
    {PathType::UserMarloSupport, kUserSupport, "/Velor/TAVO/Marlo"},
    {PathType::ZubRefs, kSupport, "/Velor/VelorApplicationManager/ZUBRefs"},
    {PathType::NuxRefs, kSupport, "/Velor/NUXRefs"},
    {PathType::DesktopCommon, kSupport, "/Velor/Velor Desktop Common"},
    {PathType::Quorvane, kUtilities, "/Velor Quorvane/"},
    {PathType::Preferences, kPreferences},
    {PathType::UserLogs, asConsoleUser<logsFolder>},
});

}  // namespace

bool FileUtils::GetDirectoryPath(PathType type, std::string& out, void* /*logger*/) {
  const auto* folder = std::ranges::find(kKnownFolders, type, &KnownFolder::type);
  if (folder == kKnownFolders.end()) return false;
  const std::string base = folder->lookUp();
  if (base.empty()) return false;
  out = base + folder->suffix;
  return true;
}

}  // namespace TAVOUtils

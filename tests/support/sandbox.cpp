#include "support/sandbox.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/error_numbers.h"
#include "platform/file.h"
#include "platform/http/cookie_store.h"
#include "platform/system_tools.h"
#include "platform/user.h"
#include "support/log_locks.h"
#include "utility/logging/diagnostics.h"

namespace fs = std::filesystem;

namespace support {
namespace {

fs::path scratchFolder;
std::map<std::string, std::optional<std::string>> originalEnvironment;

std::vector<void (*)()>& actionsAfterEachTest() {
  static std::vector<void (*)()> actions;
  return actions;
}

void assignVariable(const char* name, const char* value) {
  value ? ::setenv(name, value, /*overwrite=*/1) : ::unsetenv(name);
}

class Sandbox : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& /*test*/) override {
    std::string pattern = fs::temp_directory_path() / "notification-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::system_error(platform::lastError());
    scratchFolder = fs::canonical(pattern);
    // Servers that root starts go on as another user, and must still reach their files.
    fs::permissions(scratchFolder, fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);

    fs::create_directory(homePath());
    setEnvironment("HOME", homePath());
    for (const char* name :
         {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY",
          "SSL_CERT_FILE", "SSL_CERT_DIR", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      setEnvironment(name, nullptr);
    }
  }

  void OnTestEnd(const testing::TestInfo& /*test*/) override {
    for (const auto action : actionsAfterEachTest()) action();
    TAVOUtils::SetLogger(nullptr, nullptr);
    platform::Clock::setSpeed(1);
    platform::setConsoleUser(std::nullopt);
    platform::restoreSystemTools();
    platform::CookieStore::shared().clear();
    for (const auto& [name, value] : std::exchange(originalEnvironment, {})) {
      assignVariable(name.c_str(), value ? value->c_str() : nullptr);
    }
    removeLogLocks(scratchFolder);
    fs::remove_all(scratchFolder);
  }
};

}  // namespace

std::string scratchPath(const std::string& relative) {
  return relative.empty() ? scratchFolder : scratchFolder / relative;
}

std::string homePath(const std::string& relative) {
  return scratchPath(relative.empty() ? "home" : "home/" + relative);
}

void setEnvironment(const char* name, const char* value) {
  const char* current = std::getenv(name);
  originalEnvironment.emplace(name, current ? std::optional<std::string>(current) : std::nullopt);
  assignVariable(name, value);
}

bool runAfterEachTest(void (*action)()) {
  actionsAfterEachTest().push_back(action);
  return true;
}

std::string writeFile(const std::string& path, std::string_view bytes) {
  fs::create_directories(fs::path(path).parent_path());
  EXPECT_EQ(platform::writeFileAtomically(path, bytes), std::error_code()) << path;
  return path;
}

std::string writeScript(const std::string& path, const std::string& body) {
  writeFile(path, "#!/bin/sh\n" + body + "\n");
  fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add);
  return path;
}

std::string readFile(const std::string& path) {
  std::string bytes;
  EXPECT_EQ(platform::readFile(path, bytes), std::error_code()) << path;
  return bytes;
}

}  // namespace support

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new support::Sandbox);
  return RUN_ALL_TESTS();
}

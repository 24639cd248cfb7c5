/*
 * Tells which user and home folder the process works with, and lets a scope take on the console
 * user's identity. The console user is one value for the whole process, kept under a lock and
 * handed out as a copy; homeFolder and ConsoleUserScope both compare it with the effective user.
 */
#include "platform/user.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <mutex>

#include "platform/environment.h"

namespace platform {
namespace {

constexpr std::size_t kAccountEntrySize = 4096;

std::mutex consoleLock;
std::optional<User> userAtConsole;  // guarded by consoleLock

// The entry's strings lie in `texts`, so the folder is copied out before that array goes. An
// unknown user gives an empty string.
std::string accountHomeFolder(UserId user) {
  std::array<char, kAccountEntrySize> texts{};
  passwd entry{};
  passwd* found = nullptr;
  ::getpwuid_r(user, &entry, texts.data(), texts.size(), &found);
  return found ? found->pw_dir : "";
}

}  // namespace

std::optional<User> consoleUser() {
  const std::lock_guard guard(consoleLock);
  return userAtConsole;
}

void setConsoleUser(std::optional<User> user) {
  const std::lock_guard guard(consoleLock);
  userAtConsole = std::move(user);
}

UserId realUserId() {
  return ::getuid();
}

UserId effectiveUserId() {
  return ::geteuid();
}

std::string homeFolder() {
  // Comes before HOME, which a switch of the effective user leaves unchanged.
  if (const auto user = consoleUser(); user && user->id == effectiveUserId()) {
    return user->homeFolder;
  }
  const std::string home = environmentVariable("HOME");
  return home.empty() ? accountHomeFolder(effectiveUserId()) : home;
}

ConsoleUserScope::ConsoleUserScope() {
  const auto user = consoleUser();
  const UserId current = effectiveUserId();
  // A scope nested in one that has switched ends here, so only the outer one switches back.
  if (!user || user->id == current) return;
  refused = ::seteuid(user->id) != 0;
  if (!refused) previousUser = current;
}

ConsoleUserScope::~ConsoleUserScope() {
  // The way back, to the real or the saved user, is always open.
  if (previousUser) std::ignore = ::seteuid(*previousUser);
}

}  // namespace platform

#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

using UserId = std::uint32_t;
using GroupId = std::uint32_t;

struct User {
  UserId id = 0;
  GroupId groupId = 0;
  std::string homeFolder;
};

/// The user who is logged in at the machine's console. Linux knows none.
std::optional<User> consoleUser();

/// For tests: from now on `user` is at the console.
void setConsoleUser(std::optional<User> user);

UserId realUserId();
UserId effectiveUserId();

/// The home folder of the effective user; empty when that user has none.
std::string homeFolder();

/// Makes the console user, if there is one, the effective user for its scope.
/// That holds for every thread of the process.
class ConsoleUserScope {
 public:
  ConsoleUserScope();
  ConsoleUserScope(const ConsoleUserScope&) = delete;
  ConsoleUserScope& operator=(const ConsoleUserScope&) = delete;
  ~ConsoleUserScope();

  /// The process lacks the right to switch, and stays its own user.
  bool wasRefused() const { return refused; }

 private:
  std::optional<UserId> previousUser;  // set when the user was switched
  bool refused = false;
};

}  // namespace platform

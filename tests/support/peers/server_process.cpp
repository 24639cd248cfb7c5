#include "support/peers/server_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <sstream>

#include "platform/error_numbers.h"
#include "platform/file.h"
#include "support/eventually.h"
#include "utility/strings/string_utils.h"

namespace support {
namespace {

using platform::retryIfInterrupted;

/// Servers live in folders that an ordinary user's PATH lacks.
std::string findProgram(const std::string& name) {
  for (const std::string folder : {"/usr/sbin/", "/usr/bin/", "/usr/local/sbin/"}) {
    if (::access((folder + name).c_str(), X_OK) == 0) return folder + name;
  }
  throw std::runtime_error(name + " is not installed; see scripts/packages.txt");
}

std::string contentOf(const std::string& path) {
  std::string bytes;
  return platform::readFile(path, bytes) ? "" : bytes;
}

// These two run in forked copies of a process with threads: nothing may allocate.

[[noreturn]] void becomeServer(char* const* command) {
  ::setpgid(0, 0);
  ::dup2(::open("/dev/null", O_RDONLY | O_CLOEXEC), STDIN_FILENO);
  ::execv(command[0], command);
  ::_exit(1);
}

[[noreturn]] void becomeWarden(char* const* command, int lifeline, const char* outputFile,
                               const std::vector<std::string>& leftovers) {
  // Out of reach of a Ctrl-C, and heir to whatever the server leaves behind.
  ::setsid();
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  ::dup2(lifeline, STDIN_FILENO);
  ::dup2(::open(outputFile, O_WRONLY | O_CREAT | O_APPEND, 0666), STDOUT_FILENO);
  ::dup2(STDOUT_FILENO, STDERR_FILENO);
  ::closefrom(STDERR_FILENO + 1);

  // A server that ends by itself cuts the lifeline too.
  struct sigaction onServerEnd {};
  onServerEnd.sa_handler = [](int) { ::shutdown(STDIN_FILENO, SHUT_RDWR); };
  ::sigaction(SIGCHLD, &onServerEnd, nullptr);

  const pid_t server = ::fork();
  if (server == 0) becomeServer(command);
  if (server < 0) ::_exit(1);
  ::setpgid(server, server);
  char nothing = 0;
  retryIfInterrupted([&] { return ::read(STDIN_FILENO, &nothing, 1); });

  ::kill(-server, SIGKILL);
  while (retryIfInterrupted([] { return ::wait(nullptr); }) > 0) continue;
  for (const auto& path : leftovers) ::unlink(path.c_str());
  ::_exit(0);
}

}  // namespace

ServerProcess::ServerProcess(std::vector<std::string> command, std::string output,
                             const std::vector<std::string>& leftovers)
    : outputFile(std::move(output)) {
  command.front() = findProgram(command.front());
  std::vector<char*> words;
  for (auto& word : command) words.push_back(word.data());
  words.push_back(nullptr);

  std::array ends{-1, -1};
  ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data());
  lifeline = platform::Descriptor(ends[0]);
  const platform::Descriptor wardensEnd(ends[1]);
  warden = lifeline ? ::fork() : -1;
  if (warden < 0) throw std::system_error(platform::lastError(), "cannot start " + command.front());
  if (warden == 0) becomeWarden(words.data(), wardensEnd.get(), outputFile.c_str(), leftovers);
}

ServerProcess::~ServerProcess() {
  // Closing would not do while a forked child holds the descriptor too.
  ::shutdown(lifeline.get(), SHUT_RDWR);
  retryIfInterrupted([&] { return ::waitpid(warden, nullptr, 0); });
}

void ServerProcess::awaitListening(const Port& port) const {
  if (!eventually([&] { return hasEnded() || port.acceptsConnections(); }) || hasEnded()) {
    throw std::runtime_error("the server did not start:\n" + contentOf(outputFile));
  }
}

bool ServerProcess::hasEnded() const {
  char nothing = 0;
  return ::recv(lifeline.get(), &nothing, 1, MSG_DONTWAIT) == 0;
}

std::string writePeerFile(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (const auto error = platform::writeFileAtomically(path, bytes)) {
    throw std::system_error(error, path);
  }
  return path;
}

std::string filledIn(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [name, value] : values) {
    StringUtils::Replace(text, "{" + name + "}", value);
  }
  return text;
}

std::vector<std::vector<std::string>> readLog(const std::string& path,
                                              const std::string& separator) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(contentOf(path));
  // A last line without its end is still being written.
  for (std::string line; std::getline(lines, line) && !lines.eof();) {
    StringUtils::SplitStrings(rows.emplace_back(), line, separator);
  }
  return rows;
}

}  // namespace support

#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <new>

#include "platform/c_handle.h"
#include "platform/descriptor.h"
#include "platform/host_call.h"

// The host's children are the host's business: it may reap them all, or have the system do so, and
// nobody is left to reap ours once the library is gone. So a go-between, a forked copy of the host
// that never outlasts the call, starts the program and reports through shared memory.

namespace platform {
namespace {

constexpr std::size_t kOutputChunkSize = 4096;

enum class Attendance { LeaveRunning, AwaitExit };

struct Report {
  int startError = ECHILD;  // stays when the go-between is killed
  std::optional<int> exitStatus;
};

void unmapReport(Report* report) {
  ::munmap(report, sizeof(Report));
}

/// A report that a forked process can fill in; null on failure.
CHandle<Report, &unmapReport> mapReport() {
  void* memory = ::mmap(nullptr, sizeof(Report), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                        /*fd=*/-1, /*offset=*/0);
  return CHandle<Report, &unmapReport>(memory == MAP_FAILED ? nullptr : new (memory) Report);
}

/// The list that `exec` takes. It points into the two parameters.
std::vector<char*> commandLine(const std::string& program,
                               const std::vector<std::string>& arguments) {
  std::vector<char*> words{const_cast<char*>(program.c_str())};
  for (const auto& argument : arguments) words.push_back(const_cast<char*>(argument.c_str()));
  words.push_back(nullptr);
  return words;
}

bool holdsNul(const std::string& text) {
  return text.find('\0') != std::string::npos;
}

/// The child starts with every signal blocked, so that no handler of the host ever runs in it.
pid_t forkWithSignalsBlocked() {
  sigset_t all;
  sigset_t previous;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t child = [] {
    // The host's fork handlers run on this thread, before the fork and after it.
    const HostCall inProgress;
    return ::fork();
  }();
  if (child != 0) ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return child;
}

/// Returns once the child has ended, even when somebody else has reaped it and taken its status.
std::optional<int> awaitExit(pid_t child) {
  int status = 0;
  const pid_t reaped = retryIfInterrupted([&] { return ::waitpid(child, &status, 0); });
  if (reaped != child || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

/// Returns 0, or the number of the error.
int spawn(pid_t& child, char* const* command, Attendance attendance) {
  sigset_t all;
  sigset_t none;
  ::sigfillset(&all);
  ::sigemptyset(&none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (attendance == Attendance::LeaveRunning) flags |= POSIX_SPAWN_SETSID;

  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  ::posix_spawnattr_setsigdefault(&attributes, &all);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setflags(&attributes, flags);
  const int error = ::posix_spawn(&child, command[0], nullptr, &attributes, command, environ);
  ::posix_spawnattr_destroy(&attributes);
  return error;
}

/// The host's other threads are gone here, with whatever locks they held: nothing may allocate.
[[noreturn]] void actAsGoBetween(char* const* command, Attendance attendance,
                                 const Descriptor& output, Report& report) {
  if (output) {
    ::dup2(output.get(), STDOUT_FILENO);
    // It was this descriptor already, and still closes on exec, if the host has closed its own.
    ::fcntl(STDOUT_FILENO, F_SETFD, 0);
  }
  ::closefrom(STDERR_FILENO + 1);
  ::signal(SIGCHLD, SIG_DFL);

  pid_t child = 0;
  report.startError = spawn(child, command, attendance);
  if (report.startError == 0 && attendance == Attendance::AwaitExit) {
    report.exitStatus = awaitExit(child);
  }
  ::_exit(0);
}

/// False when a read fails.
bool readToEnd(Descriptor pipe, std::string& bytes) {
  std::array<char, kOutputChunkSize> chunk;
  while (true) {
    const ssize_t count =
        retryIfInterrupted([&] { return ::read(pipe.get(), chunk.data(), chunk.size()); });
    if (count <= 0) return count == 0;
    bytes.append(chunk.data(), count);
  }
}

Report launch(const std::string& program, const std::vector<std::string>& arguments,
              Attendance attendance, std::string* output) {
  // The program would see such a text cut short.
  if (holdsNul(program) || std::ranges::any_of(arguments, holdsNul)) return {.startError = EINVAL};

  const auto command = commandLine(program, arguments);
  const auto report = mapReport();
  std::array ends{-1, -1};
  if (!report || (output && ::pipe2(ends.data(), O_CLOEXEC) != 0)) return {.startError = errno};
  Descriptor readingEnd(ends[0]);
  Descriptor writingEnd(ends[1]);

  const pid_t goBetween = forkWithSignalsBlocked();
  if (goBetween < 0) return {.startError = errno};
  if (goBetween == 0) actAsGoBetween(command.data(), attendance, writingEnd, *report);

  writingEnd.close();
  const bool hasAllOutput = !output || readToEnd(std::move(readingEnd), *output);
  awaitExit(goBetween);
  return hasAllOutput ? *report : Report{.startError = EIO};
}

}  // namespace

std::error_code startProgram(const std::string& program,
                             const std::vector<std::string>& arguments) {
  const int error = launch(program, arguments, Attendance::LeaveRunning, nullptr).startError;
  return error == 0 ? std::error_code() : std::error_code(error, std::generic_category());
}

std::optional<int> runProgram(const std::string& program, const std::vector<std::string>& arguments,
                              std::string* output) {
  return launch(program, arguments, Attendance::AwaitExit, output).exitStatus;
}

}  // namespace platform

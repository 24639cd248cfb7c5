/*
 * Runs real programs through runProgram, which waits and gives the exit status, and startProgram,
 * which returns an error code and leaves the program running. Short shell scripts in the scratch
 * folder show what they were given, and hasChildren tells whether a process was left to reap.
 * Later tests change the signal settings, descriptors and threads of the test process, which plays
 * the host, and the last one runs the opener binary.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "platform/descriptor.h"
#include "support/eventually.h"
#include "support/sandbox.h"
#include "utility/scope_exit.h"

using namespace std::string_literals;
using platform::runProgram;
using platform::startProgram;
using support::scratchPath;
using support::writeScript;

namespace {

using Arguments = std::vector<std::string>;

/// What a program that succeeds prints.
std::string outputOf(const std::string& program, const Arguments& arguments) {
  std::string output;
  EXPECT_EQ(runProgram(program, arguments, &output), 0) << program;
  return output;
}

/// Running or waiting to be reaped.
bool hasChildren() {
  // WNOWAIT leaves the child's status in place, so looking does not reap it. With a child still
  // running the call also returns 0, because of WNOHANG; it fails only when there is no child at
  // all.
  siginfo_t child{};
  return ::waitid(P_ALL, 0, &child, WEXITED | WNOHANG | WNOWAIT) == 0;
}

/// For its scope, the host treats `signal` with `handler`.
auto handleSignal(int signal, void (*handler)(int)) {
  // The handler is installed while the capture is initialised, so it is in force on return. Keep
  // the result in a named variable, or the old handler comes back at once.
  return TAVOUtils::ScopeExit(
      [signal, previous = std::signal(signal, handler)] { std::signal(signal, previous); });
}

TEST(Process, PassesArgumentsUntouchedAndGivesStatusAndOutput) {
  const auto script = writeScript(scratchPath("tool"), R"(printf '[%s]' "$@"; exit 3)");
  std::string output;
  // The script puts brackets round each argument, so the empty one stays visible as [], and an
  // unexpanded $HOME shows that no shell read the arguments.
  EXPECT_EQ(runProgram(script, {"a b", "", "$HOME; *"}, &output), 3);
  EXPECT_EQ(output, "[a b][][$HOME; *]");

  // More than a pipe holds.
  EXPECT_EQ(outputOf("/usr/bin/head", {"-c", "1000000", "/dev/zero"}).size(), 1000000U);
  // A program killed by a signal has no exit status, so the result is the same nullopt as for one
  // that could not start.
  EXPECT_EQ(runProgram(writeScript(scratchPath("dies"), "kill -9 $$"), {}), std::nullopt);
  EXPECT_FALSE(hasChildren());
}

TEST(Process, SaysWhyAProgramCannotStart) {
  const auto noShebang = support::writeFile(scratchPath("text"), "exit 0\n");
  EXPECT_EQ(startProgram(noShebang, {}), std::errc::permission_denied);
  // With execute permission but no #! line the kernel itself refuses the file, and no shell is
  // tried in its place.
  std::filesystem::permissions(noShebang, std::filesystem::perms::owner_all);
  EXPECT_EQ(startProgram(noShebang, {}), std::errc::executable_format_error);
  EXPECT_EQ(startProgram("true", {}), std::errc::no_such_file_or_directory);
  // The s suffix keeps the zero byte inside the string. Passed on as a C string, the argument
  // would silently end at "cut".
  EXPECT_EQ(startProgram("/bin/true", {"cut\0short"s}), std::errc::invalid_argument);
  EXPECT_EQ(runProgram(scratchPath("missing"), {}), std::nullopt);
  EXPECT_FALSE(hasChildren());
}

TEST(Process, LeavesAStartedProgramRunningAndIsNotItsParent) {
  // The script waits for the file "go", then renames it to "done", which proves that it was still
  // running after startProgram returned. It also leaves the loop when its own file is deleted, so
  // it cannot outlive the scratch folder for long.
  const auto script = writeScript(scratchPath("product"), R"(
    while [ -e "$0" ] && [ ! -e "$1" ]; do sleep 0.02; done
    exec mv "$1" "$2")");
  ASSERT_FALSE(startProgram(script, {scratchPath("go"), scratchPath("done")}));
  EXPECT_FALSE(hasChildren());

  support::writeFile(scratchPath("go"), "");
  EXPECT_TRUE(support::eventually([] { return std::filesystem::exists(scratchPath("done")); }));
}

TEST(Process, HandsOnNoDescriptorAndNoSignalSetting) {
  const platform::Descriptor hostsFile(::open("/dev/null", O_RDONLY));
  // Ignored signals and the blocked mask survive an exec, so the child has them unless they are
  // reset for it.
  const auto ignoring = handleSignal(SIGUSR1, SIG_IGN);
  // A signal mask belongs to a thread, so SIGTERM is blocked on a thread of its own and the test's
  // thread keeps its mask. In the status file signal n is bit n - 1: signal 32 gives the 8 and 33
  // the 1 that the pattern allows, while a SIGUSR1 handed on would appear as 200.
  std::jthread([] {
    sigset_t signals;
    ::sigemptyset(&signals);
    ::sigaddset(&signals, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // The fourth is the folder that is being listed.
    EXPECT_EQ(outputOf("/bin/ls", {"-m", "/proc/self/fd"}), "0, 1, 2, 3\n");
    // The C library keeps signals 32 and 33 for itself.
    EXPECT_THAT(outputOf("/bin/cat", {"/proc/self/status"}),
                testing::ContainsRegex("SigBlk:.0{16}\nSigIgn:.0{7}[01][08]0{7}\n"));

    ::pthread_sigmask(SIG_BLOCK, nullptr, &signals);
    // Starting a program must also leave the caller's own mask as it was: SIGTERM still blocked
    // and nothing added.
    EXPECT_TRUE(::sigismember(&signals, SIGTERM));
    EXPECT_FALSE(::sigismember(&signals, SIGINT));
  }).join();
}

TEST(Process, GetsTheStatusOnManyThreadsWhateverTheHostDoesAboutChildren) {
  void (*const reapAll)(int) = [](int) {
    // The handler can interrupt code that is about to read errno, and waitpid overwrites it.
    const int error = errno;
    while (::waitpid(-1, nullptr, WNOHANG) > 0) continue;
    errno = error;
  };
  const auto script = writeScript(scratchPath("tool"), R"(printf "$1"; exit "$1")");
  // Under SIG_IGN the kernel discards the statuses of children, and reapAll may collect a child
  // before runProgram does. The right status has to arrive in both cases.
  for (const auto handler : {SIG_DFL, SIG_IGN, reapAll}) {
    const auto handling = handleSignal(SIGCHLD, handler);
    std::vector<std::jthread> threads;
    for (int status = 0; status < 8; ++status) {
      threads.emplace_back([&script, status] {
        std::string output;
        EXPECT_EQ(runProgram(script, {std::to_string(status)}, &output), status);
        EXPECT_EQ(output, std::to_string(status));
        EXPECT_FALSE(startProgram("/bin/true", {}));
      });
    }
    // Destroying the threads joins them, so all runs are over before children are looked for.
    threads.clear();
    EXPECT_FALSE(hasChildren());
    // std::signal returns the handler it replaces, so setting the same one again reveals whether a
    // run had changed it.
    EXPECT_EQ(std::signal(SIGCHLD, handler), handler);
  }
}

TEST(Opener, BecomesTheProgramOrFails) {
  const auto product = writeScript(scratchPath("a product"), R"(printf '[%s]' "$@"; exit 7)");
  std::string output;
  // The opener uses up the first -a and the product's path; the second -a is an ordinary argument
  // for the product. Status 7 is the product's own.
  EXPECT_EQ(runProgram(OPENER_PATH, {"-a", product, "-a", "two words"}, &output), 7);
  EXPECT_EQ(output, "[-a][two words]");

  for (const Arguments& wrong :
       {Arguments{"-a"}, Arguments{"-b", product}, Arguments{"-a", scratchPath("missing")}}) {
    EXPECT_EQ(runProgram(OPENER_PATH, wrong), EXIT_FAILURE);
  }
}

}  // namespace

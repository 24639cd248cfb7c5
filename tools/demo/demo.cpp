// Sends one file through the real library: from an HTTPS server on loopback, by way of the
// stand-in host, to a program. scripts/demo runs it.

#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/desktop.h"
#include "host/stand_in_host.h"
#include "platform/file.h"
#include "platform/uuid.h"
#include "support/peers/certificate.h"
#include "support/peers/scripted_server.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kUnauthorized = 401;
constexpr int kStageWidth = 25;
constexpr auto kProgramPatience = 2s;
constexpr auto kProgramPollInterval = 10ms;

struct Arguments {
  std::string library;
  fs::path scratch;
  fs::path file;
  std::string program;
};

std::string contentOf(const fs::path& path) {
  std::string bytes;
  if (const auto error = platform::readFile(path, bytes)) throw std::system_error(error, path);
  return bytes;
}

// NOLINTBEGIN(concurrency-mt-unsafe): no other thread has started yet.
void prepareEnvironment(const fs::path& home, const support::Certificate& certificate) {
  fs::remove_all(home);
  fs::create_directories(home);
  ::setenv("HOME", home.c_str(), /*replace=*/1);
  ::setenv("SSL_CERT_FILE", certificate.file.c_str(), /*replace=*/1);
  ::setenv("no_proxy", "127.0.0.1", /*replace=*/1);
}
// NOLINTEND(concurrency-mt-unsafe)

/// Prints each report as it arrives, and returns the last.
host::Report followReports(const host::Desktop& desktop) {
  for (std::size_t number = 0;; ++number) {
    const auto report = desktop.reports.waitForNumber(number);
    if (!report) throw std::runtime_error("the module has stopped reporting");
    std::cout << "  " << std::left << std::setw(kStageWidth) << report->stage << report->status;
    if (!report->errorType.empty()) {
      std::cout << ' ' << report->errorType << ' ' << report->errorCode;
    }
    std::cout << std::endl;
    if (report->isLast()) return *report;
  }
}

/// Lets a short-lived program have its say before the demo has the last word.
void giveTheProgramAMoment() {
  const auto limit = std::chrono::steady_clock::now() + kProgramPatience;
  while (::waitpid(-1, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(kProgramPollInterval);
  }
}

/// True when the module reports the launch.
bool pushToDesktop(const Arguments& arguments, const std::string& server,
                   const std::string& token) {
  host::StandInHost host(arguments.library);
  host::Desktop desktop(host, token);
  const host::Push push{.uri = "/files/1", .name = arguments.file.filename()};
  desktop.install(push.product, {.launchPath = arguments.program});

  host.initialize();
  desktop.signIn(server);
  desktop.send(push);
  const bool launched = followReports(desktop).stage == "LAUNCH_COMPLETE";
  desktop.waitUntilHandled(push.id);

  for (const auto& tray : desktop.trayNotifications.all()) {
    std::cout << "  Tray: " << tray.title << ": " << tray.message << '\n';
  }
  return launched;
}

bool checkDownload(const fs::path& home, const fs::path& name, const std::string& bytes) {
  for (const auto& entry : fs::recursive_directory_iterator(home / "Library/Application Support")) {
    if (!entry.is_regular_file() || entry.path().filename() != name) continue;
    const bool intact = contentOf(entry) == bytes;
    std::cout << "It landed in " << fs::proximate(entry).parent_path().string() << '\n'
              << (intact ? "The bytes match.\n" : "The bytes differ.\n");
    return intact;
  }
  std::cout << "No file of that name has landed.\n";
  return false;
}

bool runDemo(const Arguments& arguments) {
  // Read first: it may lie in the home folder of the last run, which is about to go.
  const std::string bytes = contentOf(arguments.file);
  const std::string token = platform::newUuid();
  const fs::path home = arguments.scratch / "home";
  const support::Certificate certificate(arguments.scratch / "tls");
  prepareEnvironment(home, certificate);
  // The module lets go of the program that it launches; this makes it the demo's child.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);

  const support::ScriptedServer server(certificate, [&](const support::Request& request) {
    const bool authorized = request.fields.find("Authorization") == "Bearer " + token;
    return authorized ? support::Reply::file(request, bytes)
                      : support::Reply{.status = kUnauthorized};
  });
  const std::string address = server.origin();

  std::cout << "Sending " << arguments.file.filename().string() << " by way of " << address << '\n';
  const bool launched = pushToDesktop(arguments, address, token);
  giveTheProgramAMoment();
  return checkDownload(home, arguments.file.filename(), bytes) && launched;
}

}  // namespace

int main(int argc, char** argv) try {
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (words.size() != 4) throw std::runtime_error("expected LIBRARY SCRATCH_FOLDER FILE PROGRAM");
  return runDemo({words[0], words[1], words[2], words[3]}) ? EXIT_SUCCESS : EXIT_FAILURE;
} catch (const std::exception& failure) {
  std::cerr << "demo: " << failure.what() << '\n';
  return EXIT_FAILURE;
}

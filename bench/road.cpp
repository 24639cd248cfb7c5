// usage: bench_road [SERVER URI TARGET]
// Takes one push through the real library, from its notification to the launch, and moves the file
// to TARGET. Without arguments it only loads the library.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/desktop.h"
#include "host/stand_in_host.h"

namespace {

/// Returns the path of the downloaded file.
std::string push(host::StandInHost& host, const std::string& server, const std::string& uri) {
  host::Desktop desktop(host, "a-token");
  const host::Push push{.uri = uri};
  desktop.install(push.product, {.launchPath = "/bin/true"});
  host.initialize();
  desktop.signIn(server);
  desktop.send(push);

  const auto last = desktop.reports.waitFor(std::mem_fn(&host::Report::isLast));
  if (!last || last->stage != "LAUNCH_COMPLETE") throw std::runtime_error("There was no launch.");
  const std::string announcement = "Download path for asset : ";
  return host.waitForLogLine(announcement).value().text.substr(announcement.size());
}

}  // namespace

int main(int argc, char** argv) try {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  host::StandInHost host(MODULE_LIBRARY);
  if (arguments.empty()) return EXIT_SUCCESS;
  if (arguments.size() != 3) throw std::runtime_error("usage: bench_road [SERVER URI TARGET]");
  std::filesystem::rename(push(host, arguments[0], arguments[1]), arguments[2]);
  return EXIT_SUCCESS;
} catch (const std::exception& failure) {
  std::cerr << failure.what() << '\n';
  return EXIT_FAILURE;
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "host/desktop.h"
#include "host/stand_in_host.h"
#include "support/eventually.h"
#include "support/peers/scripted_server.h"
#include "support/sandbox.h"

namespace {

/// Exits in the middle of a download, and holds the process up after the library's static objects
/// have had their turn. Exits with 0 if the module's threads finish that push and begin no other.
[[noreturn]] void exitDuringADownload() {
  const support::Certificate certificate(support::scratchPath("tls"));
  support::setEnvironment("SSL_CERT_FILE", certificate.file);
  support::setEnvironment("LANG", "de_DE.UTF-8");
  support::ScriptedServer server(
      certificate,
      support::always({.fields = {{"Set-Cookie", "name=value"}}, .body = "asset", .stallAt = 2}));

  // What is registered before the library loads runs after the library's destructors.
  static std::function<void()> lastWords;
  std::atexit([] { lastWords(); });

  host::StandInHost host(MODULE_PATH);
  host::Desktop desktop(host, "token");
  desktop.install("VIEW", {.launchPath = "/bin/true"});
  host.initialize();
  desktop.signIn(server.url("assets"));
  desktop.send(
      std::vector<host::Push>{{.id = "in hand", .arguments = {"[LOCALE]"}}, {.id = "next"}});

  lastWords = [&] {
    server.release();
    const bool launched =
        desktop.waitUntilHandled("in hand") && desktop.trayNotifications.all().empty();
    host.finalize();
    std::_Exit(launched && host.requestsNamed("PostNotifications").size() == 1 ? 0 : 1);
  };
  if (!support::eventually([&] { return !server.requests().empty(); })) std::_Exit(2);
  std::exit(3);
}

TEST(LibraryDeathTest, ItsThreadsOutliveAnExitWithoutFinalize) {
  EXPECT_EXIT(exitDuringADownload(), testing::ExitedWithCode(0), "");
}

}  // namespace

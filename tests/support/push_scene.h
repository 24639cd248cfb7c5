#pragma once

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/desktop.h"
#include "host/stand_in_host.h"
#include "host/xml_text.h"
#include "support/bytes.h"
#include "support/eventually.h"
#include "support/flattened.h"
#include "support/peers/certificate.h"
#include "support/peers/scripted_server.h"
#include "support/peers/squid.h"
#include "support/sandbox.h"
#include "utility/logging/log_level.h"
#include "utility/strings/string_utils.h"

namespace support {

using Texts = std::vector<std::string>;

/// All that surrounds a push: an initialised module in a desktop, and an asset server that wants
/// the user's token. When it goes, it fails the test if a secret is in any log.
class PushScene {
 public:
  static constexpr const char* kToken = "secret-access-token";
  static constexpr const char* kLaunched = "LAUNCH_COMPLETE SUCCESS";

  /// `module` is what a `host::StandInHost` takes.
  explicit PushScene(const auto& module) : host(module) {
    writeFile(homePath("Library/Logs/KWT.trace"), "");
    desktop.install("VIEW", {.launchPath = "/bin/true"});
    host.initialize();
  }

  ~PushScene() {
    server.release();
    host.finalize();
    std::string logs;
    for (const auto& line : host.logLines.all()) logs += line.text + "\n";
    for (const auto& file : filesUnder(homePath("Library/Logs"))) logs += readFile(file);
    for (const std::string& secret : Texts{kToken, Squid::kPassword, proxyLoginAsSent()}) {
      EXPECT_THAT(logs, testing::Not(testing::HasSubstr(secret)));
    }
  }

  void signIn() { desktop.signIn(server.origin()); }

  /// Sends the push and waits until the module has finished with it.
  void carryOut(const host::Push& push) {
    desktop.send(push);
    ASSERT_TRUE(desktop.waitUntilHandled(push.id));
  }

  /// Each as "STAGE STATUS", followed by the type and the code of an error.
  Texts reportsOn(const std::string& pushId) const {
    Texts texts;
    for (const host::Report& report : desktop.reports.all()) {
      if (report.pushId != pushId) continue;
      texts.push_back(report.stage + " " + report.status);
      if (report.errorType.empty()) continue;
      texts.back() += " " + report.errorType + " " + report.errorCode;
    }
    return texts;
  }

  std::string lastReportOn(const std::string& pushId) const {
    const Texts reports = reportsOn(pushId);
    return reports.empty() ? "" : reports.back();
  }

  /// The texts that the module has logged as errors.
  Texts errorsLogged() const {
    Texts texts;
    for (const host::LogLine& line : host.logLines.all()) {
      if (line.level == static_cast<int>(tavo::Log_Level::Error)) texts.push_back(line.text);
    }
    return texts;
  }

  /// The messages since the last call.
  Texts takeTrayMessages() {
    Texts messages;
    for (const auto& tray : desktop.trayNotifications.take()) messages.push_back(tray.message);
    return messages;
  }

  static Texts targetsAskedOf(const ScriptedServer& server) {
    Texts targets;
    for (const Request& request : server.requests()) targets.push_back(request.target);
    return targets;
  }

  static std::string downloadsFolder() {
    return homePath("Library/Application Support/Velor/TAVO/PushToDesktop");
  }

  static Texts downloadedFiles() { return filesUnder(downloadsFolder()); }

  /// A product that keeps the arguments with which it is started.
  static std::string writeProduct(const std::string& name) {
    return writeScript(
        scratchPath("products/" + name),
        R"(for word; do printf '%s\0' "$word"; done >"$0.new"; mv "$0.new" "$0.args")");
  }

  /// Waits for a product of `writeProduct` to have run.
  static Texts argumentsOf(const std::string& product) {
    const std::string file = product + ".args";
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(file); })) << product;
    Texts arguments;
    std::istringstream words(readFile(file));
    for (std::string word; std::getline(words, word, '\0');) arguments.push_back(word);
    return arguments;
  }

  const std::string asset = randomBytes(300'000);
  const Certificate certificate = trusted(Certificate(scratchPath("tls")));

  /// It has the asset under every path. "/status/404" and its like give that status, "/slow"
  /// stalls half way until the server is released, and "/silent" says nothing at all until then.
  ScriptedServer server{certificate, [this](const Request& request) { return answer(request); }};
  host::StandInHost host;
  host::Desktop desktop{host, kToken};

 private:
  static std::string proxyLoginAsSent() {
    const std::string login = std::string(Squid::kUser) + ":" + Squid::kPassword;
    std::string encoded;
    StringUtils::EncodeDataInBase64(login.data(), static_cast<int>(login.size()), encoded);
    return encoded;
  }

  static Certificate trusted(Certificate certificate) {
    setEnvironment("SSL_CERT_FILE", certificate.file);
    return certificate;
  }

  static Texts filesUnder(const std::string& folder) {
    Texts files;
    std::error_code missing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, missing)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
  }

  Reply answer(const Request& request) const {
    const std::string statusFolder = "/temp/status/";
    if (request.fields.find("Authorization") != std::string("Bearer ") + kToken) {
      return {.status = 401};
    }
    if (request.target.starts_with(statusFolder)) {
      return {.status = std::stoi(request.target.substr(statusFolder.size()))};
    }
    if (request.target == "/temp/silent") return Reply::stall();
    Reply reply{.body = asset};
    if (request.target == "/temp/slow") reply.stallAt = asset.size() / 2;
    return reply;
  }
};

}  // namespace support

#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/journal.h"
#include "host/stand_in_host.h"

namespace host {

/// One installed version of a product, as the apps panel knows it.
struct Installation {
  std::string launchPath;
  std::string version = "1.0";
  std::string displayName = "Viewer";
  bool isActive = false;  ///< being installed or updated, so a launch must wait
};

/// A file that another device sends, and the product that is to open it.
struct Push {
  /// The JSON that the sending device writes.
  std::string payload() const;
  /// The children of the notification's element.
  std::string fields() const;

  std::string id = "push-1";
  std::string requestId = "request-of-" + id;
  std::string uri = "/files/picture.png";
  std::string name = "picture.png";
  std::string product = "VIEW";
  std::vector<std::string> arguments = {"[ASSET_PATH]"};
  std::string state = "NEW";
  std::string timestamp;                    ///< empty is now
  std::optional<std::string> otherPayload;  ///< sent in place of `payload()`
};

/// What the sending device is told.
struct Report {
  /// Nothing follows the report of a launch or of an error.
  bool isLast() const { return status != "INPROGRESS"; }

  std::string pushId;
  std::string stage;
  std::string status;
  std::string errorType;
  std::string errorCode;
};

struct TrayNotification {
  std::string title;
  std::string message;
  std::string context;  ///< what a click on it sends back to the module
};

/// The desktop around a stand-in host: a user, installed products, the tray and the notification
/// service. Any thread may call it.
class Desktop {
 public:
  static constexpr const char* kUserId = "user-1";
  static constexpr const char* kDeviceId = "this-desktop";
  static constexpr const char* kSenderId = "a-phone";
  static constexpr const char* kClientId = "stand-in-client";

  /// Takes over the host's replies for these components. The module must be finalized before the
  /// desktop goes, so the destructor does that.
  Desktop(StandInHost& host, const std::string& accessToken);
  ~Desktop();

  /// Both name the asset server, as scheme, host and port.
  void announceAssetServer(const std::string& assetServer);
  void signIn(const std::string& assetServer);
  void install(const std::string& product, const Installation& installation);

  /// Delivers the pushes in one message, and returns the module's reply.
  std::string send(const std::vector<Push>& pushes);
  std::string send(const Push& push) { return send(std::vector{push}); }

  /// Waits until the module has marked the push expired. False when time runs out.
  bool waitUntilHandled(const std::string& pushId) const;

  /// Whether the service answers each post with the id that it gives the feedback. It does until
  /// told otherwise.
  void answerPosts(bool answers) { answersPosts = answers; }

  /// The module holds reports back until the service has answered its first one, and then sends
  /// only the latest. This desktop answers at once, so that all of them arrive.
  Journal<Report> reports;
  Journal<std::string> expiredPushIds;
  Journal<TrayNotification> trayNotifications;

 private:
  std::string describeProduct(const Request& request) const;
  void takePost(const Request& request);
  void takeUpdate(const Request& request);

  StandInHost& host;
  std::atomic<bool> answersPosts = true;
  mutable std::mutex productsLock;
  std::multimap<std::string, Installation> products;  // guarded by productsLock
};

}  // namespace host

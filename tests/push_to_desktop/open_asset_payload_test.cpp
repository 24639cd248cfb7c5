/*
 * Feeds notifications, as XML envelopes with a JSON payload inside, to P2DOpenAsset and reads back
 * its state, records, properties and last error. Only one member or element varies from case to
 * case, so an unexpected result points to it. The expiry test also sets the server time in the
 * NotificationManager singleton, which all tests share. The last test checks asset paths by
 * themselves, without a notification.
 */
#include <gmock/gmock.h>

#include <climits>
#include <optional>

#include "host/desktop.h"
#include "host/xml_text.h"
#include "module/core/notification_manager.h"
#include "push_to_desktop/asset_path.h"
#include "push_to_desktop/open_asset.h"
#include "utility/scope_exit.h"

namespace {

using host::xml::branch;
using host::xml::leaf;
using testing::ElementsAre;
using testing::FieldsAre;

/// A notification with a sound asset and these further members.
std::string notificationWith(const std::string& members, const std::string& timestamp = "") {
  const std::string payload = R"({"asset": {"uri": "/a"}, )" + members + "}";
  return branch("notification",
                host::Push{.timestamp = timestamp, .otherPayload = payload}.fields());
}

std::string propertyOf(P2DOpenAsset& notification, const std::string& name) {
  // A property that is not known leaves the value alone, so "unanswered" differs from an empty
  // answer.
  std::string value = "unanswered";
  notification.getPropertyVal(name, value);
  return value;
}

TEST(Envelope, NeedsEveryElementButTheState) {
  for (const std::string name :
       {"notification-id", "type", "sub-type", "timestamp", "payload", "state"}) {
    std::string xml = notificationWith(R"("id": 1)");
    // Renames the element rather than removing it: <type> becomes <not-type>, and the next line
    // does the same to the end tag. The XML stays well formed, so a refusal can only come from the
    // missing element. The search includes the "<", so "type" does not hit sub-type.
    xml.insert(xml.find("<" + name + ">") + 1, "not-");
    xml.insert(xml.find("</" + name + ">") + 2, "not-");

    P2DOpenAsset notification;
    const bool isAccepted = notification.parseNotification(xml);
    std::string error;
    notification.getLastError(error);

    EXPECT_EQ(isAccepted, name == "state") << name;
    EXPECT_EQ(error, isAccepted ? "" : "GENERIC_ERROR") << name;
  }
}

TEST(Envelope, NeverTakesAStateBack) {
  const struct {
    std::string first;
    std::string second;
    std::string result;
  } cases[] = {{"NEW", "HANDLED", "HANDLED"},
               {"HANDLED", "", ""},
               {"COMPLETE", "NEW", "COMPLETE"},
               {"COMPLETE", "EXPIRED", "EXPIRED"},
               {"EXPIRED", "NEW", "EXPIRED"}};
  for (const auto& [first, second, result] : cases) {
    P2DOpenAsset notification;
    for (const std::string& state : {first, second}) {
      notification.parseNotification(branch("notification", host::Push{.state = state}.fields()));
    }
    EXPECT_EQ(notification.getState(), result) << first << ", then " << second;
  }
}

TEST(Payload, FillsTheRecordsAndPassesOverTheRest) {
  // The number under "unknown" is too large to be accepted, but it is never read and so does no
  // harm. The flat "asset.uri" wins over the nested uri.
  const std::string payload = R"({
      // A comment.
      "id": "request", "unknown": {"id": 99999999999},
      "asset": {"uri": "/loses", "type": "image/png", "name": "a.png", "thumbnail": "/t",
                "defaultLaunch": false, "cloudId": "cloud"},
      "asset.uri": "/wins",
      "source": {"id": "phone", "context": "album"},
      "targets": [{"type": "appLaunch",
                   "target": {"identifier": "A",
                              "context": {"type": "t", "subtype": "u", "state": "s",
                                          "args": ["[ASSET_PATH]", 3, null, {}, ["x"]]}}},
                  "not an object"]})";
  P2DOpenAsset notification;

  ASSERT_TRUE(notification.parseNotification(
      branch("notification", host::Push{.otherPayload = payload}.fields())));

  EXPECT_THAT(notification.getP2DAssetDetails(),
              FieldsAre("/wins", "image/png", "a.png", "/t", "false", "cloud"));
  EXPECT_THAT(notification.getP2DNotificationSourceDetails(), FieldsAre("phone", "album"));
  // A target that is not an object still gives a record, an empty one. Arguments keep their places
  // too: null, objects and arrays become empty texts instead of dropping out.
  EXPECT_THAT(notification.getP2DNotificationTargetsInfo(),
              ElementsAre(FieldsAre("appLaunch", "A", "", "",
                                    ElementsAre("[ASSET_PATH]", "3", "", "", ""), "t", "u", "s"),
                          FieldsAre("", "", "", "", ElementsAre(), "", "", "")));
  // Each identifier is followed by a comma, and the empty record adds nothing.
  EXPECT_EQ(propertyOf(notification, "DESIRED_TARGETS_LIST"), "A,");
  EXPECT_EQ(propertyOf(notification, "TARGETS_LIST"), "NULL");
  EXPECT_EQ(propertyOf(notification, "OTHER"), "unanswered");
}

TEST(Payload, TurnsEveryScalarIntoText) {
  // Whole numbers are accepted from -2^31 to 2^32 - 1, and one beyond that refuses the whole
  // notification. Fractions and exponents are written with three decimals. The large number inside
  // an array passes, because only the array itself is looked at and it becomes an empty text.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"-2147483648", "-2147483648"},
      {"4294967295", "4294967295"},
      {"-2147483649", std::nullopt},
      {"4294967296", std::nullopt},
      {"18446744073709551615", std::nullopt},
      {"2.5", "2.500"},
      {"1e10", "10000000000.000"},
      {"true", "true"},
      {"null", ""},
      {R"({"id": 1})", ""},
      {"[99999999999]", ""},
  };
  for (const auto& [json, text] : cases) {
    P2DOpenAsset notification;
    const bool isAccepted = notification.parseNotification(notificationWith(R"("id": )" + json));
    EXPECT_EQ(isAccepted ? std::optional(propertyOf(notification, "REQUEST_ID")) : std::nullopt,
              text)
        << json;
  }
  // Here the elements of the array are read, so a number out of range does refuse the
  // notification.
  EXPECT_FALSE(P2DOpenAsset().parseNotification(
      notificationWith(R"("targets": [{"target": {"context": {"args": [4294967296]}}}])")));
}

TEST(Payload, ExpiresWhenItsAgeReachesItsLifetime) {
  constexpr long long kNow = 100'000'000;
  NotificationManager::GetInstance()->setLatestServerTime(kNow);
  // The singleton outlives the test, and a server time left in it would decide about the
  // notifications of later tests.
  const TAVOUtils::ScopeExit forget(
      [] { NotificationManager::GetInstance()->setLatestServerTime(0); });

  // Without expireIn the lifetime is 43,200,000: at that age a notification is refused, one unit
  // younger it is accepted. The extreme times show that working out the age must not overflow. At
  // lifetime 0 an age of 1 has expired and an age of 0 has not. Both -1 and null mean no expiry,
  // an unreadable text counts like 0, "0x10" outlives an age of 15, and 1500.5 has run out at
  // 1500.
  const struct {
    std::string expireIn;
    long long sent;
    bool hasExpired;
  } cases[] = {
      {"", kNow - 43'200'000, true},
      {"", kNow - 43'199'999, false},
      {"", LLONG_MIN, true},
      {"0", kNow - 1, true},
      {"0", kNow, false},
      {"0", LLONG_MAX, false},
      {"-1", 0, false},
      {"null", 0, false},
      {R"("soon")", kNow - 1, true},
      {R"("0x10")", kNow - 15, false},
      {"1500.5", kNow - 1500, true},
  };
  for (const auto& [expireIn, sent, hasExpired] : cases) {
    // An empty expireIn stands for a payload without that member, so a harmless one takes its
    // place to keep the JSON valid.
    const std::string member = expireIn.empty() ? R"("id": 1)" : R"("expireIn": )" + expireIn;
    EXPECT_EQ(!P2DOpenAsset().parseNotification(notificationWith(member, std::to_string(sent))),
              hasExpired)
        << expireIn << " from " << sent;
  }
}

TEST(AssetUri, MustBeAnAbsolutePathOfPlainNames) {
  // Leading spaces are skipped, though a tab is not. Escapes are decoded just once, so %252e stays
  // the text %2e and never becomes a dot, and a percent sign without digits stands for itself. CON
  // is refused only in capitals, alone or with a single extension.
  for (const char* uri : {"/folder/file.png", "  /a", "/a b/é#1", "/con", "/CON.tar.gz", "/CONSOLE",
                          "/.hidden", "/100%", "/a%20b", "/%252e%252e/a"}) {
    EXPECT_TRUE(p2d::isValidAssetUri(uri)) << uri;
  }
  // The rules apply to the decoded path: %2f, %5C and %00 count as the characters they encode,
  // /a%20 ends in a space, and /%43ON is /CON.
  for (const char* uri :
       {"",          "  ",      "/",           "a/b",     "\t/a",  "https://host/a", "www.host/a",
        "//host/a",  "/a//b",   "/a/",         "/a/../b", "/a/..", "/./a",           "/a.",
        "/a ",       "/CON",    "/a/LPT1.txt", "/a:b",    "/a?b",  "/a\\b",          "/a\r\nHost",
        "/%2e%2E/a", "/.%2e/a", "/a%2f..%2fb", "/a%5Cb",  "/a%00", "/a%20",          "/%43ON"}) {
    EXPECT_FALSE(p2d::isValidAssetUri(uri)) << uri;
  }
  // The explicit length keeps the zero byte and the b behind it. Cut off at the zero byte, the
  // text would be the acceptable "/a".
  EXPECT_FALSE(p2d::isValidAssetUri(std::string("/a\0b", 4)));
}

}  // namespace

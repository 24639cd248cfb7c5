#pragma once

#include <json/json_features.h>
#include <json/value.h>

#include <string>

#include "push_to_desktop/notification_base.h"

/// A notification whose envelope carries a JSON payload.
class PushToDesktopNotificationBase : public NotificationBase {
 public:
  /// Reads the envelope, then parses the payload.
  bool parseNotification(const std::string& xml) override;

  /// Takes what it knows from `value`, which lies at the key path `prefix` of the payload, such as
  /// ".asset.uri". The text of a scalar goes to `text`.
  virtual bool traverseJSON(Json::Value& value, const std::string& prefix, std::string& text) = 0;

 protected:
  Json::Value payload;

 private:
  bool parsePayload(const std::string& json);

  Json::Features features;
};

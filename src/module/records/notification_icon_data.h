#pragma once

#include <string>

/// The host's notification icon and the count beside it. A plain value.
class NotificationIconData {
 public:
  enum class NotificationIconType { Sync, SyncError, Badge, SyncPaused, Offline, Normal };

  NotificationIconData() = default;
  explicit NotificationIconData(const std::string& xml);
  std::string toXmlString() const;

  NotificationIconType getIconTypeFromString(const std::string& word) const;
  std::string getStringOfIconType(NotificationIconType value) const;

  NotificationIconType iconType = NotificationIconType::Normal;
  bool showCount = false;
  int count = 0;
};

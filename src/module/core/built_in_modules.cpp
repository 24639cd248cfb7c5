// The one place where the notification manager knows its modules by their classes.

#include "module/core/notification_manager.h"

void NotificationManager::addBuiltInModules() {}

PushToDesktopManager* NotificationManager::getPushToDesktopManagerObj() const {
  return nullptr;
}

// The one place where the notification manager knows its modules by their classes.

#include "module/core/notification_manager.h"
#include "push_to_desktop/protocol.h"
#include "push_to_desktop/push_to_desktop_manager.h"

void NotificationManager::addBuiltInModules() {
  modules.push_back(std::make_unique<PushToDesktopManager>());
}

PushToDesktopManager* NotificationManager::getPushToDesktopManagerObj() const {
  return dynamic_cast<PushToDesktopManager*>(findModule(p2d::kModuleType));
}

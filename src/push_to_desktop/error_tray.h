#pragma once

#include <string>

namespace p2d {

enum class FailedStep { Download, Launch };

/// Tells the user in a tray notification that a step has failed. A click on it comes back to the
/// module with the notification's id.
void showErrorInTray(FailedStep step, const std::string& text, const std::string& notificationId);

}  // namespace p2d

#pragma once

#include <string>

#include "module/records/action_receiver_client_info.h"

/// The content of the container's status bar. A plain value.
class StatusBarData {
 public:
  enum class ImageType { None, Spinner, Pause };
  /// `Text` is written, but reads back as `None`.
  enum class ActionType { None, Pause, Resume, Text };

  StatusBarData() = default;
  explicit StatusBarData(const std::string& xml);
  std::string toXmlString() const;

  ImageType getImageTypeFromString(const std::string& word) const;
  std::string getStringOfImageType(ImageType value) const;
  ActionType getActionTypeFromString(const std::string& word) const;
  std::string getStringOfActionType(ActionType value) const;

  ImageType imageType = ImageType::None;
  std::string message;
  std::string progress;
  ActionType actionType = ActionType::None;
  std::string actionText;
  ActionReceiverClientInfo actionReceiverClientInfo;
  std::string onActionMessage;
  std::string context;
};

#pragma once

#include <string>

#include "module/records/action_receiver_client_info.h"

/// An alert that the container shows or hides. A plain value.
class AlertData {
 public:
  enum class AlertIconType { Warn, Panel };
  /// Which alert screen to show or hide.
  enum class ScrimType {
    Modal,
    HideModal,
    HideNoNetwork,
    NoNetwork,
    SignIn,
    Generic,
    NoNetworkRetryAfter
  };

  AlertData() = default;
  explicit AlertData(const std::string& xml);
  std::string toXmlString() const;

  AlertIconType getAlertIconTypeFromString(const std::string& word) const;
  std::string getStringOfAlertIconType(AlertIconType value) const;
  ScrimType getScrimTypeFromString(const std::string& word) const;
  std::string getStringOfScrimType(ScrimType value) const;

  ScrimType visibilityState = ScrimType::NoNetwork;
  bool showIcon = false;
  AlertIconType iconType = AlertIconType::Panel;
  std::string titleText;  ///< written, but never read back
  std::string alertText;
  bool isModal = false;
  std::string onActionMessage;
  std::string context;
  std::string okText;
  std::string cancelText;
  ActionReceiverClientInfo actionReceiverClientInfo;
};

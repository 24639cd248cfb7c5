#pragma once

#include <string>
#include <vector>

#include "module/records/action_receiver_client_info.h"

/// An alert that shows a list of messages. A plain value.
class AlertWithListData {
 public:
  enum class AlertType { Float, Modal, ModalNoTitle, ModalNoTitleFloat };
  enum class AlertWithListIconType { AppsError, FontsError, FilesError, App = 4 };
  enum class AlertTextIcon { None, Warning };

  /// One row of the list.
  struct MessageDetails {
    std::string heading;
    std::string subHeading;
    std::string linkText;
    std::string context;
    std::string onActionMessage;
    AlertTextIcon iconType = AlertTextIcon::None;
  };

  AlertWithListData() = default;
  explicit AlertWithListData(const std::string& xml);
  std::string toXmlString() const;

  void addMessageDetails(const MessageDetails& row) { messages.push_back(row); }

  AlertType getAlertTypeFromString(const std::string& word) const;
  std::string getStringOfAlertType(AlertType value) const;
  AlertWithListIconType getIconTypeFromString(const std::string& word) const;
  std::string getStringOfIconType(AlertWithListIconType value) const;
  AlertTextIcon getIconTextTypeFromString(const std::string& word) const;
  std::string getStringOfIconTextType(AlertTextIcon value) const;

  AlertType type = AlertType::Modal;
  std::string title;
  std::string heading;
  std::string subHeading;
  std::string picture;
  AlertWithListIconType iconType = AlertWithListIconType::AppsError;
  std::string onActionMessage;
  std::string context;
  bool sendViaMainThread = false;  ///< for the host; the record is sent the same way
  std::string okText;
  std::string cancelText;
  std::string tertiatyButtonText;
  std::string linkText;
  ActionReceiverClientInfo actionReceiverClientInfo;
  std::vector<MessageDetails> messages;
};

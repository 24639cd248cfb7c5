#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Analytics {

/// A usage event. It is a plain value.
struct WBLEvent {
  /// Appends a parameter; false when either text is null.
  bool addEventAttribute(const char* name, const char* value);
  /// False leaves `out` as it was.
  bool toXMLString(std::string& out) const;

  std::vector<std::pair<std::string, std::string>> params;  // name and value; a name may repeat
  std::string eventCode;
  std::string eventSubCode;
  std::string userGuid;
  std::string eventReqActionCode;
  std::string userTID;
  std::string blob;
};

/// Describes an application that sends events. It is a plain value.
struct ClientAppDescriptor {
  /// False leaves `out` as it was.
  bool toXMLString(std::string& out) const;

  std::string clientAppName;
  std::string clientAppVersion;
  std::string wblPrefix;
};

}  // namespace Analytics

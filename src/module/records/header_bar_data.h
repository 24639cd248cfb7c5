#pragma once

#include <map>
#include <string>

/// The content of the container's header bar. A plain value.
class HeaderBarData {
 public:
  HeaderBarData() = default;
  explicit HeaderBarData(const std::string& xml);
  std::string toXmlString() const;

  /// The entry of `dataMap`, or an empty text.
  const std::string& getData(const std::string& key) const;
  bool hasActionReceiver() const;

  std::string progress;
  bool showButton = false;
  std::string buttonText;
  int headerBarState = 0;  ///< 0 to 3; anything else travels as 0
  /// Further elements by name. Reading fills it with every element, the fixed ones included.
  std::map<std::string, std::string> dataMap;
  bool glowIcon = false;
  int color = 0;
};

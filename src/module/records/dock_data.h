#pragma once

#include <string>

/// The badge on the host's icon in the Dock. A plain value.
class DockData {
 public:
  DockData() = default;
  explicit DockData(const std::string& xml);
  std::string toXmlString() const;

  bool showCount = true;
  int count = 0;
};

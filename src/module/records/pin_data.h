#pragma once

#include <string>

/// The pin on one of the container's navigation tabs. A plain value.
class PinData {
 public:
  enum class PinType { None, Error };

  PinData() = default;
  explicit PinData(const std::string& xml);
  std::string toXmlString() const;

  PinType getPinTypeFromString(const std::string& word) const;
  std::string getStringOfPinType(PinType value) const;

  PinType type = PinType::None;
  int index = -1;
};

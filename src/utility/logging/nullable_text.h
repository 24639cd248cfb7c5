#pragma once

#include <string>

/// For the C texts that callers hand in, any of which may be null.
namespace tavo {

inline const char* orEmpty(const char* text) {
  return text ? text : "";
}

/// False, and no change, for a null text.
inline bool assignUnlessNull(std::string& field, const char* text) {
  if (text) field = text;
  return text != nullptr;
}

}  // namespace tavo

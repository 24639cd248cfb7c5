#pragma once

#include <string>

namespace support {

/// An XML property list: a dictionary with the one entry `key`, whose `value` is given as XML.
inline std::string propertyList(const std::string& key, const std::string& value) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>)" + key +
         "</key>" + value + "</dict></plist>";
}

}  // namespace support

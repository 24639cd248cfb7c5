#pragma once

#include <string>

namespace support {

/// `xml` without its declaration, its line breaks and its indentation.
inline std::string flattened(std::string xml) {
  if (xml.starts_with("<?")) xml.erase(0, xml.find("?>") + 2);
  for (auto at = xml.find('\n'); at != std::string::npos; at = xml.find('\n', at)) {
    xml.erase(at, xml.find_first_not_of(' ', at + 1) - at);
  }
  return xml;
}

}  // namespace support

#pragma once

#include <list>
#include <string>

#include "utility/xml_parser.h"

namespace p2d {

/// Each element that `query` selects as a document of its own, so that a query with "//" stays
/// inside it.
inline std::list<TAVOUtils::XMLParser> elementsAsDocuments(const TAVOUtils::XMLParser& source,
                                                           const std::string& query) {
  std::list<TAVOUtils::XMLParser> documents;
  for (void* element : source.nodesForXQuery(query)) {
    std::string xml;
    if (!source.getXMLStringOfNode(element, xml)) continue;
    if (!documents.emplace_back().initWithXMLString(xml)) documents.pop_back();
  }
  return documents;
}

}  // namespace p2d

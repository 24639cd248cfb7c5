#pragma once

#include <string>

#include "platform/xml/libxml.h"

namespace platform {

/// The markup of a node, which can be parsed on its own: it declares the prefixes that it uses. A
/// whole document is indented and headed by its declaration.
///
/// The library's writer does not do here. It takes its layout from the host's defaults, leaves
/// namespace names unescaped, and writes prefixes that a moved node has left behind.
std::string writeXml(xmlNode* node);

}  // namespace platform

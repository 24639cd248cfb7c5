#pragma once

#include <string>
#include <string_view>

#include "platform/xml/libxml.h"
#include "platform/xml/xml_document.h"

namespace platform {

/// Parses untrusted bytes; null, with an `error`, when they are refused.
///
/// In the tree, references and CDATA sections have become plain text, the white space between
/// elements is gone, and only prefixed names have a namespace.
libxml::Document readXml(std::string_view bytes, XmlDocument::Encoding encoding,
                         std::string& error);

}  // namespace platform

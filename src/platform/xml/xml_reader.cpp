#include "platform/xml/xml_reader.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>

#include <limits>
#include <utility>

namespace platform {
namespace {

using libxml::textOf;

constexpr int kMaxElementDepth = 256;
constexpr int kMaxEntityDepth = 16;
constexpr std::ptrdiff_t kMaxEntityBytes = 4 << 20;

// Without a dictionary each node owns its strings, and can move to another document.
constexpr int kOptions = XML_PARSE_NOENT | XML_PARSE_NOCDATA | XML_PARSE_NONET | XML_PARSE_NODICT;

/// Keeps one parse from loading anything, and from making much out of a small text.
class Guard {
 public:
  explicit Guard(xmlParserCtxt& parser) {
    parser._private = this;
    parser.sax->externalSubset = nullptr;
    parser.sax->entityDecl = declareEntity;
    parser.sax->attributeDecl = declareAttribute;
    parser.sax->getEntity = lookUpEntity;
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

  /// Why the parse was stopped; null when it was not.
  const char* refusal() const { return reason; }

 private:
  static xmlParserCtxt& parserOf(void* context) { return *static_cast<xmlParserCtxt*>(context); }
  static Guard& of(void* context) { return *static_cast<Guard*>(parserOf(context)._private); }

  static void refuse(void* context, const char* why) {
    if (!of(context).reason) of(context).reason = why;
    parserOf(context).wellFormed = 0;
    xmlStopParser(&parserOf(context));
  }

  static void declareEntity(void* context, const xmlChar* name, int type, const xmlChar* publicId,
                            const xmlChar* systemId, xmlChar* content) {
    if (type != XML_INTERNAL_GENERAL_ENTITY) {
      return refuse(context, "External and parameter entities are not allowed");
    }
    xmlSAX2EntityDecl(context, name, type, publicId, systemId, content);
  }

  static void declareAttribute(void* context, const xmlChar* /*element*/, const xmlChar* name,
                               int /*type*/, int /*presence*/, const xmlChar* defaultValue,
                               xmlEnumeration* values) {
    xmlFreeEnumeration(values);
    // The one kind of default that the parser copies into every element.
    if (defaultValue && textOf(name).starts_with("xmlns")) {
      refuse(context, "Default values for namespaces are not allowed");
    }
  }

  static xmlEntity* lookUpEntity(void* context, const xmlChar* name) {
    xmlEntity* entity = xmlGetDocEntity(parserOf(context).myDoc, name);
    if (entity && of(context).charge(*entity, 1)) return entity;
    refuse(context, entity ? "Entities expand too far" : "An entity is not defined");
    return nullptr;
  }

  /// Takes all that `entity` expands to out of the allowance. The library's own limits miss some
  /// cases, such as one entity in many attributes.
  bool charge(const xmlEntity& entity, int depth) {
    std::string_view content = textOf(entity.content);
    allowance -= std::ssize(content);
    if (allowance < 0 || depth > kMaxEntityDepth) return false;
    for (auto start = content.find('&'); start != std::string_view::npos;
         start = content.find('&')) {
      content.remove_prefix(start + 1);
      const auto name = content.substr(0, content.find_first_of(";&"));
      const xmlEntity* inner = findEntity(entity.doc, name);
      if (inner && !charge(*inner, depth + 1)) return false;
    }
    return true;
  }

  static const xmlEntity* findEntity(const xmlDoc* document, std::string_view name) {
    // Not a std::string: nothing may throw through the parser.
    const libxml::Chars terminated(xmlCharStrndup(name.data(), static_cast<int>(name.size())));
    return xmlGetDocEntity(document, terminated.get());
  }

  std::ptrdiff_t allowance = kMaxEntityBytes;
  const char* reason = nullptr;
};

/// A new parser starts from defaults that the host may have changed for its own documents.
void dropHostDefaults(xmlParserCtxt& parser) {
  parser.options = 0;
  parser.sax->ignorableWhitespace = parser.sax->characters;
}

bool isIndentation(const xmlNode* node) {
  return xmlIsBlankNode(node) && (node->prev || node->next);
}

/// False when the elements nest too deeply, as they can with the help of entities.
bool tidy(xmlNode* element, int depth) {
  if (depth > kMaxElementDepth) return false;
  // XPath would find nothing by its plain name in a default namespace.
  if (element->ns && !element->ns->prefix) element->ns = nullptr;
  for (xmlNode* next = element->children; next;) {
    xmlNode* child = std::exchange(next, next->next);
    if (isIndentation(child)) {
      xmlUnlinkNode(child);
      xmlFreeNode(child);
    } else if (child->type == XML_ELEMENT_NODE && !tidy(child, depth + 1)) {
      return false;
    }
  }
  return true;
}

}  // namespace

libxml::Document readXml(std::string_view bytes, XmlDocument::Encoding encoding,
                         std::string& error) {
  const auto failure = [&](std::string description) {
    error = std::move(description);
    return nullptr;
  };
  if (bytes.empty()) return failure("The document is empty");
  if (bytes.size() > std::numeric_limits<int>::max()) return failure("The document is too long");

  const libxml::ErrorCapture errors;
  const CHandle<xmlParserCtxt, &xmlFreeParserCtxt> parser(libxml::allocated(xmlNewParserCtxt()));
  dropHostDefaults(*parser);
  Guard guard(*parser);
  const bool isUtf8 = encoding == XmlDocument::Encoding::Utf8;
  libxml::Document document(xmlCtxtReadMemory(
      parser.get(), bytes.data(), static_cast<int>(bytes.size()), /*URL=*/nullptr,
      isUtf8 ? "UTF-8" : nullptr, isUtf8 ? kOptions | XML_PARSE_IGNORE_ENC : kOptions));

  if (guard.refusal()) return failure(guard.refusal());
  // At some of its limits the library gives up, yet hands out what it has read so far.
  if (!document || parser->disableSAX) return failure(errors.description());
  if (!tidy(xmlDocGetRootElement(document.get()), 1)) return failure("Elements nest too deeply");
  return document;
}

}  // namespace platform

#include "platform/xml/xml_writer.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "platform/xml/xml_node.h"

namespace platform {
namespace {

using libxml::textOf;

constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
constexpr std::string_view kIndent = "  ";

// A reader would turn the white space among these into something else.
constexpr std::string_view kSpecialInText = "&<>\r";
constexpr std::string_view kSpecialInAttribute = "&<>\"\r\n\t";

std::string referenceTo(char character) {
  if (character == '&') return "&amp;";
  if (character == '<') return "&lt;";
  if (character == '>') return "&gt;";
  if (character == '"') return "&quot;";
  return "&#" + std::to_string(character) + ";";
}

std::string escaped(std::string_view text, std::string_view special) {
  std::string result;
  for (const char character : text) {
    if (special.find(character) == std::string_view::npos) {
      result += character;
    } else {
      result += referenceTo(character);
    }
  }
  return result;
}

std::string attributeMarkup(const std::string& name, std::string_view value) {
  return name + "=\"" + escaped(value, kSpecialInAttribute) + '"';
}

bool holdsText(const xmlNode* element) {
  for (const xmlNode* child = element->children; child; child = child->next) {
    if (child->type == XML_TEXT_NODE) return true;
  }
  return false;
}

class Writer {
 public:
  /// How deeply a node is indented; nothing where white space would become part of a text.
  using Level = std::optional<int>;

  void write(xmlNode* node, Level level) {
    const XmlNode view(node);
    switch (node->type) {
      case XML_DOCUMENT_NODE:
        return writeDocument(node);
      case XML_ELEMENT_NODE:
        return writeElement(node, level);
      case XML_ATTRIBUTE_NODE:
        return put(attributeMarkup(view.name(), view.text().value_or("")));
      case XML_COMMENT_NODE:
        return put("<!--", textOf(node->content), "-->");
      case XML_PI_NODE:
        return put("<?", textOf(node->name), " ", textOf(node->content), "?>");
      default:
        return put(escaped(textOf(node->content), kSpecialInText));
    }
  }

  std::string takeMarkup() { return std::move(markup); }

 private:
  void put(const auto&... pieces) { (markup.append(pieces), ...); }

  void startLine(Level level) {
    if (!level) return;
    put("\n");
    for (int i = 0; i < *level; ++i) put(kIndent);
  }

  void writeDocument(const xmlNode* document) {
    put(kDeclaration, "\n");
    for (xmlNode* child = document->children; child; child = child->next) {
      if (child->type == XML_DTD_NODE) continue;  // its entities have been expanded
      write(child, 0);
      put("\n");
    }
  }

  void writeElement(xmlNode* element, Level level) {
    const auto outerNamespaces = namespaces.size();
    const std::string name = XmlNode(element).name();
    put("<", name);
    writeAttributes(element);
    if (element->children) {
      put(">");
      writeChildren(element, holdsText(element) ? std::nullopt : level);
      put("</", name, ">");
    } else {
      put("/>");
    }
    namespaces.resize(outerNamespaces);
  }

  void writeChildren(const xmlNode* element, Level level) {
    const Level inner = level ? Level(*level + 1) : std::nullopt;
    for (xmlNode* child = element->children; child; child = child->next) {
      startLine(inner);
      write(child, inner);
    }
    startLine(level);
  }

  void writeAttributes(xmlNode* element) {
    // A caller may have added a namespace declaration as a plain attribute.
    std::set<std::string> written;
    const auto writeOnce = [&](const std::string& name, std::string_view value) {
      if (written.insert(name).second) put(" ", attributeMarkup(name, value));
    };
    const auto declare = [&](const xmlNs* ns) {
      writeOnce(ns->prefix ? "xmlns:" + std::string(textOf(ns->prefix)) : "xmlns",
                textOf(ns->href));
      namespaces.push_back(ns);
    };

    for (const xmlNs* ns = element->nsDef; ns; ns = ns->next) declare(ns);
    if (needsDeclaration(element->ns)) declare(element->ns);
    for (xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
      if (needsDeclaration(attribute->ns)) declare(attribute->ns);
      const XmlNode view(attribute);
      writeOnce(view.name(), view.text().value_or(""));
    }
  }

  bool needsDeclaration(const xmlNs* ns) const {
    if (!ns || textOf(ns->prefix) == "xml") return false;
    const auto inScope =
        std::find_if(namespaces.rbegin(), namespaces.rend(),
                     [&](const xmlNs* known) { return xmlStrEqual(known->prefix, ns->prefix); });
    return inScope == namespaces.rend() || !xmlStrEqual((*inScope)->href, ns->href);
  }

  std::string markup;
  std::vector<const xmlNs*> namespaces;  // declared by the open elements, innermost last
};

}  // namespace

std::string writeXml(xmlNode* node) {
  Writer writer;
  writer.write(node, /*level=*/std::nullopt);
  return writer.takeMarkup();
}

}  // namespace platform

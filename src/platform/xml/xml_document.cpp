/*
 * Parses a document, finds its root and evaluates XPath on it. The tree passes from readXml into
 * the store, and documentNode keeps only a handle to it; created elements come from the same
 * store. Selected nodes are handles as well, so they outlast the XPath objects, which are freed
 * when select returns.
 */
#include "platform/xml/xml_document.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <span>
#include <utility>

#include "platform/xml/libxml.h"
#include "platform/xml/xml_characters.h"
#include "platform/xml/xml_reader.h"
#include "platform/xml/xml_store.h"

namespace platform {
namespace {

xmlDoc* documentOf(XmlNode documentNode) {
  return static_cast<xmlDoc*>(documentNode.handle());
}

/// Lets an expression use the prefixes that are declared below `parent`, each as it is first.
void registerPrefixes(xmlXPathContext& context, xmlNode* parent) {
  // An element's own declarations are registered before those below it, and the lookup skips a
  // known prefix; this order decides which declaration wins.
  for (xmlNode* child = xmlFirstElementChild(parent); child; child = xmlNextElementSibling(child)) {
    for (const xmlNs* ns = child->nsDef; ns; ns = ns->next) {
      if (ns->prefix && !xmlXPathNsLookup(&context, ns->prefix)) {
        xmlXPathRegisterNs(&context, ns->prefix, ns->href);
      }
    }
    registerPrefixes(context, child);
  }
}

std::vector<XmlNode> nodesOf(const xmlNodeSet* set) {
  std::vector<XmlNode> nodes;
  // An expression that matches nothing may come without a set; that is an empty list, not an
  // error.
  if (!set) return nodes;
  for (xmlNode* node : std::span(set->nodeTab, set->nodeNr)) {
    // A namespace node is a copy that is freed with the set.
    if (node->type != XML_NAMESPACE_DECL) nodes.emplace_back(node);
  }
  return nodes;
}

}  // namespace

XmlDocument::XmlDocument() : store(std::make_shared<XmlStore>()) {}

bool XmlDocument::parse(std::string_view bytes, Encoding encoding, std::string& error) {
  libxml::Document parsed = readXml(bytes, encoding, error);
  // After a failed parse, a document that was loaded before stays in place.
  if (!parsed) return false;
  documentNode = XmlNode(store->adopt(std::move(parsed)));
  return true;
}

XmlNode XmlDocument::createElement(const std::string& name, std::string_view text) {
  if (!isXmlName(name)) return XmlNode();
  const XmlNode element(store->createElement(name));
  element.setText(text);
  return element;
}

XmlNode XmlDocument::root() const {
  return XmlNode(xmlDocGetRootElement(documentOf(documentNode)));
}

std::optional<std::vector<XmlNode>> XmlDocument::select(const std::string& path,
                                                        std::string& error) const {
  // Comes before the XPath objects, so that it also outlives them, and takes the reason for a
  // failure that is read below.
  const libxml::ErrorCapture errors;
  const CHandle<xmlXPathContext, &xmlXPathFreeContext> context(
      libxml::allocated(xmlXPathNewContext(documentOf(documentNode))));
  // Relative paths start at the document, not at its root element: `a/b` needs a root called `a`.
  context->node = libxml::asNode(documentNode.handle());
  // A path without a colon can use no prefix, which spares the walk through the whole tree.
  if (path.find(':') != std::string::npos) registerPrefixes(*context, context->node);

  const CHandle<xmlXPathObject, &xmlXPathFreeObject> result(
      xmlXPathEval(libxml::charsOf(path), context.get()));
  if (result && result->type == XPATH_NODESET) return nodesOf(result->nodesetval);
  error = result ? "The result is not a list of nodes" : errors.description();
  return std::nullopt;
}

}  // namespace platform

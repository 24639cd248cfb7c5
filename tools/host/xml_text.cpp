#include "host/xml_text.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>

namespace host::xml {
namespace {

using Node = rapidxml::xml_node<>;

std::string escaped(char c) {
  if (c == '&') return "&amp;";
  if (c == '<') return "&lt;";
  if (c == '>') return "&gt;";
  return {c};
}

const Node* findBelow(const Node& parent, const std::string& name) {
  for (const Node* child = parent.first_node(); child; child = child->next_sibling()) {
    if (child->name() == name) return child;
    if (const Node* found = findBelow(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace

std::string leaf(const std::string& name, const std::string& text) {
  std::string content;
  for (const char c : text) content += escaped(c);
  return branch(name, content);
}

std::string branch(const std::string& name, const std::string& children) {
  return "<" + name + ">" + children + "</" + name + ">";
}

std::string textOf(std::string document, const std::string& name) {
  const auto tree = std::make_unique<rapidxml::xml_document<>>();
  tree->parse<rapidxml::parse_default>(document.data());
  const Node* element = findBelow(*tree, name);
  return element ? element->value() : "";
}

}  // namespace host::xml

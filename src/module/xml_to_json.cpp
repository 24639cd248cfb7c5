#include "module/xml_to_json.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <set>
#include <string_view>

namespace {

using rapidjson::StringRef;
using rapidjson::Value;
using Node = rapidxml::xml_node<char>;

constexpr const char* kTextKey = "#text";

bool isText(const Node& node) {
  return node.type() == rapidxml::node_data || node.type() == rapidxml::node_cdata;
}

/// A CDATA section does not count.
bool holdsOnlyText(const Node& element) {
  const Node* child = element.first_node();
  return child && child->type() == rapidxml::node_data && !child->next_sibling();
}

Value::StringRefType textOf(const rapidxml::xml_base<char>& source) {
  return StringRef(source.value(), source.value_size());
}

Value copyOf(std::string_view text, JsonPool& allocator) {
  return {text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator};
}

void addChildren(const Node& element, Value& object, JsonPool& allocator) {
  std::set<std::string_view> keys;
  for (Node* child = element.first_node(); child; child = child->next_sibling()) {
    const char* key = isText(*child) ? kTextKey : child->name();
    Value converted;
    traverse_node(child, converted, allocator);
    if (keys.insert(key).second) {
      object.AddMember(StringRef(key), converted, allocator);
    } else {
      to_array_form(key, object, converted, allocator);
    }
  }
}

void convertElement(Node& element, Value& value, JsonPool& allocator) {
  const bool hasAttributes = element.first_attribute() != nullptr;
  if (!hasAttributes && !element.first_node()) {
    value.SetNull();
  } else if (!holdsOnlyText(element)) {
    add_attributes(&element, value, allocator);
    addChildren(element, value, allocator);
  } else if (hasAttributes) {
    value.AddMember(StringRef(kTextKey), textOf(*element.first_node()), allocator);
    add_attributes(&element, value, allocator);
  } else {
    value.SetString(textOf(*element.first_node()));
  }
}

}  // namespace

std::string xml2json(const char* xml) {
  // The parser writes into the text that it reads.
  std::string buffer(xml);
  rapidxml::xml_document<char> document;
  document.parse<rapidxml::parse_default>(buffer.data());

  JsonPool allocator;
  Value root(rapidjson::kObjectType);
  for (Node* node = document.first_node(); node; node = node->next_sibling()) {
    Value converted;
    traverse_node(node, converted, allocator);
    root.AddMember(StringRef(node->name()), converted, allocator);
  }

  rapidjson::StringBuffer json;
  rapidjson::Writer writer(json);
  root.Accept(writer);
  return json.GetString();
}

void traverse_node(Node* node, Value& value, JsonPool& allocator) {
  value.SetObject();
  if (isText(*node)) {
    value = copyOf({node->value(), node->value_size()}, allocator);
  } else if (node->type() == rapidxml::node_element) {
    convertElement(*node, value, allocator);
  }
}

void add_attributes(Node* node, Value& object, JsonPool& allocator) {
  for (const auto* attribute = node->first_attribute(); attribute;
       attribute = attribute->next_attribute()) {
    Value key = copyOf(std::string("@") + attribute->name(), allocator);
    object.AddMember(key, textOf(*attribute), allocator);
  }
}

void to_array_form(const char* name, Value& object, Value& child, JsonPool& allocator) {
  const auto member = object.FindMember(name);
  Value array(rapidjson::kArrayType);
  if (member->value.IsArray()) {
    array.Swap(member->value);
  } else {
    array.PushBack(member->value, allocator);
  }
  array.PushBack(child, allocator);
  object.RemoveMember(member);
  object.AddMember(StringRef(name), array, allocator);
}

void to_array_form_node(Node* node, Value& object, Value& child, JsonPool& allocator) {
  to_array_form(node->name(), object, child, allocator);
}

#pragma once

#include <rapidjson/document.h>
#include <rapidxml/rapidxml.hpp>

#include <string>

/// Converts XML to compact JSON. An element becomes a member of its name, an attribute a member
/// "@name", and a name that repeats an array. Text is an element's whole value when there is
/// nothing beside it, and else a member "#text". An empty element is null.
///
/// `xml` is left as it is. Throws `rapidxml::parse_error` when it is malformed.
std::string xml2json(const char* xml);

// The steps of the conversion. What they build refers to the names and texts of the XML tree, which
// must outlive it.

using JsonPool = rapidjson::Value::AllocatorType;

/// Sets `value` to what `node` and all within it convert to.
void traverse_node(rapidxml::xml_node<char>* node, rapidjson::Value& value, JsonPool& allocator);

void add_attributes(rapidxml::xml_node<char>* node, rapidjson::Value& object, JsonPool& allocator);

/// Moves `child` into the member `name`, which `object` must have. That member becomes an array and
/// goes to the end, and the member that was last takes its place.
void to_array_form(const char* name, rapidjson::Value& object, rapidjson::Value& child,
                   JsonPool& allocator);
void to_array_form_node(rapidxml::xml_node<char>* node, rapidjson::Value& object,
                        rapidjson::Value& child, JsonPool& allocator);

#pragma once

#include <string>

/// Converts XML to compact JSON. An element becomes a member of its name, an attribute a member
/// "@name", and a name that repeats an array. Text is an element's whole value when there is
/// nothing beside it, and else a member "#text". An empty element is null.
///
/// `xml` is left as it is. Throws `rapidxml::parse_error` when it is malformed.
std::string xml2json(const char* xml);

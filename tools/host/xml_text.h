#pragma once

#include <string>

/// The little XML that the stand-in needs. It shares no code with the module, which it checks.
namespace host::xml {

/// An element that holds `text`, escaped.
std::string leaf(const std::string& name, const std::string& text);

/// An element that holds other elements.
std::string branch(const std::string& name, const std::string& children);

/// The text of the first element of that name; empty when there is none.
/// Throws when `document` is not XML.
std::string textOf(std::string document, const std::string& name);

}  // namespace host::xml

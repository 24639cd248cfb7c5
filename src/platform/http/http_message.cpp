/*
 * Keeps header fields in a plain list, so that order and repeated names survive; each lookup walks
 * it.
 */
#include "platform/http/http_message.h"

#include "platform/http/ascii.h"

namespace platform {
namespace {

bool hasName(const HttpFields::Field& field, std::string_view name) {
  return ascii::lowerCase(field.name) == ascii::lowerCase(name);
}

}  // namespace

void HttpFields::set(std::string name, std::string value) {
  // Removal comes first, while `name` still holds its text. The new field goes to the end, not to
  // the old one's place.
  remove(name);
  add(std::move(name), std::move(value));
}

void HttpFields::add(std::string name, std::string value) {
  fields.push_back({std::move(name), std::move(value)});
}

void HttpFields::remove(std::string_view name) {
  std::erase_if(fields, [&](const Field& field) { return hasName(field, name); });
}

std::optional<std::string> HttpFields::find(std::string_view name) const {
  std::optional<std::string> values;
  for (const Field& field : fields) {
    // Values "a" and "b" give "a, b". A field with an empty value still gives a string, unlike a
    // missing one.
    if (hasName(field, name)) values = values ? *values + ", " + field.value : field.value;
  }
  return values;
}

}  // namespace platform

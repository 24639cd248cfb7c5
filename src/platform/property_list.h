#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// A value of a property list, or none. It keeps the list that it belongs to alive. A value that is
/// asked for what it does not hold gives nothing, so lookups can be chained.
class PropertyList {
 public:
  /// The top value of an XML or a binary list; none when the bytes are damaged, or describe more
  /// than any real list holds.
  static PropertyList parse(std::string_view bytes);
  /// None also when the file cannot be read.
  static PropertyList load(const std::string& path);

  /// A dictionary's value for `key`.
  PropertyList operator[](const char* key) const;
  /// An array's values.
  std::vector<PropertyList> items() const;
  /// A string's text.
  std::optional<std::string> text() const;

 private:
  PropertyList() = default;
  explicit PropertyList(std::shared_ptr<void> node) : node(std::move(node)) {}

  std::shared_ptr<void> node;
};

}  // namespace platform

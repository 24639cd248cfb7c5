#pragma once

#include <array>
#include <string>
#include <string_view>
#include <type_traits>

namespace tavo {

/// `value` in the form in which it can pass through a C function's `...`.
template <class T>
auto printfArgument(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value.c_str();
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<std::underlying_type_t<T>>(value);
  } else {
    return value;
  }
}

/// A printf format that the compiler has checked against the types of its arguments.
///
/// Formats and their arguments go to the host as they are, where a mismatch would crash it. Only a
/// constant converts to this type, so no outside text can become a format either.
template <class... Args>
class CheckedFormat {
 public:
  consteval CheckedFormat(const char* text) : text(text) {
    if (!matchesArguments(text)) theFormatDoesNotMatchItsArguments();
  }

  const char* c_str() const { return text; }

 private:
  enum class Kind { Text, Pointer, Int, Long, Double, Unknown };

  template <class Arg>
  static constexpr Kind kindOf() {
    using T = decltype(printfArgument(std::declval<Arg>()));
    if (std::is_convertible_v<T, const char*>) return Kind::Text;
    if (std::is_pointer_v<T>) return Kind::Pointer;
    if (std::is_integral_v<T>) return sizeof(T) <= sizeof(int) ? Kind::Int : Kind::Long;
    return std::is_floating_point_v<T> ? Kind::Double : Kind::Unknown;
  }

  static constexpr bool accepts(std::string_view conversion, Kind kind) {
    const auto hasOneOf = [&](const char* letters) {
      return conversion.find_first_of(letters) != std::string_view::npos;
    };
    if (hasOneOf("s")) return kind == Kind::Text;
    if (hasOneOf("p")) return kind == Kind::Pointer;
    if (hasOneOf("fg")) return kind == Kind::Double;
    return hasOneOf("cdiouxX") && kind == (hasOneOf("lz") ? Kind::Long : Kind::Int);
  }

  static constexpr bool matchesArguments(std::string_view format) {
    constexpr std::array<Kind, sizeof...(Args)> kinds{kindOf<Args>()...};
    std::size_t used = 0;
    while (format.find('%') != std::string_view::npos) {
      format.remove_prefix(format.find('%') + 1);
      const auto conversion = format.substr(0, format.find_first_not_of("0123456789.+-# lz") + 1);
      format.remove_prefix(conversion.size());
      if (conversion == "%") continue;
      if (used == kinds.size() || !accepts(conversion, kinds[used++])) return false;
    }
    return used == kinds.size();
  }

  /// Not constexpr: the compiler's error message names it.
  static void theFormatDoesNotMatchItsArguments();

  const char* text;
};

/// The type of a format parameter that is followed by `const Args&...`.
template <class... Args>
using PrintfFormat = CheckedFormat<std::type_identity_t<Args>...>;

}  // namespace tavo

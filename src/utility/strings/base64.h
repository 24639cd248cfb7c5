#pragma once

#include <array>
#include <cstdint>
#include <string_view>

/// Base64 turns each group of three bytes into four digits of six bits.
namespace TAVOUtils::base64 {

inline constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr char kPadding = '=';
inline constexpr int kGroupBytes = 3;
inline constexpr int kGroupDigits = 4;
inline constexpr int kByteBits = 8;
inline constexpr int kDigitBits = 6;

using Digits = std::array<char, kGroupDigits>;

/// Writes the digits of a group that has `count` bytes at the top of `bits`.
template <class OutputIt>
OutputIt encodeGroup(std::uint32_t bits, int count, OutputIt out) {
  for (int i = 0; i < kGroupDigits; ++i) {
    const auto digit = (bits >> (kGroupDigits - 1 - i) * kDigitBits) % kAlphabet.size();
    *out++ = i <= count ? kAlphabet[digit] : kPadding;
  }
  return out;
}

/// How many bytes a group holds; 0 when its padding is out of place.
inline int byteCountOf(const Digits& digits) {
  if (digits[0] == kPadding || digits[1] == kPadding) return 0;
  if (digits[2] == kPadding) return digits[3] == kPadding ? 1 : 0;
  return digits[3] == kPadding ? 2 : 3;
}

template <class OutputIt>
OutputIt decodeGroup(const Digits& digits, OutputIt out) {
  std::uint32_t bits = 0;
  for (const char digit : digits) {
    const auto value = kAlphabet.find(digit);
    bits = bits << kDigitBits | (value < kAlphabet.size() ? static_cast<std::uint32_t>(value) : 0);
  }
  const int count = byteCountOf(digits);
  for (int i = 0; i < count; ++i) {
    *out++ = static_cast<char>(bits >> (kGroupBytes - 1 - i) * kByteBits);
  }
  return out;
}

inline bool countsAsDigit(char c) {
  return (c >= '0' && c <= 'z') || c == '+' || c == '/';
}

}  // namespace TAVOUtils::base64

/// Encodes as RFC 4648 does, with padding and without line breaks.
template <class InputIt, class OutputIt>
OutputIt Base64Encode(InputIt first, InputIt last, OutputIt out) {
  using namespace TAVOUtils::base64;
  while (first != last) {
    std::uint32_t bits = 0;
    int count = 0;
    for (; count < kGroupBytes && first != last; ++count, ++first) {
      bits |= static_cast<unsigned char>(*first) << (kGroupBytes - 1 - count) * kByteBits;
    }
    out = encodeGroup(bits, count, out);
  }
  return out;
}

/// Decodes leniently: the other characters between "0" and "z" count as "A", all the rest are
/// skipped, and padding does not end the text. What was written stays when `ok` ends false.
template <class InputIt, class OutputIt>
OutputIt Base64Decode(InputIt first, InputIt last, OutputIt out, bool& ok) {
  using namespace TAVOUtils::base64;
  Digits digits{};
  std::size_t count = 0;
  for (; first != last; ++first) {
    if (countsAsDigit(*first)) digits[count++] = *first;
    if (count < digits.size()) continue;
    if (byteCountOf(digits) == 0) break;
    out = decodeGroup(digits, out);
    count = 0;
  }
  ok = count == 0;
  return out;
}

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cinttypes>
#include <cstdlib>
#include <limits>
#include <tuple>

#include "utility/strings/string_utils.h"
#include "utility/three_way.h"

namespace {

constexpr int kDecimal = 10;
constexpr int kHexadecimal = 16;
constexpr int kFractionDigits = 6;

int baseOf(const std::string& number) {
  return number.starts_with("0x") || number.starts_with("0X") ? kHexadecimal : kDecimal;
}

auto numbersOf(const StringUtils::PackageVersion& version) {
  return std::tie(version.major, version.minor, version.patch, version.build);
}

}  // namespace

int StringUtils::UTF8ToInt(const std::string& text, void* logger) {
  return static_cast<int>(UTF8ToLong(text, logger));
}

long long StringUtils::UTF8ToLong(const std::string& text, void* /*logger*/) {
  return std::strtoll(text.c_str(), nullptr, kDecimal);
}

int StringUtils::NativeStringToInt(const std::string& text, void* logger) {
  return UTF8ToInt(text, logger);
}

long long StringUtils::NativeStringToLong(const std::string& text, void* /*logger*/) {
  return std::strtoll(text.c_str(), nullptr, baseOf(text));
}

void* StringUtils::NativeStrToPtr(const std::string& text, void* /*logger*/) {
  return std::bit_cast<void*>(std::strtoull(text.c_str(), nullptr, baseOf(text)));
}

bool StringUtils::IntToNativeString(int value, std::string& out, void* /*logger*/) {
  return LongToNativeString(value, out);
}

std::string StringUtils::IntToNativeString(int value) {
  return std::to_string(value);
}

std::string StringUtils::IntToUTF8(int value) {
  return std::to_string(value);
}

bool StringUtils::LongToNativeString(long long value, std::string& out) {
  out = std::to_string(value);
  return true;
}

std::string StringUtils::LongToUTF8(long value) {
  return std::to_string(value);
}

bool StringUtils::DoubleToNativeString(double value, std::string& out) {
  out = FixedPointText(value, kFractionDigits);
  return true;
}

std::string StringUtils::FixedPointText(double value, int fractionDigits) {
  // Not printf: it would write the decimal mark of the host's locale.
  constexpr auto kLongestWholePart = std::numeric_limits<double>::max_exponent10 + sizeof("-0.");
  std::string text(kLongestWholePart + fractionDigits, '\0');
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value,
                                     std::chars_format::fixed, fractionDigits);
  text.resize(written.ptr - text.data());
  return text;
}

bool StringUtils::PtrToNativeStr(const void* pointer, std::string& out, void* /*logger*/) {
  out = StdStringFromStringWithFormat("0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(pointer));
  return true;
}

bool StringUtils::GetPackageVersionFromPackageVersionString(const std::string& versionString,
                                                            PackageVersion& version) {
  std::vector<std::string> parts;
  SplitStrings(parts, versionString, ".");
  const std::array fields{&version.major, &version.minor, &version.patch, &version.build};
  for (std::size_t i = 0; i < std::min(parts.size(), fields.size()); ++i) {
    *fields[i] = NativeStringToInt(parts[i]);
  }
  return true;
}

int StringUtils::ComparePackageVersion(const PackageVersion& a, const PackageVersion& b) {
  return TAVOUtils::compareThreeWay(numbersOf(a), numbersOf(b));
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the signature is fixed.
int StringUtils::CompareNumericalVersionStrings(const std::string& a, std::string b) {
  return TAVOUtils::compareThreeWay(GetVersionAsArray(a), GetVersionAsArray(b));
}

std::vector<long long> GetVersionAsArray(const std::string& versionString) {
  std::vector<std::string> parts;
  std::vector<long long> numbers(StringUtils::SplitStrings(parts, versionString, "."));
  std::ranges::transform(parts, numbers.begin(), [](const std::string& part) {
    return StringUtils::NativeStringToLong(part);
  });
  return numbers;
}

#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

/// Helpers for UTF-8 text. They work on bytes, whatever the process's locale, and keep no state,
/// so any thread may call them. `logger` is a `tavo::Logger` for the call's diagnostics, or null.
class StringUtils {
 public:
  /// A dotted version of four numbers.
  struct PackageVersion {
    long long major;
    long long minor;
    long long patch;
    long long build;
  };

  // Conversions. The native encoding is UTF-8, so most are copies. A null text is an empty one.

  static bool NativeToUTF8(const char* in, std::string& out, void* logger = nullptr);
  static bool NativeToUTF8(const std::string& in, std::string& out, void* logger = nullptr);
  static std::string NativeToUTF8(const std::string& in, void* logger = nullptr);
  static bool UTF8ToNative(const char* in, std::string& out, void* logger = nullptr);
  static bool UTF8ToNative(const std::string& in, std::string& out, void* logger = nullptr);
  static std::string UTF8ToNative(const std::string& in, void* logger = nullptr);
  /// To Normalization Form C. Bytes that are not UTF-8 are copied as they are.
  static bool UTF8ToNFCNative(const char* in, std::string& out, void* logger = nullptr);
  static bool UTF8ToNFCNative(const std::string& in, std::string& out, void* logger = nullptr);

  // Numbers from text. Each reads the number that leads the text, and 0 when there is none.

  static int UTF8ToInt(const std::string& text, void* logger = nullptr);
  static long long UTF8ToLong(const std::string& text, void* logger = nullptr);
  static int NativeStringToInt(const std::string& text, void* logger = nullptr);
  /// These two read hexadecimal after "0x" or "0X".
  static long long NativeStringToLong(const std::string& text, void* logger = nullptr);
  static void* NativeStrToPtr(const std::string& text, void* logger = nullptr);

  // Numbers to text.

  static bool IntToNativeString(int value, std::string& out, void* logger = nullptr);
  static std::string IntToNativeString(int value);
  static std::string IntToUTF8(int value);
  static bool LongToNativeString(long long value, std::string& out);
  static std::string LongToUTF8(long value);
  /// With six digits after the point.
  static bool DoubleToNativeString(double value, std::string& out);
  static std::string FixedPointText(double value, int fractionDigits);
  static bool PtrToNativeStr(const void* pointer, std::string& out, void* logger = nullptr);

  // Text operations. An empty search text or delimiter is found nowhere.

  /// Replaces every occurrence; what it inserts is not searched again.
  static void Replace(std::string& text, const std::string& from, const std::string& to);
  template <class C>
  static std::basic_string<C> StringFindAndReplace(const std::basic_string<C>& text,
                                                   const std::basic_string<C>& what,
                                                   const std::basic_string<C>& with);
  /// Sets `out` to the pieces, empty ones included, and returns their number. An empty text has
  /// none.
  static int SplitStrings(std::vector<std::string>& out, const std::string& text,
                          const std::string& delimiter);
  /// Appends the pieces to `out` and returns their number. It cuts at the first delimiter of the
  /// list that occurs, and goes on in what follows the cut. A delimiter at the very end is dropped.
  static int SplitStrings(std::vector<std::string>& out, const std::string& text,
                          const std::vector<std::string>& delimiters);
  static std::string CombineStrings(const std::vector<std::string>& parts,
                                    const std::string& separator);
  /// Removes from both ends the bytes that occur in `chars`.
  static std::string Trim(const std::string& text, const std::string& chars);
  /// These three know the ASCII letters only.
  static std::string ToLower(const std::string& text);
  static std::string ToUpper(const std::string& text);
  static bool EqualsIgnoringCase(std::string_view a, std::string_view b);

  /// The result is cut to 4095 bytes.
  [[gnu::format(printf, 1, 2)]] static std::string StdStringFromStringWithFormat(const char* format,
                                                                                 ...);
  /// Appends to a list of the form 'one','it''s two'.
  static std::string& AppendQuotedString(std::string& list, const std::string& value);
  /// Always terminates `dest`; false when the text was cut.
  static bool StringCopy(char* dest, int destSize, const char* src, int srcLength,
                         void* logger = nullptr);
  /// "Error 2 No such file or directory"; -1 stands for `errno`.
  static std::string GetLastErrorString(int error);
  /// Whether a character lies above U+00FF.
  static bool IsMultiByte(const std::wstring& text);

  // Encodings. A failure leaves the result as it was, except where it says otherwise.

  /// A new random GUID: 36 characters in upper case, without braces.
  static bool GUIDString(std::string& out);
  /// Shortens a GUID to 22 characters of URL-safe base64.
  static bool GUIDToBase64(std::string& guid, void* logger = nullptr);
  /// Appends to `out`.
  static bool EncodeDataInBase64(const char* data, int length, std::string& out,
                                 void* logger = nullptr);
  static bool DecodeBase64Data(const char* data, int length, std::string& out,
                               void* logger = nullptr);
  /// The caller releases `*out` with `delete[]`. It is set only when there are bytes.
  static bool DecodeBase64Data(const char* data, int length, unsigned char** out, int& outLength,
                               void* logger = nullptr);
  /// These two work in place, and refuse what is not UTF-8.
  static bool GetURLEncodedString(std::string& text);
  static bool GetURLDecodedString(std::string& text);
  /// Adds the query's pairs to `params`, not decoded. The last of one name wins.
  static bool GetURLQueryParamsList(const std::string& url,
                                    std::map<std::string, std::string>& params);
  /// Unpacks the first gzip member. `out` is empty after a failure.
  static bool GunzipString(const std::string& in, std::string& out);

  // Regular expressions, in Perl syntax. An invalid one gives false, or an empty text.

  /// Whether the expression matches somewhere in the text.
  static bool MatchRegularExpression(const std::string& expression, const std::string& text,
                                     bool caseSensitive);
  static std::string ReplaceRegularExpression(const std::string& expression,
                                              const std::string& text, const std::string& format,
                                              bool caseSensitive);

  // Versions. A comparison gives -1, 0 or 1.

  /// Fields for which the text has no part keep their values.
  static bool GetPackageVersionFromPackageVersionString(const std::string& versionString,
                                                        PackageVersion& version);
  static int ComparePackageVersion(const PackageVersion& a, const PackageVersion& b);
  /// Of two versions that begin alike the longer is higher: 1.2 is below 1.2.0.
  static int CompareNumericalVersionStrings(const std::string& a, std::string b);
};

/// The numbers of a dotted version, however many it has.
std::vector<long long> GetVersionAsArray(const std::string& versionString);

template <class C>
std::basic_string<C> StringUtils::StringFindAndReplace(const std::basic_string<C>& text,
                                                       const std::basic_string<C>& what,
                                                       const std::basic_string<C>& with) {
  if (what.empty()) return text;
  std::basic_string<C> result;
  std::size_t start = 0;
  for (auto found = text.find(what); found != text.npos; found = text.find(what, start)) {
    result.append(text, start, found - start).append(with);
    start = found + what.size();
  }
  return result.append(text, start);
}

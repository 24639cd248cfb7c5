#include "push_to_desktop/asset_path.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <vector>

#include "utility/strings/percent_encoding.h"
#include "utility/strings/string_utils.h"

namespace p2d {
namespace {

/// A reserved device name, a forbidden character, or a space or a dot at the end.
constexpr const char* kBadPiece =
    R"(^((?:CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(?:\.[^.]*)?$)|[\\:*?"/<>|\x00-\x1F]+|[ .]$)";

std::string withoutLeadingSpaces(const std::string& uri) {
  return uri.substr(std::min(uri.find_first_not_of(' '), uri.size()));
}

/// The first slash rules out a URL and a host name, and the last dot of a piece rules out "../".
bool isPathOfPlainNames(const std::string& path) {
  if (!path.starts_with('/') || path == "/") return false;
  std::vector<std::string> pieces;
  StringUtils::SplitStrings(pieces, path.substr(1), "/");
  const boost::regex badPiece(kBadPiece);
  return std::ranges::none_of(pieces, [&](const std::string& piece) {
    return piece.empty() || boost::regex_search(piece, badPiece);
  });
}

}  // namespace

bool isValidAssetUri(const std::string& uri) {
  const std::string path = withoutLeadingSpaces(uri);
  return isPathOfPlainNames(path) && isPathOfPlainNames(TAVOUtils::percentDecode(path));
}

std::string assetUrl(const std::string& server, const std::string& uri) {
  std::string path = withoutLeadingSpaces(uri);
  // It would begin a fragment, and the request would name what stands before it.
  StringUtils::Replace(path, "#", "%23");
  return server + "/temp" + path;
}

std::string assetFileName(const std::string& name, const std::string& uri) {
  return name.empty() ? uri.substr(uri.rfind('/') + 1) : name;
}

bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         std::ranges::none_of(name, [](char c) { return c == '/' || c == '\0'; });
}

}  // namespace p2d

#pragma once

#include <string>

/// The sender chooses where an asset lies on the server and what its file is called. Neither may
/// lead anywhere else, because the request carries the user's token and the file is written with
/// the user's rights.
namespace p2d {

/// Whether `uri` is an absolute path of plain names, as it stands and with its escapes decoded.
/// Leading spaces do not count.
bool isValidAssetUri(const std::string& uri);

/// Where `server` keeps the asset with this valid `uri`.
std::string assetUrl(const std::string& server, const std::string& uri);

/// `name`, or without one the last piece of `uri`.
std::string assetFileName(const std::string& name, const std::string& uri);

/// Whether a file of this name lies directly in its folder.
bool isPlainFileName(const std::string& name);

}  // namespace p2d

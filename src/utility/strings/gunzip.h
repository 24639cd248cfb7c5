#pragma once

#include <functional>
#include <string_view>

namespace TAVOUtils {

/// Gives the next packed bytes, which stay valid until it is called again. Nothing means the end.
using PackedSource = std::function<std::string_view()>;

/// Takes the next unpacked bytes. False ends the unpacking.
using UnpackedSink = std::function<bool(std::string_view bytes)>;

/// A gzip file may be several packed pieces, its members, one after the other.
enum class GzipMembers { First, All };

/// Unpacks `members` of `source` into `sink` in constant memory, and ignores what follows them. No
/// input at all unpacks to nothing. False when the data is damaged or ends early, or the sink
/// refuses; the sink may have had a part by then.
bool gunzip(const PackedSource& source, const UnpackedSink& sink,
            GzipMembers members = GzipMembers::First);

}  // namespace TAVOUtils

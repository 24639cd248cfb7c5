#pragma once

#include <string>
#include <utility>
#include <vector>

/// Writes the bodies of requests to the notification engine, which answers with a message named
/// `ns`. It keeps no state, so any thread may call it. False leaves `out` as it was.
class PXRRequestHelper {
 public:
  /// Each observer is a type and a sub-type. False without `ns`.
  bool createRegisterUnregisterObserversRequest(
      std::string& out, const std::vector<std::pair<std::string, std::string>>& observers,
      const std::string& ns) const;

  /// Empty values are left out. False without `ns`.
  bool createGetNotificationsRequest(std::string& out, const std::string& ns,
                                     const std::string& timestamp,
                                     const std::string& requestContext, const std::string& type,
                                     const std::string& subtype, const std::string& state,
                                     const std::string& pinned) const;

  /// Without `ns` it asks for no answer. False without `content`.
  bool createPostUpdateNotificationsRequest(std::string& out, const std::string& content,
                                            const std::string& target, const std::string& ns,
                                            const std::string& requestContext) const;
};

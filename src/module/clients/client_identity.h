#pragma once

#include <string>

#include "module/frame/message_object.h"

/// Who a client says it is, in every request that it sends.
struct ClientIdentity {
  std::string sourceID;
  std::string sourceVersion;
  std::string sourceInstanceID;

  /// A synchronous request from this sender. Of its target only the type is set.
  MessageObject newRequest(const std::string& targetType, const std::string& message,
                           const std::string& xmlData) const;
};

#pragma once

#include <string>

/// Names the client that the host sends a record's `onActionMessage` to when the user acts. The
/// client that sends the record fills it in.
struct ActionReceiverClientInfo {
  std::string id;
  std::string version;
  std::string instanceId;
};

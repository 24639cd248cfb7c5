#pragma once

#include <concepts>
#include <string>

#include "module/records/action_receiver_client_info.h"
#include "module/records/alert_with_list_data.h"

// The module never compares records; the tests do.

/// Two records are the same when they write the same markup, for each writes all of its fields.
template <class Record>
requires requires(const Record& record) {
  { record.toXmlString() } -> std::same_as<std::string>;
}
bool operator==(const Record& left, const Record& right) {
  return left.toXmlString() == right.toXmlString();
}

inline bool operator==(const ActionReceiverClientInfo& left,
                       const ActionReceiverClientInfo& right) {
  return left.id == right.id && left.version == right.version &&
         left.instanceId == right.instanceId;
}

inline bool operator==(const AlertWithListData::MessageDetails& left,
                       const AlertWithListData::MessageDetails& right) {
  return left.heading == right.heading && left.subHeading == right.subHeading &&
         left.linkText == right.linkText && left.context == right.context &&
         left.onActionMessage == right.onActionMessage && left.iconType == right.iconType;
}

#pragma once

#include <json/value.h>
#include <json/writer.h>

#include <string>

namespace p2d {

/// The text in which the service takes one notification, be it new or updated.
inline std::string wrapNotification(const Json::Value& notification) {
  Json::Value content;
  content["notifications"]["notification"].append(notification);
  return Json::FastWriter().write(content);
}

}  // namespace p2d

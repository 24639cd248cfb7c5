#pragma once

#include <string>

/// One field of a request.
struct HTTPHeader {
  std::string headerName;
  std::string headerValue;

  bool operator==(const HTTPHeader&) const = default;
};

#pragma once

/// The word by which a flag travels to the host.
constexpr const char* flagWord(bool flag) {
  return flag ? "true" : "false";
}

#pragma once

namespace TAVOUtils {

/// -1, 0 or 1 as `a` is below, equal to or above `b`.
template <class T>
int compareThreeWay(const T& a, const T& b) {
  if (a < b) return -1;
  return b < a ? 1 : 0;
}

}  // namespace TAVOUtils

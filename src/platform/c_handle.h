#pragma once

#include <memory>

namespace platform {

template <auto Release>
struct Releaser {
  void operator()(auto* handle) const { Release(handle); }
};

/// Owns an object of a C library and gives it back through `Release`.
template <class T, auto Release>
using CHandle = std::unique_ptr<T, Releaser<Release>>;

}  // namespace platform

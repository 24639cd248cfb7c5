#pragma once

#include <cstddef>
#include <memory>

namespace platform {

/// Passes large buffers from one user to the next. The system's allocator hands them back to the
/// kernel, and touching fresh memory costs about as much as downloading into it.
///
/// Copies of a pool share its spare buffers. Any thread may call it.
class BufferPool {
  // NOLINTNEXTLINE(modernize-avoid-c-arrays): a container would write every byte once more
  using Bytes = char[];
  struct Spares;

  struct GiveBack {
    void operator()(char* bytes) const;

    std::weak_ptr<Spares> spares;
    std::size_t size;
  };

 public:
  /// Goes back to its pool when it is destroyed, or is freed when the pool has gone.
  using Buffer = std::unique_ptr<Bytes, GiveBack>;

  BufferPool();

  /// Its content is undefined. Throws `std::bad_alloc`.
  Buffer take(std::size_t size) const;

  void freeSpares() const;

 private:
  std::shared_ptr<Spares> spares;
};

}  // namespace platform

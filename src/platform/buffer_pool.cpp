#include "platform/buffer_pool.h"

#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace platform {

struct BufferPool::Spares {
  std::mutex lock;
  std::map<std::size_t, std::vector<std::unique_ptr<Bytes>>> bySize;  // guarded by lock
};

BufferPool::BufferPool() : spares(std::make_shared<Spares>()) {}

BufferPool::Buffer BufferPool::take(std::size_t size) const {
  const std::lock_guard guard(spares->lock);
  auto& fitting = spares->bySize[size];
  if (fitting.empty()) fitting.push_back(std::make_unique_for_overwrite<Bytes>(size));
  Buffer buffer(fitting.back().release(), {spares, size});
  fitting.pop_back();
  return buffer;
}

void BufferPool::freeSpares() const {
  const std::lock_guard guard(spares->lock);
  spares->bySize.clear();
}

void BufferPool::GiveBack::operator()(char* bytes) const try {
  std::unique_ptr<Bytes> buffer(bytes);
  if (const auto pool = spares.lock()) {
    const std::lock_guard guard(pool->lock);
    pool->bySize[size].push_back(std::move(buffer));
  }
} catch (const std::bad_alloc&) {
  // No room to keep it: it has been freed.
}

}  // namespace platform

#include "platform/buffer_pool.h"

#include <gtest/gtest.h>

namespace {

TEST(BufferPool, ReusesOnlyAFreeBufferOfTheSameSize) {
  platform::BufferPool::Buffer outlivesThePool;
  const platform::BufferPool pool;
  const void* first = pool.take(100).get();

  const auto otherSize = pool.take(200);
  const auto reused = platform::BufferPool(pool).take(100);
  outlivesThePool = pool.take(100);

  EXPECT_NE(otherSize.get(), first);
  EXPECT_EQ(reused.get(), first);
  EXPECT_NE(outlivesThePool.get(), first);
}

}  // namespace

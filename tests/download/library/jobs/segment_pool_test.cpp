/*
 * Checks when a SegmentPool grows and which indexes it refuses.
 */
#include "download/library/jobs/segment_pool.h"

#include <gtest/gtest.h>

namespace {

TEST(SegmentPool, DoublesOnceForTheNextSegmentAndNeverForAnIndexedOne) {
  SegmentPool pool;
  std::shared_ptr<Segment> segment;
  EXPECT_FALSE(pool.createNextSegmentInPool(0, &segment));

  ASSERT_TRUE(pool.allocate(4));
  EXPECT_FALSE(pool.createAndGetSegmentFromPool(4, &segment));
  EXPECT_FALSE(pool.freeSegmentInPool(4));
  // One doubling takes 4 to 8, too few for index 9, so the call fails but the growth stays. Index
  // 8 then fits after the next doubling.
  EXPECT_FALSE(pool.createNextSegmentInPool(9, &segment));
  EXPECT_EQ(pool.getCapacity(), 8);
  EXPECT_TRUE(pool.createNextSegmentInPool(8, &segment));
  EXPECT_EQ(pool.getCapacity(), 16);
}

}  // namespace

/*
 * Checks that a text array's storage counts against the memory pool and that a failed growth
 * leaves the array's bound as it was.
 */
#include <gtest/gtest.h>

#include "platform/process/errors.h"
#include "platform/process/pool.h"

TEST(Pool, GrowthPastThePoolRaisesSeven) {
  long before = kv::FreeMemory();
  {
    kv::TextArray a(80, std::string(80, ' '));
    a.RedimPreserve(9);
    EXPECT_EQ(kv::FreeMemory(), before - 800);
    // The bytes in use plus 100: too little for eleven more elements of 80 bytes.
    kv::SetPoolSize(kv::PoolSize() - kv::FreeMemory() + 100);
    try {
      a.RedimPreserve(20);
      FAIL();
    } catch (const kv::VcError& e) {
      EXPECT_EQ(e.number, 7);
    }
    EXPECT_EQ(a.UBound(), 9);
    kv::SetPoolSize(4194304);
  }
  EXPECT_EQ(kv::FreeMemory(), before);
}

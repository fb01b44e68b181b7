// rand_s draws from the system's random source: values differ between calls
// made within the same second and cover the whole 32-bit range; a null
// pointer is refused. SecureZeroMemory clears what it is given.
#include <windows.h>

#include <set>

#include "test_util.h"

namespace {

TEST(RandS, DrawsDistinctValuesOverTheWholeRange) {
  std::set<unsigned int> seen;
  bool highBit = false;
  for (int i = 0; i < 256; ++i) {
    unsigned int value = 0;
    ASSERT_EQ(0, rand_s(&value));
    seen.insert(value);
    highBit = highBit || (value & 0x80000000u) != 0;
  }
  // 256 draws of 32 bits collide with a chance of about 1e-5.
  EXPECT_GE(seen.size(), 255u);
  EXPECT_TRUE(highBit);  // not limited to rand's 15 bits
  EXPECT_EQ(EINVAL, rand_s(nullptr));
}

TEST(SecureZeroMemory, ClearsTheBlockAndReturnsIt) {
  char secret[16];
  memset(secret, 'x', sizeof secret);
  EXPECT_EQ(static_cast<PVOID>(secret), SecureZeroMemory(secret, 8));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(0, secret[i]);
  EXPECT_EQ('x', secret[8]);
  EXPECT_EQ(nullptr, SecureZeroMemory(nullptr, 4));
}

}  // namespace

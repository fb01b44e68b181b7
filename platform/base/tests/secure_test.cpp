// rand_s draws from the system's random source: values differ between calls
// made within the same second and cover the whole 32-bit range; a null
// pointer is refused; a forked child never draws the parent's values.
// SecureZeroMemory clears what it is given.
#include <windows.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <vector>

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

TEST(RandS, AForkedChildDrawsOtherValuesThanItsParent) {
  unsigned int value = 0;
  ASSERT_EQ(0, rand_s(&value));  // the parent has random bytes at hand
  int pipeFds[2];
  ASSERT_EQ(0, pipe(pipeFds));
  const int kDraws = 8;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    unsigned int drawn[kDraws];
    for (unsigned int& v : drawn) rand_s(&v);
    const ssize_t written = write(pipeFds[1], drawn, sizeof drawn);
    _exit(written == ssize_t(sizeof drawn) ? 0 : 1);
  }
  close(pipeFds[1]);
  std::vector<unsigned int> inChild(kDraws);
  size_t got = 0;
  while (got < kDraws * sizeof(unsigned int)) {
    const ssize_t n =
        read(pipeFds[0], reinterpret_cast<char*>(inChild.data()) + got, kDraws * sizeof(unsigned int) - got);
    if (n <= 0) break;
    got += size_t(n);
  }
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(got, kDraws * sizeof(unsigned int));
  std::vector<unsigned int> inParent(kDraws);
  for (unsigned int& v : inParent) ASSERT_EQ(0, rand_s(&v));
  EXPECT_NE(inChild, inParent);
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

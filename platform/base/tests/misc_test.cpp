/*
 * Tests three parts of the platform layer: global and heap memory, the table that gives objects
 * 32-bit ids, and the Windows types and constants. The memory tests take a block through allocate,
 * lock, resize and free, checking sizes, zeroing and kept contents. The id tests register
 * addresses, resolve the numbers back and release them, first on one thread and then with several
 * threads working on the one table. Ids registered here are also released here, because the table
 * belongs to the whole process and outlives each test.
 */
#include <windows.h>
#include <atomic>
#include <set>
#include <thread>
#include <vector>
#include "platform/idtable.h"
#include "platform/largeblocks.h"
#include "test_util.h"

namespace {

TEST(GlobalMemory, FixedAndMoveableBlocks) {
  HGLOBAL f = GlobalAlloc(GPTR, 64);
  ASSERT_NE(nullptr, f);
  auto* p = (unsigned char*)GlobalLock(f);
  EXPECT_EQ(f, (HGLOBAL)p);  // a fixed block's handle is its address
  for (int i = 0; i < 64; ++i) ASSERT_EQ(0, p[i]);
  EXPECT_EQ(64u, GlobalSize(f));
  GlobalUnlock(f);
  EXPECT_EQ(nullptr, GlobalFree(f));

  // GHND asks for a moveable, zeroed block, so the handle is not the address and a lock is needed
  // to reach the bytes.
  HGLOBAL m = GlobalAlloc(GHND, 8);
  char* q = (char*)GlobalLock(m);
  ASSERT_NE(nullptr, q);
  EXPECT_NE((void*)m, (void*)q);
  // Seven letters and the terminator fill the 8 bytes exactly.
  memcpy(q, "abcdefg", 8);
  EXPECT_EQ(q, GlobalLock(m));
  EXPECT_TRUE(GlobalUnlock(m));  // still locked once
  // GlobalUnlock returns FALSE both on failure and when the lock count reaches zero; only the last
  // error tells them apart. The 99 proves that the call itself stored NO_ERROR.
  SetLastError(99);
  EXPECT_FALSE(GlobalUnlock(m));  // now unlocked
  EXPECT_EQ((DWORD)NO_ERROR, GetLastError());
  // The block is unlocked here and may move, so q is stale until the next lock. Byte 4095 is the
  // last of the added, zeroed part.
  m = GlobalReAlloc(m, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(nullptr, m);
  q = (char*)GlobalLock(m);
  EXPECT_STREQ("abcdefg", q);
  EXPECT_EQ(0, q[4095]);
  EXPECT_EQ(4096u, GlobalSize(m));
  GlobalUnlock(m);
  EXPECT_EQ(nullptr, GlobalFree(m));
}

// A block of several megabytes (a long series) starts on a 2 MB boundary;
// a zeroed one is zeroed whole.
TEST(GlobalMemory, LargeBlocks) {
  const size_t bytes = 9 << 20;
  void* block = platform::AllocateLargeBlock(bytes);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % (2 << 20));
  memset(block, 7, bytes);
  free(block);
  HGLOBAL f = GlobalAlloc(GPTR, bytes);
  ASSERT_NE(nullptr, f);
  auto* p = (unsigned char*)GlobalLock(f);
  size_t nonzero = 0;
  // A step of 4093 is just under a 4096-byte page, so every page is sampled at a shifting offset.
  // The steps miss the final byte, which is added below.
  for (size_t i = 0; i < bytes; i += 4093) nonzero += p[i] != 0;
  EXPECT_EQ(0u, nonzero + p[bytes - 1]);
  GlobalUnlock(f);
  GlobalFree(f);
}

TEST(GlobalMemory, ProcessHeap) {
  HANDLE heap = GetProcessHeap();
  auto* p = (unsigned char*)HeapAlloc(heap, HEAP_ZERO_MEMORY, 100);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(0, p[99]);
  EXPECT_EQ(100u, HeapSize(heap, 0, p));
  p[0] = 7;
  // Without the zero flag the 900 new bytes are unspecified, so only the old content is checked.
  p = (unsigned char*)HeapReAlloc(heap, 0, p, 1000);
  EXPECT_EQ(7, p[0]);
  EXPECT_EQ(1000u, HeapSize(heap, 0, p));
  EXPECT_TRUE(HeapFree(heap, 0, p));
}

TEST(IdTable, ThirtyTwoBitIdsResolveUntilReleased) {
  int a = 0, b = 0;
  uint32_t ia = platform::IdOf(&a), ib = platform::IdOf(&b);
  EXPECT_NE(0u, ia);
  EXPECT_NE(ia, ib);
  EXPECT_EQ(ia, platform::IdOf(&a));
  EXPECT_EQ(&a, platform::Resolve(ia));
  EXPECT_EQ(0u, platform::IdOf(nullptr));
  EXPECT_EQ(nullptr, platform::Resolve(0));
  platform::ReleaseId(&a);
  EXPECT_EQ(nullptr, platform::Resolve(ia));  // a destroyed object resolves to nothing
  // The new number keeps an id held from before the release from reaching whatever now lives at
  // that address.
  uint32_t again = platform::IdOf(&a);        // even when its address comes back
  EXPECT_NE(ia, again);
  EXPECT_EQ(nullptr, platform::Resolve(ia));
  platform::ReleaseIdNumber(ib);
  EXPECT_EQ(nullptr, platform::Resolve(ib));
  platform::ReleaseId(&a);

  // From several threads at once.
  static int objs[4][200];
  std::vector<HANDLE> ts;
  for (int t = 0; t < 4; ++t)
    ts.push_back(CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
          int* row = (int*)p;
          for (int i = 0; i < 200; ++i) {
            uint32_t id = platform::IdOf(&row[i]);
            if (platform::Resolve(id) != &row[i]) return 1;
          }
          for (int i = 0; i < 200; ++i) platform::ReleaseId(&row[i]);
          return 0;
        },
        objs[t], 0, nullptr));
  WaitForMultipleObjects(4, ts.data(), TRUE, 10000);
  for (HANDLE h : ts) {
    // Threads report through their exit code: 0 for success, 1 for a wrong lookup. Starting at 9
    // makes a failed query count as an error too.
    DWORD code = 9;
    GetExitCodeThread(h, &code);
    EXPECT_EQ(0u, code);
    CloseHandle(h);
  }
}

// Lookups read without the lock while another thread hands out ids (the
// table growing several times) and gives them back: an id found names its
// own object, ids kept stay found, ids given back resolve to nothing.
TEST(IdTable, LookupsWhileIdsComeAndGo) {
  static int kept[64], churn[600];
  std::vector<uint32_t> keptIds;
  for (int& k : kept) keptIds.push_back(platform::IdOf(&k));
  std::atomic<uint32_t> churnIds[600];
  // Id 0 resolves to nothing, so readers that start before the writer pass over these slots.
  for (auto& id : churnIds) id.store(0);
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::thread writer([&] {
    for (int round = 0; round < 40; ++round) {
      for (int i = 0; i < 600; ++i) churnIds[i].store(platform::IdOf(&churn[i]));
      for (int i = 0; i < 600; ++i) {
        // Odd entries go back by address and even ones by number, so both ways of releasing run
        // against the readers.
        if (i % 2) platform::ReleaseId(&churn[i]);
        else platform::ReleaseIdNumber(churnIds[i].load());
      }
    }
    done.store(true);
  });
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r)
    readers.emplace_back([&] {
      // The loop tests its condition last, so each reader makes at least one full pass even if the
      // writer has already finished.
      do {
        for (size_t i = 0; i < keptIds.size(); ++i)
          if (platform::Resolve(keptIds[i]) != &kept[i]) ++wrong;
        for (int i = 0; i < 600; ++i) {
          void* found = platform::Resolve(churnIds[i].load());
          // The id may be released between the load and the lookup, so null is a valid answer;
          // only another object's address is wrong.
          if (found && found != &churn[i]) ++wrong;
        }
      } while (!done.load());
    });
  writer.join();
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
  for (int i = 0; i < 600; ++i) EXPECT_EQ(platform::Resolve(churnIds[i].load()), nullptr);
  for (size_t i = 0; i < keptIds.size(); ++i) {
    EXPECT_EQ(platform::Resolve(keptIds[i]), &kept[i]);
    platform::ReleaseId(&kept[i]);
  }
}

TEST(WinTypesRecords, SizesAndValues) {
  // 4 bytes of attributes, 24 of times, 16 of sizes and reserved fields, 260 and 14 of names make
  // 318, padded to 320.
  EXPECT_EQ(320u, sizeof(WIN32_FIND_DATAA));
  EXPECT_EQ(8u, sizeof(FILETIME));
  EXPECT_EQ(16u, sizeof(SYSTEMTIME));
  EXPECT_EQ(0x80000001u, (uint32_t)(uintptr_t)HKEY_CURRENT_USER);
  EXPECT_EQ(0xFFFFFFFFu, (DWORD)INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(258u, (DWORD)WAIT_TIMEOUT);
  EXPECT_EQ(10035, WSAEWOULDBLOCK);
  EXPECT_EQ(183, (int)ERROR_ALREADY_EXISTS);
  EXPECT_EQ(0x0201, MAKEWORD(1, 2));
  EXPECT_EQ(0x1234u, HIWORD(0x12345678));
}

}  // namespace

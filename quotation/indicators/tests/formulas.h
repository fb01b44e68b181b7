#pragma once
// The engine's shared formula map for the tests.
#include <utility>
#include <vector>

namespace indicators {
namespace testing {

// Filled for one test (made and removed on the test's thread).
class TestFormulas {
 public:
  TestFormulas();
  ~TestFormulas();
  // A formula of the kind (1 technical indicator) named so.
  void Add(const char* name, const char* text, int kind = 1);
};

// The success dates (date, index) that a data source of the engine, whose
// instrument is `own`, loads for `code` (null: its own); `found` false when
// it got none.
std::vector<std::pair<int, int>> DataSourceSuccesses(const char* own, const char* code, bool* found);
// Whether a data source's buffer of `bytes` is gone after FreeBuffer (its
// pointer and size cleared).
bool DataSourceFreesItsBuffer(int bytes);

}  // namespace testing
}  // namespace indicators

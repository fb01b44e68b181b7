#pragma once
// The engine's shared formula map for the tests, declared apart from the
// market program's instrument headers (the engine's headers carry their own
// instrument key).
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

}  // namespace testing
}  // namespace indicators

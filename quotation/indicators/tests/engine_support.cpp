// The engine's own test fixture, kept apart from the market program's
// instrument headers.
#include <memory>

#include "formulary/engine/tests/support.h"
#include "quotation/indicators/tests/formulas.h"

namespace indicators {
namespace testing {

namespace {
std::unique_ptr<EngineSetup>& Setup() {
  static std::unique_ptr<EngineSetup> setup;
  return setup;
}
}  // namespace

TestFormulas::TestFormulas() { Setup() = std::make_unique<EngineSetup>(); }
TestFormulas::~TestFormulas() { Setup().reset(); }

void TestFormulas::Add(const char* name, const char* text, int kind) {
  Setup()->AddFormula(name, text, static_cast<BYTE>(kind));
}

}  // namespace testing
}  // namespace indicators

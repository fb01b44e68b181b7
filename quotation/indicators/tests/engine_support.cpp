// The engine's own test fixture for the market program's tests.
#include <cstring>
#include <memory>

#include "formulary/engine/tests/support.h"
#include "quotation/indicators/tests/formulas.h"

namespace indicators {
namespace testing {

namespace {
// One setup shared by the functions here, so only one TestFormulas may live at a time: a second
// would replace the first one's setup.
std::unique_ptr<EngineSetup>& Setup() {
  static std::unique_ptr<EngineSetup> setup;
  return setup;
}
}  // namespace

TestFormulas::TestFormulas() { Setup() = std::make_unique<EngineSetup>(); }
TestFormulas::~TestFormulas() { Setup().reset(); }

// Needs a living TestFormulas, since the setup pointer is null outside its lifetime.
void TestFormulas::Add(const char* name, const char* text, int kind) {
  Setup()->AddFormula(name, text, static_cast<BYTE>(kind));
}

std::vector<std::pair<int, int>> DataSourceSuccesses(const char* own, const char* code, bool* found) {
  StockRecord stock{};
  std::strncpy(stock.m_code.code, own, sizeof stock.m_code.code);
  CQVDataSource source(&stock, 0);
  // A null list and an empty one both give no dates; only found tells them apart.
  const std::vector<SuccessDate>* list = source.LoadSuccessList(code);
  *found = list != nullptr;
  std::vector<std::pair<int, int>> dates;
  if (list)
    for (const SuccessDate& success : *list) dates.emplace_back(success.date, success.index);
  return dates;
}

bool DataSourceFreesItsBuffer(int bytes) {
  CQVDataSource source;
  source.ResizeStatements(bytes);
  // Without this check a buffer that was never allocated would pass as freed.
  if (!source.m_statements.m_pData) return false;
  source.FreeBuffer();
  return source.m_statements.m_pData == nullptr && source.m_statements.m_nLength == 0;
}

}  // namespace testing
}  // namespace indicators

// The K-line charts' side of the program's shared formula data source.
#include <string.h>

#include <string>

#include "formulary/engine/DataSource.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/kline/FormulaBridge.h"

namespace formulabridge {

// Clears before it sets, so a bit in both masks ends up set: style 5 with clear 4 and set 6
// becomes 7. Without a source the result is 0, the same as for an empty style.
uint32_t ChangeSharedSourceStyle(uint32_t clear, uint32_t set) {
  CPublicData* settings = GetPublicData();
  CQVDataSource* source = settings ? settings->GetDataSource() : nullptr;
  if (!source) return 0;
  source->m_dwStyle = (source->m_dwStyle & ~clear) | set;
  return source->m_dwStyle;
}

// Without a source the result is -1 and code keeps its old text.
int SharedSourceBars(std::string* code) {
  CPublicData* settings = GetPublicData();
  CQVDataSource* source = settings ? settings->GetDataSource() : nullptr;
  if (!source) return -1;
  if (code) {
    const StockRecord* stock = source->GetStock();
    *code = stock ? std::string(stock->m_code.code, strnlen(stock->m_code.code, 6)) : std::string();
  }
  return source->GetBarCount();
}

}  // namespace formulabridge

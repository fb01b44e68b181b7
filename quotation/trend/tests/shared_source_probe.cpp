/*
 * Copies the shared formula source's current instrument and three of its series into plain values,
 * so the result holds no pointers into the source. With no source, the default state comes back.
 */
#include "quotation/trend/tests/shared_source_probe.h"

#include <string.h>

#include "formulary/engine/DataSource.h"
#include "quotation/chart/ChartSettings.h"

SharedSourceState ReadSharedSource() {
  SharedSourceState state;
  CQVDataSource* source = GetPublicData()->GetDataSource();
  if (!source) return state;
  const StockRecord* stock = source->GetStock();
  state.codeType = static_cast<int16_t>(stock->m_code.type);
  state.code.assign(stock->m_code.code, strnlen(stock->m_code.code, sizeof stock->m_code.code));
  state.barCount = source->GetBarCount();
  auto read = [&](WORD id, std::vector<double>& out) {
    const DoubleValue* cells = source->GetSeries(id);
    // A series the source returns as null leaves its vector empty although barCount is set.
    for (int i = 0; cells && i < state.barCount; ++i) out.push_back(cells[i].m_dValue);
  };
  read(SERIES_CLOSE, state.closes);
  read(SERIES_VOLUME, state.volumes);
  read(SERIES_DATE, state.dates);
  return state;
}

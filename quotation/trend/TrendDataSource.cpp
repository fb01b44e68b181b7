/*
 * Passes day records to the shared formula source in two steps, the instrument first and then its
 * bars.
 */
#include "quotation/trend/TrendDataSource.h"

#include <string.h>

#include "formulary/engine/DataSource.h"
#include "quotation/chart/ChartSettings.h"

int HandDaysToSharedSource(const void* code, const void* days, int count, int volumeUnit, int priceUnit, int decimals) {
  CPublicData* settings = GetPublicData();
  CQVDataSource* source = settings ? settings->GetDataSource() : nullptr;
  if (!source || !code || !days || count <= 0) return 0;
  StockRecord stock{};
  // Reads sizeof m_code bytes from `code`; the rest of the record stays zero from its
  // initialisation.
  memcpy(&stock.m_code, code, sizeof stock.m_code);
  source->SetStock(&stock, source->m_nBlockOption);
  return source->LoadBars(static_cast<const StockDay*>(days), count, volumeUnit, 0, 0, priceUnit,
                          static_cast<short>(decimals), SERIES_ALL, FALSE);
}

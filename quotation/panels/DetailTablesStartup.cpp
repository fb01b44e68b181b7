// The program's share of the detail tables: the report windows make them by
// their run-time class names, so the program holds each class (and the
// registration of its name) through this list.
#include "quotation/panels/GridHisBuySellOrder.h"
#include "quotation/panels/GridMajorIndexDetail.h"
#include "quotation/panels/GridTechDetail.h"
#include "quotation/panels/GridTrendDetail.h"
#include "quotation/panels/PriceDistribution.h"

extern const CRuntimeClass* const g_detailTableClasses[];
const CRuntimeClass* const g_detailTableClasses[] = {
    RUNTIME_CLASS(CGridTrendDetail), RUNTIME_CLASS(CGridSpread), RUNTIME_CLASS(CGridHisBuySellOrder),
    RUNTIME_CLASS(CGridTechDetail), RUNTIME_CLASS(CGridMajorIndexDetail)};

#include "client/business/BusinessGlobals.h"

#include "client/business/CodeTableMgr.h"
#include "client/business/FareMgr.h"
#include "client/business/InstMgr.h"
#include "client/business/QuoteCache.h"
#include "client/business/SystemParamMgr.h"
#include "client/foundation/GlobalObjects.h"

void InstallBusinessGlobalObjects() {
  SetGlobalObjectConstructor("CSystemParamMgr", [] { CSystemParamMgr::Instance(); });
  SetGlobalObjectConstructor("CCodeTableMgr", [] { CCodeTableMgr::Instance(); });
  SetGlobalObjectConstructor("CSGEFareMgr", [] { CSGEFareMgr::Instance(); });
  SetGlobalObjectConstructor("CInstMgr", [] { CInstMgr::Instance(); });
  SetGlobalObjectConstructor("CInstListMgr", [] { CInstListMgr::Instance(); });
  SetGlobalObjectConstructor("CQuoteCache", [] { CQuoteCache::Instance(); });
}

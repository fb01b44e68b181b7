#include "client/business/BusinessGlobals.h"

#include "client/business/CodeTableMgr.h"
#include "client/business/FareMgr.h"
#include "client/foundation/GlobalObjects.h"

void InstallBusinessGlobalObjects() {
  SetGlobalObjectConstructor("CCodeTableMgr", [] { CCodeTableMgr::Instance(); });
  SetGlobalObjectConstructor("CSGEFareMgr", [] { CSGEFareMgr::Instance(); });
}

#include "client/business/BusinessGlobals.h"

#include "client/business/FareMgr.h"
#include "client/foundation/GlobalObjects.h"

void InstallBusinessGlobalObjects()
{
    SetGlobalObjectConstructor("CSGEFareMgr", [] { CSGEFareMgr::Instance(); });
}

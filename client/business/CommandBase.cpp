#include "client/business/CommandBase.h"

#include "client/panels/TradeDlg.h"

bool CCommandBase::IsOrderPanel(const CObject*) const { return false; }

bool CCommandMgr::IsOrderPanel(const CObject* object) const {
  return object && object->IsKindOf(RUNTIME_CLASS(CTradeDlg));
}
